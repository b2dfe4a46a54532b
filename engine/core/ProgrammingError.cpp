/*
 * Keeps one process-wide handler and routes each report to it, or to the default that prints and
 * asserts while no handler is installed.
 */
#include "engine/core/ProgrammingError.h"

#include <cassert>
#include <cstdio>

namespace engine {
namespace {

// A function-local static is built on first use, so a report made during static initialisation
// still finds it.
ProgrammingErrorHandler& handler() {
    static ProgrammingErrorHandler installed;
    return installed;
}

void defaultHandler(std::string_view what) {
    std::fprintf(stderr, "engine: programming error: %.*s\n", static_cast<int>(what.size()),
                 what.data());
    assert(false && "engine programming error (see the line above)");
}

}  // namespace

void programmingError(std::string_view what) {
    if (handler()) {
        handler()(what);
    } else {
        defaultHandler(what);
    }
}

ProgrammingErrorHandler setProgrammingErrorHandler(ProgrammingErrorHandler newHandler) {
    ProgrammingErrorHandler previous = std::move(handler());
    handler() = std::move(newHandler);
    return previous;
}

}  // namespace engine

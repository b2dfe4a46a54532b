// Programming errors (pushing a scene twice, adding a node that already has a parent, ...) go
// through one hook: by default it prints one line and asserts in debug builds; release builds
// print the line and the engine refuses the operation. Tests install a recorder instead.
#pragma once

#include <functional>
#include <string_view>

namespace engine {

using ProgrammingErrorHandler = std::function<void(std::string_view what)>;

// Reports a programming error. Callers refuse the operation after it returns.
void programmingError(std::string_view what);

// Installs a handler and returns the previous one; an empty handler restores the default.
ProgrammingErrorHandler setProgrammingErrorHandler(ProgrammingErrorHandler handler);

}  // namespace engine

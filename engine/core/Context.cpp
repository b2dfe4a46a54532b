#include "engine/core/Context.h"

#include "engine/core/ProgrammingError.h"
#include "engine/core/Ref.h"
#include "engine/core/WallClock.h"

namespace engine {
namespace {

Context* gCurrent = nullptr;

}  // namespace

Context::Context(GameIdentity identity) : identity_(std::move(identity)), previous_(gCurrent) {
    gCurrent = this;
}

Context::~Context() {
    clear();
    if (gCurrent == this) {
        gCurrent = previous_;
        return;
    }
    // Contexts nest: one that ends while an inner one lives is taken out of the chain, so that
    // the inner one never goes back to it.
    programmingError("Context: ended while an inner context is alive");
    for (Context* inner = gCurrent; inner != nullptr; inner = inner->previous_) {
        if (inner->previous_ == this) {
            inner->previous_ = previous_;
            break;
        }
    }
}

Context& Context::current() {
    static Context* process = nullptr;
    if (gCurrent == nullptr) {
        if (process == nullptr) {
            process = new Context();  // never destroyed, see the header
        }
        gCurrent = process;
    }
    return *gCurrent;
}

const WallClock& Context::clock() const {
    return clock_ != nullptr ? *clock_ : systemClock();
}

void Context::clear() {
    // Services that shut down ask the current context for the others: this one, for the while.
    Context* const outer = gCurrent;
    gCurrent = this;
    for (std::size_t i = slots_.size(); i-- > 0;) {
        if (slots_[i]) {
            slots_[i]->shutDown();
        }
    }
    for (std::size_t i = slots_.size(); i-- > 0;) {
        // The slot reads empty while its service is destroyed, so that objects released on
        // the way see it gone rather than half destroyed.
        slots_[i].reset();
    }
    PoolManager::drain();
    gCurrent = outer;
}

const char* logPrefix() {
    return Context::current().identity().logPrefix.c_str();
}

void Context::resetSlot(ServiceSlot slot) {
    std::unique_ptr<Service>& service = slots_[index(slot)];
    if (service) {
        service->shutDown();
        service.reset();
    }
    PoolManager::drain();
}

}  // namespace engine

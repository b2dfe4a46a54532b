#include "engine/core/Context.h"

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
    gCurrent = previous_;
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

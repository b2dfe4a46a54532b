/*
 * Supplies the system clock and leaves the choice of the active clock to the current context.
 */
#include "engine/core/WallClock.h"

#include <chrono>

#include "engine/core/Context.h"

namespace engine {
namespace {

class SystemClock final : public WallClock {
  public:
    std::int64_t nowSeconds() const override {
        using namespace std::chrono;
        // duration_cast drops the fraction: 1.9 seconds after the epoch reads as 1.
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    }
};

}  // namespace

const WallClock& systemClock() {
    static const SystemClock clock;
    return clock;
}

const WallClock& wallClock() {
    return Context::current().clock();
}

void setWallClock(const WallClock* clock) {
    Context::current().setClock(clock);
}

}  // namespace engine

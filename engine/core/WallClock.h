// The wall clock in whole seconds, behind an interface so that tests can replace it.
#pragma once

#include <cstdint>

namespace engine {

class WallClock {
  public:
    virtual ~WallClock() = default;
    // Seconds since the Unix epoch.
    virtual std::int64_t nowSeconds() const = 0;
};

// The system's clock.
const WallClock& systemClock();

// The current context's clock: the system clock unless a test installed another.
const WallClock& wallClock();

// Installs, in the current context, a clock that the caller keeps alive; nullptr restores the
// system clock.
void setWallClock(const WallClock* clock);

}  // namespace engine

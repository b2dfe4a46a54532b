/*
 * Swaps the shared clock for one with a constant time, then puts the system clock back and
 * compares it with std::chrono.
 */
#include "engine/core/WallClock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace engine {
namespace {

class FixedClock final : public WallClock {
  public:
    std::int64_t nowSeconds() const override { return 1'700'000'000; }
};

TEST(WallClockTest, TestsReplaceTheClockAndNullRestoresTheSystemOne) {
    const FixedClock fixed;
    setWallClock(&fixed);
    EXPECT_EQ(wallClock().nowSeconds(), 1'700'000'000);
    // Done before fixed goes out of scope, as the setter was given its address.
    setWallClock(nullptr);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // Two separate readings can straddle a second, hence the tolerance.
    EXPECT_NEAR(static_cast<double>(wallClock().nowSeconds()), static_cast<double>(now), 2.0);
}

}  // namespace
}  // namespace engine

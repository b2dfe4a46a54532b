/*
 * Moves time by ticking the Director in fixed steps, so a duration becomes a whole number of
 * ticks: 0.25 s is 15.
 */
#include "tests/support/VirtualTime.h"

#include "engine/core/Director.h"

#include <cmath>

namespace engine::test {

void tickFrames(int n) {
    Director* director = Director::getInstance();
    for (int i = 0; i < n; ++i) {
        director->tick(kTickSeconds);
    }
}

void advance(float seconds) {
    tickFrames(static_cast<int>(std::lround(static_cast<double>(seconds) * 60.0)));
}

}  // namespace engine::test

// Virtual time for tests: the Director ticks fixed 1/60-s steps, no wall time passes.
#pragma once

namespace engine::test {

inline constexpr float kTickSeconds = 1.0f / 60.0f;

// Ticks the Director n times with 1/60 s each.
void tickFrames(int n);

// Ticks for `seconds` of virtual time, rounded to the nearest whole tick (advance(0.5) is 30
// ticks, advance(1) is 60).
void advance(float seconds);

}  // namespace engine::test

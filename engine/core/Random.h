// The one shared pseudo-random engine. Every draw of the game comes from here so that a seed
// replays the same game on every compiler and platform.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The current context's 32-bit Mersenne Twister (std::mt19937 is fully specified by the
// standard).
std::mt19937& randomEngine();

void seedRandom(std::uint32_t seed);

// Uniform inclusive draw in [lo, hi]. Our own division method instead of
// std::uniform_int_distribution, whose algorithm differs between standard libraries.
// lo > hi is a programming error: it asserts in debug builds and returns lo in release.
int random(int lo, int hi);

// random(0, 1).
int randomCoin();

}  // namespace engine

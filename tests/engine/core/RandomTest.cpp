/*
 * Checks seeded integer draws over an inclusive range. Two pinned sequences fix the output for one
 * seed, a second Mersenne Twister with the same seed confirms the drawing rule on many ranges, and
 * counts confirm the spread. Each test seeds first, because the generator's state carries over
 * between calls.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <random>

namespace engine {
namespace {

// The same draw written out again from the rule: reject raw values at or above
// range * floor((2^32 - 1) / range), then divide by that quotient.
int referenceDraw(std::mt19937& mt, int lo, int hi) {
    const std::uint64_t range = static_cast<std::uint64_t>(std::int64_t{hi} - lo) + 1;
    // For 1..6 the quotient is 715827882, and raw values from 4294967292 up are drawn again. The
    // range must stay below 2^32, or the quotient becomes 0 and the loop never ends.
    const std::uint64_t quotient = 0xFFFFFFFFull / range;
    std::uint64_t raw = 0;
    do {
        raw = mt();
    } while (raw >= range * quotient);
    return static_cast<int>(lo + static_cast<std::int64_t>(raw / quotient));
}

TEST(RandomTest, FixedSeedGivesTheKnownSequence) {
    // Pinned once from the implementation: a change here changes every replay.
    constexpr std::array<int, 10> kDice = {6, 6, 2, 1, 2, 1, 2, 5, 4, 4};
    constexpr std::array<int, 10> kPercent = {92, 89, 31, 13, 18, 3, 20, 82, 56, 53};
    seedRandom(12345);
    for (int expected : kDice) {
        EXPECT_EQ(random(1, 6), expected);
    }
    seedRandom(12345);
    for (int expected : kPercent) {
        EXPECT_EQ(random(0, 99), expected);
    }
}

TEST(RandomTest, MatchesTheDivisionMethodOnManyRanges) {
    constexpr std::uint32_t kSeed = 987654321;
    // Both generators must use up the same number of raw values, rejected ones included, or the
    // later draws drift apart.
    seedRandom(kSeed);
    std::mt19937 reference(kSeed);
    const std::array<std::pair<int, int>, 7> ranges = {
        {{0, 1}, {1, 6}, {0, 99}, {-50, 50}, {0, 1'000'000}, {-7, -3}, {0, 0x3FFFFFFF}}};
    for (int round = 0; round < 200; ++round) {
        for (const auto& [lo, hi] : ranges) {
            ASSERT_EQ(random(lo, hi), referenceDraw(reference, lo, hi))
                << "seed " << kSeed << " round " << round << " range " << lo << ".." << hi;
        }
    }
}

TEST(RandomTest, StaysInRangeAndCoversEveryValue) {
    seedRandom(7);
    std::array<int, 6> seen{};
    for (int i = 0; i < 600; ++i) {
        const int v = random(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        // The checks above keep this index within 0..5.
        ++seen[static_cast<std::size_t>(v - 1)];
    }
    for (int count : seen) {
        EXPECT_GT(count, 50) << "seed 7";
    }
    EXPECT_EQ(random(4, 4), 4);
    const int coin = randomCoin();
    EXPECT_TRUE(coin == 0 || coin == 1);
}

TEST(RandomTest, FullIntRangeUsesTheRawValue) {
    seedRandom(1);
    std::mt19937 reference(1);
    const int lo = std::numeric_limits<int>::min();
    // The range is 2^32 here, so the raw value is added to lo in 64 bits: 0 gives the lowest int,
    // 2^32 - 1 the highest.
    EXPECT_EQ(random(lo, std::numeric_limits<int>::max()),
              static_cast<int>(std::int64_t{lo} + reference()));
}

}  // namespace
}  // namespace engine

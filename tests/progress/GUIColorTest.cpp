/*
 * Checks the table of 14 colour pairs, the random pick from it and the range check for an index
 * into it. The order of the table matters as much as its content, because the player's settings
 * keep a theme as its index.
 */
#include "progress/GUIColor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <random>

#include "engine/core/Random.h"

namespace {

TEST(GUIColorTest, TheTableInItsOrder) {
    using C = GUIColor;
    // Moving or inserting an entry would change the colours behind an index already saved. The
    // outer extra braces are for the array inside std::array.
    const std::array<GUIColor, 14> expected{{{C::WHITE, C::RED},
                                             {C::WHITE, C::BLUE},
                                             {C::WHITE, C::GREEN},
                                             {C::RED, C::WHITE},
                                             {C::BLUE, C::WHITE},
                                             {C::GREEN, C::WHITE},
                                             {C::BLACK, C::RED},
                                             {C::BLACK, C::BLUE},
                                             {C::BLACK, C::GREEN},
                                             {C::RED, C::BLACK},
                                             {C::BLUE, C::BLACK},
                                             {C::GREEN, C::BLACK},
                                             {C::WHITE, C::BLACK},
                                             {C::BLACK, C::WHITE}}};
    EXPECT_EQ(GUIColorTheme::validGUIColorCombinations, expected);
    EXPECT_EQ(GUIColor::WHITE, (engine::Color3B{225, 225, 227}));
    EXPECT_EQ(GUIColor::BLACK, (engine::Color3B{25, 25, 25}));
    EXPECT_EQ(GUIColor::GREEN, (engine::Color3B{147, 206, 89}));
    EXPECT_EQ(GUIColor::BLUE, (engine::Color3B{73, 164, 226}));
    EXPECT_EQ(GUIColor::RED, (engine::Color3B{255, 110, 95}));
    // Two colours of three bytes each, without padding.
    EXPECT_EQ(sizeof(GUIColor), 6u);
}

TEST(GUIColorTest, RandomDrawsAreUniformOverTheTable) {
    // A new seed each run; the failure messages print it so that the same draws can be repeated.
    const std::uint32_t seed = std::random_device{}();
    engine::seedRandom(seed);
    constexpr int kDraws = 14000;
    std::array<int, 14> counts{};
    for (int i = 0; i < kDraws; ++i) {
        const GUIColor drawn = GUIColorTheme::getRandomGUIColors();
        bool found = false;
        for (std::size_t k = 0; k < counts.size(); ++k) {
            if (GUIColorTheme::validGUIColorCombinations[k] == drawn) {
                ++counts[k];
                found = true;
            }
        }
        // Stops at the first pair that is not in the table, since the counts would mean nothing
        // after that.
        ASSERT_TRUE(found) << "seed " << seed;
    }
    // About 1000 each; 800..1200 is more than six standard deviations wide.
    for (std::size_t k = 0; k < counts.size(); ++k) {
        // With a chance of 1/14 per draw the standard deviation is sqrt(1000 * 13 / 14), about
        // 30.5, so a correct generator hardly ever strays by 200.
        EXPECT_GT(counts[k], 800) << "entry " << k << ", seed " << seed;
        EXPECT_LT(counts[k], 1200) << "entry " << k << ", seed " << seed;
    }
}

TEST(GUIColorTest, ValidIndices) {
    EXPECT_TRUE(GUIColorTheme::isValidCombinationIndex(0));
    EXPECT_TRUE(GUIColorTheme::isValidCombinationIndex(13));
    // The index is signed, so the check needs a lower bound as well as an upper one.
    EXPECT_FALSE(GUIColorTheme::isValidCombinationIndex(-1));
    EXPECT_FALSE(GUIColorTheme::isValidCombinationIndex(14));
}

}  // namespace

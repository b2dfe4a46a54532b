/*
 * Checks the interface's colour pairs: the fixed table, the random pick from it, the contrast
 * arithmetic and the darkened forms used in high contrast. The table is pinned entry by entry, the
 * draws are counted against it, and the high-contrast forms are measured with the same ratio
 * function that is held to known values here. The theme in force and the high-contrast switch are
 * static state shared by the whole process, so the test that sets them puts them back.
 */
#include "progress/GUIColor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <random>
#include <utility>

#include "engine/core/Random.h"

namespace {

TEST(GUIColorTest, TheTableInItsOrder) {
    using C = GUIColor;
    // Each entry is {primary, secondary}. The position counts as much as the colours: PlayerPrefs
    // stores a theme as an index into this table, so a reordering would hand players another
    // theme.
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
    // Two colours of three one-byte channels, 2 * 3 = 6, with no padding.
    EXPECT_EQ(sizeof(GUIColor), 6u);
}

TEST(GUIColorTest, RandomDrawsAreUniformOverTheTable) {
    // A new seed on each run; the failure messages print it so that a failing sequence can be
    // replayed.
    const std::uint32_t seed = std::random_device{}();
    engine::seedRandom(seed);
    constexpr int kDraws = 14000;
    std::array<int, 14> counts{};
    for (int i = 0; i < kDraws; ++i) {
        const GUIColor drawn = GUIColorTheme::getRandomGUIColors();
        bool found = false;
        for (std::size_t k = 0; k < counts.size(); ++k) {
            if (GUIColorTheme::validGUIColorCombinations[k] == drawn) {
                // The fourteen entries all differ, so a draw matches one at most and the loop
                // needs no break.
                ++counts[k];
                found = true;
            }
        }
        ASSERT_TRUE(found) << "seed " << seed;
    }
    // About 1000 each; 800..1200 is more than six standard deviations wide.
    for (std::size_t k = 0; k < counts.size(); ++k) {
        // The deviation is sqrt(14000 * 1/14 * 13/14), about 30.5, so a margin of 200 hardly ever
        // fails by chance.
        EXPECT_GT(counts[k], 800) << "entry " << k << ", seed " << seed;
        EXPECT_LT(counts[k], 1200) << "entry " << k << ", seed " << seed;
    }
}

TEST(GUIColorTest, ContrastRatiosOfKnownPairs) {
    // Black and white give the largest ratio, (1 + 0.05) / (0 + 0.05) = 21, whichever is named
    // first.
    EXPECT_NEAR(GUIColorTheme::contrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(GUIColorTheme::contrastRatio({255, 255, 255}, {0, 0, 0}), 21.0, 1e-9);
    EXPECT_DOUBLE_EQ(GUIColorTheme::contrastRatio(GUIColor::BLUE, GUIColor::BLUE), 1.0);
    // The look's coral and blue on its light grey: about 2.1:1, the reason for the switch.
    EXPECT_NEAR(GUIColorTheme::contrastRatio(GUIColor::WHITE, GUIColor::RED), 2.1, 0.02);
    EXPECT_NEAR(GUIColorTheme::contrastRatio(GUIColor::WHITE, GUIColor::BLUE), 2.09, 0.02);
    // In a grey the channel weights add up to 1, so this checks the gamma step alone: ((128/255 +
    // 0.055) / 1.055)^2.4 is about 0.2159.
    EXPECT_NEAR(GUIColorTheme::relativeLuminance({128, 128, 128}), 0.2159, 1e-4);
}

// Every theme in high contrast reaches 7:1; a pair that already does is left alone, and the
// colour that changes is the darker one, darkened with its hue, as light as 7:1 allows.
TEST(GUIColorTest, HighContrastFormsOfEveryTheme) {
    for (const GUIColor& theme : GUIColorTheme::validGUIColorCombinations) {
        const GUIColor high = GUIColorTheme::highContrastColors(theme);
        const double before = GUIColorTheme::contrastRatio(theme.primary, theme.secondary);
        EXPECT_GE(GUIColorTheme::contrastRatio(high.primary, high.secondary), 7.0);
        if (before >= 7.0) {
            // White with black is such a pair, at over 13:1.
            EXPECT_EQ(high, theme);
            continue;
        }
        const bool primaryDarker = GUIColorTheme::relativeLuminance(theme.primary) <=
                                   GUIColorTheme::relativeLuminance(theme.secondary);
        // The lighter colour must come back untouched; the darker one is compared before and
        // after.
        const engine::Color3B kept = primaryDarker ? high.secondary : high.primary;
        const engine::Color3B was = primaryDarker ? theme.primary : theme.secondary;
        const engine::Color3B now = primaryDarker ? high.primary : high.secondary;
        EXPECT_EQ(kept, primaryDarker ? theme.secondary : theme.primary);
        // The hue: every channel scaled by about the same factor.
        const double factor = static_cast<double>(now.r + now.g + now.b) / (was.r + was.g + was.b);
        // For white and coral, {255, 110, 95} becomes {119, 51, 44}: 214 / 460 is about 0.465, and
        // 110 * 0.465 gives 51.
        EXPECT_LT(factor, 1.0);
        for (const auto& [a, b] : {std::pair{was.r, now.r}, {was.g, now.g}, {was.b, now.b}}) {
            EXPECT_NEAR(b, a * factor, 2.0);
        }
        // One step lighter would fall short.
        const auto lighter = [](std::uint8_t c) { return static_cast<std::uint8_t>(c + 2); };
        // The cast would wrap above 253, but the darkened shades stay far below: 119 becomes 121.
        const engine::Color3B brighter{lighter(now.r), lighter(now.g), lighter(now.b)};
        EXPECT_LT(GUIColorTheme::contrastRatio(kept, brighter), 7.0);
    }
    // The shades docs/look.md lists.
    const auto& table = GUIColorTheme::validGUIColorCombinations;
    EXPECT_EQ(GUIColorTheme::highContrastColors(table[0]).secondary,
              (engine::Color3B{119, 51, 44}));
    EXPECT_EQ(GUIColorTheme::highContrastColors(table[4]).primary, (engine::Color3B{33, 75, 104}));
    EXPECT_EQ(GUIColorTheme::highContrastColors(table[2]).secondary, (engine::Color3B{56, 78, 34}));
    // Even the near-black is darkened, 25 to 14, because the coral beside it is the lighter colour
    // and stays.
    EXPECT_EQ(GUIColorTheme::highContrastColors(table[6]).primary, (engine::Color3B{14, 14, 14}));
    // The switch changes what is painted, never the theme in force.
    const GUIColor saved = GUIColorTheme::currentColors;
    GUIColorTheme::currentColors = GUIColorTheme::validGUIColorCombinations[1];
    EXPECT_EQ(GUIColorTheme::colorsInForce(), GUIColorTheme::validGUIColorCombinations[1]);
    GUIColorTheme::highContrast = true;
    EXPECT_EQ(GUIColorTheme::colorsInForce(),
              GUIColorTheme::highContrastColors(GUIColorTheme::validGUIColorCombinations[1]));
    EXPECT_EQ(GUIColorTheme::currentColors, GUIColorTheme::validGUIColorCombinations[1]);
    GUIColorTheme::highContrast = false;
    // The checks above are EXPECTs, which do not leave the test, so a failed one still reaches
    // this restore.
    GUIColorTheme::currentColors = saved;
}

TEST(GUIColorTest, ValidIndices) {
    EXPECT_TRUE(GUIColorTheme::isValidCombinationIndex(0));
    // Fourteen entries, so 13 is the last index.
    EXPECT_TRUE(GUIColorTheme::isValidCombinationIndex(13));
    EXPECT_FALSE(GUIColorTheme::isValidCombinationIndex(-1));
    EXPECT_FALSE(GUIColorTheme::isValidCombinationIndex(14));
}

}  // namespace

// The colour themes: the five named colours, the fourteen allowed primary/secondary pairs and
// the pair in force. Plain data below both the preferences (which restore a stored theme) and
// the presentation toolkit (which paints nodes with it).
#pragma once

#include <array>
#include <cstddef>

#include "engine/core/Types.h"

struct GUIColor {
    engine::Color3B primary;
    engine::Color3B secondary;

    static const engine::Color3B WHITE;
    static const engine::Color3B BLACK;
    static const engine::Color3B GREEN;
    static const engine::Color3B BLUE;
    static const engine::Color3B RED;

    constexpr bool operator==(const GUIColor&) const = default;
};

inline constexpr engine::Color3B GUIColor::WHITE{225, 225, 227};
inline constexpr engine::Color3B GUIColor::BLACK{25, 25, 25};
inline constexpr engine::Color3B GUIColor::GREEN{147, 206, 89};
inline constexpr engine::Color3B GUIColor::BLUE{73, 164, 226};
inline constexpr engine::Color3B GUIColor::RED{255, 110, 95};

// Utilities derives from this, so the theme data reads as Utilities::currentColors and so on.
struct GUIColorTheme {
    static constexpr std::size_t kCombinationCount = 14;

    // Indexed by the colour number of the world data file and the "lastColor2" preference.
    static constexpr std::array<GUIColor, kCombinationCount> validGUIColorCombinations{{
        {GUIColor::WHITE, GUIColor::RED},
        {GUIColor::WHITE, GUIColor::BLUE},
        {GUIColor::WHITE, GUIColor::GREEN},
        {GUIColor::RED, GUIColor::WHITE},
        {GUIColor::BLUE, GUIColor::WHITE},
        {GUIColor::GREEN, GUIColor::WHITE},
        {GUIColor::BLACK, GUIColor::RED},
        {GUIColor::BLACK, GUIColor::BLUE},
        {GUIColor::BLACK, GUIColor::GREEN},
        {GUIColor::RED, GUIColor::BLACK},
        {GUIColor::BLUE, GUIColor::BLACK},
        {GUIColor::GREEN, GUIColor::BLACK},
        {GUIColor::WHITE, GUIColor::BLACK},
        {GUIColor::BLACK, GUIColor::WHITE},
    }};

    // The entry the theme starts from. Constant, so nothing is drawn before main() has seeded
    // the random engine; the start-up replaces it with a drawn entry.
    static constexpr std::size_t kInitialCombination = 0;

    // The theme in force: the initial entry until the start-up draws one, then that draw until
    // a screen restores the stored theme.
    static GUIColor currentColors;

    // A uniformly drawn entry of validGUIColorCombinations (the shared random engine).
    static GUIColor getRandomGUIColors();
    // Makes the entry at index the theme in force (a world's "color", the stored theme). An
    // index outside the table (a damaged store or data file) keeps the theme: false.
    static bool useCombination(int index);

    // High contrast: a setting of the player's ("highContrast", restored at start-up). Under it
    // every pair is drawn in its high-contrast form; the stored theme stays the same.
    static bool highContrast;
    // The least contrast ratio a high-contrast pair has: 7:1, well over the 4.5:1 small text
    // needs, so that text on a translucent layer of one colour over the other (the shop's
    // cancel button) still reads above 3:1.
    static constexpr double kHighContrastRatio = 7.0;

    // The pair nodes are painted in: currentColors, or its high-contrast form.
    static GUIColor colorsInForce();
    // The pair itself when its two colours already reach kHighContrastRatio; otherwise the
    // darker colour darkened (hue kept, every channel scaled down alike) until they do.
    static GUIColor highContrastColors(const GUIColor& colors);

    // Relative luminance of an sRGB colour, 0 (black) to 1 (white).
    static double relativeLuminance(engine::Color3B colour);
    // (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
    static double contrastRatio(engine::Color3B a, engine::Color3B b);

    // Whether index names an entry of validGUIColorCombinations.
    static constexpr bool isValidCombinationIndex(int index) {
        return index >= 0 && index < static_cast<int>(kCombinationCount);
    }
};

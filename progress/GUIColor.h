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

    // Whether index names an entry of validGUIColorCombinations.
    static constexpr bool isValidCombinationIndex(int index) {
        return index >= 0 && index < static_cast<int>(kCombinationCount);
    }
};

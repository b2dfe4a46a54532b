#include "progress/GUIColor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/core/Random.h"

// constinit: a draw here would run before main() seeds the engine, in no set order among the
// other static initialisers, and would ignore the seed.
constinit GUIColor GUIColorTheme::currentColors = validGUIColorCombinations[kInitialCombination];
constinit bool GUIColorTheme::highContrast = false;

namespace {

double linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

engine::Color3B scaled(engine::Color3B colour, double factor) {
    const auto channel = [factor](std::uint8_t c) {
        return static_cast<std::uint8_t>(std::clamp(std::floor(c * factor), 0.0, 255.0));
    };
    return {channel(colour.r), channel(colour.g), channel(colour.b)};
}

}  // namespace

GUIColor GUIColorTheme::getRandomGUIColors() {
    const int index = engine::random(0, static_cast<int>(kCombinationCount) - 1);
    return validGUIColorCombinations[static_cast<std::size_t>(index)];
}

bool GUIColorTheme::useCombination(int index) {
    if (!isValidCombinationIndex(index)) {
        return false;
    }
    currentColors = validGUIColorCombinations[static_cast<std::size_t>(index)];
    return true;
}

double GUIColorTheme::relativeLuminance(engine::Color3B colour) {
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double GUIColorTheme::contrastRatio(engine::Color3B a, engine::Color3B b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

GUIColor GUIColorTheme::highContrastColors(const GUIColor& colors) {
    if (contrastRatio(colors.primary, colors.secondary) >= kHighContrastRatio) {
        return colors;
    }
    const bool primaryDarker =
        relativeLuminance(colors.primary) <= relativeLuminance(colors.secondary);
    const engine::Color3B lighter = primaryDarker ? colors.secondary : colors.primary;
    const engine::Color3B darker = primaryDarker ? colors.primary : colors.secondary;
    // The largest factor (in steps of 1/256) that reaches the ratio keeps the colour as light,
    // and so as much itself, as it can be; black is the last resort.
    engine::Color3B darkened = scaled(darker, 0.0);
    for (int step = 255; step >= 0; --step) {
        const engine::Color3B candidate = scaled(darker, step / 256.0);
        if (contrastRatio(lighter, candidate) >= kHighContrastRatio) {
            darkened = candidate;
            break;
        }
    }
    return primaryDarker ? GUIColor{darkened, lighter} : GUIColor{lighter, darkened};
}

GUIColor GUIColorTheme::colorsInForce() {
    if (!highContrast) {
        return currentColors;
    }
    // Fourteen pairs, worked out once; a pair outside the table (none today) is worked out
    // when it is asked for.
    static const std::array<GUIColor, kCombinationCount> table = [] {
        std::array<GUIColor, kCombinationCount> out{};
        for (std::size_t i = 0; i < kCombinationCount; ++i) {
            out[i] = highContrastColors(validGUIColorCombinations[i]);
        }
        return out;
    }();
    for (std::size_t i = 0; i < kCombinationCount; ++i) {
        if (validGUIColorCombinations[i] == currentColors) {
            return table[i];
        }
    }
    return highContrastColors(currentColors);
}

#include "progress/GUIColor.h"

#include "engine/core/Random.h"

GUIColor GUIColorTheme::currentColors = GUIColorTheme::getRandomGUIColors();

GUIColor GUIColorTheme::getRandomGUIColors() {
    const int index = engine::random(0, static_cast<int>(kCombinationCount) - 1);
    return validGUIColorCombinations[static_cast<std::size_t>(index)];
}

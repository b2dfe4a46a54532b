#include "progress/GUIColor.h"

#include "engine/core/Random.h"

// constinit: a draw here would run before main() seeds the engine, in no set order among the
// other static initialisers, and would ignore the seed.
constinit GUIColor GUIColorTheme::currentColors = validGUIColorCombinations[kInitialCombination];

GUIColor GUIColorTheme::getRandomGUIColors() {
    const int index = engine::random(0, static_cast<int>(kCombinationCount) - 1);
    return validGUIColorCombinations[static_cast<std::size_t>(index)];
}

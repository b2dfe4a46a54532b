// The one unit that knows every screen. A screen opens another only through these calls, with
// that screen's set-up arguments, so screens never include each other. Each call builds the
// new screen and pushes its scene with the move the game uses for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screens/GameTypes.h"

namespace engine {
class Scene;
}

namespace Navigation {

// Where a surprise box was opened from: the shop (paid for) or the game's bonus bar.
enum class BoxOrigin { Store, Game };

// How the game screen arrives: instantly from the main menu, with the tiled fade otherwise.
enum class GamePush { Instant, WithTransition };

void openShop();
void openBonus(BoxOrigin origin);
void openOptions();
void openLevels();
void openStuff();
void openStats();
void openGame(const GameStart& start, GamePush push);
void openGameOver(const GameResult& result);

// The main menu's scene: the first scene of the game.
engine::Scene* createMenuScene();

// --- for --open NAME and the screen tests ---------------------------------------------------
// The names --open takes, one per screen that has landed ("shop", "bonus", "options", ...).
const std::vector<std::string>& screenNames();
// A new scene of the named screen, set up as its usual opener would (the surprise box as
// opened from the shop, the game as a quick game, the game-over screen after a quick game);
// nullptr for an unknown name or a screen that could not be built.
engine::Scene* createScreenScene(std::string_view name);
// Pushes that scene without a transition over the running one, with what its leaving expects
// beneath it (the game-over screen: the game that ended, which its menu button removes too);
// false for an unknown name or a screen that could not be built.
bool openScreen(std::string_view name);

}  // namespace Navigation

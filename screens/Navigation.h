// The one unit that knows every screen. A screen opens another only through these calls, with
// that screen's set-up arguments, so screens never include each other. Each call builds the
// new screen and pushes its scene with the move the game uses for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screens/GameTypes.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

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
void openDaily();
void openAchievements();
// The daily screen in place of the game that has just ended, or the game in place of the
// daily screen: one of them is ever on the stack.
void replaceWithDaily();
void replaceWithDailyGame();
// Cards for the achievements unlocked since the last cards, over `node` (the game as it is
// played; the screens that follow a game get theirs when they are opened).
void showAchievementToasts(engine::Node* node);

// A share link of the game's two networks (the feed dialog, or the short-message page) for a
// phrase of the caller's.
std::string shareLink(bool feed, const std::string& phrase);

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

// The one unit that knows every screen. A screen opens another only through these calls, with
// that screen's set-up arguments, so screens never include each other. Each call builds the
// new screen and pushes its scene with the move the game uses for it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Node;
class Scene;
}  // namespace engine
struct LevelData;

// The arguments of a game after the mode: what Game::startGame takes and keeps for a restart.
struct GameStart {
    bool adventure = false;
    int answeredTests = 0;
    int difficulty = 0;
    int difficultyStep = 1;
    std::string command;  // "" = every mini-game chosen at random
    std::string types;
    int lives = 3;
    int tests = 5;
    float time = 0.0f;
    std::string levelCode = "0000";
    // The day's challenge: its planned mini-games replace the fields above but lives and tests.
    bool daily = false;

    // The quick game: an endless run of random mini-games with three lives.
    static GameStart quickGame() { return GameStart{}; }
    static GameStart dailyChallenge() {
        GameStart start;
        start.daily = true;
        start.tests = 10;
        return start;
    }
    // An adventure level of the world data, from its first mini-game.
    static GameStart ofLevel(const LevelData& level);
};

// What the game-over screen shows; written by the game before the screen enters the stage.
struct GameResult {
    int finalScore = 0;
    int levelReached = 0;
    std::string levelCode;  // "" in a quick game
    bool adventureMode = false;
    bool winner = false;
    // What a won level earned: its stars (0 to 3) and whether it opened the level after it.
    int stars = 0;
    bool nextUnlocked = false;
    // A quick game above the best score stored before it.
    bool newBest = false;
    // The open level after a won one, and whether its world is free; with playNext, which
    // restarts the game beneath with it, the screen offers it.
    bool hasNextLevel = false;
    bool nextLevelFree = false;
    GameStart nextLevel{};
    std::function<void(const GameStart&)> playNext{};
};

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

// What a game starts with and what it ends with: the starting screens (the main menu, the
// level panel, the game-over screen's next level) hand a GameStart to the game screen, and the
// game screen hands a GameResult, built once from the rules' state at the end, to the
// game-over screen.
#pragma once

#include <functional>
#include <string>

struct LevelData;

// The arguments of a game after the mode: what Game::startGame takes and keeps for a restart.
struct GameStart {
    bool adventure = false;
    int answeredTests = 0;
    int difficulty = 0;
    int difficultyStep = 1;
    std::string command{};  // "" = every mini-game chosen at random
    std::string types{};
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
    std::string levelCode{};  // "" in a quick game
    bool adventureMode = false;
    bool winner = false;
    // What a won level earned: its stars (0 to 3) and whether it opened the level after it.
    int stars = 0;
    bool nextUnlocked = false;
    // A quick game above the best score stored before it.
    bool newBest = false;
    // The open level after a won one; with playNext, which restarts the game beneath with it,
    // the screen offers it.
    bool hasNextLevel = false;
    GameStart nextLevel{};
    std::function<void(const GameStart&)> playNext{};
};

// A whole quick game played through the game screen and the game-over screen as a player
// plays it: real touches on the answer panels, three right answers then a wrong one until the
// lives run out, then the game-over screen's menu button back to the screen that started the
// game. Time is virtual (1/60-s ticks); the figure is game time simulated per wall second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/Director.h"
#include "puzzle/Gameplay.h"
#include "screens/Navigation.h"
#include "screens/bonus/Bonus.h"
#include "screens/game/Game.h"
#include "screens/gameover/GameOver.h"
#include "tests/screens/HeadlessGame.h"
#include "tests/support/Input.h"
#include "tests/support/VirtualTime.h"

namespace {

using engine::test::tickFrames;

// A steady player: looks at each mini-game this long before the first tap.
constexpr int kThinkingFrames = 60;
// Every fourth answer is wrong, so a three-life game lasts twelve mini-games.
constexpr int kAnswersPerMistake = 4;
// A game that has not reached its game-over screen after this much game time is stuck.
constexpr std::uint64_t kStuckFrames = 60ull * 60 * 10;

// The panel taps that answer a mini-game; a wrong set when `right` is false.
std::string tapsFor(const MiniGame& mini, bool right) {
    if (right) {
        return mini.correctAnswer;
    }
    if (mini.correctAnswer.size() == 1) {
        return mini.correctAnswer == "1" ? "2" : "1";
    }
    // Four taps: the first order that the rules reject (a pairing of unequal values, or an
    // order other than the sorted one).
    std::string taps = "1234";
    do {
        const bool accepted = mini.command == MINIGAME_COMMAND::PAIR
                                  ? mini.answers[taps[0] - '1'] == mini.answers[taps[1] - '1'] &&
                                        mini.answers[taps[3] - '1'] == mini.answers[taps[2] - '1']
                                  : taps == mini.correctAnswer;
        if (!accepted) {
            return taps;
        }
    } while (std::next_permutation(taps.begin(), taps.end()));
    return mini.correctAnswer;
}

std::uint64_t frames() {
    return engine::Director::getInstance()->getTotalFrames();
}

struct PlayedGame {
    int answers = 0;
    int boxes = 0;
    // Answers whose taps did not decide the mini-game as meant (a tap missed its panel).
    int astray = 0;
    bool reachedGameOver = false;
    bool backAtStart = false;
};

// Plays one quick game from its start to the screen that started it, a tick at a time.
PlayedGame playQuickGame() {
    PlayedGame played;
    engine::Director* director = engine::Director::getInstance();
    const std::size_t startDepth = director->getSceneCount();
    const std::uint64_t begin = frames();
    Navigation::openGame(GameStart::quickGame(), Navigation::GamePush::Instant);

    const Screen* box = nullptr;  // the surprise box last seen
    int lookedAt = 0;             // frames the player has looked at the mini-game on show
    bool answered = false;        // the mini-game on show has had its taps
    while (frames() - begin < kStuckFrames) {
        Screen* screen = HeadlessGame::runningScreen();
        if (dynamic_cast<GameOver*>(screen) != nullptr) {
            played.reachedGameOver = true;
            break;
        }
        if (dynamic_cast<Bonus*>(screen) != nullptr) {
            // A full bonus bar opened the surprise box: the player leaves it at once, with one
            // press of the back key, and waits for the game to show again.
            if (screen != box) {
                box = screen;
                ++played.boxes;
                engine::test::pressBack();
            } else {
                tickFrames(1);
            }
            continue;
        }
        auto* game = dynamic_cast<Game*>(screen);
        const MiniGame* mini = game != nullptr ? game->getGameplay().miniGame.get() : nullptr;
        if (mini == nullptr || !mini->running) {
            answered = false;
            lookedAt = 0;
            tickFrames(1);
            continue;
        }
        if (answered || ++lookedAt < kThinkingFrames) {
            tickFrames(1);
            continue;
        }
        const bool right = played.answers % kAnswersPerMistake != kAnswersPerMistake - 1;
        for (const char panel : tapsFor(*mini, right)) {
            engine::test::tapNode(HeadlessGame::node(std::string("Panel_") + panel));
        }
        const Gameplay& rules = game->getGameplay();
        const bool decided = rules.miniGame != nullptr && !rules.miniGame->running;
        played.astray += decided && (rules.state == ANSWER_RESPONSE::CORRECT) == right ? 0 : 1;
        answered = true;
        ++played.answers;
    }
    if (!played.reachedGameOver) {
        return played;
    }
    // The player reads the result, then goes back to the menu (the game goes as well).
    engine::test::advance(1.0f);
    if (engine::Node* menu = HeadlessGame::node("Panel_Menu")) {
        engine::test::tapNode(menu);
    }
    engine::test::advance(1.0f);
    played.backAtStart =
        director->getSceneCount() == startDepth && HeadlessGame::runningScreen() == nullptr;
    return played;
}

void BM_QuickGameThroughScreens(benchmark::State& state) {
    HeadlessGame app;
    if (!app.launched()) {
        state.SkipWithError("the game did not start");
        return;
    }
    // A returning player: the game's help pages were seen on an earlier day.
    PlayerPrefs prefs;
    prefs.setBoolTutorialDone("GameScene", true);
    prefs.setBoolTutorialDone("GameScene2", true);

    std::uint64_t ticks = 0;
    int answers = 0;
    int boxes = 0;
    for (auto _ : state) {
        const std::uint64_t begin = frames();
        const PlayedGame played = playQuickGame();
        ticks += frames() - begin;
        answers += played.answers;
        boxes += played.boxes;
        const char* fault = played.astray > 0 ? "taps did not answer as meant"
                            : !played.reachedGameOver
                                ? "the game never reached its game-over screen"
                            : !played.backAtStart ? "the menu button did not lead back to the start"
                                                  : nullptr;
        if (fault != nullptr) {
            state.SkipWithError(fault);
            return;
        }
    }
    const double gameSeconds = static_cast<double>(ticks) * engine::test::kTickSeconds;
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["answers"] =
        benchmark::Counter(static_cast<double>(answers), benchmark::Counter::kAvgIterations);
    state.counters["boxes"] =
        benchmark::Counter(static_cast<double>(boxes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_QuickGameThroughScreens)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

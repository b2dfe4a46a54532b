// Speed of the puzzle engine: generating mini-games, and a whole quick game played on the
// engine's scheduler in virtual time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "puzzle/Gameplay.h"

namespace {

// Both benchmarks run from fixed seeds, so their random sequences repeat from run to run. The game
// benchmark never waits for real time: tickFor turns game seconds into Director ticks of this
// length, and those ticks drive the time-outs that Gameplay reports through its callback.
constexpr float kFrame = 1.0f / 60.0f;

// Each pass constructs and destroys one game, and DoNotOptimize keeps the compiler from dropping
// the unused object.
void BM_NewRandomMiniGame(benchmark::State& state) {
    engine::seedRandom(1);
    const std::string none;
    int difficulty = 0;
    for (auto _ : state) {
        MiniGame game(difficulty, none, none, 0.0f);
        benchmark::DoNotOptimize(game);
        // Difficulty cycles through 0 to 200, so the timing averages over 201 values instead of
        // one.
        difficulty = difficulty == 200 ? 0 : difficulty + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewRandomMiniGame);

// Ticks the Director at 60 frames per second for at least `seconds`; returns the time ticked.
float tickFor(float seconds) {
    // Rounds up to whole frames: 0.02 s is 1.2 frames, so two are ticked and about 0.033 s is
    // returned.
    const int frames = static_cast<int>(std::ceil(seconds / kFrame));
    engine::Director* director = engine::Director::getInstance();
    for (int i = 0; i < frames; ++i) {
        director->tick(kFrame);
    }
    return static_cast<float>(frames) * kFrame;
}

// A quick game: 100 mini-games answered correctly each after half its time, then three
// time-outs end it.
void BM_QuickGameSimulated(benchmark::State& state) {
    engine::seedRandom(2);
    double simulated = 0.0;
    long long miniGames = 0;
    for (auto _ : state) {
        // Declared before gameplay, so the node is released only after gameplay is destroyed.
        engine::RefPtr<engine::Node> node = engine::Node::create();
        int timeUps = 0;
        Gameplay gameplay([&timeUps](float) { ++timeUps; }, node.get());
        gameplay.newGame(GAME_MODE::QUICK_GAME, 0, 0, 1, "", "", 3, 0.0f);
        for (int i = 0; i < 100; ++i) {
            gameplay.startMiniGame();
            simulated += tickFor(gameplay.miniGame->time / 2.0f);
            for (char digit : gameplay.miniGame->correctAnswer) {
                // The answer goes in one digit at a time, with '7' sent as 7.
                gameplay.sendUserAnswer(static_cast<std::int16_t>(digit - '0'));
            }
            gameplay.getNewMiniGame();
        }
        for (int i = 0; i < 3; ++i) {
            gameplay.startMiniGame();
            // Ticks single frames until the callback raises the count, so the loop stops on the
            // very frame of the time-out.
            const int before = timeUps;
            while (timeUps == before) {
                simulated += tickFor(kFrame);
            }
            // The last time-out should leave the game out of lives, and then no further mini-game
            // is requested.
            if (gameplay.state != ANSWER_RESPONSE::OUT_OF_LIVES) {
                gameplay.getNewMiniGame();
            }
        }
        if (gameplay.state != ANSWER_RESPONSE::OUT_OF_LIVES || gameplay.answeredTests != 100) {
            state.SkipWithError("the simulated game did not go as planned");
            break;
        }
        // 100 answered mini-games plus 3 timed out.
        miniGames += 103;
        gameplay.endGame();
    }
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["mini_games_per_s"] =
        benchmark::Counter(static_cast<double>(miniGames), benchmark::Counter::kIsRate);
    engine::Director::resetInstance();
}
BENCHMARK(BM_QuickGameSimulated)->Unit(benchmark::kMillisecond);

}  // namespace

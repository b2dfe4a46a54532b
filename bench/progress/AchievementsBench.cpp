// What the achievements cost a game: an answer judged by the tracker (no store access), and the
// end of a game (the store read at the start, the facts read again and one flush at the end)
// over a history of many games; the daily screen's streak and strip over a long streak.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "progress/Achievements.h"
#include "progress/DailyResults.h"
#include "progress/History.h"

namespace {

constexpr int kToday = 20820;

// A store with `games` quick games of ten answers and a daily game on each of the last
// `dailyDays` days.
void fill(engine::SettingsStore& store, int games, int dailyDays) {
    History history(store);
    // The shipped world data, whose levels the stars are counted over.
    engine::FileUtils::getInstance()->setSearchPaths({"data"});
    for (int i = 0; i < games + dailyDays; ++i) {
        HistoryGame game;
        const bool daily = i >= games;
        game.mode = daily ? PlayMode::Daily : PlayMode::Quick;
        game.day = daily ? kToday - (i - games) : kToday - i % 400;
        game.startedAt = 1'790'000'000 + i;
        game.score = 100 + i % 900;
        for (int a = 0; a < 10; ++a) {
            game.answers.push_back({MINIGAME_COMMAND::ADD, MINIGAME_ANSWERS_TYPE::NUMBERS, a,
                                    a % 3 == 0 ? ANSWER_OUTCOME::WRONG : ANSWER_OUTCOME::CORRECT,
                                    800 + a});
        }
        if (!history.record(game)) {
            std::abort();
        }
    }
}

void BM_TrackerAnswer(benchmark::State& state) {
    engine::SettingsStore store;
    store.openInMemory();
    History::setToday(kToday);
    Achievements::Tracker tracker(store);
    tracker.begin(GAME_MODE::QUICK_GAME);
    int score = 0;
    for (auto _ : state) {
        score += 50;
        benchmark::DoNotOptimize(tracker.answer(MINIGAME_ANSWERS_TYPE::ROMAN, true, false, score));
    }
    History::setToday(std::nullopt);
}
BENCHMARK(BM_TrackerAnswer);

void BM_TrackerGame(benchmark::State& state) {
    engine::SettingsStore store;
    store.openInMemory();
    History::setToday(kToday);
    fill(store, static_cast<int>(state.range(0)), 30);
    Achievements::Tracker tracker(store);
    for (auto _ : state) {
        tracker.begin(GAME_MODE::QUICK_GAME);
        tracker.answer(MINIGAME_ANSWERS_TYPE::NUMBERS, true, false, 50);
        benchmark::DoNotOptimize(tracker.finish({}));
    }
    History::setToday(std::nullopt);
}
BENCHMARK(BM_TrackerGame)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DailyStreakAndStrip(benchmark::State& state) {
    engine::SettingsStore store;
    store.openInMemory();
    fill(store, 0, static_cast<int>(state.range(0)));
    const DailyResults results(store);
    for (auto _ : state) {
        benchmark::DoNotOptimize(results.streak(kToday));
        benchmark::DoNotOptimize(results.lastDays(kToday, DailyResults::kStripDays));
    }
}
BENCHMARK(BM_DailyStreakAndStrip)->Arg(30)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

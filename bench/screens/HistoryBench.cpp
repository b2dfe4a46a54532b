// The history at its largest: a store of 100,000 games and 1,500,000 answers on the disk, and
// what a player waits for on it: the end of a game recording one more, the statistics screen
// built and on stage, and an export of all of it.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/platform/SettingsStore.h"
#include "progress/History.h"
#include "progress/PlayerData.h"
#include "screens/Navigation.h"
#include "tests/screens/HeadlessGame.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualTime.h"
#include "ui/Screen.h"

namespace {

constexpr int kGames = 100'000;
constexpr int kAnswersPerGame = 15;
constexpr int kDays = 1000;  // about three years of play, the last of them today

// A quick-game-like answer: the four commands of a quick game over their types.
AnsweredMiniGame randomAnswer(std::mt19937& random, int difficulty) {
    static const std::vector<std::pair<MINIGAME_COMMAND, std::vector<MINIGAME_ANSWERS_TYPE>>>
        kinds = {
            {MINIGAME_COMMAND::ARRANGE,
             {MINIGAME_ANSWERS_TYPE::NUMBERS, MINIGAME_ANSWERS_TYPE::ROMAN,
              MINIGAME_ANSWERS_TYPE::CLOCKS, MINIGAME_ANSWERS_TYPE::DIGITAL_CLOCKS,
              MINIGAME_ANSWERS_TYPE::SHAPES}},
            {MINIGAME_COMMAND::PAIR,
             {MINIGAME_ANSWERS_TYPE::NUMBERS, MINIGAME_ANSWERS_TYPE::ROMAN,
              MINIGAME_ANSWERS_TYPE::CLOCKS, MINIGAME_ANSWERS_TYPE::DIGITAL_CLOCKS,
              MINIGAME_ANSWERS_TYPE::SHAPES, MINIGAME_ANSWERS_TYPE::ANIMALS}},
            {MINIGAME_COMMAND::DIFFERENT,
             {MINIGAME_ANSWERS_TYPE::NUMBERS, MINIGAME_ANSWERS_TYPE::ROMAN,
              MINIGAME_ANSWERS_TYPE::CLOCKS, MINIGAME_ANSWERS_TYPE::DIGITAL_CLOCKS,
              MINIGAME_ANSWERS_TYPE::SHAPES, MINIGAME_ANSWERS_TYPE::ANIMALS}},
            {MINIGAME_COMMAND::RANDOM_OPERATION, {MINIGAME_ANSWERS_TYPE::NUMBERS}},
        };
    const auto& kind = kinds[random() % kinds.size()];
    AnsweredMiniGame answer;
    answer.command = kind.first;
    answer.type = kind.second[random() % kind.second.size()];
    answer.difficulty = difficulty;
    const unsigned draw = random() % 10;
    answer.outcome = draw < 7   ? ANSWER_OUTCOME::CORRECT
                     : draw < 9 ? ANSWER_OUTCOME::WRONG
                                : ANSWER_OUTCOME::TIME_UP;
    answer.reactionMs = static_cast<int>(300 + random() % 8000);
    return answer;
}

HistoryGame randomGame(std::mt19937& random, int day, std::int64_t id) {
    HistoryGame game;
    game.id = id;
    game.mode = random() % 4 == 0 ? PlayMode::Adventure : PlayMode::Quick;
    game.level = game.mode == PlayMode::Quick ? "0000" : "0203";
    game.day = day;
    game.startedAt = static_cast<std::int64_t>(day) * 86400 + 36000;
    game.durationMs = 60'000;
    game.score = static_cast<int>(random() % 5000);
    for (int i = 0; i < kAnswersPerGame; ++i) {
        game.answers.push_back(randomAnswer(random, i));
    }
    return game;
}

// The game launched with its store in a folder of its own, holding the big history.
class BigHistory {
  public:
    BigHistory() {
        if (!app_.launched()) {
            return;
        }
        store_ = engine::SettingsStore::getInstance();
        if (!store_->open(folder_.str())) {
            return;
        }
        std::mt19937 random(7);
        History history(*store_);
        const int today = History::today();
        std::vector<HistoryGame> batch;
        for (int i = 0; i < kGames; ++i) {
            batch.push_back(randomGame(random, today - kDays + 1 + i * kDays / kGames, i + 1));
            if (batch.size() == 5000 || i + 1 == kGames) {
                if (history.addGames(batch) < 0 || !store_->flush()) {
                    return;
                }
                batch.clear();
            }
        }
        ready_ = history.totals().answers == kGames * kAnswersPerGame;
    }

    ~BigHistory() {
        // Closed while its folder is still there.
        if (store_ != nullptr) {
            store_->openInMemory();
        }
    }
    BigHistory(const BigHistory&) = delete;
    BigHistory& operator=(const BigHistory&) = delete;

    bool ready() const { return ready_; }
    engine::SettingsStore& store() { return *store_; }

  private:
    HeadlessGame app_;
    engine::test::TempDir folder_;
    engine::SettingsStore* store_ = nullptr;
    bool ready_ = false;
};

BigHistory& bigHistory() {
    static BigHistory history;
    return history;
}

// Timed: the history of one more quick game of 15 answers written, in its own durable commit,
// as the end of a game writes it.
void BM_RecordGameOnBigHistory(benchmark::State& state) {
    BigHistory& big = bigHistory();
    if (!big.ready()) {
        state.SkipWithError("the history could not be made");
        return;
    }
    std::mt19937 random(11);
    History history(big.store());
    for (auto _ : state) {
        state.PauseTiming();
        HistoryGame game = randomGame(random, History::today(), 0);
        state.ResumeTiming();
        if (!history.record(std::move(game))) {
            state.SkipWithError("the game was not recorded");
            return;
        }
    }
}
BENCHMARK(BM_RecordGameOnBigHistory)->Unit(benchmark::kMillisecond);

// Timed: the statistics screen's scene built, pushed and brought on stage by one tick.
void BM_StatsScreenOnBigHistory(benchmark::State& state) {
    if (!bigHistory().ready()) {
        state.SkipWithError("the history could not be made");
        return;
    }
    for (auto _ : state) {
        Screen::pushWithoutTransition(Navigation::createScreenScene("stats"));
        engine::test::tickFrames(1);
        state.PauseTiming();
        if (HeadlessGame::runningScreen() == nullptr) {
            state.SkipWithError("the screen is not on stage");
            return;
        }
        Screen::popWithoutTransition();
        engine::test::tickFrames(2);
        engine::PoolManager::drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StatsScreenOnBigHistory)->Unit(benchmark::kMillisecond);

// Timed: the export's text of the whole history (what --export writes).
void BM_ExportBigHistory(benchmark::State& state) {
    BigHistory& big = bigHistory();
    if (!big.ready()) {
        state.SkipWithError("the history could not be made");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = PlayerData::exportJson(big.store());
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_ExportBigHistory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

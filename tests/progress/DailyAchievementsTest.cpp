// The daily results and the achievements as the history and the store hold them: the day's
// score is its first finished attempt, the streak survives a day not played yet, and the goals
// unlock once, with their day, from an answer or at a game's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "progress/Achievements.h"
#include "progress/DailyResults.h"
#include "progress/History.h"
#include "progress/HistorySchema.h"
#include "progress/PlayerPrefs.h"
#include "tests/support/TempDir.h"

namespace {

using T = MINIGAME_ANSWERS_TYPE;
using O = ANSWER_OUTCOME;

// Days counted from 1970-01-01: 57 years of 365 days plus 14 leap days make 2027-01-01 day 20819,
// so this is the day after. The stored date text checked in the unlock test is this same day, so
// the two change together.
constexpr int kToday = 20820;  // 2027-01-02

// Copies the identity already in force and replaces only its store schema, so every other setting
// stays as it was.
engine::GameIdentity withHistory() {
    engine::GameIdentity identity = engine::Context::current().identity();
    identity.storeSchema = historySchema();
    return identity;
}

// Member order matters: the context with the history schema is built before the store and outlives
// it, and the store comes before the two objects built on it. Both use the same store, so whatever
// `history_` records is what `results_` reads back.
class DailyAchievementsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        store_.openInMemory();
        History::setToday(kToday);
    }
    // The fixed day is set through a static call, so without this it would leak into later tests.
    void TearDown() override { History::setToday(std::nullopt); }

    // A daily game on `day` with these outcome letters.
    void daily(int day, GameEnd end, int score, const std::string& letters) {
        HistoryGame game;
        game.mode = PlayMode::Daily;
        game.day = day;
        // Games of the same day get the same start time, so a test that records several on one day
        // cannot rely on it to tell which came first.
        game.startedAt = 1'790'000'000 + day;
        game.score = score;
        game.result = end;
        for (const char letter : letters) {
            // Any letter other than C or T counts as a wrong answer.
            game.answers.push_back({MINIGAME_COMMAND::ADD, T::NUMBERS, 0,
                                    letter == 'C'   ? O::CORRECT
                                    : letter == 'T' ? O::TIME_UP
                                                    : O::WRONG,
                                    900});
        }
        // An ASSERT in a helper returns from the helper only; the calling test carries on after a
        // failed record.
        ASSERT_TRUE(history_.record(game));
    }

    engine::Context context_{withHistory()};
    engine::SettingsStore store_;
    History history_{store_};
    DailyResults results_{store_};
};

TEST_F(DailyAchievementsTest, TheFirstFinishedAttemptIsTheDaysScore) {
    EXPECT_FALSE(results_.resultOf(kToday));
    daily(kToday, GameEnd::Left, 120, "CC");
    EXPECT_FALSE(results_.resultOf(kToday)) << "a game left halfway is not an attempt";
    daily(kToday, GameEnd::Over, 300, "CWCTW");
    // A later and better attempt must not replace the first finished one: the result stays 300,
    // not 900.
    daily(kToday, GameEnd::Won, 900, "CCCCCCCCCC");
    const auto result = results_.resultOf(kToday);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->score, 300);
    EXPECT_EQ(result->outcomes, "CWCTW");
}

TEST_F(DailyAchievementsTest, StreakAndStripCountFinishedDays) {
    struct Case {
        const char* name;
        std::vector<int> daysBack;  // finished attempts, days before today
        int streak;
    };
    // In the gap case today and yesterday count, day 2 is missing, and days 3 to 5 no longer
    // matter, so the streak is 2. The last row leaves its days empty and has them filled in from
    // its streak.
    const Case cases[] = {
        {"none", {}, 0},
        {"today only", {0}, 1},
        {"yesterday, today not yet", {1, 2}, 2},
        {"a gap breaks it", {0, 1, 3, 4, 5}, 2},
        {"longer than one read of the history", {}, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty store, or the days of the case before would lengthen its
        // streak.
        store_.openInMemory();
        std::vector<int> back = c.daysBack;
        // Only the row with no days but a streak gets here: it becomes days 0 to 129 back. The
        // "none" row has a streak of 0 and stays empty.
        if (back.empty() && c.streak > 0) {
            for (int i = 0; i < c.streak; ++i) {
                back.push_back(i);
            }
        }
        for (const int b : back) {
            daily(kToday - b, GameEnd::Over, 10, "W");
        }
        // A game left halfway must count for neither streak nor strip. Where day 7 has no finished
        // game, strip entry 13 - 7 = 6 has to stay false.
        daily(kToday - 7, GameEnd::Left, 10, "W");
        EXPECT_EQ(results_.streak(kToday), c.streak);
        const std::vector<bool> strip = results_.lastDays(kToday, DailyResults::kStripDays);
        ASSERT_EQ(strip.size(), 14u);
        for (int b = 0; b < 14; ++b) {
            const bool played = std::find(back.begin(), back.end(), b) != back.end();
            // The strip runs from oldest to newest: index 13 is today and index 0 is 13 days back.
            EXPECT_EQ(strip[static_cast<std::size_t>(13 - b)], played) << b << " days back";
        }
    }
}

TEST_F(DailyAchievementsTest, AnAnswerUnlocksOnceAndTheEndStoresItWithItsDay) {
    Achievements::Tracker tracker(store_);
    tracker.begin(GAME_MODE::QUICK_GAME);
    const auto first = tracker.answer(T::NUMBERS, true, false, 80);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_STREQ(first[0]->id, "first_game");
    EXPECT_TRUE(tracker.answer(T::NUMBERS, true, false, 160).empty());
    EXPECT_FALSE(Achievements(store_).unlockedOn(*first[0])) << "nothing stored mid-game";
    // The screen records the game in the history, then ends the tracker.
    history_.record({0,
                     PlayMode::Quick,
                     "0000",
                     1'790'000'000,
                     -1,
                     5000,
                     160,
                     GameEnd::Over,
                     0,
                     {{MINIGAME_COMMAND::ADD, T::NUMBERS, 0, O::CORRECT, 900},
                      {MINIGAME_COMMAND::ADD, T::NUMBERS, 1, O::CORRECT, 900}}});
    // Empty because the goal was already reported by the answer; the call still matters, as it is
    // what stores the unlock.
    EXPECT_TRUE(tracker.finish({}).empty());
    EXPECT_EQ(Achievements(store_).unlockedOn(*first[0]), kToday);
    EXPECT_EQ(store_.getStringForKey("achievement_first_game"), "2027-01-02");

    tracker.begin(GAME_MODE::QUICK_GAME);
    EXPECT_TRUE(tracker.answer(T::NUMBERS, true, false, 50).empty()) << "unlocked once";
    tracker.finish({});
    // A game left before its first answer changes nothing.
    tracker.begin(GAME_MODE::QUICK_GAME);
    EXPECT_TRUE(tracker.finish({}).empty());
    // Three games were begun on the tracker, but only one was recorded in the history.
    EXPECT_EQ(Achievements(store_).facts().games, 1);
}

TEST_F(DailyAchievementsTest, TwentyRomanNumeralsInARowAcrossGames) {
    const Achievement* roman = nullptr;
    for (const Achievement& achievement : Achievements::all()) {
        if (std::string(achievement.id) == "roman_20") {
            roman = &achievement;
        }
    }
    // With a null goal the search in `play` would never match, and the checks that expect false
    // would pass for nothing.
    ASSERT_NE(roman, nullptr);
    Achievements::Tracker tracker(store_);
    // Plays one game on the shared tracker and tells whether a Roman answer unlocked the goal.
    // What `finish` returns is ignored, so the unlock has to come from an answer.
    const auto play = [&](int right, bool thenWrong) {
        std::vector<const Achievement*> got;
        tracker.begin(GAME_MODE::ADVENTURE);
        for (int i = 0; i < right; ++i) {
            for (const Achievement* a : tracker.answer(T::ROMAN, true, false, 0)) {
                got.push_back(a);
            }
            // Other types between do not break the run.
            tracker.answer(T::CLOCKS, false, true, 0);
        }
        if (thenWrong) {
            tracker.answer(T::ROMAN, false, false, 0);
        }
        tracker.finish({});
        return std::find(got.begin(), got.end(), roman) != got.end();
    };
    EXPECT_FALSE(play(15, true));
    EXPECT_FALSE(play(12, false)) << "the wrong one broke the run of 15";
    EXPECT_TRUE(play(8, false)) << "12 and 8 are twenty in a row across two games";
    // No history is recorded here, and a fresh object reads the run from the store, so the run is
    // kept apart from the games.
    EXPECT_EQ(Achievements(store_).facts().romanRun, 20);
}

TEST_F(DailyAchievementsTest, EndOnlyGoalsFromStarsStreakAndAPerfectDay) {
    for (int b = 0; b < 3; ++b) {
        daily(kToday - b, GameEnd::Won, 900, "CCCCCCCCCC");
    }
    Achievements::Tracker tracker(store_);
    tracker.begin(GAME_MODE::DAILY);
    std::vector<std::string> ids;
    // The streak stood before this game: its first answer unlocks it.
    for (const Achievement* a : tracker.answer(T::NUMBERS, true, false, 100)) {
        ids.push_back(a->id);
    }
    EXPECT_NE(std::find(ids.begin(), ids.end(), "daily_3"), ids.end());
    AchievementGameEnd end;
    end.perfectDaily = true;
    for (const Achievement* a : tracker.finish(end)) {
        ids.push_back(a->id);
    }
    // The list is never cleared, so this still finds the id the first answer added.
    EXPECT_NE(std::find(ids.begin(), ids.end(), "daily_3"), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), "perfect_daily"), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), "daily_7"), ids.end());

    // A won level: three stars counted from the score the game-over screen will store; the
    // world's other level keeps it from being full until it has three stars too.
    engine::test::TempDir resources;
    resources.write("data/worldData.json", R"({"mundos": [{"nombre": "Mundo1", "color": 1,
        "niveles": [{"id": "0101", "comando": "ADD", "tipo": "NUMBERS", "dificultad": 0,
                     "difporprueba": 1, "tiempo": 5, "pruebas": 3, "vidas": 3},
                    {"id": "0102", "comando": "ADD", "tipo": "NUMBERS", "dificultad": 0,
                     "difporprueba": 1, "tiempo": 5, "pruebas": 3, "vidas": 3}]}]})");
    engine::FileUtils::getInstance()->setResourceRoot(resources.str());
    engine::FileUtils::getInstance()->setSearchPaths({"data"});
    // Gives the second level its three stars first, so the world lacks only "0101".
    PlayerPrefs(store_).setScoreByLevel("0102", 100000);
    const AchievementFacts before = Achievements(store_).facts();
    EXPECT_EQ(before.threeStarLevels, 1);
    EXPECT_EQ(before.fullWorlds, 0);
    AchievementGameEnd won;
    won.wonLevel = "0101";
    won.wonScore = 100000;
    // The won level is passed in, not stored: 1 + 1 three-star levels, which fills the world.
    const AchievementFacts after = Achievements(store_).facts(won);
    EXPECT_EQ(after.threeStarLevels, 2);
    EXPECT_EQ(after.fullWorlds, 1);
    // The checks above are EXPECTs, which do not return early, so the resource root is put back
    // even when one fails.
    engine::FileUtils::resetInstance();
    EXPECT_EQ(Achievements(store_).states().size(), Achievements::all().size());
}

}  // namespace

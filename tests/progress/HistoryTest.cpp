/*
 * Checks the record of played games: what is stored for each game and answer, the figures drawn
 * from them, and the rules for accepting a game. The fixture works on a store in memory, while the
 * file tests open a real folder to look at durability and at the upgrade of an older store. A
 * Context made from identityWithHistory() has to be in force before a store is opened, since it
 * brings the steps that create the history's tables. The small builders at the top make games that
 * are valid unless a test spoils them.
 */
#include "progress/History.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/platform/SettingsStore.h"
#include "tests/progress/HistoryContext.h"
#include "tests/support/TempDir.h"

namespace {

using C = MINIGAME_COMMAND;
using T = MINIGAME_ANSWERS_TYPE;
using O = ANSWER_OUTCOME;

AnsweredMiniGame answer(C command, T type, O outcome, int ms, int difficulty = 0) {
    return AnsweredMiniGame{command, type, difficulty, outcome, ms};
}

// The id is left unset, so record() has to supply one. The level keeps its default, which cannot
// be empty, as a game with a cleared level is refused below. Games of the same day get the same
// start time.
HistoryGame quickGame(int score, int day, std::vector<AnsweredMiniGame> answers = {}) {
    HistoryGame game;
    game.mode = PlayMode::Quick;
    game.score = score;
    game.day = day;
    game.startedAt = 1'700'000'000 + day;
    game.durationMs = 30'000;
    game.answers = std::move(answers);
    return game;
}

class HistoryTest : public ::testing::Test {
  protected:
    void SetUp() override { store_.openInMemory(); }

    // Declared first so that it is in force when SetUp() opens the store and outlives both members
    // below.
    engine::Context context_{identityWithHistory()};
    engine::SettingsStore store_;
    History history_{store_};
};

// The figures come from the running totals: best games, days, per command and type the
// accuracy and the median right answer, and the answers of a game in order.
TEST_F(HistoryTest, FiguresOfRecordedGames) {
    // With nothing recorded, the figures are zeros, an empty list and no value, not errors.
    EXPECT_EQ(history_.totals().games, 0);
    EXPECT_TRUE(history_.skills().empty());
    EXPECT_FALSE(history_.lastGame(PlayMode::Quick));

    ASSERT_TRUE(history_.record(quickGame(300, 100,
                                          {answer(C::ARRANGE, T::ROMAN, O::CORRECT, 1000, 3),
                                           answer(C::ARRANGE, T::ROMAN, O::CORRECT, 3000),
                                           answer(C::ARRANGE, T::ROMAN, O::WRONG, 500),
                                           answer(C::PAIR, T::SHAPES, O::TIME_UP, 5000)})));
    ASSERT_TRUE(history_.record(quickGame(900, 100,
                                          {answer(C::ARRANGE, T::ROMAN, O::CORRECT, 2000),
                                           answer(C::PAIR, T::SHAPES, O::CORRECT, 90)})));
    // A game without answers still counts as a game and for its day, but adds nothing to the
    // skills.
    ASSERT_TRUE(history_.record(quickGame(500, 102)));
    // Played on day 101, between the quick games, so that a query which forgot the mode would show
    // a third day.
    HistoryGame level = quickGame(50, 101, {answer(C::ADD, T::NUMBERS, O::CORRECT, 800)});
    level.mode = PlayMode::Adventure;
    level.level = "0203";
    level.result = GameEnd::Won;
    level.stars = 2;
    ASSERT_TRUE(history_.record(level));

    const HistoryTotals totals = history_.totals();
    EXPECT_EQ(totals.games, 4);
    // 4 + 2 + 0 + 1 answers, of which 2 + 2 + 0 + 1 are right.
    EXPECT_EQ(totals.answers, 7);
    EXPECT_EQ(totals.correct, 5);

    // Three quick games, of which the limit of 2 drops the one with 300 points.
    const std::vector<HistoryGame> best = history_.bestGames(PlayMode::Quick, 2);
    ASSERT_EQ(best.size(), 2u);
    EXPECT_EQ(best[0].score, 900);
    EXPECT_EQ(best[1].score, 500);
    // The list carries no answers, although this game has two; answersOf() fetches them by id.
    EXPECT_TRUE(best[0].answers.empty());

    // The last day of the range is included, and days without a quick game get no entry: 99 and
    // 101 are simply absent.
    const std::vector<DayFigures> days = history_.days(PlayMode::Quick, 99, 102);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].day, 100);
    EXPECT_EQ(days[0].games, 2);
    EXPECT_EQ(days[0].bestScore, 900);
    EXPECT_EQ(days[1].day, 102);
    EXPECT_TRUE(history_.days(PlayMode::Quick, 103, 110).empty());

    const std::vector<SkillFigures> skills = history_.skills();
    ASSERT_EQ(skills.size(), 3u);
    EXPECT_EQ(skills[0].command, C::ARRANGE);
    EXPECT_EQ(skills[0].correct, 3);
    EXPECT_EQ(skills[0].wrong, 1);
    // 3 right and 1 wrong: 3 / 4.
    EXPECT_DOUBLE_EQ(skills[0].accuracy(), 0.75);
    // The middle of the band from 2000 to 2020. The wrong answer's 500 ms takes no part; counted
    // in, it would pull the median down.
    EXPECT_EQ(skills[0].medianReactionMs, 2010);  // of 1000, 2000 and 3000, in its 20-ms band
    EXPECT_EQ(skills[1].command, C::PAIR);
    EXPECT_EQ(skills[1].timeUp, 1);
    // The 5000 ms of the answer that ran out of time is left out. The right one, 90, happens to be
    // the middle of its band from 80 to 100.
    EXPECT_EQ(skills[1].medianReactionMs, 90);
    EXPECT_EQ(skills[2].command, C::ADD);
    // Here the types of a command are taken together. Each command was played with one type only,
    // so the figures equal those above.
    const std::vector<SkillFigures> commands = history_.commandSkills();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].correct, 3);
    EXPECT_EQ(commands[0].medianReactionMs, 2010);

    const std::optional<HistoryGame> last = history_.lastGame(PlayMode::Adventure);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->level, "0203");
    EXPECT_EQ(last->result, GameEnd::Won);
    EXPECT_EQ(last->stars, 2);
    // Unlike bestGames(), lastGame() brings the answers along.
    ASSERT_EQ(last->answers.size(), 1u);
    EXPECT_EQ(last->answers[0].reactionMs, 800);

    const std::vector<HistoryGame> onDay = history_.games(PlayMode::Quick, 100, 100);
    ASSERT_EQ(onDay.size(), 2u);
    // The two games share a day and a start time; the one recorded first, with four answers, comes
    // first.
    const std::vector<AnsweredMiniGame> first = history_.answersOf(onDay[0].id);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].difficulty, 3);
    EXPECT_EQ(first[3].outcome, O::TIME_UP);
}

// A game of an id already there is never added twice, nor counted twice in the totals; a game
// that makes no sense is refused whole.
TEST_F(HistoryTest, AGameIsAddedOnceAndBadGamesAreRefused) {
    HistoryGame game = quickGame(100, 5, {answer(C::DIFFERENT, T::ANIMALS, O::CORRECT, 700)});
    game.id = 77;
    ASSERT_TRUE(history_.record(game));
    // Recording a known id again reports success and changes nothing.
    ASSERT_TRUE(history_.record(game));
    // One bad game refuses the whole batch: the result is -1, not a count.
    EXPECT_EQ(history_.addGames({game, quickGame(1, 6)}), -1);  // the second has no id
    HistoryGame other = quickGame(1, 6);
    other.id = 78;
    // The count covers new games alone: 77 is known, 78 is not.
    EXPECT_EQ(history_.addGames({game, other}), 1);
    ASSERT_TRUE(store_.flush());
    EXPECT_EQ(history_.totals().games, 2);
    // Game 77 was offered four times, yet its single answer is counted once.
    EXPECT_EQ(history_.totals().answers, 1);
    EXPECT_EQ(history_.days(PlayMode::Quick, 5, 5).at(0).games, 1);

    for (auto spoil : std::vector<void (*)(HistoryGame&)>{
             [](HistoryGame& g) { g.stars = 4; }, [](HistoryGame& g) { g.score = -1; },
             [](HistoryGame& g) { g.level.clear(); },
             [](HistoryGame& g) { g.mode = static_cast<PlayMode>(9); },
             [](HistoryGame& g) { g.answers[0].outcome = static_cast<O>(3); },
             [](HistoryGame& g) { g.answers[0].reactionMs = -5; }}) {
        HistoryGame bad = game;
        // An id not used before, since a known one would be answered with success; the refusal
        // must come from the spoiled field.
        bad.id = 90;
        spoil(bad);
        EXPECT_FALSE(history_.record(bad));
    }
    EXPECT_EQ(history_.totals().games, 2);
}

// A game recorded is on the disk when record() returns: a kill right after loses nothing.
TEST(HistoryFileTest, AGameRecordedSurvivesAKill) {
    engine::Context context(identityWithHistory());
    engine::test::TempDir dir;
    // No store is open at the fork. The child opens its own, and both sides know the folder from
    // the object made before.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child makes no checks of its own; the parent judges by what is on the disk. SIGKILL
    // cannot be caught, so no destructor runs there: nothing is flushed late and the folder is not
    // removed.
    if (child == 0) {
        engine::SettingsStore store;
        store.open(dir.str());
        History history(store);
        history.record(quickGame(4321, 9, {answer(C::PAIR, T::CLOCKS, O::CORRECT, 1234)}));
        ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Had the child ended in another way, its destructors might have written the game, and the
    // test would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status));
    engine::SettingsStore store;
    ASSERT_TRUE(store.open(dir.str()));
    History history(store);
    const std::optional<HistoryGame> last = history.lastGame(PlayMode::Quick);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->score, 4321);
    ASSERT_EQ(last->answers.size(), 1u);
    EXPECT_EQ(last->answers[0].reactionMs, 1234);
}

// A store of the version before the history (settings alone) keeps every value and takes
// games at once.
TEST(HistoryFileTest, AStoreOfThePreviousVersionGainsTheHistory) {
    engine::test::TempDir dir;
    {
        // The inner block ends this context and closes the store before the new identity takes
        // over.
        engine::Context previous;  // an identity without the history's steps
        engine::SettingsStore store;
        ASSERT_TRUE(store.open(dir.str()));
        store.setIntegerForKey("scoreQuick", 1234);
        store.setBoolForKey("GameScene", true);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(store.schemaVersion(), 1);
    }
    engine::Context context(identityWithHistory());
    engine::SettingsStore store;
    ASSERT_TRUE(store.open(dir.str()));
    // Opening the store under the new identity is what raised the version from 1 to 2.
    EXPECT_EQ(store.schemaVersion(), 2);
    EXPECT_EQ(store.getIntegerForKey("scoreQuick"), 1234);
    EXPECT_TRUE(store.getBoolForKey("GameScene"));
    History history(store);
    EXPECT_EQ(history.totals().games, 0);
    ASSERT_TRUE(history.record(quickGame(10, 3, {answer(C::ADD, T::NUMBERS, O::CORRECT, 600)})));
    store.close();
    // Read back through a closed and reopened store, so the upgraded tables and the game are both
    // on the disk.
    ASSERT_TRUE(store.open(dir.str()));
    EXPECT_EQ(History(store).totals().answers, 1);
    EXPECT_EQ(store.getIntegerForKey("scoreQuick"), 1234);
}

TEST(HistoryDaysTest, DaysAndTheirTexts) {
    EXPECT_EQ(History::parseDay("1970-01-01"), 0);
    // 57 years of 365 days are 20805, and 14 leap days make 20819 for the first of January.
    EXPECT_EQ(History::parseDay("2027-01-02"), 20820);
    EXPECT_EQ(History::dayText(20820), "2027-01-02");
    EXPECT_EQ(History::parseDay("2024-02-29"), History::parseDay("2024-02-28").value() + 1);
    // A day missing from that year, a month 13, parts without padding, a day 32, wrong separators,
    // no text, and the day before day 0.
    for (const char* bad : {"2023-02-29", "2027-13-01", "2027-1-02", "27-01-02", "2027-01-32",
                            "2027/01/02", "", "1969-12-31"}) {
        EXPECT_FALSE(History::parseDay(bad)) << bad;
    }
    History::setToday(20820);
    EXPECT_EQ(History::today(), 20820);
    // The day set is shared by the process; nullopt takes it away for the tests that follow.
    History::setToday(std::nullopt);
}

}  // namespace

// The day's challenge: the same ten mini-games for a day whatever the run's own draws, every
// command at rising difficulty, the shared engine left as it was, and a check code that tells
// results apart; the rules play a planned game in its order.
#include "puzzle/DailyChallenge.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"

namespace {

using Command = MINIGAME_COMMAND;

constexpr int kDay = 20820;  // 2027-01-02

// Flattens each game into one string of its values, because the lists hold unique_ptrs and
// comparing those would compare addresses. Difficulty and time are not part of the text, so the
// tests check difficulty separately.
std::vector<std::string> describe(const std::vector<std::unique_ptr<MiniGame>>& games) {
    std::vector<std::string> out;
    out.reserve(games.size());
    for (const auto& game : games) {
        out.push_back(std::to_string(static_cast<int>(game->command)) + "/" +
                      std::to_string(static_cast<int>(game->type)) + "/" + game->question + "/" +
                      game->answers[0] + game->answers[1] + game->answers[2] + game->answers[3] +
                      "/" + game->correctAnswer);
    }
    return out;
}

class DailyChallengeTest : public ::testing::Test {
  protected:
    // The test framework builds a new fixture for every test, so no test shares this context with
    // another.
    engine::Context context_;
};

TEST_F(DailyChallengeTest, ADayDealsTheSameGamesWhateverTheRunDrewAndLeavesTheEngineAlone) {
    engine::seedRandom(1);
    const auto first = describe(DailyChallenge::miniGames(kDay));
    // Another seed and 37 extra draws put the shared engine in a different state than at the first
    // deal. A deal that drew from it would come out different here.
    engine::seedRandom(99);
    for (int i = 0; i < 37; ++i) {
        engine::random(0, 9);
    }
    // A full copy of the generator; comparing two mt19937 objects compares their whole state, so
    // even one draw taken inside miniGames would show below.
    const std::mt19937 before = engine::randomEngine();
    const auto again = describe(DailyChallenge::miniGames(kDay));
    EXPECT_EQ(first, again);
    EXPECT_TRUE(engine::randomEngine() == before) << "the run's own draws go on as they were";
    // Without this, a deal that ignored the day would pass the comparison above.
    EXPECT_NE(describe(DailyChallenge::miniGames(kDay + 1)), first);
    ASSERT_EQ(first.size(), static_cast<std::size_t>(DailyChallenge::kMiniGames));
}

TEST_F(DailyChallengeTest, EveryCommandTwiceAtRisingDifficultyNoTypeTwiceInARow) {
    // The deal depends on the day, so sixty days in a row are tried and the trace names the one
    // that fails.
    for (int day = kDay; day < kDay + 60; ++day) {
        SCOPED_TRACE(day);
        const auto rounds = DailyChallenge::rounds(day);
        ASSERT_EQ(rounds.size(), static_cast<std::size_t>(DailyChallenge::kMiniGames));
        int arrange = 0, pair = 0, different = 0, operation = 0;
        for (std::size_t i = 0; i < rounds.size(); ++i) {
            const auto& round = rounds[i];
            EXPECT_TRUE(MiniGame::isSupportedCombination(round.command, round.type));
            if (i > 0) {
                // The rise is strict: two neighbouring rounds of equal difficulty fail.
                EXPECT_GT(round.difficulty, rounds[i - 1].difficulty);
                // NUMBERS may follow NUMBERS; a repeat of another type fails.
                if (round.type != MINIGAME_ANSWERS_TYPE::NUMBERS) {
                    EXPECT_NE(round.type, rounds[i - 1].type);
                }
            }
            arrange += round.command == Command::ARRANGE;
            pair += round.command == Command::PAIR;
            different += round.command == Command::DIFFERENT;
            // The range test relies on the arithmetic commands standing together in the enum, from
            // ADD to DIVIDE.
            operation += round.command >= Command::ADD && round.command <= Command::DIVIDE;
        }
        // Two of each of the four groups fix eight of the ten rounds; the other two may fall in
        // any group.
        EXPECT_GE(arrange, 2);
        EXPECT_GE(pair, 2);
        EXPECT_GE(different, 2);
        EXPECT_GE(operation, 2);
    }
}

TEST_F(DailyChallengeTest, TheCheckCodeFollowsDayScoreAndAnswers) {
    const std::string code = DailyChallenge::checkCode(kDay, 850, "CCWCTCCCCC");
    EXPECT_EQ(code.size(), 6u);
    // The 32 allowed characters are the digits and the capitals without I, L, O and U.
    EXPECT_EQ(code.find_first_not_of("0123456789ABCDEFGHJKMNPQRSTVWXYZ"), std::string::npos);
    EXPECT_EQ(DailyChallenge::checkCode(kDay, 850, "CCWCTCCCCC"), code);
    // Each variant changes one input: the next day, one more point, or the W moved from third to
    // fourth place with the same letters kept. The set drops duplicates, so a size of four means
    // that no two codes are equal.
    std::set<std::string> others = {code, DailyChallenge::checkCode(kDay + 1, 850, "CCWCTCCCCC"),
                                    DailyChallenge::checkCode(kDay, 851, "CCWCTCCCCC"),
                                    DailyChallenge::checkCode(kDay, 850, "CCCWTCCCCC")};
    EXPECT_EQ(others.size(), 4u);
}

TEST_F(DailyChallengeTest, APlannedGameShowsItsGamesInOrderAtTheirOwnDifficulty) {
    // Declared before the rules, which get only a raw pointer to it, so that it is destroyed after
    // them.
    engine::RefPtr<engine::Node> timers(engine::Node::create());
    Gameplay rules([](float) {}, timers.get());
    // Dealt separately because newPlannedGame takes over the list it is given; this relies on a
    // day dealing the same games at every call.
    const auto expected = describe(DailyChallenge::miniGames(kDay));
    const auto rounds = DailyChallenge::rounds(kDay);
    MiniGame* game = rules.newPlannedGame(GAME_MODE::DAILY, DailyChallenge::miniGames(kDay), 3);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(rules.mode, GAME_MODE::DAILY);
    EXPECT_EQ(rules.lives, 3);
    std::vector<std::unique_ptr<MiniGame>> shown;
    for (int i = 0; i < DailyChallenge::kMiniGames; ++i) {
        EXPECT_EQ(rules.difficulty, rounds[static_cast<std::size_t>(i)].difficulty);
        // The game on show is already taken from the plan: nine are left at the first and none at
        // the tenth.
        EXPECT_EQ(rules.plannedLeft(),
                  static_cast<std::size_t>(DailyChallenge::kMiniGames - 1 - i));
        rules.startMiniGame();
        // Only the first digit is tapped. That decides a one-digit game but leaves an arrangement
        // or a pair open, and the plan must move on in order either way.
        rules.sendUserAnswer(static_cast<std::int16_t>(rules.miniGame->correctAnswer[0] - '0'));
        // Moving the game out leaves the rules without one until getNewMiniGame brings the next,
        // which is not asked for after the last.
        shown.push_back(std::move(rules.miniGame));
        if (i + 1 < DailyChallenge::kMiniGames) {
            rules.getNewMiniGame();
        }
    }
    EXPECT_EQ(describe(shown), expected);
    // An empty plan starts no game and gives null.
    EXPECT_EQ(rules.newPlannedGame(GAME_MODE::DAILY, {}, 3), nullptr);
}

}  // namespace

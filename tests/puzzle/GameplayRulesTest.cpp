// The rules of a game on the engine's scheduler with virtual time: the road of a tap and of a
// time-out, judging, scoring, lives, pausing and the next mini-game.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "puzzle/Gameplay.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VirtualTime.h"

namespace {

using C = MINIGAME_COMMAND;
using R = ANSWER_RESPONSE;
using engine::test::advance;

// The keys under which Gameplay schedules its timers on the node. They must match its own keys
// exactly, or the checks that nothing is scheduled would pass without testing anything.
constexpr const char* kTimerKeys[] = {"MiniGame_Gameplay_timer", "MiniGame_GUI_timer",
                                      "MiniGame_points_timer"};

class GameplayTest : public engine::test::EngineTest {
  protected:
    // What the time-out callback saw at the moment it ran. Checking the fields after advance()
    // alone could not tell whether the life was taken before or after the call.
    struct TimeUp {
        R state;
        int lives;
        bool running;
    };

    void SetUp() override {
        EngineTest::SetUp();
        // A fixed seed makes the generated mini-games the same from run to run.
        engine::seedRandom(4242);
        node = engine::Node::create();
        // The callback reads the gameplay pointer while it is still being assigned here, which
        // works because it runs only once time advances with a mini-game on the clock.
        gameplay = std::make_unique<Gameplay>(
            [this](float) {
                timeUps.push_back({gameplay->state, gameplay->lives, gameplay->miniGame->running});
            },
            node.get());
    }

    void TearDown() override {
        // The order matters: Gameplay holds a raw pointer to the node and takes its timers off it
        // when destroyed, so it goes before the node, and both go before the engine is torn down.
        gameplay.reset();
        node = nullptr;
        EngineTest::TearDown();
    }

    // An adventure level of one command and type; `time` 0 takes the command's default.
    MiniGame* level(const std::string& command, const std::string& types, int lives = 3,
                    float time = 0.0f, int difficulty = 0, int step = 1) {
        // The 0 after the mode is the number of tests already answered. The result is the first
        // mini-game, which stays owned by gameplay and is replaced by the next one.
        return gameplay->newGame(GAME_MODE::ADVENTURE, 0, difficulty, step, command, types, lives,
                                 time);
    }

    // Taps the panels in turn, '3' giving panel 3, and returns the response to the last tap only.
    // An empty string taps nothing and gives WAITING.
    R tapAll(const std::string& panels) {
        R response = R::WAITING;
        for (char c : panels) {
            response = gameplay->sendUserAnswer(static_cast<std::int16_t>(c - '0'));
        }
        return response;
    }

    // A panel other than the correct one of a one-digit mini-game.
    std::string wrongPanel() const { return gameplay->miniGame->correctAnswer == "1" ? "2" : "1"; }

    // True as soon as one of the three timers is on the node, so a false result means that the
    // whole set is gone.
    bool anyTimerScheduled() const {
        for (const char* key : kTimerKeys) {
            if (node->isScheduled(key)) {
                return true;
            }
        }
        return false;
    }

    engine::RefPtr<engine::Node> node;
    std::unique_ptr<Gameplay> gameplay;
    std::vector<TimeUp> timeUps;
};

TEST_F(GameplayTest, StartsWaitingWithoutAMiniGame) {
    EXPECT_EQ(gameplay->state, R::WAITING);
    EXPECT_EQ(gameplay->miniGame, nullptr);
    EXPECT_EQ(gameplay->answeredTests, 0);
    EXPECT_EQ(gameplay->score, 0);
    EXPECT_FALSE(gameplay->paused);
    EXPECT_TRUE(gameplay->command.empty());
    EXPECT_TRUE(gameplay->types.empty());
    EXPECT_TRUE(gameplay->userAnswer.empty());
    // Without a mini-game there is nothing to start or judge.
    gameplay->startMiniGame();
    EXPECT_FALSE(anyTimerScheduled());
    EXPECT_EQ(gameplay->sendUserAnswer(1), R::WAITING);
}

TEST_F(GameplayTest, NewGameStoresTheLevelAndCreatesTheFirstMiniGame) {
    gameplay->state = R::CORRECT;  // left as it was
    gameplay->score = 500;
    gameplay->userAnswer = "12";
    gameplay->paused = true;
    // The fields set above are leftovers of an earlier game, to show which of them newGame resets.
    // The 300 lives do not fit into eight bits and come out as 44.
    MiniGame* first =
        gameplay->newGame(GAME_MODE::ADVENTURE, 2, 30, 4, "ARRANGE", "ROMAN", 300, 0.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, gameplay->miniGame.get());
    EXPECT_EQ(gameplay->mode, GAME_MODE::ADVENTURE);
    EXPECT_EQ(gameplay->answeredTests, 2);
    EXPECT_EQ(gameplay->difficulty, 30);
    EXPECT_EQ(gameplay->difficultyStep, 4);
    EXPECT_EQ(gameplay->command, "ARRANGE");
    EXPECT_EQ(gameplay->types, "ROMAN");
    EXPECT_EQ(gameplay->lives, 300 % 256);  // eight bits
    EXPECT_EQ(gameplay->state, R::CORRECT);
    EXPECT_EQ(gameplay->score, 0);
    EXPECT_TRUE(gameplay->userAnswer.empty());
    EXPECT_FALSE(gameplay->paused);
    EXPECT_EQ(first->difficulty, 30);
    // The time of 0 was replaced by the default for ARRANGE, and the factor and the seconds follow
    // from that. The clock does not run until startMiniGame is called.
    EXPECT_EQ(first->time, 6.0f);
    EXPECT_FLOAT_EQ(gameplay->timeFactor, 1.0f / 6.0f);
    EXPECT_EQ(gameplay->secondsLeft, 6);
    EXPECT_FALSE(first->running);

    // With empty command and types the mini-game is drawn, so its time is not known beforehand and
    // the expected values are taken from it.
    MiniGame* quick = gameplay->newGame(GAME_MODE::QUICK_GAME, 0, 0, 1, "", "", 3, 0.0f);
    EXPECT_EQ(gameplay->miniGame.get(), quick);
    EXPECT_EQ(gameplay->mode, GAME_MODE::QUICK_GAME);
    EXPECT_EQ(gameplay->timeFactor, 1.0f / quick->time);
    EXPECT_EQ(gameplay->secondsLeft, static_cast<int>(quick->time));  // 3.5 gives 3

    // A command that cannot be played is refused with an exception, not replaced by another one.
    EXPECT_THROW(level("QUESTION", "NUMBERS"), std::runtime_error);
}

TEST_F(GameplayTest, TapRoadOfAOneDigitMiniGame) {
    level("DIFFERENT", "NUMBERS", 3, 0.0f, 25, 5);  // 3.5 s
    gameplay->startMiniGame();
    EXPECT_TRUE(gameplay->miniGame->running);
    for (const char* key : kTimerKeys) {
        EXPECT_TRUE(node->isScheduled(key)) << key;
    }
    // The 3.5 s are cut to whole seconds, and each full second then takes one off: after 1.5 s one
    // tick has passed and 2 is left.
    EXPECT_EQ(gameplay->secondsLeft, 3);
    advance(1.5f);
    EXPECT_EQ(gameplay->secondsLeft, 2);

    EXPECT_EQ(gameplay->sendUserAnswer(std::stoi(gameplay->miniGame->correctAnswer)), R::CORRECT);
    EXPECT_FALSE(gameplay->miniGame->running);
    EXPECT_FALSE(anyTimerScheduled());
    // Difficulty 25: factor 2, base 200, bonus trunc(2 * (1 / 3.5) * 100 * 2) = 114.
    EXPECT_EQ(gameplay->score, 314);
    // A right answer moves the count on and adds the step to the difficulty, 25 + 5 = 30, which
    // the next mini-game is then made with.
    EXPECT_EQ(gameplay->answeredTests, 1);
    EXPECT_EQ(gameplay->difficulty, 30);
    EXPECT_EQ(gameplay->lives, 3);

    // A decided mini-game no longer times out.
    advance(10.0f);
    EXPECT_TRUE(timeUps.empty());
    EXPECT_EQ(gameplay->lives, 3);

    gameplay->getNewMiniGame();
    EXPECT_EQ(gameplay->state, R::WAITING);
    EXPECT_EQ(gameplay->miniGame->difficulty, 30);
    gameplay->startMiniGame();
    EXPECT_EQ(gameplay->sendUserAnswer(std::stoi(wrongPanel())), R::INCORRECT);
    // A wrong tap keeps the score and costs a life, but it still counts as an answered test and
    // raises the difficulty, here from 30 to 35.
    EXPECT_EQ(gameplay->score, 314);
    EXPECT_EQ(gameplay->lives, 2);
    EXPECT_EQ(gameplay->answeredTests, 2);
    EXPECT_EQ(gameplay->difficulty, 35);
    EXPECT_FALSE(anyTimerScheduled());
}

TEST_F(GameplayTest, FourTapsDecideAnArrangement) {
    level("ARRANGE", "NUMBERS");
    gameplay->startMiniGame();
    const std::string expected = gameplay->miniGame->correctAnswer;
    // Taps are collected in userAnswer, and nothing is judged before the fourth, so the time-out
    // must still be running.
    EXPECT_EQ(tapAll(expected.substr(0, 3)), R::WAITING);
    EXPECT_EQ(gameplay->userAnswer, expected.substr(0, 3));
    EXPECT_TRUE(node->isScheduled("MiniGame_Gameplay_timer"));
    // Clears the taps only. The clock goes on, so starting over gains the player no time.
    gameplay->resetAnswers();
    EXPECT_TRUE(gameplay->userAnswer.empty());
    EXPECT_TRUE(node->isScheduled("MiniGame_Gameplay_timer"));
    EXPECT_EQ(tapAll(expected), R::CORRECT);

    gameplay->getNewMiniGame();
    gameplay->startMiniGame();
    // Four different panels read backwards cannot give the same order, so this is wrong for
    // whatever arrangement was drawn.
    std::string reversed(gameplay->miniGame->correctAnswer.rbegin(),
                         gameplay->miniGame->correctAnswer.rend());
    EXPECT_EQ(tapAll(reversed), R::INCORRECT);
    EXPECT_EQ(gameplay->lives, 2);
}

TEST_F(GameplayTest, PairIsJudgedByPanelValues) {
    // Panels 1 and 3 hold 5, panels 2 and 4 hold 8. The taps 2413 give 8, 8, 5, 5 and are right
    // although they differ from the stored 1324; 1234 gives 5, 8 as its first pair and is wrong.
    const std::vector<std::pair<std::string, R>> cases = {
        {"1324", R::CORRECT},   {"2413", R::CORRECT},   {"3142", R::CORRECT},
        {"4231", R::CORRECT},   {"1234", R::INCORRECT}, {"1243", R::INCORRECT},
        {"1432", R::INCORRECT},
    };
    for (const auto& [taps, response] : cases) {
        level("PAIR", "NUMBERS", 3);
        // Replaces the generated panels by known values. This has to come after level(), which
        // makes a new mini-game, and before the first tap.
        gameplay->miniGame->answers = {"5", "8", "5", "8"};
        gameplay->miniGame->correctAnswer = "1324";
        gameplay->startMiniGame();
        EXPECT_EQ(tapAll(taps), response) << taps;
        EXPECT_FALSE(anyTimerScheduled());
        gameplay->endGame();
    }
}

TEST_F(GameplayTest, TimeOutTakesALifeBeforeTheScreenReacts) {
    level("DIFFERENT", "NUMBERS", 2, 0.0f, 12, 3);  // 3.5 s
    gameplay->startMiniGame();
    // Three ticks have brought the seconds to 0, yet the time-out itself waits for the full 3.5 s:
    // a display of 0 does not mean that time is up.
    advance(3.4f);
    EXPECT_TRUE(timeUps.empty());
    EXPECT_EQ(gameplay->secondsLeft, 0);
    advance(0.2f);
    ASSERT_EQ(timeUps.size(), 1u);
    // By the time the callback runs, the state is set, the life is gone and the mini-game has
    // stopped, so a screen can read the result straight away.
    EXPECT_EQ(timeUps[0].state, R::INCORRECT);
    EXPECT_EQ(timeUps[0].lives, 1);
    EXPECT_FALSE(timeUps[0].running);
    // Unlike a wrong tap, a time-out neither counts as an answered test nor raises the difficulty.
    EXPECT_EQ(gameplay->answeredTests, 0);
    EXPECT_EQ(gameplay->difficulty, 12);
    EXPECT_FALSE(node->isScheduled("MiniGame_points_timer"));
    EXPECT_EQ(gameplay->secondsLeft, 0);
    // The time-out fires once per mini-game; more waiting brings no second call.
    advance(5.0f);
    EXPECT_EQ(timeUps.size(), 1u);

    // The last life.
    gameplay->getNewMiniGame();
    gameplay->startMiniGame();
    // One life was left, so this time-out reports OUT_OF_LIVES in place of INCORRECT.
    advance(3.6f);
    ASSERT_EQ(timeUps.size(), 2u);
    EXPECT_EQ(timeUps[1].state, R::OUT_OF_LIVES);
    EXPECT_EQ(timeUps[1].lives, 0);
}

TEST_F(GameplayTest, LastLifeEndsTheGameWithoutWrapping) {
    level("DIFFERENT", "NUMBERS", 1);
    gameplay->startMiniGame();
    EXPECT_EQ(tapAll(wrongPanel()), R::OUT_OF_LIVES);
    EXPECT_EQ(gameplay->lives, 0);
    // A stray tap after the decision is judged again but cannot give lives back.
    EXPECT_EQ(tapAll("1"), R::OUT_OF_LIVES);
    // Lives are kept in eight bits, so taking one more from zero would wrap round without a stop
    // there.
    EXPECT_EQ(gameplay->lives, 0);
}

TEST_F(GameplayTest, PausingDoesNotMoveTheTimeOutInUnpausedTime) {
    level("DIFFERENT", "NUMBERS", 3, 4.0f);
    gameplay->startMiniGame();
    // The extra 0.05 s puts the check clearly past the tick at one second, so rounding of the time
    // steps cannot decide it.
    advance(1.05f);
    EXPECT_EQ(gameplay->secondsLeft, 3);
    gameplay->pauseGame();
    EXPECT_TRUE(gameplay->paused);
    // Far longer than the whole limit: neither the time-out nor the countdown of seconds may move
    // while paused.
    advance(100.0f);
    EXPECT_TRUE(timeUps.empty());
    EXPECT_EQ(gameplay->secondsLeft, 3);
    gameplay->resumeGame();
    EXPECT_FALSE(gameplay->paused);
    advance(2.85f);  // 3.9 s unpaused
    EXPECT_TRUE(timeUps.empty());
    EXPECT_EQ(gameplay->secondsLeft, 1);
    // 1.05 + 2.85 + 0.2 = 4.1 s unpaused, just past the limit of 4 s.
    advance(0.2f);
    EXPECT_EQ(timeUps.size(), 1u);
}

TEST_F(GameplayTest, EndGameClearsEverythingAndUnfreezesTheTimers) {
    level("DIFFERENT", "NUMBERS");
    gameplay->startMiniGame();
    gameplay->sendUserAnswer(std::stoi(wrongPanel()));
    gameplay->getNewMiniGame();
    gameplay->startMiniGame();
    gameplay->pauseGame();
    // By now a life is lost, timers are scheduled but paused, and a tap is left over, so endGame
    // has something to clear in every field checked below.
    gameplay->userAnswer = "3";
    gameplay->endGame();
    EXPECT_EQ(gameplay->miniGame, nullptr);
    EXPECT_EQ(gameplay->state, R::WAITING);
    EXPECT_FALSE(gameplay->paused);
    EXPECT_TRUE(gameplay->userAnswer.empty());
    EXPECT_FALSE(anyTimerScheduled());

    // The next game's timers run although the last one ended paused.
    level("DIFFERENT", "NUMBERS", 3, 2.0f);
    gameplay->startMiniGame();
    advance(2.1f);
    // The single entry belongs to the new game: the earlier one was answered by a tap and then
    // ended before its time ran out.
    EXPECT_EQ(timeUps.size(), 1u);
}

TEST_F(GameplayTest, DestroyedGameplayLeavesNoTimersBehind) {
    level("DIFFERENT", "NUMBERS", 3, 1.0f);
    gameplay->startMiniGame();
    // Destroyed in the middle of a mini-game while the node lives on. A timer left on the node
    // would later call into the dead object.
    gameplay.reset();
    EXPECT_FALSE(anyTimerScheduled());
    advance(2.0f);
    EXPECT_TRUE(timeUps.empty());
}

TEST_F(GameplayTest, CorrectAnswerScoresInSinglePrecision) {
    // The points are a base plus a bonus cut to a whole number. From difficulty 10 the factor is
    // the difficulty divided by 10 without remainder, below that 0.5; the base is 100 times the
    // factor, the bonus secondsLeft * timeFactor * 100 * factor. Difficulty 217 gives factor 21:
    // 2100 + 5 * 0.1 * 100 * 21 = 3150.
    struct Case {
        int difficulty;
        int secondsLeft;
        float firstTime;  // the level's time: timeFactor = 1 / firstTime
        int points;
    };
    const std::vector<Case> cases = {
        {0, 3, 4.0f, 87},       // 50 + trunc(3 * 0.25 * 100 * 0.5)
        {25, 2, 4.0f, 300},     // 200 + 100
        {9, 0, 4.0f, 50},       // no time left: the base only
        {10, 4, 4.0f, 200},     // 100 + 100
        {30, 1, 3.0f, 400},     // 300 + trunc(33.333334f * 3): 100.00001 in single precision
        {30, 1, 6.0f, 350},     // 300 + 50 (49.99... in double)
        {-5, 2, 4.0f, 75},      // below 10, negative included: 50 and factor 0.5
        {217, 5, 10.0f, 3150},  // 2100 + 1050
    };
    for (const Case& c : cases) {
        level("DIFFERENT", "NUMBERS", 3, c.firstTime, c.difficulty, 2);
        // The mini-game is not started, so no timer changes this value before the tap, and the tap
        // is judged all the same.
        gameplay->secondsLeft = c.secondsLeft;
        EXPECT_EQ(tapAll(gameplay->miniGame->correctAnswer), R::CORRECT);
        EXPECT_EQ(gameplay->score, c.points) << "difficulty " << c.difficulty;
        EXPECT_EQ(gameplay->difficulty, c.difficulty + 2);
        gameplay->endGame();
    }
}

TEST_F(GameplayTest, TimeFactorComesFromTheFirstMiniGameOnly) {
    gameplay->newGame(GAME_MODE::QUICK_GAME, 0, 0, 1, "", "", 3, 0.0f);
    const float factor = gameplay->timeFactor;
    // Quick games draw mini-games whose times can differ, so thirty of them would show a factor
    // worked out anew from the current one.
    for (int i = 0; i < 30; ++i) {
        gameplay->getNewMiniGame();
        EXPECT_EQ(gameplay->timeFactor, factor);
    }
}

// The function is static and needs no engine, hence no fixture.
TEST(GameplayMaxScore, ReferenceScoresOfLevels) {
    struct Case {
        int tests, difficulty, step;
        float time;
        int expected;
    };
    // The reference supposes that one second is gone in every test: with 4 s the ratio is 3 / 4,
    // or 75. At difficulty 0 and 5 it is halved and cut to 37, at 10 it counts in full, which
    // makes 87 + 87 + 175 = 349. No tests, or a negative number of them, give 0.
    const std::vector<Case> cases = {
        {3, 0, 5, 4.0f, 349},  // 50 + 37, 50 + 37, 100 + 75
        {3, 0, 5, 0.0f, 360},  // time taken as 5: ratio 80
        {3, 0, 5, -2.0f, 360},
        {0, 0, 5, 4.0f, 0},
        {-1, 40, 5, 4.0f, 0},
        {1, 25, 0, 4.0f, 350},   // 200 + 150
        {2, 30, 0, 3.0f, 1000},  // ratio 66.66667, factor 3: 300 + 200 each
        {4, 95, 10, 2.0f, 900 + 450 + 1000 + 500 + 1100 + 550 + 1200 + 600},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gameplay::maxScoreForAdventureLevel(c.tests, c.difficulty, c.step, c.time),
                  c.expected)
            << c.tests << " tests from " << c.difficulty << " by " << c.step << ", " << c.time
            << " s";
    }
}

TEST_F(GameplayTest, PlayingALevelWithOneSecondGoneScoresItsReference) {
    const int tests = 6;
    level("DIFFERENT", "ROMAN", 3, 4.0f, 3, 4);
    for (int i = 0; i < tests; ++i) {
        if (i > 0) {
            gameplay->getNewMiniGame();
        }
        gameplay->startMiniGame();
        // Just past the first tick, so 3 of the 4 seconds are left, the same second the reference
        // takes off. The difficulties run 3, 7, 11, 15, 19, 23 and score 87, 87, 175, 175, 175,
        // 350, together 1049.
        advance(1.05f);
        ASSERT_EQ(tapAll(gameplay->miniGame->correctAnswer), R::CORRECT);
    }
    EXPECT_EQ(gameplay->score, Gameplay::maxScoreForAdventureLevel(tests, 3, 4, 4.0f));
    EXPECT_EQ(gameplay->answeredTests, tests);
}

TEST_F(GameplayTest, DivisionNeverRepeatsItsQuestionBackToBack) {
    struct Case {
        std::string command;
        int difficulty;
        bool repeatsAllowed;
    };
    // Difficulty 0 divisions have only four questions; the level's random operation is
    // stored as a division (from 40 half of them are), other commands may repeat.
    const std::vector<Case> cases = {
        {"DIVIDE", 0, false}, {"RANDOM_OPERATION", 45, false}, {"ADD", 0, true}};
    for (const Case& c : cases) {
        // A step of 0 adds nothing to the difficulty, so the small set of questions does not grow.
        level(c.command, "NUMBERS", 3, 0.0f, c.difficulty, 0);
        int repeats = 0;
        std::string previous = gameplay->miniGame->question;
        for (int i = 0; i < 300; ++i) {
            // Set by hand in place of playing, so that each call has a leftover tap and response
            // to clear.
            gameplay->userAnswer = "1";
            gameplay->state = R::CORRECT;
            MiniGame* next = gameplay->getNewMiniGame();
            EXPECT_EQ(next, gameplay->miniGame.get());
            EXPECT_TRUE(gameplay->userAnswer.empty());
            EXPECT_EQ(gameplay->state, R::WAITING);
            // Only neighbours are compared; a question may come back later. The text is copied
            // into previous because the next call replaces the mini-game that holds it.
            repeats += next->question == previous;
            previous = next->question;
        }
        if (c.repeatsAllowed) {
            // Guards the test itself: if additions showed no repeats in 300 draws, the zero for
            // divisions would prove little.
            EXPECT_GT(repeats, 0) << c.command;
        } else {
            EXPECT_EQ(repeats, 0) << c.command;
        }
    }
}

// Every decided mini-game is logged with its reaction time and the game's clock, both with
// the pauses left out: a right tap after 1 s (a 2-s pause in between), a wrong one, a time-up.
TEST_F(GameplayTest, AnswerLogAndPlayedTimeLeavePausesOut) {
    level("DIFFERENT", "ROMAN", 3, 4.0f, 7, 2);
    advance(0.5f);  // the countdown: played, no mini-game on the clock yet
    gameplay->startMiniGame();
    advance(0.5f);
    gameplay->pauseGame();
    advance(2.0f);
    gameplay->resumeGame();
    advance(0.5f);
    EXPECT_EQ(tapAll(gameplay->miniGame->correctAnswer), R::CORRECT);
    gameplay->getNewMiniGame();
    gameplay->startMiniGame();
    advance(0.25f);
    EXPECT_EQ(tapAll(wrongPanel()), R::INCORRECT);
    gameplay->getNewMiniGame();
    gameplay->startMiniGame();
    // Past the 4 s limit. The log entry gets exactly the limit, 4000 ms, while the game's clock
    // counts the full 4.5 s until endGame.
    advance(4.5f);
    gameplay->endGame();
    advance(3.0f);  // after its end the game's clock stands still

    // The log outlives endGame and can be read afterwards; the next newGame empties it.
    ASSERT_EQ(gameplay->answerLog.size(), 3u);
    const AnsweredMiniGame& first = gameplay->answerLog[0];
    EXPECT_EQ(first.command, C::DIFFERENT);
    EXPECT_EQ(first.type, MINIGAME_ANSWERS_TYPE::ROMAN);
    EXPECT_EQ(first.difficulty, 7);
    EXPECT_EQ(first.outcome, ANSWER_OUTCOME::CORRECT);
    EXPECT_NEAR(first.reactionMs, 1000, 20);
    EXPECT_EQ(gameplay->answerLog[1].outcome, ANSWER_OUTCOME::WRONG);
    // The difficulty the mini-game was played at, 7 + 2 = 9, not the one raised after the answer.
    EXPECT_EQ(gameplay->answerLog[1].difficulty, 9);
    EXPECT_NEAR(gameplay->answerLog[1].reactionMs, 250, 20);
    EXPECT_EQ(gameplay->answerLog[2].outcome, ANSWER_OUTCOME::TIME_UP);
    EXPECT_EQ(gameplay->answerLog[2].reactionMs, 4000);
    // 6.25 s in all: neither the 2 s of pause nor the 3 s after the end are in it.
    EXPECT_NEAR(gameplay->playedSeconds(), 0.5 + 1.0 + 0.25 + 4.5, 0.05);

    // A new game starts its log and its clock again.
    level("DIFFERENT", "ROMAN");
    EXPECT_TRUE(gameplay->answerLog.empty());
    EXPECT_NEAR(gameplay->playedSeconds(), 0.0, 0.02);
}

}  // namespace

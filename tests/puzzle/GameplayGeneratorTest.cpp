// Filling a mini-game: default times, value ranges by difficulty band, coin chains, and the
// cases resolved where the rules alone would divide by zero, loop or repeat a panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "puzzle/Gameplay.h"
#include "tests/puzzle/MiniGameChecks.h"

namespace {

using C = MINIGAME_COMMAND;
using T = MINIGAME_ANSWERS_TYPE;
using puzzle_test::parseInteger;
using puzzle_test::withinTolerance;

// The parse result is dereferenced without a check, so the panel's text has to be an integer.
// Clock panels are integers too, in minutes from 0:00: 656 is 10:56, hence the / 60 and % 60
// below.
int panel(const MiniGame& game, std::size_t index) {
    return static_cast<int>(*parseInteger(game.answers[index]));
}

std::vector<int> panels(const MiniGame& game) {
    return {panel(game, 0), panel(game, 1), panel(game, 2), panel(game, 3)};
}

// The value on the correct panel (the odd one, or the result).
int correctValue(const MiniGame& game) {
    // correctAnswer writes panel numbers from 1 as digits, so '3' - '1' gives index 2. Just the
    // first digit is read, which suits single-panel answers; ARRANGE and PAIR answers have four
    // digits.
    return panel(game, static_cast<std::size_t>(game.correctAnswer[0] - '1'));
}

// The common value of a DIFFERENT mini-game.
int commonValue(const MiniGame& game) {
    // Three panels share the common value, so it is read from panel 2 when the odd one is on panel
    // 1, and from panel 1 otherwise.
    return panel(game, game.correctAnswer[0] == '1' ? 1 : 0);
}

// Runs `check` on `count` seeded mini-games of a level command and type list.
void forGames(std::uint32_t seed, int count, int difficulty, const std::string& command,
              const std::string& types, const std::function<void(const MiniGame&)>& check) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", difficulty " + std::to_string(difficulty) +
                 ", " + command + " " + types);
    // Seeding on each call makes the sequence depend on the arguments alone, not on the tests or
    // calls that ran before.
    engine::seedRandom(seed);
    for (int i = 0; i < count; ++i) {
        const MiniGame game(difficulty, command, types, 0.0f);
        ASSERT_EQ(puzzle_test::wellFormedError(game), "") << puzzle_test::describe(game);
        check(game);
        // A fatal assertion inside `check` returns from the lambda alone, so the loop has to ask
        // for it. The flag covers the whole running test: after such a failure, a later forGames
        // call in that test stops after its first mini-game.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

TEST(MiniGameTime, DefaultsApplyOnlyWhenNoTimeIsGiven) {
    struct Case {
        std::string command;
        std::string type;
        float defaultTime;
    };
    const std::vector<Case> cases = {
        {"PAIR", "NUMBERS", 4.0f},
        {"PAIR", "ANIMALS", 4.0f},
        {"PAIR", "CLOCKS", 4.0f},
        {"ARRANGE", "NUMBERS", 5.0f},
        {"ARRANGE", "ROMAN", 6.0f},
        {"ARRANGE", "CLOCKS", 10.0f},
        {"ARRANGE", "DIGITAL_CLOCKS", 7.0f},
        {"ARRANGE", "SHAPES", 5.0f},
        {"ADD", "NUMBERS", 4.0f},
        {"SUBTRACT", "NUMBERS", 5.0f},
        {"MULTIPLY", "NUMBERS", 5.0f},
        {"DIVIDE", "NUMBERS", 6.0f},
        {"DIFFERENT", "NUMBERS", 3.5f},
        {"DIFFERENT", "SHAPES", 3.5f},
        {"DIFFERENT", "DIGITAL_CLOCKS", 3.5f},
        {"RANDOM_OPERATION", "NUMBERS", 4.0f},  // below difficulty 10: always an addition
    };
    engine::seedRandom(3);
    for (const Case& c : cases) {
        // All three difficulties stay below 10 because the RANDOM_OPERATION row expects the
        // default of an addition, 4, as in the ADD row.
        for (int d : {0, 5, 9}) {
            EXPECT_EQ(MiniGame(d, c.command, c.type, 0.0f).time, c.defaultTime)
                << c.command << " " << c.type << " difficulty " << d;
            EXPECT_EQ(MiniGame(d, c.command, c.type, 7.25f).time, 7.25f)
                << c.command << " " << c.type << " keeps the level's time";
        }
    }
}

// Values must lie within lo to hi, and the extremes seen must equal both ends, so a range that is
// too narrow fails as well. 1000 mini-games give 4000 values against at most 400 possible ones,
// 600 to 999.
TEST(MiniGameArrange, NumbersRangeFollowsDifficulty) {
    struct Case {
        int difficulty;
        int lo;
        int hi;
    };
    // Above 996 the range keeps its top four values, the only four left below 1000.
    const std::vector<Case> cases = {{0, 1, 9},        {3, 3, 9},          {20, 20, 40},
                                     {600, 600, 999},  {996, 996, 999},    {997, 996, 999},
                                     {1000, 996, 999}, {100000, 996, 999}, {-4, 1, 9}};
    for (const Case& c : cases) {
        int seenLo = 100000;
        int seenHi = -1;
        forGames(11, 1000, c.difficulty, "ARRANGE", "NUMBERS", [&](const MiniGame& game) {
            for (int v : panels(game)) {
                EXPECT_GE(v, c.lo);
                EXPECT_LE(v, c.hi);
                seenLo = std::min(seenLo, v);
                seenHi = std::max(seenHi, v);
            }
        });
        EXPECT_EQ(seenLo, c.lo) << "difficulty " << c.difficulty;
        EXPECT_EQ(seenHi, c.hi) << "difficulty " << c.difficulty;
    }
}

TEST(MiniGameArrange, ClocksShareTheHourUpToDifficulty50) {
    forGames(12, 300, 5, "ARRANGE", "CLOCKS", [](const MiniGame& game) {
        for (int v : panels(game)) {
            EXPECT_EQ(v / 60, 0);
            EXPECT_EQ(v % 10, 0);
            EXPECT_GE(v % 60, 10);
        }
    });
    forGames(13, 300, 50, "ARRANGE", "CLOCKS", [](const MiniGame& game) {
        const std::vector<int> v = panels(game);
        for (int x : v) {
            EXPECT_EQ(x / 60, v[0] / 60);
        }
    });
    int mixedHours = 0;
    forGames(14, 300, 51, "ARRANGE", "CLOCKS", [&](const MiniGame& game) {
        const std::vector<int> v = panels(game);
        mixedHours += std::any_of(v.begin(), v.end(), [&](int x) { return x / 60 != v[0] / 60; });
    });
    EXPECT_GT(mixedHours, 250);
}

TEST(MiniGameArrange, DigitalClocksKeepTheHourMostlyFromDifficulty30) {
    // From 30 on a new hour is drawn with odds 1/4 per draw.
    int sameHour = 0;
    constexpr int kGames = 4000;
    forGames(15, kGames, 60, "ARRANGE", "DIGITAL_CLOCKS", [&](const MiniGame& game) {
        const std::vector<int> v = panels(game);
        sameHour += std::all_of(v.begin(), v.end(), [&](int x) { return x / 60 == v[0] / 60; });
    });
    // All four share an hour when panels 2 to 4 keep the hour in force, odds (3/4)^3, or
    // when a new hour happens to be the same one (1 in 23).
    const double keep = 0.75 * 0.75 * 0.75;
    // keep is 27/64, about 0.422, and 0.578 / 23 adds 0.025, so p is about 0.447. With the margin
    // of 0.03, between 1568 and 1908 of the 4000 mini-games must share one hour.
    const double p = keep + (1.0 - keep) / 23.0;
    EXPECT_GT(sameHour, kGames * (keep - 0.03));
    EXPECT_LT(sameHour, kGames * (p + 0.03));
}

// Rows such as ROMAN 19 and 20 or CLOCKS 9 and 10 sit on both sides of a band edge, so an edge
// moved by one breaks a row. Clock bounds are minutes: 120 + 10 is 2:10.
TEST(MiniGamePair, ValuesFollowTheTypeRanges) {
    struct Case {
        std::string type;
        int difficulty;
        int lo;
        int hi;
    };
    // Ranges small enough that 600 mini-games reach both ends.
    const std::vector<Case> cases = {
        {"NUMBERS", 0, 0, 5},
        {"NUMBERS", 10, 0, 25},
        {"ROMAN", 19, 1, 10},
        {"ROMAN", 20, 4, 15},
        {"ROMAN", 79, 10, 30},
        {"ROMAN", 80, 15, 50},
        {"SHAPES", 0, 2, 5},
        {"SHAPES", 44, 4, 8},
        {"SHAPES", 45, 5, 10},
        {"ANIMALS", 7, 0, 4},
        {"CLOCKS", 9, 10, 50},
        {"CLOCKS", 10, 120 + 10, 600 + 50},
        {"DIGITAL_CLOCKS", 24, 120 + 5, 22 * 60 + 55},
        {"CLOCKS", 30, 60 + 5, 11 * 60 + 55},
    };
    for (const Case& c : cases) {
        int seenLo = 1 << 30;
        int seenHi = -1;
        forGames(21, 600, c.difficulty, "PAIR", c.type, [&](const MiniGame& game) {
            for (int v : panels(game)) {
                seenLo = std::min(seenLo, v);
                seenHi = std::max(seenHi, v);
            }
        });
        EXPECT_EQ(seenLo, c.lo) << c.type << " difficulty " << c.difficulty;
        EXPECT_EQ(seenHi, c.hi) << c.type << " difficulty " << c.difficulty;
    }
}

TEST(MiniGameOperation, SubtractionGoesNegativeOnlyFrom30) {
    int negative29 = 0;
    // The comparison binds tighter than +=, so each negative result adds 1. At 29 none of 2000 may
    // be negative; at 30 more than a quarter must be, such as 5-9.
    forGames(31, 2000, 29, "SUBTRACT", "NUMBERS",
             [&](const MiniGame& game) { negative29 += correctValue(game) < 0; });
    int negative30 = 0;
    forGames(32, 2000, 30, "SUBTRACT", "NUMBERS",
             [&](const MiniGame& game) { negative30 += correctValue(game) < 0; });
    EXPECT_EQ(negative29, 0);
    EXPECT_GT(negative30, 500);
}

TEST(MiniGameOperation, AdditionAtDifficulty0) {
    std::set<int> wrongWithResult2;
    forGames(33, 3000, 0, "ADD", "NUMBERS", [&](const MiniGame& game) {
        const auto q = puzzle_test::parseQuestion(game.question);
        ASSERT_TRUE(q);
        EXPECT_GE(q->left, 1);
        EXPECT_LE(q->left, 5);
        EXPECT_GE(q->right, 1);
        EXPECT_LE(q->right, 5);
        // With operands from 1 to 5, a result of 2 comes from 1 + 1 alone. The set equality after
        // the run demands that each listed wrong value turns up and that no other does.
        if (correctValue(game) == 2) {
            for (int v : panels(game)) {
                if (v != 2) {
                    wrongWithResult2.insert(v);
                }
            }
        }
    });
    // Spread 1..4 is under 4 wide, so it is widened to 1..8; 2 itself and 0 are excluded.
    EXPECT_EQ(wrongWithResult2, (std::set<int>{1, 3, 4, 5, 6, 7, 8}));
}

// The text's draws for an arithmetic mini-game up to its operands, replayed from a seed.
struct OperationDraws {
    int pos;
    int a;
    int b;
    int first;
    int second;
};

// Repeats the generator's draws in the same order and with the same bounds, so each draw has to
// keep its place, even pos, which the operands don't use. A change to the generator's draws needs
// the same change here. The shared random state is left advanced, so callers seed again before
// they build a mini-game.
OperationDraws replayOperands(std::uint32_t seed, int d, C operation) {
    engine::seedRandom(seed);
    OperationDraws draws{};
    draws.pos = engine::random(0, 3);
    draws.a = std::max(engine::random(0, d / 2), 1);
    // At difficulty 0, a is raised to 1 and exceeds d, so min and max put the bounds in order:
    // random(0, 1), then lifted to 5.
    draws.b = std::max(engine::random(std::min(draws.a, d), std::max(draws.a, d)), 5);
    if (operation == C::DIVIDE) {
        // Raising the upper bound to a + 2 keeps it above the lower one, a + 1. With a = 1 and b =
        // 5, (5 + 1) / 4 gives just 1, so the range becomes 2 to 3.
        draws.first = engine::random(draws.a + 1, std::max((draws.b + 1) / 4, draws.a + 2));
        draws.second = engine::random(draws.a + 1, std::max((draws.b + 1) / 2, draws.a + 2));
    } else {
        draws.first = engine::random(draws.a, draws.b);
        draws.second = engine::random(draws.a, draws.b);
    }
    return draws;
}

std::optional<std::uint32_t> findSeed(int d, C operation,
                                      const std::function<bool(const OperationDraws&)>& wanted) {
    // Seeds are tried upwards from 1, so each run finds the same one. This reaches operand pairs
    // that a random run could miss, and nullopt lets the caller stop instead of testing some other
    // case.
    for (std::uint32_t seed = 1; seed < 400000; ++seed) {
        if (wanted(replayOperands(seed, d, operation))) {
            return seed;
        }
    }
    return std::nullopt;
}

TEST(MiniGameOperation, LargeProductIsScaledDown) {
    // 10 is the highest operand possible at difficulty 10, and 9 times 10 would be 90. Integer
    // division by 3 turns both operands into 3, which fits the expected 3 x 3.
    const auto seed = findSeed(
        10, C::MULTIPLY, [](const OperationDraws& r) { return r.first == 9 && r.second == 10; });
    ASSERT_TRUE(seed);
    const OperationDraws draws = replayOperands(*seed, 10, C::MULTIPLY);
    // The search and the replay used up draws from the shared generator. Without this new seed the
    // constructor would start further along the sequence and get other operands.
    engine::seedRandom(*seed);
    const MiniGame game(10, "MULTIPLY", "NUMBERS", 0.0f);
    EXPECT_EQ(game.question, "3 x 3") << "seed " << *seed;
    EXPECT_EQ(game.correctAnswer, std::to_string(draws.pos + 1));
    EXPECT_EQ(correctValue(game), 9);
}

TEST(MiniGameOperation, DivisorReducedToNothingBecomesOne) {
    struct Case {
        int difficulty;
        int reduceAbove;  // the dividend's reduction applies above this
        int xFactor;
        int yFactor;
    };
    // 60: x / 3 and y / 4; 99: x / 5 and y / 7 (wrong values then step by the divisor);
    // 150: x / 7 and y / 8.
    for (const Case c : {Case{60, 10, 3, 4}, Case{99, 20, 5, 7}, Case{150, 30, 7, 8}}) {
        // A divisor below yFactor becomes 0 under integer division. At 60, a dividend of 12 gives
        // 12 / 3 = 4 and a divisor of 3 gives 3 / 4 = 0, so the question must read 4/1.
        const auto seed = findSeed(c.difficulty, C::DIVIDE, [&](const OperationDraws& r) {
            return r.first > c.reduceAbove && r.second < c.yFactor;
        });
        ASSERT_TRUE(seed) << "difficulty " << c.difficulty;
        const OperationDraws draws = replayOperands(*seed, c.difficulty, C::DIVIDE);
        engine::seedRandom(*seed);
        const MiniGame game(c.difficulty, "DIVIDE", "NUMBERS", 0.0f);
        const int x = draws.first / c.xFactor;
        SCOPED_TRACE("seed " + std::to_string(*seed) + ": " + puzzle_test::describe(game));
        EXPECT_EQ(game.question, std::to_string(x) + "/1");
        EXPECT_EQ(correctValue(game), x);
        EXPECT_EQ(puzzle_test::wellFormedError(game), "");
        // With divisor 1, wrong values lie at most three steps of 1 from x. Here x is at least 4,
        // from 21 / 5 or 31 / 7, so x - 3 stays above 0 and no value needs replacing.
        if (c.difficulty >= 76) {
            for (int v : panels(game)) {
                EXPECT_LE(std::abs(v - x), 3);
            }
        }
    }
}

TEST(MiniGameOperation, WrongDivisionValuesStepByTheDivisorFrom76) {
    forGames(34, 1500, 76, "DIVIDE", "NUMBERS", [](const MiniGame& game) {
        const auto q = puzzle_test::parseQuestion(game.question);
        ASSERT_TRUE(q);
        const int result = correctValue(game);
        // For 24/4 the result is 6, and panels of 18, -6 and 10 lie 3, -3 and 1 steps of 4 away.
        // Negative values need no special case, as -12 % 4 is 0, and the correct panel passes with
        // zero steps.
        for (int v : panels(game)) {
            // Either result + k * divisor, or a replacement 1..3 times the divisor for 0.
            const bool step = (v - result) % q->right == 0 && std::abs(v - result) <= 3 * q->right;
            const bool replacement = v % q->right == 0 && v / q->right >= 1 && v / q->right <= 3;
            EXPECT_TRUE(step || replacement) << v;
        }
    });
}

// Each row's odds add up to 1 by halving: for an odd 6, the digit 9 takes 1/2, 8 takes 1/4, and 5
// and 0 share the last quarter. The tens digit is kept, so 76 can stand among 79s.
TEST(MiniGameDifferent, NumbersLookalikeDigitsFollowTheirChains) {
    // Odds of the common value's last digit, by the odd value's last digit, from difficulty 60.
    const std::map<int, std::map<int, double>> chains = {
        {0, {{6, 0.25}, {8, 0.25}, {9, 0.5}}},
        {1, {{4, 1.0}}},
        {2, {{3, 0.25}, {5, 0.25}, {7, 0.5}}},
        {3, {{2, 0.5}, {8, 0.5}}},
        {4, {{1, 0.5}, {7, 0.5}}},
        {5, {{2, 0.5}, {6, 0.5}}},
        {6, {{0, 0.125}, {5, 0.125}, {8, 0.25}, {9, 0.5}}},
        {7, {{4, 1.0}}},
        {8, {{0, 0.25}, {6, 0.25}, {9, 0.5}}},
        {9, {{0, 0.25}, {6, 0.25}, {8, 0.5}}},
    };
    std::map<int, std::map<int, long long>> seen;
    std::map<int, long long> trials;
    bool commonZero = false;
    forGames(41, 40000, 65, "DIFFERENT", "NUMBERS", [&](const MiniGame& game) {
        const int odd = correctValue(game);
        const int common = commonValue(game);
        EXPECT_EQ(common / 10, odd / 10) << odd << " " << common;
        ++seen[odd % 10][common % 10];
        ++trials[odd % 10];
        commonZero = commonZero || common == 0;
    });
    for (const auto& [digit, odds] : chains) {
        SCOPED_TRACE("odd last digit " + std::to_string(digit) + ", seed 41");
        long long counted = 0;
        for (const auto& [next, p] : odds) {
            counted += seen[digit][next];
            EXPECT_TRUE(withinTolerance(seen[digit][next], trials[digit], p)) << "digit " << next;
        }
        // The listed digits must account for all trials. A digit from outside the chain leaves
        // counted short, even when the listed ones are within tolerance.
        EXPECT_EQ(counted, trials[digit]);
    }
    EXPECT_TRUE(commonZero) << "odd 6 may stand among zeros";
}

// An odd 47 has the tens digit 4 and gets 45. The value 45 would get itself, so it becomes 54;
// likewise 93 gets 98, and 98 becomes 89.
TEST(MiniGameDifferent, NumbersCommonValueByBand) {
    // 40 to 59: repdigits for one digit, digits t and t+1 for 10 to 89, 98 for 90 to 99; the
    // values that would map to themselves show their digits swapped.
    const std::map<int, int> expected = {{7, 77},  {1, 11},  {47, 45}, {10, 12}, {93, 98},
                                         {12, 21}, {45, 54}, {89, 98}, {98, 89}};
    std::map<int, std::set<int>> commons;
    forGames(42, 30000, 45, "DIFFERENT", "NUMBERS",
             [&](const MiniGame& game) { commons[correctValue(game)].insert(commonValue(game)); });
    // A one-element set shows that the odd value fixes the common one. An odd value that never
    // came up fails too, because its set is empty.
    for (const auto& [odd, common] : expected) {
        EXPECT_EQ(commons[odd], std::set<int>{common}) << "odd " << odd;
    }
    forGames(43, 3000, 25, "DIFFERENT", "NUMBERS", [](const MiniGame& game) {
        const int offset = commonValue(game) - correctValue(game);
        EXPECT_NE(offset, 0);
        EXPECT_LE(std::abs(offset), 5);
    });
    forGames(44, 500, 0, "DIFFERENT", "NUMBERS", [](const MiniGame& game) {
        for (int v : panels(game)) {
            EXPECT_GE(v, 1);
            EXPECT_LE(v, 99);
        }
    });
}

TEST(MiniGameDifferent, RomanPairsByBand) {
    struct Case {
        int difficulty;
        int oddLo, oddHi, offsetLo, offsetHi;
    };
    // The difficulties sit on either side of two band edges. From 20 on, the lowest common value
    // allowed is 6 - 5 = 1; at 80 the highest is 48 + 2 = 50. Containment is checked, not that the
    // ends are reached.
    for (const Case c : {Case{19, 1, 8, -7, 7}, Case{20, 6, 15, -5, 5}, Case{79, 6, 30, -5, 5},
                         Case{80, 6, 48, -5, 2}}) {
        forGames(45, 1500, c.difficulty, "DIFFERENT", "ROMAN", [&](const MiniGame& game) {
            const int odd = correctValue(game);
            const int offset = commonValue(game) - odd;
            EXPECT_GE(odd, c.oddLo);
            EXPECT_LE(odd, c.oddHi);
            EXPECT_GE(offset, c.offsetLo);
            EXPECT_LE(offset, c.offsetHi);
        });
    }
}

// Lookalikes either keep the minutes and shift the hour, as 418 and 718 do (6:58 and 11:58), or
// differ by a few minutes. The span runs from 1:01 to 11:58 for CLOCKS and to 22:18 for
// DIGITAL_CLOCKS. It bounds the odd value, so the common one may lie beyond it.
TEST(MiniGameDifferent, ClockLookalikesStayWithinTheirSpan) {
    struct Case {
        std::string type;
        int difficulty;
        int maxHourShift;    // 0: the minutes differ instead
        int maxMinuteShift;  // 0: the minutes are the same
        bool sameHour;
        int spanHigh;
    };
    const std::vector<Case> cases = {
        {"CLOCKS", 40, 5, 0, false, 718},          {"CLOCKS", 55, 2, 0, false, 718},
        {"CLOCKS", 90, 0, 5, false, 718},          {"DIGITAL_CLOCKS", 20, 5, 0, false, 1338},
        {"DIGITAL_CLOCKS", 45, 2, 0, false, 1338}, {"DIGITAL_CLOCKS", 70, 0, 5, true, 1338},
    };
    for (const Case& c : cases) {
        forGames(51, 3000, c.difficulty, "DIFFERENT", c.type, [&](const MiniGame& game) {
            const int odd = correctValue(game);
            const int common = commonValue(game);
            if (c.maxMinuteShift == 0) {
                EXPECT_EQ(odd % 60, common % 60);
                EXPECT_LE(std::abs(odd / 60 - common / 60), c.maxHourShift);
            } else {
                EXPECT_LE(std::abs(odd - common), c.maxMinuteShift);
            }
            if (c.sameHour) {
                EXPECT_EQ(odd / 60, common / 60);
            }
            // From 22:24 on a digital lookalike stays in its hour past the span.
            if (!(c.sameHour && common >= 22 * 60 + 24)) {
                EXPECT_GE(odd, 61);
                EXPECT_LE(odd, c.spanHigh);
            }
        });
    }
}

// The odd value is at most 5 minutes away. A common 22:23 (1343) can still reach 1338, the end of
// the span, but 22:24 (1344) gets no lower than 1339, so its lookalike has to lie past the span.
TEST(MiniGameDifferent, LateDigitalClocksStillFindALookalike) {
    int late = 0;
    int nearSpanEnd = 0;
    forGames(52, 20000, 60, "DIFFERENT", "DIGITAL_CLOCKS", [&](const MiniGame& game) {
        const int odd = correctValue(game);
        const int common = commonValue(game);
        EXPECT_EQ(odd / 60, common / 60);
        EXPECT_LE(std::abs(odd - common), 5);
        if (common > 22 * 60 + 18 && common < 22 * 60 + 24) {
            // 22:19 to 22:23 still reach 22:18 or earlier: the span holds.
            ++nearSpanEnd;
            EXPECT_LE(odd, 1338);
        }
        late += common >= 22 * 60 + 24;
    });
    EXPECT_GT(late, 100);
    EXPECT_GT(nearSpanEnd, 0);
}

TEST(MiniGameDifferent, ShapeChains) {
    struct Case {
        int difficulty;
        int odd;
        std::map<int, double> common;
    };
    // The odds halve from the last candidate down. For the odd shape 8 at 60, 10 takes 1/2, 9
    // takes 1/4, 7 takes 1/8, 6 takes 1/16, and 5 and 4 get 1/32 each.
    const std::vector<Case> cases = {
        {10, 2, {{3, 0.25}, {4, 0.25}, {5, 0.5}}},
        {10,
         3,
         {{2, 1.0 / 128},
          {4, 1.0 / 128},
          {5, 1.0 / 64},
          {6, 1.0 / 32},
          {7, 1.0 / 16},
          {8, 0.125},
          {9, 0.25},
          {10, 0.5}}},
        {49, 7, {{2, 0.25}, {3, 0.25}, {4, 0.5}}},
        {60, 8, {{4, 1.0 / 32}, {5, 1.0 / 32}, {6, 1.0 / 16}, {7, 0.125}, {9, 0.25}, {10, 0.5}}},
        {60, 10, {{4, 1.0 / 32}, {5, 1.0 / 32}, {6, 1.0 / 16}, {7, 0.125}, {8, 0.25}, {9, 0.5}}},
    };
    for (const Case& c : cases) {
        std::map<int, long long> seen;
        long long trials = 0;
        forGames(61, 40000, c.difficulty, "DIFFERENT", "SHAPES", [&](const MiniGame& game) {
            // The odd shape is drawn, not requested, so mini-games with another one are passed
            // over. The odds are relative to trials, not to the 40000 mini-games.
            if (correctValue(game) == c.odd) {
                ++seen[commonValue(game)];
                ++trials;
            }
        });
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty) + " odd " +
                     std::to_string(c.odd) + ", seed 61");
        long long counted = 0;
        for (const auto& [common, p] : c.common) {
            counted += seen[common];
            EXPECT_TRUE(withinTolerance(seen[common], trials, p)) << "common " << common;
        }
        EXPECT_EQ(counted, trials);
    }
    // From 50 the common three are never a circle or a triangle; the odd one may be.
    std::set<int> odds;
    forGames(62, 3000, 60, "DIFFERENT", "SHAPES", [&](const MiniGame& game) {
        EXPECT_GE(commonValue(game), 4);
        odds.insert(correctValue(game));
    });
    EXPECT_EQ(odds.size(), 9u);
}

TEST(MiniGameDifferent, AnimalChains) {
    // 49 and 50 lie on either side of a band edge. No pair of odd and common animal appears in
    // both tables, for example 0 with 1 just at 50, so a moved edge shows at once.
    const std::map<int, std::map<int, std::map<int, double>>> byBand = {
        {49,
         {{0, {{2, 0.25}, {3, 0.25}, {4, 0.5}}},
          {1, {{2, 0.25}, {3, 0.25}, {4, 0.5}}},
          {2, {{0, 0.25}, {1, 0.25}, {4, 0.5}}},
          {3, {{0, 0.5}, {1, 0.5}}},
          {4, {{0, 0.25}, {1, 0.25}, {2, 0.5}}}}},
        {50,
         {{0, {{1, 1.0}}},
          {1, {{0, 1.0}}},
          {2, {{3, 1.0}}},
          {3, {{2, 0.5}, {4, 0.5}}},
          {4, {{3, 1.0}}}}},
    };
    for (const auto& [difficulty, table] : byBand) {
        std::map<int, std::map<int, long long>> seen;
        std::map<int, long long> trials;
        forGames(71, 20000, difficulty, "DIFFERENT", "ANIMALS", [&](const MiniGame& game) {
            ++seen[correctValue(game)][commonValue(game)];
            ++trials[correctValue(game)];
        });
        for (const auto& [odd, odds] : table) {
            SCOPED_TRACE("difficulty " + std::to_string(difficulty) + " odd " +
                         std::to_string(odd) + ", seed 71");
            EXPECT_TRUE(withinTolerance(trials[odd], 20000, 0.2));
            long long counted = 0;
            for (const auto& [common, p] : odds) {
                counted += seen[odd][common];
                EXPECT_TRUE(withinTolerance(seen[odd][common], trials[odd], p));
            }
            EXPECT_EQ(counted, trials[odd]);
        }
    }
}

TEST(MiniGameUnsupported, CombinationsFallBackToNumbers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ARRANGE", "ANIMALS"},       {"ARRANGE", "BOOLEAN"}, {"PAIR", "BOOLEAN"},
        {"DIFFERENT", "BOOLEAN"},     {"ADD", "ROMAN"},       {"SUBTRACT", "SHAPES"},
        {"MULTIPLY", "ANIMALS"},      {"DIVIDE", "CLOCKS"},   {"RANDOM_OPERATION", "BOOLEAN"},
        {"DIVIDE", "DIGITAL_CLOCKS"},
    };
    for (const auto& [command, type] : cases) {
        for (int d : {0, 45, 150}) {
            forGames(81, 100, d, command, type,
                     [](const MiniGame& game) { EXPECT_EQ(game.type, T::NUMBERS); });
        }
    }
    // A supported type in the same list is kept.
    std::set<T> kept;
    // ANIMALS can't be arranged and turns into NUMBERS, while ROMAN stays. The set equality needs
    // both to turn up within the 200 mini-games.
    forGames(82, 200, 10, "ARRANGE", "MIX ANIMALS ROMAN",
             [&](const MiniGame& game) { kept.insert(game.type); });
    EXPECT_EQ(kept, (std::set<T>{T::NUMBERS, T::ROMAN}));
}

TEST(MiniGameUnsupported, GeneratorsCalledDirectlyStayWellFormed) {
    engine::seedRandom(83);
    MiniGame game(20, "PAIR", "NUMBERS", 0.0f);
    for (int t = 0; t <= 6; ++t) {
        game.type = static_cast<T>(t);
        game.command = C::ARRANGE;
        game.generateArrangeAnswers();
        EXPECT_EQ(puzzle_test::wellFormedError(game), "") << puzzle_test::describe(game);
        // The type is set again so that the second generator starts from t, whatever the first one
        // left in the field.
        game.type = static_cast<T>(t);
        game.command = C::ADD;
        game.generateOperationAnswers(C::ADD);
        EXPECT_EQ(puzzle_test::wellFormedError(game), "") << puzzle_test::describe(game);
    }
}

}  // namespace

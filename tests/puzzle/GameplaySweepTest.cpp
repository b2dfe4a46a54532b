// Every supported command and type at every difficulty from 0 to 300 (and far beyond) gives
// well-formed mini-games: values in the type's domain, a complete expected answer that is
// right by the command's own rule, and generation that always finishes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "puzzle/Gameplay.h"
#include "tests/puzzle/MiniGameChecks.h"

namespace {

struct Combination {
    std::string command;
    std::string type;
};

// googletest finds this by argument-dependent lookup and prints PAIR ROMAN for a parameter instead
// of its raw bytes.
void PrintTo(const Combination& c, std::ostream* out) {
    *out << c.command << " " << c.type;
}

// Five types for ARRANGE, six each for PAIR and DIFFERENT and one for each of the five operations:
// 5 + 12 + 5 = 22 combinations, each of which becomes a test of its own. A newly supported
// combination has to be added here by hand to be swept.
std::vector<Combination> supportedCombinations() {
    std::vector<Combination> all;
    for (const char* type : {"NUMBERS", "ROMAN", "CLOCKS", "DIGITAL_CLOCKS", "SHAPES"}) {
        all.push_back({"ARRANGE", type});
    }
    for (const char* command : {"PAIR", "DIFFERENT"}) {
        for (const char* type :
             {"NUMBERS", "ROMAN", "CLOCKS", "DIGITAL_CLOCKS", "SHAPES", "ANIMALS"}) {
            all.push_back({command, type});
        }
    }
    for (const char* command : {"ADD", "SUBTRACT", "MULTIPLY", "DIVIDE", "RANDOM_OPERATION"}) {
        all.push_back({command, "NUMBERS"});
    }
    return all;
}

// Band edges of every generator get more games than the difficulties between them.
const std::vector<int> kBandEdges = {0,  9,  10, 14, 15, 19, 20,  24,  25,   29,    30,
                                     39, 40, 44, 45, 49, 50, 51,  59,  60,   69,    70,
                                     74, 75, 76, 79, 80, 99, 100, 300, 1000, 100000};

// 301 consecutive values and six outliers make 307; with 200 games each, one combination builds
// over 61000 mini-games before the band edges.
std::vector<int> sweptDifficulties() {
    std::vector<int> all;
    for (int d = 0; d <= 300; ++d) {
        all.push_back(d);
    }
    // Far beyond any level, and below 0 (a negative step): read as the nearest bound.
    for (int d : {1000, 100000, 1000000, std::numeric_limits<int>::max(), -5,
                  std::numeric_limits<int>::min()}) {
        all.push_back(d);
    }
    return all;
}

// `make` builds one mini-game at a difficulty; the seed depends on the difficulty only, so a
// failure names what to replay.
template <class Make>
void sweep(const Make& make, int gamesPerDifficulty, int gamesPerBandEdge) {
    // ASSERT leaves this lambda only, not sweep(), which is why the loops below ask
    // HasFatalFailure() and stop there.
    const auto run = [&](int d, int games) {
        // Unsigned arithmetic wraps instead of overflowing, so negative and extreme difficulties
        // get a defined seed too; difficulty 10 gives 7919 * 10 + 13 = 79203.
        const std::uint32_t seed = 7919u * static_cast<std::uint32_t>(d) + 13u;
        engine::seedRandom(seed);
        for (int i = 0; i < games; ++i) {
            const MiniGame game = make(d);
            const std::string error = puzzle_test::wellFormedError(game);
            ASSERT_EQ(error, "") << "seed " << seed << ", game " << i << ": "
                                 << puzzle_test::describe(game);
            // The mini-game keeps the difficulty as given, even where the generators read it as
            // the nearest bound.
            ASSERT_EQ(game.difficulty, d);
            ASSERT_FALSE(game.running);
        }
    };
    for (int d : sweptDifficulties()) {
        run(d, gamesPerDifficulty);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    // Runs with the same seed as the first pass, so with 200 and 800 games the first 200 repeat it
    // and the other 600 are new.
    for (int d : kBandEdges) {
        run(d, gamesPerBandEdge);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

class MiniGameSweep : public ::testing::TestWithParam<Combination> {};

TEST_P(MiniGameSweep, EveryDifficultyGivesWellFormedMiniGames) {
    const Combination& c = GetParam();
    // The stored command is compared, as a RANDOM_OPERATION mini-game reports DIVIDE.
    const MINIGAME_COMMAND stored = MiniGame::parseCommand(c.command).stored;
    const MINIGAME_ANSWERS_TYPE type = MiniGame::parseType(c.type);
    sweep(
        [&](int d) {
            MiniGame game(d, c.command, c.type, 0.0f);
            EXPECT_EQ(game.command, stored);
            EXPECT_EQ(game.type, type);
            return game;
        },
        200, 800);
}

INSTANTIATE_TEST_SUITE_P(Supported, MiniGameSweep, ::testing::ValuesIn(supportedCombinations()),
                         [](const ::testing::TestParamInfo<Combination>& info) {
                             // Test names may hold only letters, digits and underscores, which the
                             // keywords and the joining underscore keep to, and they must be
                             // unique within the suite.
                             return info.param.command + "_" + info.param.type;
                         });

TEST(MiniGameSweepRandom, QuickGameMiniGamesAreWellFormed) {
    sweep([](int d) { return MiniGame(d, "", "", 0.0f); }, 200, 800);
}

// The sweep is only as good as its checker: each broken mini-game must be caught.
TEST(MiniGameSweepChecker, RejectsBrokenMiniGames) {
    using C = MINIGAME_COMMAND;
    using T = MINIGAME_ANSWERS_TYPE;
    struct Case {
        const char* what;
        C command;
        T type;
        std::array<const char*, 4> answers;
        const char* correct;
        const char* question;
    };
    const std::vector<Case> good = {
        {"arrange", C::ARRANGE, T::NUMBERS, {"7", "3", "9", "5"}, "2413", ""},
        {"pair", C::PAIR, T::NUMBERS, {"5", "8", "5", "8"}, "1324", ""},
        {"different", C::DIFFERENT, T::SHAPES, {"4", "4", "9", "4"}, "3", ""},
        {"division", C::DIVIDE, T::NUMBERS, {"3", "7", "14", "6"}, "2", "56/8"},
    };
    // The ARRANGE panels 7, 3, 9, 5 rise in the order 2413, whereas 2431 reads 3, 5, 9, 7. With 7,
    // 3, 3, 5 the order 2341 never falls, so the equal values must be caught by themselves.
    const std::vector<Case> bad = {
        {"not ascending", C::ARRANGE, T::NUMBERS, {"7", "3", "9", "5"}, "2431", ""},
        {"repeated value", C::ARRANGE, T::NUMBERS, {"7", "3", "3", "5"}, "2341", ""},
        {"short answer", C::ARRANGE, T::NUMBERS, {"7", "3", "9", "5"}, "241", ""},
        {"roman 51", C::ARRANGE, T::ROMAN, {"7", "3", "51", "5"}, "2413", ""},
        {"clock at 12:00", C::PAIR, T::CLOCKS, {"720", "60", "720", "60"}, "1324", ""},
        {"three of a value", C::PAIR, T::NUMBERS, {"5", "5", "5", "8"}, "1234", ""},
        {"pairing unequal", C::PAIR, T::NUMBERS, {"5", "8", "5", "8"}, "1234", ""},
        {"two odd panels", C::DIFFERENT, T::NUMBERS, {"4", "6", "9", "4"}, "3", ""},
        {"animal 5", C::DIFFERENT, T::ANIMALS, {"1", "1", "5", "1"}, "3", ""},
        {"wrong result", C::ADD, T::NUMBERS, {"3", "7", "14", "6"}, "2", "3+3"},
        {"zero wrong value", C::ADD, T::NUMBERS, {"0", "6", "14", "3"}, "2", "3+3"},
        {"divide by zero", C::DIVIDE, T::NUMBERS, {"3", "7", "14", "6"}, "2", "7/0"},
        {"text panel", C::ADD, T::NUMBERS, {"x", "6", "14", "3"}, "2", "3+3"},
        {"digit 5", C::DIFFERENT, T::NUMBERS, {"4", "4", "9", "4"}, "5", ""},
    };
    // Starts from a generated mini-game and overwrites the five fields that the tables give; the
    // fixed seed keeps the rest equal from row to row.
    const auto build = [](const Case& c) {
        engine::seedRandom(1);
        MiniGame game(0, "ARRANGE", "NUMBERS", 0.0f);
        game.command = c.command;
        game.type = c.type;
        for (std::size_t i = 0; i < 4; ++i) {
            game.answers[i] = c.answers[i];
        }
        game.correctAnswer = c.correct;
        game.question = c.question;
        return game;
    };
    // The sound ones must pass too, or a checker that rejects whatever it gets would satisfy the
    // second loop.
    for (const Case& c : good) {
        EXPECT_EQ(puzzle_test::wellFormedError(build(c)), "") << c.what;
    }
    // Shows only that something was found, not that it was the defect named in `what`.
    for (const Case& c : bad) {
        EXPECT_NE(puzzle_test::wellFormedError(build(c)), "") << c.what;
    }
}

}  // namespace

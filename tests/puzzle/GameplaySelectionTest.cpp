// Choosing a mini-game: the level-data vocabulary (type lists, command keywords, supported
// combinations), the errors on bad data, and the odds of the random choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Random.h"
#include "puzzle/Gameplay.h"
#include "tests/puzzle/MiniGameChecks.h"

namespace {

using C = MINIGAME_COMMAND;
using T = MINIGAME_ANSWERS_TYPE;
using puzzle_test::withinTolerance;

// Gives the message of a runtime_error, or a marker that equals no expected text, so one
// comparison covers both a wrong message and a missing throw. Other exception types pass through
// and fail the test.
std::string thrownMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

// The parser walks the keywords in a fixed order again and again and takes at most one occurrence
// of each per pass. NUMBERS NUMBERS ROMAN therefore gives NUMBERS and ROMAN in the first pass and
// the second NUMBERS in the next. DIGITAL_CLOCKS has to be looked for before CLOCKS, which is also
// the tail of its name and would otherwise be cut out of it.
TEST(MiniGameTypeList, KeywordPassesCountEveryOccurrence) {
    struct Case {
        std::string types;
        std::vector<T> expected;
    };
    const std::vector<Case> cases = {
        {"NUMBERS", {T::NUMBERS}},
        {"MIX NUMBERS ROMAN", {T::NUMBERS, T::ROMAN}},
        {"NUMBERS MIX ROMAN", {T::NUMBERS, T::ROMAN}},
        {"NUMBERS NUMBERS ROMAN", {T::NUMBERS, T::ROMAN, T::NUMBERS}},
        {"DIGITAL_CLOCKS", {T::DIGITAL_CLOCKS}},
        {"CLOCKS DIGITAL_CLOCKS", {T::DIGITAL_CLOCKS, T::CLOCKS}},
        {"DIGITAL_CLOCKS DIGITAL_CLOCKS", {T::DIGITAL_CLOCKS, T::DIGITAL_CLOCKS}},
        {"DIGITAL_CLOCKS DIGITAL_CLOCKS CLOCKS", {T::DIGITAL_CLOCKS, T::CLOCKS, T::DIGITAL_CLOCKS}},
        {"ANIMALS SHAPES BOOLEAN CLOCKS ROMAN",
         {T::ROMAN, T::CLOCKS, T::SHAPES, T::ANIMALS, T::BOOLEAN}},
        // Any one character separates keywords.
        {"NUMBERS,ROMAN", {T::NUMBERS, T::ROMAN}},
        {"SHAPES SHAPES SHAPES", {T::SHAPES, T::SHAPES, T::SHAPES}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        EXPECT_EQ(MiniGame::parseTypeList(c.types), c.expected);
    }
}

// A keyword is removed together with the one character after it, whatever that is. NUMBERSROMAN
// thus loses NUMBERS and the R and leaves OMAN, and a double space leaves one blank. MIX is
// dropped only with a space after it, so at the end of a list it is left over. Whatever remains is
// reported first; if nothing remains but no type was found, the message quotes the original list.
TEST(MiniGameTypeList, BadListsThrowNamingTheRemainderOrTheList) {
    const std::string remaining =
        "Gameplay: MiniGame::newSpecificMiniGame - Invalid remaining type: [";
    const std::string none = "Gameplay: MiniGame::newSpecificMiniGame - No valid types found in: [";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"NUMBERS ROMAN MIX", remaining + "MIX]"},
        {"NUMBERS  ROMAN", remaining + " ]"},
        {"FOO", remaining + "FOO]"},
        {"numbers", remaining + "numbers]"},
        {"NUMBERSROMAN", remaining + "OMAN]"},
        {"MIX", remaining + "MIX]"},
        {"NUMBERS FOO", remaining + "FOO]"},
        {"", none + "]"},
        {"MIX ", none + "MIX ]"},
    };
    for (const auto& [types, message] : cases) {
        SCOPED_TRACE(types);
        EXPECT_EQ(thrownMessage([&] { MiniGame::parseTypeList(types); }), message);
    }
}

// The single-type parser takes no separators and no MIX, unlike the list parser: a trailing blank
// is already an error.
TEST(MiniGameTypeList, ParseTypeMatchesKeywordsExactly) {
    const std::vector<std::pair<std::string, T>> keywords = {
        {"NUMBERS", T::NUMBERS}, {"ROMAN", T::ROMAN},
        {"CLOCKS", T::CLOCKS},   {"DIGITAL_CLOCKS", T::DIGITAL_CLOCKS},
        {"SHAPES", T::SHAPES},   {"ANIMALS", T::ANIMALS},
        {"BOOLEAN", T::BOOLEAN},
    };
    for (const auto& [name, type] : keywords) {
        EXPECT_EQ(MiniGame::parseType(name), type) << name;
        EXPECT_EQ(MiniGame::typeKeyword(type), name);
    }
    for (const std::string bad : {"CLOCK", "", "NUMBERS ", "MIX", "numbers"}) {
        EXPECT_EQ(thrownMessage([&] { MiniGame::parseType(bad); }),
                  "ERROR - Invalid type: [" + bad + "]");
    }
}

// A keyword yields two commands: the one kept in MiniGame::command and the one that picks the
// generator. They differ for RANDOM_OPERATION alone, which is kept as DIVIDE but still draws its
// operation at random.
TEST(MiniGameCommand, KeywordsMapToStoredAndGeneratedCommands) {
    struct Case {
        std::string keyword;
        C stored;
        C generated;
    };
    const std::vector<Case> cases = {
        {"ARRANGE", C::ARRANGE, C::ARRANGE},
        {"PAIR", C::PAIR, C::PAIR},
        {"DIFFERENT", C::DIFFERENT, C::DIFFERENT},
        {"ADD", C::ADD, C::ADD},
        {"SUBTRACT", C::SUBTRACT, C::SUBTRACT},
        {"MULTIPLY", C::MULTIPLY, C::MULTIPLY},
        {"DIVIDE", C::DIVIDE, C::DIVIDE},
        {"RANDOM_OPERATION", C::DIVIDE, C::RANDOM_OPERATION},
    };
    for (const Case& c : cases) {
        const MiniGame::CommandKeyword parsed = MiniGame::parseCommand(c.keyword);
        EXPECT_EQ(parsed.stored, c.stored) << c.keyword;
        EXPECT_EQ(parsed.generated, c.generated) << c.keyword;
    }
    for (const std::string bad : {"QUESTION", "", "add", "ARRANGE ", "RANDOM"}) {
        EXPECT_EQ(thrownMessage([&] { MiniGame::parseCommand(bad); }),
                  "ERROR - Invalid command: [" + bad + "]");
    }
}

TEST(MiniGameCommand, SupportedCombinations) {
    const std::map<C, std::vector<T>> supported = {
        {C::ARRANGE, {T::NUMBERS, T::ROMAN, T::CLOCKS, T::DIGITAL_CLOCKS, T::SHAPES}},
        {C::PAIR, {T::NUMBERS, T::ROMAN, T::CLOCKS, T::DIGITAL_CLOCKS, T::SHAPES, T::ANIMALS}},
        {C::DIFFERENT, {T::NUMBERS, T::ROMAN, T::CLOCKS, T::DIGITAL_CLOCKS, T::SHAPES, T::ANIMALS}},
        {C::ADD, {T::NUMBERS}},
        {C::SUBTRACT, {T::NUMBERS}},
        {C::MULTIPLY, {T::NUMBERS}},
        {C::DIVIDE, {T::NUMBERS}},
        {C::RANDOM_OPERATION, {T::NUMBERS}},
        {C::QUESTION, {}},
    };
    for (const auto& [command, types] : supported) {
        // Goes through the type values 0 to 6 rather than the listed ones, so that unsupported
        // pairs such as ADD with ROMAN are checked to be refused. The empty list of QUESTION makes
        // it expect false for each type.
        for (int t = 0; t <= 6; ++t) {
            const T type = static_cast<T>(t);
            const bool expected = std::find(types.begin(), types.end(), type) != types.end();
            EXPECT_EQ(MiniGame::isSupportedCombination(command, type), expected)
                << "command " << static_cast<int>(command) << " type " << t;
        }
    }
}

TEST(MiniGameConstruction, CommandAndTypeListDecideTheRoute) {
    engine::seedRandom(1);
    const MiniGame level(0, "RANDOM_OPERATION", "NUMBERS", 0.0f);
    EXPECT_EQ(level.command, C::DIVIDE);
    EXPECT_EQ(level.type, T::NUMBERS);
    // At difficulty 0 the random operation can be nothing but an addition, so a plus sign beside
    // the stored DIVIDE shows that the two commands are kept apart.
    EXPECT_EQ(level.question.find('+') != std::string::npos, true) << level.question;

    // In a quick game the random operation keeps its own command.
    bool sawRandomOperation = false;
    // Stops at the first hit. At odds of one in four, 200 misses in a row would have a chance of
    // about 0.75^200, so a failure points at the choice and not at bad luck.
    for (int i = 0; i < 200 && !sawRandomOperation; ++i) {
        sawRandomOperation = MiniGame(0, "", "", 0.0f).command == C::RANDOM_OPERATION;
    }
    EXPECT_TRUE(sawRandomOperation);

    const std::string none = "Gameplay: MiniGame::newSpecificMiniGame - No valid types found in: [";
    const std::vector<std::tuple<std::string, std::string, std::string>> errors = {
        {"ARRANGE", "", none + "]"},
        {"", "NUMBERS", "ERROR - Invalid command: []"},
        {"QUESTION", "NUMBERS", "ERROR - Invalid command: [QUESTION]"},
        {"ARRANGE", "NUMBERS MIX",
         "Gameplay: MiniGame::newSpecificMiniGame - Invalid remaining type: [MIX]"},
        // A bad type list is reported before a bad command.
        {"QUESTION", "", none + "]"},
    };
    for (const auto& [command, types, message] : errors) {
        SCOPED_TRACE(std::string(command).append(" / ").append(types));
        EXPECT_EQ(thrownMessage([&] { MiniGame(3, command, types, 0.0f); }), message);
    }
}

TEST(MiniGameConstruction, SameSeedGivesTheSameMiniGames) {
    const auto run = [] {
        // Seeding inside the lambda puts both runs at the same point of the random sequence;
        // seeded outside, the second would go on where the first stopped. The 120 difficulties
        // cross several bands, so a different number of draws in one game would shift the later
        // texts.
        engine::seedRandom(2024);
        std::vector<std::string> texts;
        for (int d = 0; d < 120; ++d) {
            const MiniGame game(d, "", "", 0.0f);
            texts.push_back(puzzle_test::describe(game));
        }
        return texts;
    };
    EXPECT_EQ(run(), run());
}

// Observed frequencies of a key over seeded mini-games.
template <class Key>
std::map<Key, long long> histogram(std::uint32_t seed, int trials,
                                   const std::function<Key()>& sample) {
    engine::seedRandom(seed);
    std::map<Key, long long> counts;
    for (int i = 0; i < trials; ++i) {
        ++counts[sample()];
    }
    return counts;
}

// Checks in both directions. Keys that were drawn must be expected and their counts must add up to
// the trials; then each expected key must come close to its probability. Comparing the expected
// keys alone would miss an outcome that should not exist but is rare.
template <class Key>
void expectFrequencies(const std::map<Key, long long>& counts, int trials,
                       const std::map<Key, double>& expected) {
    long long seen = 0;
    for (const auto& [key, count] : counts) {
        seen += count;
        EXPECT_TRUE(expected.count(key) != 0)
            << "unexpected outcome " << testing::PrintToString(key);
    }
    EXPECT_EQ(seen, trials);
    for (const auto& [key, p] : expected) {
        const auto it = counts.find(key);
        // An expected outcome that never came up has no entry and is judged as a count of 0
        // instead of being skipped.
        EXPECT_TRUE(withinTolerance(it == counts.end() ? 0 : it->second, trials, p))
            << "outcome " << testing::PrintToString(key);
    }
}

TEST(MiniGameOdds, QuickGameCommandsAndTypes) {
    constexpr std::uint32_t kSeed = 77;
    SCOPED_TRACE("seed " + std::to_string(kSeed));
    constexpr int kTrials = 40000;
    engine::seedRandom(kSeed);
    std::map<int, long long> commands;
    std::map<C, std::map<int, long long>> types;
    for (int i = 0; i < kTrials; ++i) {
        // The difficulty runs from 0 to 199 over and over, because the odds of command and type
        // must not depend on it.
        const MiniGame game(i % 200, "", "", 0.0f);
        ++commands[static_cast<int>(game.command)];
        ++types[game.command][static_cast<int>(game.type)];
    }
    expectFrequencies<int>(commands, kTrials,
                           {{static_cast<int>(C::ARRANGE), 0.25},
                            {static_cast<int>(C::DIFFERENT), 0.25},
                            {static_cast<int>(C::RANDOM_OPERATION), 0.25},
                            {static_cast<int>(C::PAIR), 0.25}});
    // How often a command came up is itself random, near 10000 of 40000, so its type odds are
    // measured against its own count and not against kTrials.
    const auto total = [](const std::map<int, long long>& m) {
        int n = 0;
        for (const auto& entry : m) {
            n += static_cast<int>(entry.second);
        }
        return n;
    };
    expectFrequencies<int>(types[C::ARRANGE], total(types[C::ARRANGE]),
                           {{0, 0.3}, {1, 0.2}, {2, 0.1}, {3, 0.2}, {4, 0.2}});
    const std::map<int, double> sixths = {{0, 1.0 / 6}, {1, 1.0 / 6}, {2, 1.0 / 6},
                                          {3, 1.0 / 6}, {4, 1.0 / 6}, {5, 1.0 / 6}};
    expectFrequencies<int>(types[C::DIFFERENT], total(types[C::DIFFERENT]), sixths);
    expectFrequencies<int>(types[C::PAIR], total(types[C::PAIR]), sixths);
    expectFrequencies<int>(types[C::RANDOM_OPERATION], total(types[C::RANDOM_OPERATION]),
                           {{0, 1.0}});
}

// The type is drawn evenly from the parsed list, repeats included. SHAPES CLOCKS CLOCKS
// DIGITAL_CLOCKS has four entries, two of them CLOCKS, which gives 0.25, 0.5 and 0.25; MIX adds no
// entry.
TEST(MiniGameOdds, RepeatedKeywordsWeighTheirType) {
    struct Case {
        std::string types;
        std::map<int, double> expected;
    };
    const std::vector<Case> cases = {
        {"NUMBERS", {{0, 1.0}}},
        {"MIX NUMBERS ROMAN", {{0, 0.5}, {1, 0.5}}},
        {"NUMBERS NUMBERS ROMAN", {{0, 2.0 / 3}, {1, 1.0 / 3}}},
        {"DIGITAL_CLOCKS", {{3, 1.0}}},
        {"MIX SHAPES CLOCKS CLOCKS DIGITAL_CLOCKS", {{4, 0.25}, {2, 0.5}, {3, 0.25}}},
    };
    constexpr int kTrials = 6000;
    for (const Case& c : cases) {
        const std::uint32_t seed = 500 + static_cast<std::uint32_t>(c.types.size());
        SCOPED_TRACE(c.types + ", seed " + std::to_string(seed));
        const auto counts = histogram<int>(seed, kTrials, [&] {
            return static_cast<int>(MiniGame(30, "PAIR", c.types, 0.0f).type);
        });
        expectFrequencies<int>(counts, kTrials, c.expected);
    }
}

// The operation a RANDOM_OPERATION mini-game used, read from its question.
C operationOf(const MiniGame& game) {
    const auto question = puzzle_test::parseQuestion(game.question);
    // QUESTION stands for a text that could not be read. It is in none of the expected maps, so
    // such a text fails the test instead of being counted as an operation.
    return question ? question->operation : C::QUESTION;
}

// Each band lets in one more operation, which takes half of the draws while the earlier ones share
// the other half in their old proportions: 0.25, 0.25, 0.5 becomes 0.125, 0.125, 0.25, 0.5 at 40.
// The difficulties sit on both sides of the limits at 10, 20 and 40.
TEST(MiniGameOdds, RandomOperationByDifficultyBand) {
    struct Case {
        int difficulty;
        std::map<C, double> expected;
    };
    const std::vector<Case> cases = {
        {0, {{C::ADD, 1.0}}},
        {9, {{C::ADD, 1.0}}},
        {10, {{C::ADD, 0.5}, {C::SUBTRACT, 0.5}}},
        {19, {{C::ADD, 0.5}, {C::SUBTRACT, 0.5}}},
        {20, {{C::ADD, 0.25}, {C::SUBTRACT, 0.25}, {C::MULTIPLY, 0.5}}},
        {39, {{C::ADD, 0.25}, {C::SUBTRACT, 0.25}, {C::MULTIPLY, 0.5}}},
        {40, {{C::ADD, 0.125}, {C::SUBTRACT, 0.125}, {C::MULTIPLY, 0.25}, {C::DIVIDE, 0.5}}},
        {250, {{C::ADD, 0.125}, {C::SUBTRACT, 0.125}, {C::MULTIPLY, 0.25}, {C::DIVIDE, 0.5}}},
    };
    const std::map<C, float> defaultTime = {
        {C::ADD, 4.0f}, {C::SUBTRACT, 5.0f}, {C::MULTIPLY, 5.0f}, {C::DIVIDE, 6.0f}};
    constexpr int kTrials = 8000;
    for (const Case& c : cases) {
        const std::uint32_t seed = 900 + static_cast<std::uint32_t>(c.difficulty);
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty) + ", seed " +
                     std::to_string(seed));
        const auto counts = histogram<C>(seed, kTrials, [&] {
            const MiniGame game(c.difficulty, "RANDOM_OPERATION", "NUMBERS", 0.0f);
            // The default time is the drawn operation's.
            EXPECT_EQ(game.time, defaultTime.at(operationOf(game))) << game.question;
            return operationOf(game);
        });
        expectFrequencies<C>(counts, kTrials, c.expected);
    }
}

}  // namespace

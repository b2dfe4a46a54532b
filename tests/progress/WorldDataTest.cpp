/*
 * Checks how an adventure file of worlds and levels is read, checked and turned into unlock,
 * score, star and icon decisions. The rule tests feed hand-built levels and score maps straight to
 * the static functions. The reading and checking tests parse JSON text and compare the worlds, the
 * level ids and the exact problem messages. The last group loads the real resource file once and
 * holds its content to stricter design rules than the parser does. Problem texts are compared word
 * for word, so rewording a message means editing the expectations here.
 */
#include "progress/WorldData.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "puzzle/Gameplay.h"
#include "tests/support/TempDir.h"

namespace {

// Falls back to the current directory, so without the variable the shipped-data tests find their
// file only when run from the source root.
std::string sourceDir() {
    const char* dir = std::getenv("VELOMIND_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

// The map is captured by copy because callers pass temporaries such as scoresFrom({}); a reference
// capture would dangle once that call ended. An id absent from the map scores 0, which is how a
// level never played looks to the rules.
WorldData::ScoreLookup scoresFrom(const std::map<std::string, int>& scores) {
    return [scores](const std::string& id) {
        auto it = scores.find(id);
        return it == scores.end() ? 0 : it->second;
    };
}

// Fills in the requirements alone and leaves the other members at their defaults, which is enough
// for tests that only ask whether a level is unlocked.
LevelData levelWith(std::vector<LevelRequirement> necesario) {
    LevelData level;
    level.requirements = std::move(necesario);
    return level;
}

// The second level has no requirements, so whatever the tests learn about this world comes from
// its first level.
WorldInfo worldWithFirstLevel(std::vector<LevelRequirement> firstNeeds) {
    WorldInfo world;
    world.levels.push_back(levelWith(std::move(firstNeeds)));
    world.levels.push_back(levelWith({}));  // later levels open on their own
    return world;
}

// ---- The rules -----------------------------------------------------------------------------

TEST(WorldDataRules, UnlockTestsEveryRequirement) {
    // The text in what is printed on failure, since the requirement and score tables would not
    // identify the row by themselves.
    struct Case {
        const char* what;
        std::vector<LevelRequirement> needs;
        std::map<std::string, int> scores;
        bool unlocked;
    };
    // A requirement is met when the score is at least the points asked: 300 of 300 opens, 299 of
    // 300 does not. A missing score counts as 0, so needs of 0 and -5 are met without playing. The
    // met and unmet pair appears in both orders to catch a rule that looks at only the first or
    // only the last requirement.
    const Case cases[] = {
        {"no requirement", {}, {}, true},
        {"never played, 0 needed", {{"0101", 0}}, {}, true},
        {"never played, 1 needed", {{"0101", 1}}, {}, false},
        {"negative needed", {{"0101", -5}}, {}, true},
        {"score equal to need", {{"0101", 300}}, {{"0101", 300}}, true},
        {"score just below need", {{"0101", 300}}, {{"0101", 299}}, false},
        {"one met, one not", {{"0101", 100}, {"0102", 100}}, {{"0101", 500}}, false},
        {"one not, one met", {{"0101", 100}, {"0102", 100}}, {{"0102", 500}}, false},
        {"both met", {{"0101", 100}, {"0302", 100}}, {{"0101", 100}, {"0302", 900}}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorldData::isLevelUnlocked(levelWith(c.needs), scoresFrom(c.scores)), c.unlocked)
            << c.what;
    }

    // No early exit: every requirement's score is read even after one fails.
    std::vector<std::string> asked;
    // The return value is ignored here; what counts is the order of the lookups. With every score
    // 0, the first two requirements fail and the third, needing 0, passes, yet all three ids must
    // be asked for in list order.
    WorldData::isLevelUnlocked(levelWith({{"0101", 10}, {"0102", 10}, {"0103", 0}}),
                               [&](const std::string& id) {
                                   asked.push_back(id);
                                   return 0;
                               });
    EXPECT_EQ(asked, (std::vector<std::string>{"0101", "0102", "0103"}));
}

TEST(WorldDataRules, ReachableWorldsCountFirstLevelsOverTheWholeFile) {
    // World 1 has no requirement, world 2 opens at 100 points in level 0101, and world 3 asks for
    // 0 points. With no scores, worlds 1 and 3 have an open first level, which gives the count of
    // 2.
    WorldData data = WorldData::parse(R"({"mundos": [
        {"nombre": "Mundo1", "color": 0, "niveles": [
            {"id": "0101", "comando": "ADD", "tipo": "NUMBERS", "dificultad": 0,
             "difporprueba": 1, "tiempo": 5, "pruebas": 3, "vidas": 3}]},
        {"nombre": "Mundo2", "color": 1, "niveles": [
            {"id": "0201", "comando": "ADD", "tipo": "NUMBERS", "dificultad": 0,
             "difporprueba": 1, "tiempo": 5, "pruebas": 3, "vidas": 3,
             "necesario": [{"id": "0101", "puntos": 100}]},
            {"id": "0202", "comando": "ADD", "tipo": "NUMBERS", "dificultad": 0,
             "difporprueba": 1, "tiempo": 5, "pruebas": 3, "vidas": 3}]},
        {"nombre": "Mundo3", "color": 2, "niveles": [
            {"id": "0301", "comando": "ADD", "tipo": "NUMBERS", "dificultad": 0,
             "difporprueba": 1, "tiempo": 5, "pruebas": 3, "vidas": 3,
             "necesario": [{"id": "0101", "puntos": 0}]}]}]})");
    // Stops the test here on a typing error in the JSON above, before getWorlds()[1] is indexed.
    ASSERT_TRUE(data.isParsed());
    // World 2's first level is locked although its second is open: not reachable. World 3
    // opens out of order; the browser still offers the first R = 2 pages.
    EXPECT_EQ(data.countReachableWorlds(scoresFrom({})), 2);
    EXPECT_FALSE(WorldData::isLevelUnlocked(data.getWorlds()[1].levels[0], scoresFrom({})));
    EXPECT_TRUE(WorldData::isLevelUnlocked(data.getWorlds()[1].levels[1], scoresFrom({})));
    // Exactly 100 points in 0101 opens world 2's first level as well, so the count rises from 2 to
    // 3.
    EXPECT_EQ(data.countReachableWorlds(scoresFrom({{"0101", 100}})), 3);
}

TEST(WorldDataRules, ReachableWorldsSkipWorldsWithoutLevels) {
    // A default-constructed object holds no worlds and can be queried without a parse.
    WorldData empty;
    EXPECT_EQ(empty.countReachableWorlds(scoresFrom({})), 0);
    // A world with an empty level list is read but has no first level that could be open, so it
    // adds nothing to the count.
    WorldData data = WorldData::parse(R"({"mundos": [{"nombre": "Mundo1", "color": 0,
        "niveles": []}]})");
    EXPECT_EQ(data.countReachableWorlds(scoresFrom({})), 0);
    // The temporary world lives until the end of this full expression, so the pointer returned by
    // firstLevel() is still valid when it is followed.
    EXPECT_EQ(worldWithFirstLevel({}).firstLevel()->requirements.size(), 0u);
    // A world without levels answers with null, so callers have to test the pointer before using
    // it.
    EXPECT_EQ(WorldInfo{}.firstLevel(), nullptr);
}

TEST(WorldDataRules, OnlyMundo1IsFree) {
    EXPECT_TRUE(WorldData::isFreeWorld("Mundo1"));
    // The name has to match exactly: a change of case, a longer name that starts the same way, a
    // blank on either side and the empty name are all refused.
    for (const char* other : {"mundo1", "Mundo10", "Mundo1 ", " Mundo1", "Mundo2", ""}) {
        EXPECT_FALSE(WorldData::isFreeWorld(other)) << '"' << other << '"';
    }
}

TEST(WorldDataRules, LevelIconByTypeAndCommand) {
    struct Case {
        const char* types;
        const char* command;
        const char* icon;
    };
    // CLOCKS and ROMAN give their icon whatever the command, while NUMBERS chooses by arithmetic
    // command and falls back to the general number icon. MIX wins wherever it stands in the list,
    // and DIGITAL_CLOCKS must not be taken for CLOCKS although it contains that word. Matching is
    // case-sensitive, and a list that fits no row gives an empty name.
    const Case cases[] = {
        {"CLOCKS", "ARRANGE", "icono_relojes_125.png"},
        {"CLOCKS", "ADD", "icono_relojes_125.png"},
        {"ROMAN", "PAIR", "icono_romanos_125.png"},
        {"NUMBERS", "ADD", "icono_suma_125.png"},
        {"NUMBERS", "SUBTRACT", "icono_resta_125.png"},
        {"NUMBERS", "MULTIPLY", "icono_multiplicacion_125.png"},
        {"NUMBERS", "DIVIDE", "icono_division_125.png"},
        {"NUMBERS", "RANDOM_OPERATION", "icono_numeros_125.png"},
        {"NUMBERS", "PAIR", "icono_numeros_125.png"},
        {"DIGITAL_CLOCKS", "DIFFERENT", "icono_digital.png"},
        {"MIX NUMBERS ROMAN", "ADD", "icono_mix_125.png"},
        {"NUMBERS MIX CLOCKS", "PAIR", "icono_mix_125.png"},
        {"SHAPES", "ARRANGE", "icono_geometrica_125.png"},
        {"ANIMALS", "DIFFERENT", "icono_vaca_125.png"},
        // Two keywords without the marker play both types but match no single-type row.
        {"NUMBERS ROMAN", "PAIR", ""},
        {"numbers", "ADD", ""},
        {"", "ADD", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorldData::levelIcon(c.types, c.command), c.icon)
            << c.types << " / " << c.command;
    }
}

TEST(WorldDataRules, ReferenceScoreIsTheGameplayMaximum) {
    LevelData level;
    // Three tests starting at difficulty 0 and rising by 5 run at difficulties 0, 5 and 10. The
    // expected total below is the sum of one maximum for each of them.
    level.tests = 3;
    level.difficulty = 0;
    level.difficultyStep = 5;
    level.time = 4;
    EXPECT_EQ(WorldData::referenceScore(level), 349);  // 87 + 87 + 175
    level.time = 0;                                    // taken as 5 s: ratio 80
    // The same object is reused, so difficulty 0 and step 5 carry over; with a single test the
    // step is never applied.
    level.tests = 1;
    EXPECT_EQ(WorldData::referenceScore(level), 90);
    // No tests means an empty sum, so the reference is 0 and code dividing by it would need a
    // guard.
    level.tests = 0;
    EXPECT_EQ(WorldData::referenceScore(level), 0);

    // Out-of-bounds values from a bad file are scored within the bounds, never overflowing.
    level.tests = INT_MAX;
    // Difficulty, step and test count are multiplied and added together, so at INT_MAX they would
    // overflow a 32-bit integer unless limited first.
    level.difficulty = INT_MAX;
    level.difficultyStep = INT_MAX;
    level.time = INT_MAX;
    LevelData bounded;
    bounded.tests = WorldData::kMaxTests;
    bounded.difficulty = WorldData::kMaxDifficulty;
    // The starting difficulty is already at its maximum, so a step cannot raise it further; 0 must
    // therefore give the same score as the huge step above.
    bounded.difficultyStep = 0;
    bounded.time = WorldData::kMaxTime;
    EXPECT_EQ(WorldData::referenceScore(level), WorldData::referenceScore(bounded));
    // Equality alone would also hold if both sides wrapped in the same way; a positive result
    // rules out a wrap to zero or below.
    EXPECT_GT(WorldData::referenceScore(level), 0);
}

TEST(WorldDataRules, StarsAgainstTheReferenceScore) {
    struct Case {
        int score;
        int reference;
        int stars;
    };
    // No points give no star, up to and including half of the reference gives one, up to and
    // including 80 % gives two, and more gives three. The rows for 349 catch rounding: 280 of 349
    // is 80.2 %, which a percentage cut to a whole number would turn into 80 and so into two
    // stars. Likewise 175 of 349 is 50.1 % and must already be two.
    const Case cases[] = {
        {0, 1000, 0},
        {-5, 1000, 0},
        {1, 1000, 1},
        {500, 1000, 1},
        {501, 1000, 2},
        {800, 1000, 2},
        {801, 1000, 3},
        {5000, 1000, 3},
        // 80 % of 349 is 279.2: 279 is two stars, 280 three; half of 349 is 174.5.
        {174, 349, 1},
        {175, 349, 2},
        {279, 349, 2},
        {280, 349, 3},
        // Exactly 80 % stays two stars whatever the size.
        {4, 5, 2},
        {1600000, 2000000, 2},
        {1, 0, 3},  // a level without tests: any score beats it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorldData::litStars(c.score, c.reference), c.stars)
            << c.score << " of " << c.reference;
    }
}

// ---- Reading -------------------------------------------------------------------------------

constexpr const char* kGoodFile = R"({"mundos": [
 {"nombre": "Mundo1", "color": 1, "niveles": [
  {"id": "0101", "comando": "ARRANGE", "tipo": "NUMBERS", "dificultad": 0, "difporprueba": 1, "tiempo": 5, "pruebas": 3, "vidas": 3},
  {"id": "0102", "comando": "PAIR", "tipo": "MIX NUMBERS ROMAN", "dificultad": 2, "difporprueba": 1, "tiempo": 6, "pruebas": 4, "vidas": 2, "necesario": [{"id": "0101", "puntos": 100}]}]},
 {"nombre": "Mundo2", "color": 4, "niveles": [
  {"id": "0201", "comando": "DIFFERENT", "tipo": "ANIMALS", "dificultad": 10, "difporprueba": 2, "tiempo": 4, "pruebas": 5, "vidas": 3, "necesario": [{"id": "0102", "puntos": 100}, {"id": "0101", "puntos": 50}]}]}]})";

TEST(WorldDataRead, ReadsEveryMemberOfASoundFile) {
    // The second argument is the name put in front of each problem message. This text is also the
    // base that the check tests alter one place at a time, so it has to stay free of problems
    // itself.
    WorldData data = WorldData::parse(kGoodFile, "good.json");
    EXPECT_TRUE(data.isParsed());
    // The streamed part is evaluated only when the expectation fails, that is when the list is not
    // empty, so front() is never called on an empty vector.
    EXPECT_TRUE(data.getProblems().empty()) << data.getProblems().front();
    // ASSERT rather than EXPECT, because the references taken below would index past the end if
    // the size were wrong.
    ASSERT_EQ(data.getWorlds().size(), 2u);
    const WorldInfo& first = data.getWorlds()[0];
    EXPECT_EQ(first.name, "Mundo1");
    EXPECT_EQ(first.color, 1);
    ASSERT_EQ(first.levels.size(), 2u);
    const LevelData& second = first.levels[1];
    EXPECT_EQ(second.id, "0102");
    EXPECT_EQ(second.command, "PAIR");
    EXPECT_EQ(second.types, "MIX NUMBERS ROMAN");
    EXPECT_EQ(second.difficulty, 2);
    EXPECT_EQ(second.difficultyStep, 1);
    EXPECT_EQ(second.time, 6);
    EXPECT_EQ(second.tests, 4);
    EXPECT_EQ(second.lives, 2);
    EXPECT_TRUE(second.valid);
    ASSERT_EQ(second.requirements.size(), 1u);
    EXPECT_EQ(second.requirements[0].id, "0101");
    EXPECT_EQ(second.requirements[0].points, 100);
    EXPECT_TRUE(first.levels[0].requirements.empty());
    EXPECT_EQ(data.getWorlds()[1].levels[0].requirements.size(), 2u);
    // The ids come back in file order across worlds, not grouped by world.
    EXPECT_EQ(data.getLevelIds(), (std::vector<std::string>{"0101", "0102", "0201"}));
}

TEST(WorldDataRead, MissingIntegersReadAsZeroAndAreReported) {
    // The world lacks color and the level lacks three integers, while pruebas and vidas are
    // present to show that a gap does not disturb the members around it.
    WorldData data = WorldData::parse(R"({"mundos": [{"nombre": "Mundo1", "niveles": [
        {"id": "0101", "comando": "ADD", "tipo": "NUMBERS", "pruebas": 3, "vidas": 3}]}]})",
                                      "f.json");
    ASSERT_EQ(data.getWorlds().size(), 1u);
    const LevelData& level = data.getWorlds()[0].levels[0];
    EXPECT_EQ(data.getWorlds()[0].color, 0);
    EXPECT_EQ(level.difficulty, 0);
    EXPECT_EQ(level.difficultyStep, 0);
    EXPECT_EQ(level.time, 0);
    EXPECT_EQ(level.tests, 3);
    // A missing member is enough to mark the level, even where the 0 it reads as would be an
    // accepted value, as with dificultad.
    EXPECT_FALSE(level.valid);
    // The world's own member comes first, then the level's. Worlds are named by position counted
    // from 1, a level with a usable id by that id.
    EXPECT_EQ(data.getProblems(), (std::vector<std::string>{
                                      "f.json: world 1: member \"color\": missing",
                                      "f.json: level 0101: member \"dificultad\": missing",
                                      "f.json: level 0101: member \"difporprueba\": missing",
                                      "f.json: level 0101: member \"tiempo\": missing",
                                  }));
}

TEST(WorldDataRead, UnreadableFilesGiveNoWorlds) {
    // parsed tells JSON that cannot be read from JSON that is well formed but has the wrong shape:
    // "{}" counts as parsed and still yields a problem. A null problem means that only the start
    // of the message is compared.
    struct Case {
        const char* text;
        bool parsed;
        const char* problem;
    };
    // Positions count from 1 and point at where reading stopped. The text {"mundos": [ is 12
    // characters long, so the missing rest is reported at column 13.
    const Case cases[] = {
        {"", false, "f.json: line 1, column 1: The document is empty."},
        {"{\"mundos\": [", false, "f.json: line 1, column 13: Invalid value."},
        {"{\"mundos\": [], \"mundos\": 3 x}", false, nullptr},
        {"\xff{}", false, nullptr},  // not UTF-8
        {"{}", true, "f.json: member \"mundos\": missing"},
        {"{\"mundos\": []}", true, "f.json: member \"mundos\": no worlds"},
        {"{\"mundos\": {}}", true, "f.json: member \"mundos\": must be an array, not an object"},
        {"[1, 2]", true, "f.json: the top level must be an object, not an array"},
    };
    for (const Case& c : cases) {
        WorldData data = WorldData::parse(c.text, "f.json");
        EXPECT_EQ(data.isParsed(), c.parsed) << c.text;
        EXPECT_TRUE(data.getWorlds().empty()) << c.text;
        EXPECT_TRUE(data.getLevelIds().empty()) << c.text;
        // Exactly one problem is wanted, so a failure at the top does not trail further messages
        // about what could not be read. It must hold before element 0 is used below.
        ASSERT_EQ(data.getProblems().size(), 1u) << c.text;
        if (c.problem != nullptr) {
            EXPECT_EQ(data.getProblems()[0], c.problem);
        } else {
            // Calling rfind with position 0 can match only at the very start, which makes this a
            // prefix test. The exact column and the parser's wording are left open.
            EXPECT_EQ(data.getProblems()[0].rfind("f.json: line 1, column ", 0), 0u)
                << data.getProblems()[0];
        }
    }
}

// Points the resource lookup at a temporary directory. A fresh fixture object, and with it a new
// TempDir, is made for each test, which the missing-file test relies on.
class WorldDataFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setResourceRoot(tmp_.str());
        // The search path is relative to the root set just before and must agree with the "data/"
        // prefix that write() adds.
        engine::FileUtils::getInstance()->setSearchPaths({"data"});
    }
    // The file lookup is a process-wide singleton; dropping it keeps the temporary root and search
    // path from reaching tests that run later.
    void TearDown() override { engine::FileUtils::resetInstance(); }
    void write(const std::string& name, const std::string& text) {
        tmp_.write("data/" + name, text);
    }
    engine::test::TempDir tmp_;
};

TEST_F(WorldDataFiles, LoadsThroughTheSearchPaths) {
    write("worldData.json", kGoodFile);
    // load() takes no name: it looks for worldData.json along the search paths, so the file
    // written above has to be called exactly that.
    WorldData data = WorldData::load();
    EXPECT_TRUE(data.isParsed());
    EXPECT_TRUE(data.getProblems().empty());
    EXPECT_EQ(data.getLevelIds().size(), 3u);
}

TEST_F(WorldDataFiles, MissingFileGivesNoWorlds) {
    // Nothing has been written, so the lookup fails. A missing file ends in the same state as
    // unreadable text, not parsed and without worlds, with one problem to tell why.
    WorldData data = WorldData::load();
    EXPECT_FALSE(data.isParsed());
    EXPECT_TRUE(data.getWorlds().empty());
    EXPECT_EQ(
        data.getProblems(),
        (std::vector<std::string>{"worldData.json: not found along the resource search paths"}));
}

TEST_F(WorldDataFiles, ReReadingSeesANewFile) {
    write("worldData.json", kGoodFile);
    EXPECT_EQ(WorldData::load().getWorlds().size(), 2u);
    // Overwrites the same name after a successful load. If the first text or its worlds were
    // cached, the next load would still show two worlds.
    write("worldData.json", "not json");
    WorldData again = WorldData::load();
    EXPECT_FALSE(again.isParsed());
    EXPECT_TRUE(again.getWorlds().empty());
}

// ---- The check: one bad member at a time ---------------------------------------------------

TEST(WorldDataCheck, NamesTheLevelAndTheMemberOfEachProblem) {
    // One row is one edit to the sound file and the complete list of problems it must cause.
    struct Case {
        const char* from;  // replaced, first occurrence, in kGoodFile
        // An empty string deletes the fragment. Such rows include the comma and blank after the
        // member in from, so that the text stays valid JSON and the member is simply missing.
        const char* to;
        std::vector<std::string> problems;  // after "bad.json: "
    };
    // Only the first occurrence is changed, so a fragment must be long enough to pick its level:
    // "difporprueba": 1 alone would hit level 0101, and adding "tiempo": 6 selects 0102. There the
    // step of 40000 over 4 tests gives 2 + 3 * 40000 = 120002, above the limit. Numbers written
    // with a fraction or exponent are refused even when whole, and a control character in a member
    // name is printed as an escape.
    const Case cases[] = {
        // Command keywords.
        {R"("comando": "ARRANGE")",
         R"("comando": "ARANGE")",
         {R"(level 0101: member "comando": unknown command keyword "ARANGE")"}},
        {R"("comando": "ARRANGE")",
         R"("comando": "arrange")",
         {R"(level 0101: member "comando": unknown command keyword "arrange")"}},
        {R"("comando": "ARRANGE")",
         R"("comando": "QUESTION")",
         {R"(level 0101: member "comando": "QUESTION" is reserved and cannot be played)"}},
        {R"("comando": "ARRANGE", )", "", {R"(level 0101: member "comando": missing)"}},
        {R"("comando": "ARRANGE")",
         R"("comando": 3)",
         {R"(level 0101: member "comando": must be a string, not 3)"}},
        // Type lists.
        {R"("tipo": "NUMBERS")",
         R"("tipo": "NUMBRS")",
         {R"(level 0101: member "tipo": unknown type keyword "NUMBRS")"}},
        {R"("tipo": "MIX NUMBERS ROMAN")",
         R"("tipo": "MIX NUMBERS ROMANS")",
         {R"(level 0102: member "tipo": unknown type keyword "ROMANS" in "MIX NUMBERS ROMANS")"}},
        {R"("tipo": "NUMBERS")",
         R"("tipo": "NUMBERS ")",
         {R"(level 0101: member "tipo": malformed type list "NUMBERS ": keywords go one blank apart and "MIX " only before a keyword)"}},
        {R"("tipo": "NUMBERS")",
         R"("tipo": "NUMBERS,ROMAN")",
         {R"(level 0101: member "tipo": unknown type keyword "NUMBERS,ROMAN")"}},
        {R"("tipo": "MIX NUMBERS ROMAN")",
         R"("tipo": "MIX NUMBERS SQUARES")",
         {R"(level 0102: member "tipo": unknown type keyword "SQUARES" in "MIX NUMBERS SQUARES")"}},
        {R"("tipo": "NUMBERS")",
         R"("tipo": "NUMBERS  ROMAN")",
         {R"(level 0101: member "tipo": malformed type list "NUMBERS  ROMAN": keywords go one blank apart and "MIX " only before a keyword (left over: " "))"}},
        {R"("tipo": "MIX NUMBERS ROMAN")",
         R"("tipo": "NUMBERS ROMAN MIX")",
         {R"(level 0102: member "tipo": malformed type list "NUMBERS ROMAN MIX": keywords go one blank apart and "MIX " only before a keyword (left over: "MIX"))"}},
        {R"("tipo": "NUMBERS")",
         R"("tipo": "MIX")",
         {R"(level 0101: member "tipo": malformed type list "MIX": keywords go one blank apart and "MIX " only before a keyword (left over: "MIX"))"}},
        {R"("tipo": "NUMBERS")",
         R"("tipo": "MIX ")",
         {R"(level 0101: member "tipo": no type keyword in "MIX ")"}},
        {R"("tipo": "NUMBERS")", R"("tipo": "")", {R"(level 0101: member "tipo": is empty)"}},
        {R"("tipo": "NUMBERS")",
         R"("tipo": ["NUMBERS"])",
         {R"(level 0101: member "tipo": must be a string, not an array)"}},
        // Combinations the generators do not support.
        {R"("tipo": "NUMBERS")",
         R"("tipo": "ANIMALS")",
         {R"(level 0101: member "tipo": ARRANGE cannot be played with ANIMALS)"}},
        {R"("comando": "PAIR")",
         R"("comando": "ADD")",
         {R"(level 0102: member "tipo": ADD cannot be played with ROMAN)"}},
        {R"("comando": "PAIR")",
         R"("comando": "RANDOM_OPERATION")",
         {R"(level 0102: member "tipo": RANDOM_OPERATION cannot be played with ROMAN)"}},
        {R"("tipo": "MIX NUMBERS ROMAN")",
         R"("tipo": "MIX BOOLEAN NUMBERS BOOLEAN")",
         {R"(level 0102: member "tipo": PAIR cannot be played with BOOLEAN)"}},
        // Colours.
        {R"("color": 4)",
         R"("color": 14)",
         {R"(world 2: member "color": 14 is not a colour index (0 to 13))"}},
        {R"("color": 1)",
         R"("color": -1)",
         {R"(world 1: member "color": -1 is not a colour index (0 to 13))"}},
        {R"("color": 1)",
         R"("color": "1")",
         {R"(world 1: member "color": must be an integer, not a string)"}},
        // Ids.
        {R"("id": "0102")",
         R"("id": "0103")",
         {R"(world 1, level 2: member "id": "0103" must be "0102", the world and level numbers)",
          R"(level 0201: member "necesario"[0].id: no level "0102" in the file)"}},
        {R"("id": "0102")",
         R"("id": "0101")",
         {R"(world 1, level 2: member "id": "0101" repeats the id of world 1, level 1; it must be "0102")",
          R"(level 0201: member "necesario"[0].id: no level "0102" in the file)"}},
        {R"("id": "0201")",
         R"("id": "0101")",
         {R"(world 2, level 1: member "id": "0101" repeats the id of world 1, level 1; it must be "0201")"}},
        {R"("id": "0101")",
         R"("id": "101")",
         {R"(world 1, level 1: member "id": "101" is not four digits)",
          R"(level 0102: member "necesario"[0].id: no level "0101" in the file)",
          R"(level 0201: member "necesario"[1].id: no level "0101" in the file)"}},
        {R"("id": "0201")",
         R"("id": "02a1")",
         {R"(world 2, level 1: member "id": "02a1" is not four digits)"}},
        {R"("id": "0201")",
         R"("id": 201)",
         {R"(world 2, level 1: member "id": must be a string, not 201)"}},
        {R"("id": "0201", )", "", {R"(world 2, level 1: member "id": missing)"}},
        // Numbers that are not 32-bit integers, and values outside what a level can play.
        {R"("vidas": 2)",
         R"("vidas": 2.5)",
         {R"(level 0102: member "vidas": must be an integer, not 2.5)"}},
        {R"("vidas": 2)",
         R"("vidas": 2.0)",
         {R"(level 0102: member "vidas": must be an integer, not 2.0)"}},
        {R"("vidas": 2)",
         R"("vidas": 1e3)",
         {R"(level 0102: member "vidas": must be an integer, not 1000.0)"}},
        {R"("vidas": 2)",
         R"("vidas": "2")",
         {R"(level 0102: member "vidas": must be an integer, not a string)"}},
        {R"("vidas": 2)",
         R"("vidas": null)",
         {R"(level 0102: member "vidas": must be an integer, not null)"}},
        {R"("pruebas": 4)",
         R"("pruebas": 4294967296)",
         {R"(level 0102: member "pruebas": 4294967296 is outside the 32-bit integer range)"}},
        {R"("pruebas": 4)",
         R"("pruebas": -2147483649)",
         {R"(level 0102: member "pruebas": -2147483649 is outside the 32-bit integer range)"}},
        {R"("vidas": 2)", R"("vidas": 0)", {R"(level 0102: member "vidas": 0 is outside 1 to 6)"}},
        {R"("vidas": 2)", R"("vidas": 7)", {R"(level 0102: member "vidas": 7 is outside 1 to 6)"}},
        {R"("pruebas": 4)",
         R"("pruebas": 0)",
         {R"(level 0102: member "pruebas": 0 is outside 1 to 500)"}},
        {R"("tiempo": 6)",
         R"("tiempo": -1)",
         {R"(level 0102: member "tiempo": -1 is outside 0 to 600)"}},
        {R"("dificultad": 2)",
         R"("dificultad": -3)",
         {R"(level 0102: member "dificultad": -3 is outside 0 to 100000)"}},
        {R"("difporprueba": 1, "tiempo": 6)",
         R"("difporprueba": 40000, "tiempo": 6)",
         {R"(level 0102: member "difporprueba": the difficulty would reach 120002 by the last test, above 100000)"}},
        // Requirements.
        {R"("vidas": 3})",
         R"("vidas": 3, "necesario": [{"id": "0101", "puntos": 0}]})",
         {R"(level 0101: member "necesario": the first level of the first world must have no requirement)"}},
        {R"({"id": "0101", "puntos": 100})",
         R"({"id": "0999", "puntos": 100})",
         {R"(level 0102: member "necesario"[0].id: no level "0999" in the file)"}},
        {R"({"id": "0101", "puntos": 100})",
         R"({"id": "0102", "puntos": 100})",
         {R"(level 0102: member "necesario"[0].id: names this level itself)"}},
        {R"({"id": "0101", "puntos": 100})",
         R"({"id": "0201", "puntos": 100})",
         {R"(level 0102: member "necesario"[0].id: names level 0201, which comes later in the file)"}},
        {R"({"id": "0101", "puntos": 100})",
         R"({"id": "0101", "puntos": 271})",
         {R"(level 0102: member "necesario"[0].puntos: 271 is above 270, the reference score of level 0101)"}},
        {R"({"id": "0101", "puntos": 100})",
         R"({"id": "0101"})",
         {R"(level 0102: member "necesario"[0].puntos: missing)"}},
        {R"({"id": "0101", "puntos": 100})",
         R"({"puntos": 100})",
         {R"(level 0102: member "necesario"[0].id: missing)"}},
        {R"({"id": "0101", "puntos": 100})",
         R"("0101")",
         {R"(level 0102: member "necesario"[0]: must be an object, not a string)"}},
        {R"([{"id": "0101", "puntos": 100}])",
         R"({"id": "0101", "puntos": 100})",
         {R"(level 0102: member "necesario": must be an array, not an object)"}},
        // Worlds.
        {R"("nombre": "Mundo1")",
         R"("nombre": "Mundo7")",
         {R"(world 1: member "nombre": the first world must be "Mundo1", the free world whose level ids begin with "01")"}},
        {R"("nombre": "Mundo2")",
         R"("nombre": "Mundo1")",
         {R"(world 2: member "nombre": "Mundo1" is the free world and must come first)"}},
        {R"("nombre": "Mundo2", )", "", {R"(world 2: member "nombre": missing)"}},
        {R"("niveles": [
  {"id": "0201")",
         R"("niveles": [], "x": [
  {"id": "0201")",
         {R"(world 2: member "x": unknown member)",
          R"(world 2: member "niveles": no levels, so the world can never open)"}},
        // Members the format does not have: misspellings never pass silently.
        {R"("necesario": [{"id": "0101", "puntos": 100}])",
         R"("necesarios": [{"id": "0101", "puntos": 100}])",
         {R"(level 0102: member "necesarios": unknown member)"}},
        {R"({"id": "0101", "puntos": 100})",
         R"({"id": "0101", "punto": 100, "puntos": 100})",
         {R"(level 0102: member "necesario"[0].punto: unknown member)"}},
        {R"({"id": "0101", "puntos": 100})",
         R"({"id": "0101", "p\u001b[2J": 100, "puntos": 100})",
         {R"(level 0102: member "necesario"[0].p\x1b[2J: unknown member)"}},
        {R"("mundos": [)",
         R"("version": 2, "mundos": [)",
         {R"(the top level: member "version": unknown member)"}},
    };
    const std::string good = kGoodFile;
    for (const Case& c : cases) {
        // Each row starts from a new copy, so edits never add up.
        std::string text = good;
        std::size_t at = text.find(c.from);
        // A fragment that is no longer in kGoodFile stops the test and shows the fragment; calling
        // replace with npos would throw instead. Changing kGoodFile can therefore mean updating
        // these rows.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        WorldData data = WorldData::parse(text, "bad.json");
        std::vector<std::string> expected;
        expected.reserve(c.problems.size());
        for (const std::string& p : c.problems) {
            expected.push_back("bad.json: " + p);
        }
        // The whole list is compared, so knock-on problems count too. Renaming level 0102 to 0103
        // must report the wrong id and also the requirement in 0201 that now points at nothing, in
        // that order.
        EXPECT_EQ(data.getProblems(), expected) << c.to;
        // A failed check is not a failed parse: the flag stays true however many problems are
        // listed.
        EXPECT_TRUE(data.isParsed()) << c.to;
    }
}

TEST(WorldDataCheck, ReportsEveryProblemInFileOrderAndMarksTheLevels) {
    std::string text = kGoodFile;
    // Each fragment must occur in the text, since find would otherwise return npos and replace
    // would throw. The text is changed in place, so the three edits add up here.
    auto replace = [&](const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
    };
    // The edits run in a different order from the places they touch: last level, first level, then
    // second world. The expected list follows the file, which shows that the order comes from the
    // reading.
    replace(R"("tipo": "ANIMALS")", R"("tipo": "NUMBRS")");
    replace(R"("comando": "ARRANGE")", R"("comando": "SORT")");
    replace(R"("color": 4)", R"("color": 20)");
    WorldData data = WorldData::parse(text, "bad.json");
    EXPECT_EQ(data.getProblems(),
              (std::vector<std::string>{
                  R"(bad.json: level 0101: member "comando": unknown command keyword "SORT")",
                  R"(bad.json: world 2: member "color": 20 is not a colour index (0 to 13))",
                  R"(bad.json: level 0201: member "tipo": unknown type keyword "NUMBRS")"}));
    // Everything is still read; the levels with problems are marked.
    ASSERT_EQ(data.getWorlds().size(), 2u);
    // Only the levels with a problem of their own are marked. Level 0102 stays valid between two
    // bad ones, and the colour problem belongs to world 2, not to a level.
    EXPECT_FALSE(data.getWorlds()[0].levels[0].valid);
    EXPECT_TRUE(data.getWorlds()[0].levels[1].valid);
    EXPECT_FALSE(data.getWorlds()[1].levels[0].valid);
    // Values that fail the check are kept as read: the colour is not limited to 13, and the
    // misspelt keyword below is not cleared.
    EXPECT_EQ(data.getWorlds()[1].color, 20);
    EXPECT_EQ(data.getWorlds()[1].levels[0].types, "NUMBRS");
}

TEST(WorldDataCheck, LevelsThatAreNotObjectsKeepTheirPlaces) {
    // The number 7 stands where level 2 should be and the string "x" where world 2 should be. Both
    // must hold their place: if the 7 were dropped, 0103 would become the second level and be
    // reported for not being "0102".
    WorldData data = WorldData::parse(R"({"mundos": [{"nombre": "Mundo1", "color": 0, "niveles": [
        {"id": "0101", "comando": "ADD", "tipo": "NUMBERS", "dificultad": 0,
         "difporprueba": 1, "tiempo": 5, "pruebas": 3, "vidas": 3}, 7,
        {"id": "0103", "comando": "ADD", "tipo": "NUMBERS", "dificultad": 0,
         "difporprueba": 1, "tiempo": 5, "pruebas": 3, "vidas": 3}]}, "x"]})",
                                      "bad.json");
    EXPECT_EQ(data.getProblems(), (std::vector<std::string>{
                                      "bad.json: world 1, level 2: must be an object, not 7",
                                      "bad.json: world 2: must be an object, not a string",
                                  }));
    ASSERT_EQ(data.getWorlds().size(), 2u);
    ASSERT_EQ(data.getWorlds()[0].levels.size(), 3u);
    EXPECT_FALSE(data.getWorlds()[0].levels[1].valid);
    // The placeholder has no id and is left out, so this list can be shorter than the number of
    // levels and its indexes need not match level positions.
    EXPECT_EQ(data.getLevelIds(), (std::vector<std::string>{"0101", "0103"}));
}

// ---- The shipped adventure -----------------------------------------------------------------

class ShippedWorldData : public ::testing::Test {
  protected:
    // Runs once before the first test of this suite, so the file is read a single time. The
    // singleton is reset straight after loading because the tests below need only the parsed
    // result, and other suites must not inherit this root.
    static void SetUpTestSuite() {
        engine::FileUtils::getInstance()->setResourceRoot(sourceDir() + "/resources");
        engine::FileUtils::getInstance()->setSearchPaths({"data"});
        data_ = WorldData::load();
        engine::FileUtils::resetInstance();
    }
    // Gives read-only access, since all tests of the suite share one object and a change made by
    // one would show in the next.
    static const WorldData& data() { return data_; }
    // Flattens the worlds into one list in file order, which lets tests step from a world's last
    // level to the next world's first. The pointers refer into data_ and hold only while it is not
    // reassigned.
    static std::vector<const LevelData*> levels() {
        std::vector<const LevelData*> all;
        for (const WorldInfo& world : data().getWorlds()) {
            for (const LevelData& level : world.levels) {
                all.push_back(&level);
            }
        }
        return all;
    }
    static inline WorldData data_;
};

TEST_F(ShippedWorldData, PassesTheCheck) {
    EXPECT_TRUE(data().isParsed());
    // Adds one failure for each problem, so a single run shows everything that is wrong with the
    // file.
    for (const std::string& problem : data().getProblems()) {
        ADD_FAILURE() << problem;
    }
}

TEST_F(ShippedWorldData, SixOrMoreWorldsOfEightToTwelveLevelsInColourChangingOrder) {
    const std::vector<WorldInfo>& worlds = data().getWorlds();
    ASSERT_GE(worlds.size(), 6u);
    for (std::size_t w = 0; w < worlds.size(); ++w) {
        // Names must count up from Mundo1 without gaps. Index 0 therefore has to be the one name
        // that isFreeWorld accepts.
        EXPECT_EQ(worlds[w].name, "Mundo" + std::to_string(w + 1));
        EXPECT_GE(worlds[w].levels.size(), 8u) << worlds[w].name;
        EXPECT_LE(worlds[w].levels.size(), 12u) << worlds[w].name;
        for (const LevelData& level : worlds[w].levels) {
            // Compares two truths, so it fails both when a level of the first world lacks the "01"
            // prefix and when a later world uses it.
            EXPECT_EQ(level.id.substr(0, 2) == "01", w == 0) << level.id;
        }
        // Only neighbouring worlds must differ in colour; a colour may come back further on.
        if (w > 0) {
            EXPECT_NE(worlds[w].color, worlds[w - 1].color) << worlds[w].name;
        }
    }
}

TEST_F(ShippedWorldData, UsesEverySupportedCombination) {
    // A set, because many levels share a combination and only its presence matters.
    std::set<std::pair<int, int>> used;
    for (const LevelData* level : levels()) {
        MINIGAME_COMMAND command = MiniGame::parseCommand(level->command).generated;
        // A type list can name several types, and the level's command is counted with each of
        // them.
        for (MINIGAME_ANSWERS_TYPE type : MiniGame::parseTypeList(level->types)) {
            used.insert({static_cast<int>(command), static_cast<int>(type)});
        }
    }
    // Both loops run from 0 up to QUESTION and BOOLEAN and so treat these as the highest values of
    // their enums. An enumerator added after either one would not be visited until the bound is
    // changed.
    for (int c = 0; c <= static_cast<int>(MINIGAME_COMMAND::QUESTION); ++c) {
        for (int t = 0; t <= static_cast<int>(MINIGAME_ANSWERS_TYPE::BOOLEAN); ++t) {
            bool supported = MiniGame::isSupportedCombination(
                static_cast<MINIGAME_COMMAND>(c), static_cast<MINIGAME_ANSWERS_TYPE>(t));
            // Works both ways: a supported pair that no level uses fails, and so does an
            // unsupported pair that some level uses.
            EXPECT_EQ(used.count({c, t}) == 1, supported) << "command " << c << ", type " << t;
        }
    }
}

TEST_F(ShippedWorldData, EachLevelOpensTheNextInFileOrder) {
    std::vector<const LevelData*> all = levels();
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(all[0]->requirements.empty());
    // Starts at 1 because the first level has no predecessor and must be open from the start.
    for (std::size_t i = 1; i < all.size(); ++i) {
        // Has to stop the test on failure, as element 0 is read on the next line.
        ASSERT_EQ(all[i]->requirements.size(), 1u) << all[i]->id;
        const LevelRequirement& need = all[i]->requirements[0];
        EXPECT_EQ(need.id, all[i - 1]->id) << all[i]->id;
        // A need of 0 would be met by a level never played, so the level would open without its
        // predecessor and break the chain that the walk below depends on.
        EXPECT_GT(need.points, 0) << all[i]->id;
        EXPECT_LE(need.points, WorldData::referenceScore(*all[i - 1])) << all[i]->id;
    }

    // A player who scores each requirement exactly opens one level at a time and, at each
    // world's first level, one world more.
    std::map<std::string, int> scores;
    // The first world counts from the beginning, because its first level has no requirement.
    int worldsSeen = 1;
    EXPECT_EQ(data().countReachableWorlds(scoresFrom(scores)), 1);
    for (std::size_t i = 1; i < all.size(); ++i) {
        const LevelRequirement& need = all[i]->requirements[0];
        // One point short must keep the level locked; the exact score is set further down.
        // Together they pin the threshold on both sides.
        scores[need.id] = need.points - 1;
        EXPECT_FALSE(WorldData::isLevelUnlocked(*all[i], scoresFrom(scores))) << all[i]->id;
        // The level after this one asks for a score in all[i], which has none yet, so it must be
        // locked too. The last level has no such neighbour, hence the bound test.
        if (i + 1 < all.size()) {
            EXPECT_FALSE(WorldData::isLevelUnlocked(*all[i + 1], scoresFrom(scores)));
        }
        scores[need.id] = need.points;
        EXPECT_TRUE(WorldData::isLevelUnlocked(*all[i], scoresFrom(scores))) << all[i]->id;
        // The last two digits are the level's number within its world: "0201" gives "01" and opens
        // a world, "0202" gives "02" and does not.
        if (all[i]->id.substr(2) == "01") {
            ++worldsSeen;
        }
        EXPECT_EQ(data().countReachableWorlds(scoresFrom(scores)), worldsSeen) << all[i]->id;
    }
    // Shows that the walk reached every world, so none is cut off from a player who meets each
    // requirement exactly.
    EXPECT_EQ(worldsSeen, static_cast<int>(data().getWorlds().size()));
}

TEST_F(ShippedWorldData, WorldsRampUpInDifficultyTestsAndLives) {
    // Averages are compared instead of sums, because worlds may hold different numbers of levels
    // and a sum would favour the longer world.
    struct Averages {
        double difficulty = 0, endDifficulty = 0, tests = 0, lives = 0;
    };
    std::vector<Averages> perWorld;
    for (const WorldInfo& world : data().getWorlds()) {
        Averages a;
        for (const LevelData& level : world.levels) {
            a.difficulty += level.difficulty;
            // Difficulty of the last test in the level: the step is applied between tests, so one
            // time fewer than there are tests. Starting at 10 with step 2 and 5 tests, it ends at
            // 10 + 4 * 2 = 18.
            a.endDifficulty += level.difficulty + (level.tests - 1) * level.difficultyStep;
            a.tests += level.tests;
            a.lives += level.lives;
            // A time of 0 passes the parser's check, and scoring takes it as 5 seconds, so only
            // this line notices a level that leaves its time out on purpose or by mistake.
            EXPECT_GT(level.time, 0) << level.id;  // every level sets its own time
        }
        double n = static_cast<double>(world.levels.size());
        perWorld.push_back({a.difficulty / n, a.endDifficulty / n, a.tests / n, a.lives / n});
    }
    // Compares each world with the one before it. Difficulty at the start, difficulty at the end
    // and the number of tests must all rise strictly.
    for (std::size_t w = 1; w < perWorld.size(); ++w) {
        EXPECT_GT(perWorld[w].difficulty, perWorld[w - 1].difficulty) << "world " << w + 1;
        EXPECT_GT(perWorld[w].endDifficulty, perWorld[w - 1].endDifficulty) << "world " << w + 1;
        EXPECT_GT(perWorld[w].tests, perWorld[w - 1].tests) << "world " << w + 1;
        // Lives may stay the same from one world to the next but must not go up.
        EXPECT_LE(perWorld[w].lives, perWorld[w - 1].lives) << "world " << w + 1;
    }
    // Needed beside the loop above, which would also accept the same average of lives in all
    // worlds.
    EXPECT_LT(perWorld.back().lives, perWorld.front().lives);
}

}  // namespace

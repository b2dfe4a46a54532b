/*
 * Checks how a text is found for a key, first with small language files written to a temporary
 * folder, then with the English and Spanish files the game ships. The first group covers the
 * choice of language, exact lookup, and broken or repeated entries; the manager reads its file at
 * the first request, so files and device language are set up before it. The second group parses
 * the shipped files once, without the manager, and compares their keys with a hand-kept list, with
 * the keys found in the source code and with the names of the worlds. Its last test compares the
 * manager's answers with that direct parse.
 */
#include "app/LanguageManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Json.h"
#include "engine/platform/Language.h"
#include "progress/WorldData.h"
#include "tests/support/TempDir.h"

namespace {

// The root of the source tree, taken from the environment; without the variable, the tests have to
// run from that root.
std::string sourceDir() {
    const char* dir = std::getenv("VELOMIND_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

// Language files in a folder of their own, and a fresh instance for every test.
class LanguageManagerTest : public ::testing::Test {
  protected:
    // The old instance goes last, once the lookup points at the temporary folder. No file is
    // needed yet: a test writes its own before it first asks for a text.
    void SetUp() override {
        engine::FileUtils::getInstance()->setResourceRoot(tmp_.str());
        engine::FileUtils::getInstance()->setSearchPaths({"data"});
        LanguageManager::resetInstance();
    }
    // The instance, the device language and the file lookup are shared by the whole process, so
    // all three go back to their defaults.
    void TearDown() override {
        LanguageManager::resetInstance();
        engine::clearLanguageOverride();
        engine::FileUtils::resetInstance();
    }
    // Goes under data, the only search path SetUp leaves in place.
    void write(const std::string& name, const std::string& text) {
        tmp_.write("data/" + name, text);
    }
    // Both files hold the same keys with different texts, so the text returned tells which file
    // was read.
    void writeBoth() {
        write("en.json", R"({"Arrange": "Sort them", "Correct": "Correct!"})");
        write("es.json", R"({"Arrange": "Ordénalos", "Correct": "¡Correcto!"})");
    }
    engine::test::TempDir tmp_;
};

// The player's choice holds over the device language, and a new choice is read at the next
// text; no choice, or a code without a file, leaves the device language.
TEST_F(LanguageManagerTest, TheChosenLanguageHoldsOverTheDevice) {
    writeBoth();
    ASSERT_TRUE(engine::setLanguageOverride("en_GB"));
    EXPECT_EQ(LanguageManager::getString("Arrange"), "Sort them");
    LanguageManager::setChosenLanguage("es");
    EXPECT_EQ(LanguageManager::getString("Arrange"), "Ordénalos");
    EXPECT_EQ(LanguageManager::currentLanguageCode(), "es");
    // The device changes to Spanish just as the choice changes to English, so the two disagree
    // again and the choice has to win the other way round.
    ASSERT_TRUE(engine::setLanguageOverride("es_ES"));
    LanguageManager::setChosenLanguage("en");
    EXPECT_EQ(LanguageManager::getString("Arrange"), "Sort them");
    EXPECT_EQ(LanguageManager::currentLanguageCode(), "en");
    // No choice, a language without a file, and a code in the wrong case. Each falls back to the
    // device's Spanish; the empty code comes first, directly after "en", so it must really undo a
    // choice.
    for (const char* code : {"", "fr", "ES"}) {
        LanguageManager::setChosenLanguage(code);
        EXPECT_EQ(LanguageManager::getInstance()->getFileName(), "es.json") << code;
    }
}

TEST_F(LanguageManagerTest, DeviceLanguageChoosesTheFile) {
    writeBoth();
    struct Case {
        const char* locale;
        const char* file;
        const char* arrange;
    };
    // Only the language part of the locale counts: "es_ES.UTF-8" and "es-MX" both give es.json,
    // with either separator. Languages without a file of their own get English.
    const Case cases[] = {
        {"en_GB.UTF-8", "en.json", "Sort them"}, {"es_ES.UTF-8", "es.json", "Ordénalos"},
        {"es-MX", "es.json", "Ordénalos"},       {"fr_FR.UTF-8", "en.json", "Sort them"},
        {"de", "en.json", "Sort them"},          {"ja_JP", "en.json", "Sort them"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(engine::setLanguageOverride(c.locale)) << c.locale;
        // An existing instance would keep the language of the previous case.
        LanguageManager::resetInstance();
        EXPECT_EQ(LanguageManager::getInstance()->getFileName(), c.file) << c.locale;
        EXPECT_EQ(LanguageManager::getString("Arrange"), c.arrange) << c.locale;
    }
}

// A change of the device language does not reach an instance that already exists, unlike a call to
// setChosenLanguage.
TEST_F(LanguageManagerTest, TheLanguageIsFixedOnceChosen) {
    writeBoth();
    ASSERT_TRUE(engine::setLanguageOverride("es"));
    LanguageManager* first = LanguageManager::getInstance();
    EXPECT_EQ(LanguageManager::getString("Correct"), "¡Correcto!");
    ASSERT_TRUE(engine::setLanguageOverride("en"));
    // The same pointer shows that the second request did not quietly build a new instance.
    EXPECT_EQ(LanguageManager::getInstance(), first);
    EXPECT_EQ(LanguageManager::getString("Correct"), "¡Correcto!");
    // The file is read once: changing it on disk changes nothing until the next start.
    write("es.json", R"({"Correct": "otro"})");
    EXPECT_EQ(LanguageManager::getString("Correct"), "¡Correcto!");
}

TEST_F(LanguageManagerTest, LookupIsExactAndMissingTextsShowTheirKey) {
    // The raw string leaves the JSON escape as it is, so the parser turns it into a real line
    // break, and the key asked for below contains that character.
    write("en.json",
          R"({"arrange": "lower case", "Arrange ": "trailing blank", "ArrangeX": "longer",
              "Number": 3, "Nested": {"a": "b"}, "Null": null, "Empty": "",
              "Line\nBreak": "escaped key", "2": "A saying."})");
    ASSERT_TRUE(engine::setLanguageOverride("en"));
    struct Case {
        const char* key;
        const char* text;
    };
    // A missing key comes back as its own text, so a gap shows on the screen as the key. The last
    // case follows the same rule: the empty key is not in the file and returns itself, an empty
    // string.
    const Case cases[] = {
        {"Arrange", "Arrange"},  // only differently-cased and longer members exist
        {"arrange", "lower case"},
        {"ARRANGE", "ARRANGE"},
        {"Arrange ", "trailing blank"},
        {"ArrangeX", "longer"},
        {"Arrang", "Arrang"},
        {"Number", "Number"},  // values that are not strings give the key
        {"Nested", "Nested"},
        {"Null", "Null"},
        {"Empty", ""},  // an empty text is a text
        {"Line\nBreak", "escaped key"},
        {"2", "A saying."},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageManager::getString(c.key), c.text) << '"' << c.key << '"';
        // The static shortcut and the instance method must agree for every case.
        EXPECT_EQ(LanguageManager::getInstance()->getStringForKey(c.key), c.text);
    }
}

TEST_F(LanguageManagerTest, AnUnusableFileLeavesEveryKeyMissing) {
    // An object that is cut off, an array where an object is needed, an empty file, and a text
    // that is not UTF-8: the byte C3 opens a two-byte character, but a quote follows it.
    const char* files[] = {"{\"Arrange\": \"Sort\"", "[\"Arrange\"]", "",
                           "{\"Arrange\": \"\xC3\"}"};
    for (const char* text : files) {
        write("en.json", text);
        // Dropped after the file is written, so the lookup below loads this text and prints its
        // complaint while stderr is captured.
        LanguageManager::resetInstance();
        ASSERT_TRUE(engine::setLanguageOverride("en"));
        testing::internal::CaptureStderr();
        EXPECT_EQ(LanguageManager::getString("Arrange"), "Arrange") << text;
        std::string said = testing::internal::GetCapturedStderr();
        // One line naming the file.
        EXPECT_EQ(said.rfind("en.json: ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    // A file that is absent altogether. English is still the device language from the loop, and
    // the name may stand anywhere in the message.
    std::filesystem::remove(tmp_.path() / "data" / "en.json");
    LanguageManager::resetInstance();
    testing::internal::CaptureStderr();
    EXPECT_EQ(LanguageManager::getString("Arrange"), "Arrange");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("en.json"), std::string::npos);
}

// A slip in one key loses nothing else: its first text is kept, and one line names it.
TEST_F(LanguageManagerTest, AKeyGivenTwiceKeepsItsFirstText) {
    // The doubled backslash writes a JSON escape into the file, which the parser turns into the
    // escape control character inside the key.
    write("en.json",
          "{\"Arrange\": \"Sort\", \"Back\": \"Back\", \"Arrange\": \"Order\", "
          "\"Arr\\u001bange\": \"a\", \"Arr\\u001bange\": \"b\"}");
    ASSERT_TRUE(engine::setLanguageOverride("en"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(LanguageManager::getString("Arrange"), "Sort");
    EXPECT_EQ(LanguageManager::getString("Back"), "Back");
    // The literal is split because a hex escape takes every hex digit after it: joined up, the "a"
    // of "ange" would become part of the number.
    EXPECT_EQ(LanguageManager::getString("Arr\x1b"
                                         "ange"),
              "a");
    // Two lines after three lookups: repeats are reported on loading and not at each request. The
    // control character is printed as a readable escape, so it cannot act on a terminal.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "en.json: \"Arrange\" is given twice; the first text is kept\n"
              "en.json: \"Arr\\x1bange\" is given twice; the first text is kept\n");
}

// ---- The shipped language files ------------------------------------------------------------

// Every key that a screen of the game asks for, by screen, and the texts the layouts show.
const std::vector<std::string>& keysTheScreensName() {
    // Built at the first call and shared from then on, which is why a reference can be returned.
    static const std::vector<std::string> keys = {
        // game screen: captions, pause, commands, feedback
        "Continue", "Reset", "Menu", "Solution", "Score", "TimeLeft", "Mission", "Lives", "Level",
        "RemoveSelection", "Pause", "Arrange", "Match", "Different", "Correct", "Incorrect",
        "TimeUp",
        // main menu
        "Velomind", "QuickGame", "Adventure", "YourStuff", "Options", "MaxScore", "Back", "Play",
        "UseBattery", "YourEnergy",
        // level browser and level panel
        "MoreLevels", "Test", "World", "LevelOfScore", "LevelType",
        // your stuff
        "Store", "MaxScoreQuick", "MaxLevel",
        // game over
        "GameOver", "Winner", "YourScore", "TryAgain", "UseBatteryGameOver", "Yes", "No",
        // sharing
        "titleFacebookIOS2", "titleFacebookIOS", "points", "in", "levelLow", "Download",
        "#Velomind", "webGameURL", "webOurGamesURL",
        // options
        "Sound", "Feedback", "ShowSolutions", "RemoveData", "RemoveDataText",
        // shop
        "YouHave", "Energy", "FreeEnergy", "WatchVideo", "FreeRodude", "YourCoins", "MoreDetails",
        "Buy", "NotEnoughRodude", "NoAds", "NoAds2", "Cancel", "EnergyDescription",
        "EnergyDescriptionX3", "BoxDescription",
        // surprise box and its wisdom phrases
        "Box", "Bonus", "Destroy", "Congrats", "NowYouHave", "Neurons", "More", "Loser", "2", "3",
        "4", "5", "6", "7", "8", "9", "10", "11", "12",
        // tutorial overlays
        "TutorialMenu", "TutorialLevels", "TutorialLevelPanel", "TutorialGame1", "TutorialGame2",
        "TutorialStore"};
    return keys;
}

// Keys passed as literals to LanguageManager in the given source text.
std::set<std::string> keysAskedFor(const std::string& source) {
    // The pattern wants a closing bracket right after the literal, so a key put together from
    // parts is not taken. A backslash and the character after it are matched as a pair, so an
    // escaped quote does not end the key. The raw string needs its own delimiter because the
    // pattern itself contains a bracket followed by a quote.
    static const std::regex call(
        R"re((?:LanguageManager::getString|LanguageManager::getInstance\(\)\s*->\s*getStringForKey)\s*\(\s*"((?:[^"\\]|\\.)*)"\s*\))re");
    std::set<std::string> keys;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), call);
         it != std::sregex_iterator(); ++it) {
        // The key is kept as written in the source, escapes included, and a key asked for twice is
        // stored once.
        keys.insert((*it)[1].str());
    }
    return keys;
}

class ShippedLanguageFiles : public ::testing::Test {
  protected:
    // Runs once for the whole suite; the tests then share files_ and only read it.
    static void SetUpTestSuite() {
        for (const char* name : {"en.json", "es.json"}) {
            std::string path = sourceDir() + "/resources/data/" + name;
            // Parsed directly because the manager is forgiving: it keeps the first of two equal
            // keys and answers with the key for a value that is not a string. Here both are
            // failures.
            engine::json::ParseResult parsed =
                engine::json::parse(engine::test::readAll(path), name);
            ASSERT_TRUE(parsed.ok()) << parsed.error;  // also proves the bytes are UTF-8
            ASSERT_TRUE(parsed.document.IsObject()) << name;
            // The reference stays valid while the map grows, as std::map does not move its
            // elements.
            std::map<std::string, std::string>& texts = files_[name];
            for (const auto& member : parsed.document.GetObject()) {
                // The length is passed along, so a key with a zero character in it is not cut
                // short.
                std::string key(member.name.GetString(), member.name.GetStringLength());
                ASSERT_TRUE(member.value.IsString()) << name << ": " << key;
                ASSERT_TRUE(texts.count(key) == 0) << name << ": " << key << " twice";
                texts[key] = std::string(member.value.GetString(), member.value.GetStringLength());
            }
        }
    }
    static const std::map<std::string, std::string>& texts(const char* name) {
        return files_[name];
    }
    // The failures are not fatal, so one run lists every gap in both files, with the reason the
    // key is needed. An empty text also fails here, although the manager itself would accept it.
    static void expectInBoth(const std::string& key, const std::string& why) {
        for (const char* name : {"en.json", "es.json"}) {
            auto it = texts(name).find(key);
            if (it == texts(name).end()) {
                ADD_FAILURE() << name << " lacks \"" << key << "\" (" << why << ")";
            } else {
                EXPECT_FALSE(it->second.empty()) << name << ": " << key;
            }
        }
    }
    static inline std::map<std::string, std::map<std::string, std::string>> files_;
};

// Compares keys only, so a text added to one language and forgotten in the other shows up, whether
// or not a screen uses it.
TEST_F(ShippedLanguageFiles, HoldTheSameKeys) {
    std::set<std::string> english, spanish;
    for (const auto& [key, text] : texts("en.json")) {
        english.insert(key);
    }
    for (const auto& [key, text] : texts("es.json")) {
        spanish.insert(key);
    }
    EXPECT_EQ(english, spanish);
}

TEST_F(ShippedLanguageFiles, HoldEveryKeyTheScreensName) {
    for (const std::string& key : keysTheScreensName()) {
        expectInBoth(key, "named by a screen");
    }
}

TEST_F(ShippedLanguageFiles, HoldEveryKeyTheCodeAsksFor) {
    std::set<std::string> asked;
    for (const char* folder : {"app", "ui", "screens", "progress", "puzzle"}) {
        std::filesystem::path root = std::filesystem::path(sourceDir()) / folder;
        // The directory iterator throws on a path that is not a directory, so a folder that does
        // not exist is passed over.
        if (!std::filesystem::is_directory(root)) {
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) {
                // The file is scanned as one string, so a call broken over several lines is found
                // too.
                std::set<std::string> keys = keysAskedFor(engine::test::readAll(entry.path()));
                asked.insert(keys.begin(), keys.end());
            }
        }
    }
    for (const std::string& key : asked) {
        expectInBoth(key, "asked for by the code");
    }
}

TEST_F(ShippedLanguageFiles, KeyScanFindsLiteralCallsOnly) {
    const std::string source = R"src(
        label->setString(LanguageManager::getString("Back"));
        auto t = LanguageManager::getString( "Say \"hi\"" ) + ": ";
        LanguageManager::getInstance()->getStringForKey("MaxLevel");
        LanguageManager::getString(worldName);              // not a literal
        store->getStringForKey("setting");                  // another class's lookup
        LanguageManager::getString("Sound") + LanguageManager::getString("Yes");
    )src";
    // The escaped quotes stay escaped, both calls on the last line are found, and neither the
    // variable nor the other class's lookup is taken.
    EXPECT_EQ(keysAskedFor(source),
              (std::set<std::string>{"Back", R"(Say \"hi\")", "MaxLevel", "Sound", "Yes"}));
}

TEST_F(ShippedLanguageFiles, NameEveryWorldOfTheAdventure) {
    engine::FileUtils::getInstance()->setResourceRoot(sourceDir() + "/resources");
    engine::FileUtils::getInstance()->setSearchPaths({"data"});
    WorldData worlds = WorldData::load();
    // The worlds are loaded by now, and resetting before the first fatal check keeps the changed
    // paths from leaking into later tests.
    engine::FileUtils::resetInstance();
    // A world file that failed to load would give an empty list and leave the loop below nothing
    // to check.
    ASSERT_GE(worlds.getWorlds().size(), 6u);
    for (const WorldInfo& world : worlds.getWorlds()) {
        // The world's name is itself the key of its displayed title, so both languages need an
        // entry for it.
        expectInBoth(world.name, "a world of worldData.json");
    }
}

TEST_F(ShippedLanguageFiles, ShareTextsAndSayingsAreUsable) {
    for (const char* name : {"en.json", "es.json"}) {
        const auto& t = texts(name);
        for (const char* url : {"webGameURL", "webOurGamesURL"}) {
            // A link has to start with https and hold no blank, line break or quote, which could
            // cut it short when it is shared.
            EXPECT_EQ(t.at(url).rfind("https://", 0), 0u) << name << ": " << url;
            EXPECT_EQ(t.at(url).find_first_of(" \n\""), std::string::npos) << name << ": " << url;
        }
        // The hashtag is the same in both languages, and its text equals its key.
        EXPECT_EQ(t.at("#Velomind"), "#Velomind") << name;
        // Pieces that are joined without a separator carry their own blank.
        for (const char* key :
             {"titleFacebookIOS2", "titleFacebookIOS", "Download", "MaxLevel", "ShowSolutions"}) {
            // The your-stuff screen, for one, puts the level number straight after the "MaxLevel"
            // text; without the final blank the two would run together.
            EXPECT_EQ(t.at(key).back(), ' ') << name << ": " << key;
        }
        // This piece follows another text, so its blank stands in front.
        EXPECT_EQ(t.at("More").front(), ' ') << name;
        std::set<std::string> sayings;
        // The keys "2" to "12" are eleven; two equal sayings would fall together in the set and
        // leave ten.
        for (int d = 2; d <= 12; ++d) {
            sayings.insert(t.at(std::to_string(d)));
        }
        EXPECT_EQ(sayings.size(), 11u) << name << ": the eleven sayings differ";
    }
    // Catches one language's file having been copied over the other.
    EXPECT_NE(texts("en.json").at("Arrange"), texts("es.json").at("Arrange"));
}

TEST_F(ShippedLanguageFiles, LoadThroughLanguageManager) {
    engine::FileUtils::getInstance()->setResourceRoot(sourceDir() + "/resources");
    engine::FileUtils::getInstance()->setSearchPaths({"data"});
    for (const char* locale : {"es", "en"}) {
        ASSERT_TRUE(engine::setLanguageOverride(locale));
        // The files do not change between the two rounds, but the instance has to be rebuilt to
        // take up the new locale.
        LanguageManager::resetInstance();
        // The second letter tells the two apart: "es" has an s there, "en" an n.
        const char* file = locale[1] == 's' ? "es.json" : "en.json";
        for (const std::string& key : keysTheScreensName()) {
            // The expected text comes from the suite's own parse, so the manager is checked
            // against the file's content and not against itself.
            EXPECT_EQ(LanguageManager::getString(key), texts(file).at(key)) << file << ": " << key;
        }
    }
    // This suite has no TearDown, so the test itself gives back the process-wide state it changed.
    LanguageManager::resetInstance();
    engine::clearLanguageOverride();
    engine::FileUtils::resetInstance();
}

}  // namespace

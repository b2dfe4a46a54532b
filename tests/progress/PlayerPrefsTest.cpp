/*
 * Checks the player's saved values: what a first run, a top-up and a reset leave behind, the
 * limits of the counters, and that a setter's value is on the disk when it returns. Most tests
 * work through prefs_ on the shared settings store, opened in memory for each test, with a clock
 * set by hand and a small world file in a temporary folder. firstTime() depends on two flags in
 * the store, "first" and "update1.1", so several tests arrange these before calling it. The
 * durability test alone opens a store in a folder, to read it back through a second connection.
 */
#include "progress/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "progress/GUIColor.h"
#include "tests/progress/FakeWallClock.h"

namespace {

namespace fs = std::filesystem;

// Fits into an int, which matters because getTime() returns one.
constexpr std::int64_t kNow = 1'700'000'000;

// Two worlds of two levels; the ids are what resetAllLevels must clear.
constexpr const char* kWorldFile = R"({"mundos": [
  {"nombre": "Mundo1", "color": 0, "niveles": [
    {"id": "0101", "comando": "ARRANGE", "tipo": "NUMBERS", "dificultad": 0, "difporprueba": 1,
     "tiempo": 0, "pruebas": 5, "vidas": 3},
    {"id": "0102", "comando": "PAIR", "tipo": "NUMBERS", "dificultad": 0, "difporprueba": 1,
     "tiempo": 0, "pruebas": 5, "vidas": 3, "necesario": [{"id": "0101", "puntos": 10}]}]},
  {"nombre": "Mundo2", "color": 3, "niveles": [
    {"id": "0201", "comando": "ADD", "tipo": "NUMBERS", "dificultad": 2, "difporprueba": 1,
     "tiempo": 0, "pruebas": 5, "vidas": 3, "necesario": [{"id": "0102", "puntos": 10}]},
    {"id": "0202", "comando": "ADD", "tipo": "ROMAN", "dificultad": 2, "difporprueba": 1,
     "tiempo": 0, "pruebas": 5, "vidas": 3}]}]})";

// Has to list the ids of kWorldFile above; an id added there but not here would go unchecked.
const std::vector<std::string> kLevelIds = {"0101", "0102", "0201", "0202"};

// An in-memory store and a resource root holding a world data file of our own.
class PlayerPrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // PlayerPrefs built without an argument works on this shared store, so opening it anew
        // gives each test an empty one.
        store().openInMemory();
        // The test's name is part of the path, which keeps the folders of one run apart.
        root_ =
            fs::temp_directory_path() /
            ("velomind-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root_);
        writeWorldFile(kWorldFile);
        // resetAllLevels() finds worldData.json through this root, and so reads the file just
        // written.
        engine::FileUtils::getInstance()->setResourceRoot(root_.string());
    }
    void TearDown() override {
        store().close();
        // Drops the temporary resource root before its folder goes, so that later tests do not
        // look for files there.
        engine::FileUtils::resetInstance();
        fs::remove_all(root_);
    }

    static engine::SettingsStore& store() { return *engine::SettingsStore::getInstance(); }
    void writeWorldFile(const std::string& text) const {
        // The stream is a temporary: it is closed at the end of the statement, and the text is
        // complete before anything reads it. Writing again replaces the old content.
        std::ofstream(root_ / "worldData.json", std::ios::binary) << text;
    }

    // Declared before prefs_, so the fixed time is in force before the preferences exist and until
    // after they are gone.
    FakeWallClock clock_{kNow};
    fs::path root_;
    PlayerPrefs prefs_;
};

// The state after both first-run steps, shared by the fresh install and the deliberate re-run. It
// reads through the getters and also looks at the raw keys, some of which have no getter used
// here.
void expectFirstRunValues(PlayerPrefs& prefs) {
    EXPECT_EQ(prefs.getEnergy(), 5);
    EXPECT_EQ(prefs.getPurchasedEnergy(), 15);
    EXPECT_EQ(prefs.getNeurons(), 10);
    EXPECT_TRUE(prefs.getSound());
    EXPECT_TRUE(prefs.getShowSolutions());
    EXPECT_EQ(prefs.getResetNumber(), 3);
    EXPECT_EQ(prefs.getAdventureLastVisitedPage(), 0);
    for (const std::string& id : kLevelIds) {
        EXPECT_EQ(prefs.getScoreByLevel(id), 0) << id;
    }
    for (const char* key : PlayerPrefs::kTutorialKeys) {
        EXPECT_FALSE(prefs.getBoolTutorialDone(key)) << key;
    }
    auto& s = *engine::SettingsStore::getInstance();
    EXPECT_TRUE(s.getBoolForKey("first"));
    EXPECT_TRUE(s.getBoolForKey("update1.1"));
    // The default of -1 tells a stored 0 from a missing key; with the usual default of 0 both
    // would look the same.
    EXPECT_EQ(s.getIntegerForKey("lastColor", -1), 0);
    EXPECT_EQ(s.getIntegerForKey("lastColor2", -1), 0);
    EXPECT_EQ(s.getIntegerForKey("admob", -1), 0);
    EXPECT_EQ(s.getIntegerForKey("ResetNumberWP"), 3);
    EXPECT_EQ(s.getIntegerForKey("neuronsReset"), 1);
    EXPECT_EQ(s.getIntegerForKey("energyReset"), 1);
    EXPECT_EQ(s.getIntegerForKey("scoreQuick", -1), 0);
    EXPECT_EQ(s.getIntegerForKey("maxLevel", -1), 0);
    EXPECT_EQ(s.getIntegerForKey("lastLevelUnlocked", -1), 0);
    EXPECT_EQ(s.getIntegerForKey("lastWorldUnlocked", -1), 0);
}

// firstTime() is not called, so the store is empty. The starting values come from the first run,
// not from defaults in the getters.
TEST_F(PlayerPrefsTest, AbsentKeysReadAsZeroAndFalse) {
    EXPECT_EQ(prefs_.getEnergy(), 0);
    EXPECT_EQ(prefs_.getPurchasedEnergy(), 0);
    EXPECT_EQ(prefs_.getNeurons(), 0);
    EXPECT_FALSE(prefs_.getSound());
    EXPECT_FALSE(prefs_.getShowSolutions());
    EXPECT_FALSE(prefs_.getReturnPlace());
    EXPECT_EQ(prefs_.getScoreByLevel("0101"), 0);
    EXPECT_EQ(prefs_.getTime(), 0);
    EXPECT_FALSE(prefs_.getHighContrast());
    EXPECT_EQ(prefs_.getLanguage(), "");
}

TEST_F(PlayerPrefsTest, FreshInstallRunsBothFirstRunSteps) {
    // Leftovers that the first run must clear (a store without "first" is a fresh install).
    prefs_.setScoreByLevel("0201", 777);
    // Both this flag and the page below differ from their first-run values, so a step that skipped
    // them would be noticed.
    prefs_.setBoolTutorialDone("GameScene", true);
    prefs_.setAdventureLastVisitedPage(2);

    prefs_.firstTime();

    expectFirstRunValues(prefs_);
    EXPECT_FALSE(prefs_.getReturnPlace());
}

TEST_F(PlayerPrefsTest, EarlierVersionDataGetsOnlyTheTopUpOnce) {
    // "first" is set but "update1.1" is not: the first-run step must be skipped and only the
    // top-up run.
    store().setBoolForKey("first", true);
    prefs_.setEnergy(2);
    prefs_.setNeurons(321);
    prefs_.sound(false);
    prefs_.setScoreByLevel("0101", 40);
    prefs_.setBoolTutorialDone("StoreScene", true);
    prefs_.setResetNumber(1);

    prefs_.firstTime();
    // The top-up raises the energy from 2 to 5 and gives 15 purchased units; the values checked
    // after the flag are the player's own and stay.
    EXPECT_EQ(prefs_.getEnergy(), 5);
    EXPECT_EQ(prefs_.getPurchasedEnergy(), 15);
    EXPECT_TRUE(store().getBoolForKey("update1.1"));
    EXPECT_EQ(prefs_.getNeurons(), 321);
    EXPECT_FALSE(prefs_.getSound());
    EXPECT_EQ(prefs_.getScoreByLevel("0101"), 40);
    EXPECT_TRUE(prefs_.getBoolTutorialDone("StoreScene"));
    EXPECT_EQ(prefs_.getResetNumber(), 1);

    // Spent since: a later launch changes nothing.
    prefs_.setEnergy(1);
    // Back to 0. With "update1.1" now set, a second top-up would show as 5 and 15 again.
    prefs_.addPurchasedEnergy(-15);
    prefs_.firstTime();
    EXPECT_EQ(prefs_.getEnergy(), 1);
    EXPECT_EQ(prefs_.getPurchasedEnergy(), 0);
}

// A "first" flag that cannot be read as a boolean is not a fresh install: progress stays.
TEST_F(PlayerPrefsTest, AFirstFlagOfAnotherTypeNeverResetsProgress) {
    // Numbers, a text and a double in place of the flag. The integer 0 matters most: read loosely
    // as false, it would wipe the progress.
    const std::function<void(engine::SettingsStore&)> odd[] = {
        [](engine::SettingsStore& s) { s.setIntegerForKey("first", 1); },
        [](engine::SettingsStore& s) { s.setIntegerForKey("first", 0); },
        [](engine::SettingsStore& s) { s.setStringForKey("first", "true"); },
        [](engine::SettingsStore& s) { s.setDoubleForKey("first", 1.0); },
    };
    for (const auto& store : odd) {
        // The loop variable hides the fixture's store(), hence the explicit this->.
        store(this->store());
        // Rules out the top-up, which would otherwise raise the energy of 2 set below to 5 and
        // blur the result.
        this->store().setBoolForKey("update1.1", true);
        prefs_.setNeurons(321);
        prefs_.setEnergy(2);
        prefs_.setScoreByLevel("0101", 40);
        prefs_.firstTime();
        EXPECT_EQ(prefs_.getNeurons(), 321);
        EXPECT_EQ(prefs_.getEnergy(), 2);
        EXPECT_EQ(prefs_.getScoreByLevel("0101"), 40);
    }
    // A deliberate re-run (false stored as a flag) still runs the first-run steps.
    store().setBoolForKey("first", false);
    prefs_.firstTime();
    // "update1.1" is still set from the loop, yet energy and purchased energy must be back at 5
    // and 15: the re-run cannot rely on the top-up being due.
    expectFirstRunValues(prefs_);
}

TEST_F(PlayerPrefsTest, LimitsOfTheCounters) {
    // One row is one rule: arrange brings the counter to its starting point, act makes the single
    // call under test, and read fetches the result.
    struct Case {
        const char* what;
        std::function<void(PlayerPrefs&)> arrange;
        std::function<void(PlayerPrefs&)> act;
        std::function<int(PlayerPrefs&)> read;
        int expected;
    };
    // The sums behind the figures: 990 + 10 is cut to 994, 9980 + 50 to 9999, while 5 - 20 stays
    // -15 and 5 + 3 stays 8. An equal record leaves the old one, and only a larger one replaces
    // it. setTime(1) is a special value that stores the current time; other numbers are stored as
    // they are. The last row reads kNow - (kNow + 60), which must come out as -60 and not be
    // raised to 0.
    const std::vector<Case> cases = {
        {"purchased energy clamps at 994", [](PlayerPrefs& p) { p.addPurchasedEnergy(990); },
         [](PlayerPrefs& p) { p.addPurchasedEnergy(10); },
         [](PlayerPrefs& p) { return p.getPurchasedEnergy(); }, 994},
        {"purchased energy has no lower clamp", [](PlayerPrefs&) {},
         [](PlayerPrefs& p) { p.addPurchasedEnergy(-3); },
         [](PlayerPrefs& p) { return p.getPurchasedEnergy(); }, -3},
        {"Rodude added clamps at 9999", [](PlayerPrefs& p) { p.setNeurons(9980); },
         [](PlayerPrefs& p) { p.addOrSubstractNeurons(50); },
         [](PlayerPrefs& p) { return p.getNeurons(); }, 9999},
        {"Rodude set clamps at 9999", [](PlayerPrefs&) {},
         [](PlayerPrefs& p) { p.setNeurons(12000); }, [](PlayerPrefs& p) { return p.getNeurons(); },
         9999},
        {"Rodude has no lower clamp", [](PlayerPrefs& p) { p.setNeurons(5); },
         [](PlayerPrefs& p) { p.addOrSubstractNeurons(-20); },
         [](PlayerPrefs& p) { return p.getNeurons(); }, -15},
        {"energy is not clamped", [](PlayerPrefs& p) { p.setEnergy(5); },
         [](PlayerPrefs& p) { p.addOrSubstractEnergy(3); },
         [](PlayerPrefs& p) { return p.getEnergy(); }, 8},
        {"a lower quick score is ignored", [](PlayerPrefs& p) { p.setGeneralScore(150); },
         [](PlayerPrefs& p) { p.setGeneralScore(100); },
         [](PlayerPrefs& p) { return p.getGeneralScore(); }, 150},
        {"a higher quick score is kept", [](PlayerPrefs& p) { p.setGeneralScore(150); },
         [](PlayerPrefs& p) { p.setGeneralScore(151); },
         [](PlayerPrefs& p) { return p.getGeneralScore(); }, 151},
        {"a shorter run is ignored", [](PlayerPrefs& p) { p.setMaxLevel(12); },
         [](PlayerPrefs& p) { p.setMaxLevel(12); }, [](PlayerPrefs& p) { return p.getMaxLevel(); },
         12},
        {"a longer run is kept", [](PlayerPrefs& p) { p.setMaxLevel(12); },
         [](PlayerPrefs& p) { p.setMaxLevel(13); }, [](PlayerPrefs& p) { return p.getMaxLevel(); },
         13},
        {"the ad counter stops at 0", [](PlayerPrefs& p) { p.setResetNumber(0); },
         [](PlayerPrefs& p) { p.substractResetNumber(); },
         [](PlayerPrefs& p) { return p.getResetNumber(); }, 0},
        {"the ad counter counts down", [](PlayerPrefs& p) { p.setResetNumber(2); },
         [](PlayerPrefs& p) { p.substractResetNumber(); },
         [](PlayerPrefs& p) { return p.getResetNumber(); }, 1},
        {"setTime(1) stores now", [](PlayerPrefs&) {}, [](PlayerPrefs& p) { p.setTime(1); },
         [](PlayerPrefs& p) { return p.getTime(); }, static_cast<int>(kNow)},
        {"setTime stores other values as given", [](PlayerPrefs&) {},
         [](PlayerPrefs& p) { p.setTime(0); }, [](PlayerPrefs& p) { return p.getTime(); }, 0},
        {"difference time is negative after the clock was set back",
         [](PlayerPrefs& p) { p.setTime(static_cast<int>(kNow) + 60); }, [](PlayerPrefs&) {},
         [](PlayerPrefs& p) { return p.getDifferenceTime(); }, -60},
    };
    for (const Case& c : cases) {
        store().close();
        // A new empty store for each row. Without it the purchased energy left at 994 would spoil
        // the row that expects -3, which starts from 0.
        store().openInMemory();
        c.arrange(prefs_);
        c.act(prefs_);
        EXPECT_EQ(c.read(prefs_), c.expected) << c.what;
    }
}

TEST_F(PlayerPrefsTest, ResetGameLeavesNoBatteriesNoRodudeAndAFreshCountdown) {
    // Starts from a complete first run and then moves the values away from it, so that each check
    // below can tell a reset value from an untouched one.
    prefs_.firstTime();
    prefs_.setScoreByLevel("0102", 90);
    prefs_.setGeneralScore(500);
    prefs_.setMaxLevel(30);
    prefs_.sound(false);
    prefs_.setShowSolutions(false);
    prefs_.setBoolTutorialDone("NivelesScene", true);
    prefs_.addOrSubstractNeurons(400);
    prefs_.setResetNumber(0);
    prefs_.setTime(12345);
    prefs_.setLanguage("es");
    prefs_.setHighContrast(true);

    prefs_.resetGame();

    // Here a reset differs from a first run, which would give 5, 15 and 10: resetting must not be
    // a way to earn them again.
    EXPECT_EQ(prefs_.getEnergy(), 0);
    EXPECT_EQ(prefs_.getPurchasedEnergy(), 0);
    EXPECT_EQ(prefs_.getNeurons(), 0);
    // The countdown starts from the present moment and not from the 12345 saved before.
    EXPECT_EQ(prefs_.getTime(), static_cast<int>(kNow));
    // Every other key as after a first run.
    EXPECT_TRUE(prefs_.getSound());
    EXPECT_TRUE(prefs_.getShowSolutions());
    EXPECT_EQ(prefs_.getResetNumber(), 3);
    EXPECT_EQ(prefs_.getGeneralScore(), 0);
    EXPECT_EQ(prefs_.getMaxLevel(), 0);
    EXPECT_EQ(prefs_.getScoreByLevel("0102"), 0);
    EXPECT_FALSE(prefs_.getBoolTutorialDone("NivelesScene"));
    // Both flags stay set, so the next firstTime() finds nothing to do and does not refill the
    // emptied counters.
    EXPECT_TRUE(store().getBoolForKey("first"));
    EXPECT_TRUE(store().getBoolForKey("update1.1"));
    // Progress goes; how the player reads the game stays.
    EXPECT_EQ(prefs_.getLanguage(), "es");
    EXPECT_TRUE(prefs_.getHighContrast());
    // The store is closed by TearDown(); this is for the switch in force, which outlives it and
    // would reach later tests.
    prefs_.setHighContrast(false);
}

TEST_F(PlayerPrefsTest, ResetAllLevelsClearsEveryLevelOfTheFileAndTheQuickRecords) {
    for (const std::string& id : kLevelIds) {
        prefs_.setScoreByLevel(id, 100);
    }
    // The levels to clear are taken from the file, so a score under an id it does not list must
    // survive.
    prefs_.setScoreByLevel("0303", 55);  // not in the file
    prefs_.setUnlockLevel(4);
    // Written by its raw key, as it is checked by its raw key below.
    store().setIntegerForKey("lastWorldUnlocked", 2);
    prefs_.setGeneralScore(800);
    prefs_.setMaxLevel(20);
    prefs_.setAdventureLastVisitedPage(1);

    // Works on an otherwise empty store: firstTime() was not called, so the zeros below can come
    // from this call alone.
    prefs_.resetAllLevels();

    for (const std::string& id : kLevelIds) {
        EXPECT_EQ(prefs_.getScoreByLevel(id), 0) << id;
    }
    EXPECT_EQ(prefs_.getScoreByLevel("0303"), 55);
    EXPECT_EQ(prefs_.getUnlockLevel(), 0);
    EXPECT_EQ(store().getIntegerForKey("lastWorldUnlocked"), 0);
    EXPECT_EQ(prefs_.getGeneralScore(), 0);
    EXPECT_EQ(prefs_.getMaxLevel(), 0);
    EXPECT_EQ(prefs_.getAdventureLastVisitedPage(), 0);
}

TEST_F(PlayerPrefsTest, ResetAllLevelsWithAnUnreadableFileChangesNothing) {
    // A list cut off in the middle, an empty file, and text that is no JSON.
    for (const char* text : {"{\"mundos\": [", "", "not json at all"}) {
        writeWorldFile(text);
        // Set again in each round, so that a loss in one round does not carry over into the next.
        prefs_.setScoreByLevel("0101", 70);
        prefs_.setGeneralScore(300);
        prefs_.setUnlockLevel(3);
        prefs_.setAdventureLastVisitedPage(1);

        prefs_.resetAllLevels();

        EXPECT_EQ(prefs_.getScoreByLevel("0101"), 70) << text;
        // The quick record needs nothing from the file, yet it stays as well. The reset is all or
        // nothing: clearing anything before the file has been read would break this.
        EXPECT_EQ(prefs_.getGeneralScore(), 300) << text;
        EXPECT_EQ(prefs_.getUnlockLevel(), 3) << text;
        EXPECT_EQ(prefs_.getAdventureLastVisitedPage(), 1) << text;
    }
    // A missing file counts as an unreadable one.
    fs::remove(root_ / "worldData.json");
    prefs_.resetAllLevels();
    EXPECT_EQ(prefs_.getScoreByLevel("0101"), 70);
}

TEST_F(PlayerPrefsTest, ReColorMakesTheStoredThemeCurrent) {
    prefs_.setColor(7);
    // Puts another theme in force first, so that only reColor() can bring entry 7 back.
    GUIColorTheme::currentColors = GUIColorTheme::validGUIColorCombinations[0];
    prefs_.reColor();
    EXPECT_EQ(GUIColorTheme::currentColors, GUIColorTheme::validGUIColorCombinations[7]);

    // A damaged store keeps the theme in force.
    for (int bad : {-1, 14, 1000}) {
        // setColor() is given the bad index without complaint; it is reColor() that must refuse
        // it. The values cover both sides of the range 0 to 13, including 14, the first one past
        // the end.
        prefs_.setColor(bad);
        prefs_.reColor();
        EXPECT_EQ(GUIColorTheme::currentColors, GUIColorTheme::validGUIColorCombinations[7]) << bad;
    }
}

TEST_F(PlayerPrefsTest, ResetTutorialClearsTheSixFlags) {
    for (const char* key : PlayerPrefs::kTutorialKeys) {
        // Absent flags read as false too, so each has to be true before the reset for the check to
        // mean anything.
        prefs_.setBoolTutorialDone(key, true);
    }
    prefs_.resetTutorial();
    for (const char* key : PlayerPrefs::kTutorialKeys) {
        EXPECT_FALSE(prefs_.getBoolTutorialDone(key)) << key;
    }
}

// Every setter must reach the disk at once: a second connection to the same database only
// sees committed writes.
TEST_F(PlayerPrefsTest, EverySetterIsDurableAtOnce) {
    // A store in memory cannot be opened a second time from outside, so this test uses a folder of
    // its own. It lies inside root_, and TearDown() removes it with the rest.
    const fs::path folder = root_ / "store";
    engine::SettingsStore writer;
    ASSERT_TRUE(writer.open(folder.string()));
    // Works on the given store instead of the shared one behind prefs_.
    PlayerPrefs prefs(writer);

    struct Case {
        // The name in the store, which may differ from the setter's: setReturnPlace() writes
        // "showPause" and setColor() writes "lastColor2". Changing such a name would lose the
        // value already saved under it.
        const char* key;
        std::function<void(PlayerPrefs&)> set;
        int expected;  // bools read back as 0/1 through getBoolForKey
        bool isBool;
    };
    // The rows run in order on one store, and some build on the row before: energy 4 and then -1
    // gives 3, neurons 40 and then 2 gives 42, ResetNumber 2 counts down to 1. Keep these pairs
    // together when adding rows.
    const std::vector<Case> cases = {
        {"showSolutions", [](PlayerPrefs& p) { p.setShowSolutions(true); }, 1, true},
        {"sound", [](PlayerPrefs& p) { p.sound(true); }, 1, true},
        {"energy", [](PlayerPrefs& p) { p.setEnergy(4); }, 4, false},
        {"energy", [](PlayerPrefs& p) { p.addOrSubstractEnergy(-1); }, 3, false},
        {"lastTimeSaved", [](PlayerPrefs& p) { p.setTime(99); }, 99, false},
        {"purchasedEnergy", [](PlayerPrefs& p) { p.addPurchasedEnergy(2); }, 2, false},
        {"neurons", [](PlayerPrefs& p) { p.setNeurons(40); }, 40, false},
        {"neurons", [](PlayerPrefs& p) { p.addOrSubstractNeurons(2); }, 42, false},
        {"lastColor2", [](PlayerPrefs& p) { p.setColor(9); }, 9, false},
        {"adventureLastVisitedPage", [](PlayerPrefs& p) { p.setAdventureLastVisitedPage(2); }, 2,
         false},
        {"showPause", [](PlayerPrefs& p) { p.setReturnPlace(true); }, 1, true},
        {"lastLevelUnlocked", [](PlayerPrefs& p) { p.setUnlockLevel(6); }, 6, false},
        {"0304", [](PlayerPrefs& p) { p.setScoreByLevel("0304", 70); }, 70, false},
        {"scoreQuick", [](PlayerPrefs& p) { p.setGeneralScore(10); }, 10, false},
        {"maxLevel", [](PlayerPrefs& p) { p.setMaxLevel(8); }, 8, false},
        {"GameScene2", [](PlayerPrefs& p) { p.setBoolTutorialDone("GameScene2", true); }, 1, true},
        {"ResetNumber", [](PlayerPrefs& p) { p.setResetNumber(2); }, 2, false},
        {"ResetNumber", [](PlayerPrefs& p) { p.substractResetNumber(); }, 1, false},
        {"highContrast", [](PlayerPrefs& p) { p.setHighContrast(true); }, 1, true},
    };
    for (const Case& c : cases) {
        c.set(prefs);
        // Opened anew after each setter while the writer stays open and unflushed by the test. A
        // value still waiting in the writer would be missing here.
        engine::SettingsStore reader;
        ASSERT_TRUE(reader.open(folder.string()));
        const int seen = c.isBool ? static_cast<int>(reader.getBoolForKey(c.key))
                                  : reader.getIntegerForKey(c.key);
        EXPECT_EQ(seen, c.expected) << c.key;
        reader.close();
    }
    // Outside the table because its value is a text, and the rows compare integers.
    prefs.setLanguage("es");
    {
        engine::SettingsStore reader;
        ASSERT_TRUE(reader.open(folder.string()));
        EXPECT_EQ(reader.getStringForKey("language"), "es");
    }
    prefs.setHighContrast(false);  // the flag in force goes with the test
    writer.close();
}

}  // namespace

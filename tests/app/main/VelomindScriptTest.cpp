// The built velomind executable, run headless with scripts against the gallery.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/platform/SettingsStore.h"
#include "progress/GUIColor.h"

namespace {

namespace fs = std::filesystem;

// A status of -1 means the command did not exit normally, so it matches none of the expected
// codes.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Reads a whole file, PNG images included. A file that cannot be opened gives an empty string, the
// same as an empty file, so tests check existence first where that matters.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test works in its own temporary folder, named after the process id and the test, so tests
// running side by side do not share files. Runs within one test do share the data folder, and each
// run replaces the script and the captured output of the one before.
class VelomindScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* bin = std::getenv("VELOMIND_BINARY_DIR");
        // A fatal failure here keeps the test body from running, so no command is built from an
        // empty path.
        ASSERT_NE(bin, nullptr) << "run through ctest";
        exe_ = fs::path(bin) / "app" / "main" / "velomind";
        ASSERT_TRUE(fs::exists(exe_)) << exe_;
        dir_ = fs::temp_directory_path() /
               ("vm-script-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Goes unquoted into every command line. A test that wants another first scene changes it
    // before calling run.
    std::string firstScene_ = "--gallery";

    // Runs velomind on the gallery (unless firstScene_ names another), headless unless told
    // otherwise, with `script` (if not empty) and extra arguments.
    RunResult run(const std::string& script, const std::string& extra = "", bool headless = true,
                  const std::string& environment = "") {
        // Windowed runs draw with the software renderer straight into the offscreen window:
        // the GL drivers behind SDL's defaults leak inside themselves, past LeakSanitizer.
        std::string cmd =
            (environment.empty() ? "" : environment + " ") +
            (headless ? "" : "SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 ") +
            ("'" + exe_.string() + "'") + (headless ? " --headless" : "") + " --window 540x960 " +
            firstScene_ + " --data-dir '" + (dir_ / "data").string() + "'";
        if (!script.empty()) {
            // The temporary stream closes at the end of this statement, so the script is fully
            // written before the program starts.
            std::ofstream(dir_ / "script.txt") << script;
            cmd += " --script '" + (dir_ / "script.txt").string() + "'";
        }
        // The extra arguments are pasted in as they are, so a caller must quote any path in them
        // that could hold spaces. Standard output and error go to separate files because tests
        // compare them separately.
        cmd +=
            " " + extra + " >'" + (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'";
        const int raw = std::system(cmd.c_str());
        RunResult r;
        // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
        // 512. It has to be decoded before it is compared.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = slurp(dir_ / "out");
        r.err = slurp(dir_ / "err");
        return r;
    }

    fs::path exe_;
    fs::path dir_;
};

TEST_F(VelomindScriptTest, TapByNameReachesTheHandler) {
    // The script has no quit line, so status 0 also shows that reaching the end of a script counts
    // as success.
    const RunResult r =
        run("expect Text_KeyStatus text \"\"\n"  // empty before any tap
            "tap Panel_3\n"
            "expect Text_KeyStatus text Panel_3 tapped\n"
            "tap Button_Gallery\n"
            "tap Button_Gallery\n"
            "expect Text_ButtonTaps text Button: 2 taps\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST_F(VelomindScriptTest, KeysTapTheBoundPanelsAndTheBackKeyReturns) {
    // The waits give each page change time to finish. The title must then be gone and the gallery
    // panel visible, which shows that the back key left the page.
    const RunResult r =
        run("key 4\n"
            "expect Text_KeyStatus text Panel_4 tapped\n"
            "key f\n"
            "wait 1\n"
            "expect Text_PageTitle text Tiled fade from the top-right\n"
            "key back\n"
            "wait 1\n"
            "expect Text_PageTitle exists false\n"
            "expect Panel_Fade visible true\n");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(VelomindScriptTest, FailedExpectExitsOneNamingLineNodeAndValues) {
    const RunResult r = run("tap Panel_1\nexpect Text_KeyStatus text Panel_2 tapped\nquit\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "script:2: expect Text_KeyStatus text: expected 'Panel_2 tapped', got "
              "'Panel_1 tapped'\n");
}

TEST_F(VelomindScriptTest, BadLineExitsTwoNamingItsLineBeforeAnythingRuns) {
    const fs::path shot = dir_ / "never.png";
    // The first line would write the file if lines ran as they were read. Its absence shows that
    // the whole script is parsed before the first command. Status 2 marks a refusal before the
    // start, 1 a failure while running.
    const RunResult r = run("shot " + shot.string() + "\nwait 1\nwiat 2\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "script:3: unknown command 'wiat'\n");
    EXPECT_FALSE(fs::exists(shot)) << "a bad script runs nothing";
}

TEST_F(VelomindScriptTest, ScreenshotsAreWrittenAndTheSameEveryRun) {
    const fs::path a = dir_ / "a.png";
    const fs::path b = dir_ / "b.png";
    EXPECT_EQ(run("wait 0.5\nshot " + a.string() + "\n").status, 0);
    EXPECT_EQ(run("wait 0.5\n", "--screenshot '" + b.string() + "'").status, 0);
    ASSERT_TRUE(fs::exists(a));
    ASSERT_TRUE(fs::exists(b));
    EXPECT_GT(fs::file_size(a), 10000u);
    EXPECT_EQ(slurp(a), slurp(b)) << "headless frames are deterministic";
    const RunResult noDir = run("shot " + (dir_ / "missing" / "c.png").string() + "\n");
    EXPECT_EQ(noDir.status, 1);
    EXPECT_EQ(noDir.err.rfind("script:1: shot ", 0), 0u) << noDir.err;
    // A FIFO would block the game until something read it: shots write regular files only.
    const fs::path fifo = dir_ / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const RunResult toFifo = run("shot " + fifo.string() + "\n", "", true, "timeout 60");
    EXPECT_EQ(toFifo.status, 1);
    EXPECT_EQ(toFifo.err, "script:1: shot " + fifo.string() + ": not a regular file\n");
}

// The windowed path (real time, the frame loop, the mixer) on SDL's offscreen video driver.
TEST_F(VelomindScriptTest, AWindowRunPlaysTheSameScriptInRealTime) {
    const fs::path shot = dir_ / "window.png";
    // The last argument turns headless off. Frames follow the real clock here and need not match
    // between runs, so the picture is only checked for existence.
    const RunResult r =
        run("tap Panel_2\n"
            "expect Text_KeyStatus text Panel_2 tapped\n"
            "key c\n"
            "wait 0.9\n"
            "expect Text_PageTitle text Cross-fade\n"
            "shot " +
                shot.string() +
                "\n"
                "quit\n",
            "", false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(shot));
}

TEST_F(VelomindScriptTest, DumpListsTheGallery) {
    // The dump goes to standard output. The searches are independent, so the order of the nodes is
    // free.
    const RunResult r = run("dump\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Panel \"Panel_1\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ProgressTimer \"ProgressTimer_Gallery\""), std::string::npos);
    EXPECT_NE(r.out.find("BitmapText \"BitmapText_2\" text=\"12:45\""), std::string::npos);
}

// One layout alone, adapted and coloured, for design work; a name that is no layout is one line.
TEST_F(VelomindScriptTest, LayoutShowsOneLayoutAlone) {
    firstScene_.clear();  // --layout makes the first scene itself
    const fs::path shot = dir_ / "layout.png";
    // The script is empty, so no --script is passed: --screenshot alone is enough to end the run.
    const RunResult shown = run("", "--layout GameOver.csb --screenshot '" + shot.string() + "'");
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_TRUE(fs::exists(shot));
    const RunResult dumped = run("dump\n", "--layout GameOver.csb");
    EXPECT_EQ(dumped.status, 0) << dumped.err;
    EXPECT_NE(dumped.out.find("\"Text_Score\""), std::string::npos) << dumped.out;
    // The second name is a relative path to a file of another kind; it gets the same refusal as a
    // name that does not exist.
    for (const char* bad : {"Nope.csb", "../data/en.json"}) {
        const RunResult missing = run("", std::string("--layout ") + bad);
        EXPECT_EQ(missing.status, 2) << bad;
        EXPECT_EQ(missing.err.rfind(std::string("velomind: no layout '") + bad + "' in ", 0), 0u)
            << missing.err;
        // Exactly one newline, the one that ends the message.
        EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
    }
}

// A layout shown alone keeps the launch's theme (no menu restores a stored one), so its colours
// show the first theme: the seed's first draw, whatever else the program initialised first.
TEST_F(VelomindScriptTest, TheFirstThemeFollowsTheSeed) {
    firstScene_ = "--layout GameOver.csb";
    // Writes a colour as the script's color check takes it, three decimal numbers with commas:
    // 255,0,16.
    const auto rgb = [](const engine::Color3B& c) {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    };
    std::vector<GUIColor> themes;
    for (const std::uint32_t seed : {1u, 7u, 11u}) {
        // Repeats in this process what the program should do with the same seed. The theme must be
        // the first draw after seeding; any draw in between would give other colours than the
        // child's.
        engine::seedRandom(seed);
        const GUIColor theme = GUIColorTheme::getRandomGUIColors();
        themes.push_back(theme);
        // Text_GameOver is a tag-1 caption, Text_Score a tag-2 one.
        const RunResult r = run("expect Text_GameOver color " + rgb(theme.primary) +
                                    "\nexpect Text_Score color " + rgb(theme.secondary) + "\n",
                                "--seed " + std::to_string(seed));
        EXPECT_EQ(r.status, 0) << "seed " << seed << ": " << r.out << r.err;
    }
    // Seeds whose first themes differ, so a theme that ignored the seed could not pass.
    EXPECT_FALSE(themes[0] == themes[1] && themes[1] == themes[2]);
}

TEST_F(VelomindScriptTest, ASecondGameOnOneDataFolderIsRefused) {
    // This process takes the lock and still holds it while the child runs, so the child is the
    // second game on the folder.
    ASSERT_TRUE(engine::SettingsStore::lockDataDirectory((dir_ / "data").string()));
    const RunResult second = run("quit\n");
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.err, "velomind: another game is running on the data folder " +
                              (dir_ / "data").string() + "\n");
}

// A folder where the lock belongs would let two games in: the game says so and stops.
TEST_F(VelomindScriptTest, ALockThatIsNotAFileIsRefused) {
    fs::create_directories(dir_ / "data" / "velomind.lock");
    const RunResult r = run("quit\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "velomind: " + (dir_ / "data" / "velomind.lock").string() +
                         " is a folder, not a file; remove it to play on this folder\n");
}

// The player's data: a quick game played, exported, imported into another folder twice (its
// game once), its answers as CSV; and no import while a game runs on the folder.
TEST_F(VelomindScriptTest, ExportImportAndCsvOfAPlayedGame) {
    firstScene_ = "--play quick --seed 3";
    ASSERT_EQ(run("wait 6\ntap Panel_Tutorial\nwait 0.5\ntap Panel_Tutorial\nwait 50\n"
                  "expect Text_GameOver text Game Over\n")
                  .status,
              0);
    firstScene_.clear();
    const std::string file = (dir_ / "export.json").string();
    RunResult r = run("", "--export '" + file + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "velomind: wrote " + file + "\n");
    const std::string text = slurp(file);
    EXPECT_NE(text.find("\"mode\": \"quick\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"timeUp\", "), std::string::npos) << text;

    const fs::path other = dir_ / "data";
    fs::rename(other, dir_ / "played");
    for (const char* added : {"1 games added, 0 already there", "0 games added, 1 already there"}) {
        r = run("", "--import '" + file + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(added), std::string::npos) << r.out;
    }
    const std::string csv = (dir_ / "answers.csv").string();
    ASSERT_EQ(run("", "--export-csv '" + csv + "'").status, 0);
    const std::string rows = slurp(csv);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 4) << rows;  // three time-ups

    r = run("", "--import '" + (dir_ / "nowhere.json").string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nowhere.json is not a file that can be read"), std::string::npos);

    ASSERT_TRUE(engine::SettingsStore::lockDataDirectory(other.string()));
    r = run("", "--import '" + file + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "velomind: another game is running on the data folder " + other.string() + "\n");
}

// The resources travel with the executable; without them the game says what is missing.
TEST_F(VelomindScriptTest, MissingOrIncompleteResourcesEndTheRunWithOneLine) {
    const fs::path partial = dir_ / "partial";
    fs::create_directories(partial / "data");
    // With only the two language files in place, the data folder exists and the message names
    // audio.
    std::ofstream(partial / "data" / "en.json") << "{}";
    std::ofstream(partial / "data" / "es.json") << "{}";
    const RunResult incomplete =
        run("quit\n", "", true, "VELOMIND_RESOURCES='" + partial.string() + "'");
    EXPECT_EQ(incomplete.status, 1);
    EXPECT_EQ(incomplete.err, "velomind: the resources in " + partial.string() +
                                  " are incomplete: audio is missing\n");
}

TEST_F(VelomindScriptTest, OptionsErrorsHelpAndVersion) {
    // A bad option prints its message and then the usage text, so the start and the usage are
    // checked separately instead of the whole output.
    const RunResult bad = run("", "--window 12");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err.rfind("velomind: --window wants WxH", 0), 0u) << bad.err;
    EXPECT_NE(bad.err.find("usage: velomind"), std::string::npos);
    const RunResult missing = run("", "--script /nonexistent/script.txt");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "velomind: cannot read script /nonexistent/script.txt\n");
    // A folder, a device and a file too large to be a script are refused before anything runs.
    const RunResult folder = run("", "--script '" + dir_.string() + "'");
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err, "velomind: script " + dir_.string() + " is not a regular file\n");
    // Reading /dev/zero never reaches an end, so the kind of file has to be checked before its
    // content is read.
    const RunResult device = run("", "--script /dev/zero");
    EXPECT_EQ(device.status, 2);
    EXPECT_EQ(device.err, "velomind: script /dev/zero is not a regular file\n");
    // 2^20 + 1 = 1048577 bytes, one more than 1 MiB.
    std::ofstream(dir_ / "huge.txt") << std::string((1u << 20) + 1, '#');
    const RunResult huge = run("", "--script '" + (dir_ / "huge.txt").string() + "'");
    EXPECT_EQ(huge.status, 2);
    EXPECT_EQ(huge.err,
              "velomind: script " + (dir_ / "huge.txt").string() + " is larger than 1 MiB\n");
    // Help that was asked for goes to standard output with status 0, while the usage after a bad
    // option goes to standard error with status 2.
    const RunResult help = run("", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--screenshot FILE"), std::string::npos);
    const RunResult version = run("", "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("velomind ", 0), 0u);
}

}  // namespace

// --play names a game that must exist before anything is shown: the built executable refuses
// an unknown or invalid level with one line and status 2, and starts the quick game and a
// level of the world data at once.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string err;
};

class PlayOptionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* bin = std::getenv("VELOMIND_BINARY_DIR");
        ASSERT_NE(bin, nullptr) << "run through ctest";
        folder_ = fs::temp_directory_path() / ("vm-play-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        command_ = "'" + (fs::path(bin) / "app" / "main" / "velomind").string() +
                   "' --headless --window 540x960 --data-dir '" + (folder_ / "data").string() + "'";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // velomind --play PLAY with a script that checks the game screen and quits.
    Outcome play(const std::string& play, const std::string& script = "quit\n") {
        std::ofstream(folder_ / "s.script") << script;
        const std::string err = (folder_ / "err").string();
        const int raw = std::system((command_ + " --play " + play + " --script '" +
                                     (folder_ / "s.script").string() + "' 2>'" + err + "'")
                                        .c_str());
        std::ostringstream text;
        text << std::ifstream(err).rdbuf();
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
    }

    fs::path folder_;
    std::string command_;
};

TEST_F(PlayOptionTest, AnUnknownLevelIsOneLineAndStatusTwo) {
    for (const char* id : {"9999", "02", "abcd"}) {
        const Outcome out = play(id);
        EXPECT_EQ(out.status, 2) << id;
        EXPECT_EQ(out.err, std::string("velomind: no level '") + id +
                               "' in worldData.json (--play quick, daily or a level id)\n");
    }
}

TEST_F(PlayOptionTest, ALevelTheWorldDataCheckRefusesIsOneLineAndStatusTwo) {
    // The shipped resources, but a world data file whose level 0102 has a wrong type.
    const fs::path resources = folder_ / "resources";
    fs::create_directories(resources / "data");
    for (const auto& entry : fs::directory_iterator("resources")) {
        if (entry.path().filename() != "data") {
            fs::create_directory_symlink(fs::absolute(entry.path()),
                                         resources / entry.path().filename());
        }
    }
    for (const auto& entry : fs::directory_iterator("resources/data")) {
        fs::copy(entry.path(), resources / "data" / entry.path().filename());
    }
    std::ostringstream world;
    world << std::ifstream(resources / "data" / "worldData.json").rdbuf();
    std::string text = world.str();
    const std::string level = R"("id": "0102", "comando": "PAIR", "tipo": "NUMBERS")";
    ASSERT_NE(text.find(level), std::string::npos);
    text.replace(text.find(level), level.size(),
                 R"("id": "0102", "comando": "PAIR", "tipo": "NUMEROS")");
    std::ofstream(resources / "data" / "worldData.json", std::ios::trunc) << text;

    command_ = "VELOMIND_RESOURCES='" + resources.string() + "' " + command_;
    const Outcome out = play("0102");
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.err.rfind("velomind: worldData.json: level 0102: ", 0), 0u) << out.err;
    EXPECT_EQ(out.err.find('\n'), out.err.size() - 1) << "one line: " << out.err;
    // The other levels still start.
    EXPECT_EQ(play("0103").status, 0);
}

TEST_F(PlayOptionTest, TheQuickGameAndALevelStartAtOnce) {
    // The game screen is on stage from the first frame: its countdown and its level.
    const Outcome quick = play("quick",
                               "expect Text_Countdown exists true\n"
                               "expect Panel_ImgPila opacity 255\n");
    EXPECT_EQ(quick.status, 0) << quick.err;
    const Outcome level = play("0102",
                               "wait 1.6\n"
                               "expect Text_Countdown text 3\n"
                               "expect Panel_ImgPila opacity 0\n");
    EXPECT_EQ(level.status, 0) << level.err;
    // The day's challenge: ten to go, whatever the seed; a bad day is refused before launch.
    const Outcome daily = play("daily --date 2027-01-02 --seed 5",
                               "wait 1.6\n"
                               "expect Text_Countdown text 3\n"
                               "expect Text_Niveles text 10\n");
    EXPECT_EQ(daily.status, 0) << daily.err;
    EXPECT_EQ(play("daily --date 2027-13-01").status, 2);
}

}  // namespace

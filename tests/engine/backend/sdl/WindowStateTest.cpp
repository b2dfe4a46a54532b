// The window's remembered place: what a file says, what is refused, and a write read back.
#include "engine/backend/sdl/WindowState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/TempDir.h"

namespace engine {
namespace {

TEST(WindowStateTest, ReadsSizePlaceAndFullscreenAndRefusesWhatIsNoWindow) {
    const auto full = WindowState::parse("size 540 960\nposition -20 40\nfullscreen 1\n");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width, 540);
    EXPECT_EQ(full->height, 960);
    EXPECT_TRUE(full->positioned);
    EXPECT_EQ(full->x, -20);
    EXPECT_EQ(full->y, 40);
    EXPECT_TRUE(full->fullscreen);
    EXPECT_EQ(WindowState::parse(full->format())->format(), full->format());

    // Unknown or broken lines are skipped; a place without a size is none.
    const auto sized = WindowState::parse("size 400 700\nposition x y\nzoom 3\n");
    ASSERT_TRUE(sized);
    EXPECT_FALSE(sized->positioned);
    EXPECT_FALSE(sized->fullscreen);
    for (const char* text : {"", "position 1 2\n", "size 0 700\n", "size 400\n", "size 20000 700\n",
                             "size -5 -5\n", "\x01\x02garbage"}) {
        EXPECT_FALSE(WindowState::parse(text)) << text;
    }
}

TEST(WindowStateTest, SavedWholeIntoItsFolderAndReadBack) {
    const test::TempDir dir;
    const std::string path = dir.str() + "/config/game/window";
    EXPECT_FALSE(WindowState::load(path));
    WindowState state;
    state.width = 300;
    state.height = 500;
    state.positioned = true;
    state.x = 12;
    state.y = 34;
    ASSERT_TRUE(state.save(path));
    const auto back = WindowState::load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format(), state.format());
    EXPECT_FALSE(WindowState::load(dir.str() + "/config/game/window.new"));

    // The folder follows XDG_CONFIG_HOME when it is absolute, else HOME.
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string keep = saved != nullptr ? saved : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(WindowState::defaultPath().rfind("/cfg/", 0), 0u);
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(WindowState::defaultPath().find("relative"), std::string::npos);
    if (saved != nullptr) {
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
}  // namespace engine

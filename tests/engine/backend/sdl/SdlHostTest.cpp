#include "engine/backend/sdl/SdlHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlResourceProvider.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/WallClock.h"
#include "engine/platform/Application.h"
#include "engine/ui/Panel.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// The window host draws with the software renderer here: a GPU driver loaded and unloaded in
// the test leaves its caches to the leak checker.
class SoftwareWindow {
  public:
    SoftwareWindow() {
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    }
    ~SoftwareWindow() {
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    }
    SoftwareWindow(const SoftwareWindow&) = delete;
    SoftwareWindow& operator=(const SoftwareWindow&) = delete;
};

// A scene of one coloured panel; every tick's time and whether the director draws are kept.
class PanelApp final : public Application {
  public:
    std::vector<float> ticks;
    bool drawn = false;
    bool urlTaken = false;
    std::function<void()> onTick;

    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        director->getView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_WIDTH);
        Scene* scene = Scene::create();
        Panel* panel = Panel::create();
        panel->setName("Box");
        panel->setBackGroundColor({200, 60, 40});
        panel->setContentSize({320, 320});
        scene->addChild(panel);
        scene->schedule(
            [this](float dt) {
                ticks.push_back(dt);
                drawn = drawn || Director::getInstance()->getRenderer() != nullptr;
                if (onTick) {
                    onTick();
                }
            },
            0.0f, "count");
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// The program's entry on both hosts (the window on SDL's offscreen driver, which the tests
// name): the script runs, its screenshot has the frame's size, the window draws and paces
// real frames while the headless run has virtual time and draws only its screenshots.
TEST(SdlHostTest, RunHostRunsTheScriptOnEitherHost) {
    const SoftwareWindow software;
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "window");
        test::TempDir dir;
        const std::string shot = (dir.path() / "shot.png").string();
        PanelApp app;
        HostOptions options;
        options.headless = headless;
        options.window = std::pair{180, 320};
        options.script = std::get<std::vector<ScriptCommand>>(
            parseScript("wait 0.5\nexpect Box visible true\nshot " + shot + "\nquit\n"));
        int frames = 0;
        options.frameObserver = [&frames](const FrameTiming&) { ++frames; };

        ASSERT_EQ(runHost(app, options), 0);
        EXPECT_EQ(pngHeaderSize(shot), Size(180, 320));
        ASSERT_GE(app.ticks.size(), 30u);
        EXPECT_EQ(app.ticks.front(), kFrameStep);
        EXPECT_EQ(app.drawn, !headless);
        EXPECT_EQ(frames, headless ? 0 : static_cast<int>(app.ticks.size()));
        if (headless) {
            for (float dt : app.ticks) {
                EXPECT_EQ(dt, kFrameStep);
            }
        }
    }
}

// Headless time is virtual, the wall clock's too: what counts in wall-clock seconds (energy
// coming back) follows the script's waits, from the time in force when the run began, and the
// clock before the run is back after it.
TEST(SdlHostTest, TheHeadlessWallClockMovesWithTheVirtualFrames) {
    class FixedClock final : public WallClock {
      public:
        std::int64_t nowSeconds() const override { return 1000; }
    };
    const FixedClock fixed;
    setWallClock(&fixed);
    PanelApp app;
    std::vector<std::int64_t> seen;
    app.onTick = [&seen] { seen.push_back(wallClock().nowSeconds()); };
    HostOptions options;
    options.headless = true;
    options.window = std::pair{90, 160};
    options.script = std::get<std::vector<ScriptCommand>>(parseScript("wait 3\n"));
    ASSERT_EQ(runHost(app, options), 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 1000);
    EXPECT_EQ(seen.back(), 1003);
    EXPECT_EQ(wallClock().nowSeconds(), 1000);
    setWallClock(nullptr);
}

TEST(SdlHostTest, AFailedScriptOrScreenshotExitsOneOnEitherHost) {
    const SoftwareWindow software;
    for (const bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "window");
        for (const char* script : {"expect Nowhere visible true\n", "quit\n"}) {
            PanelApp app;
            HostOptions options;
            options.headless = headless;
            options.window = std::pair{90, 160};
            options.script = std::get<std::vector<ScriptCommand>>(parseScript(script));
            options.screenshot = "/nonexistent-folder/shot.png";
            EXPECT_EQ(runHost(app, options), 1) << script;
        }
    }
}

TEST(SdlHostTest, DefaultWindowFitsTheDesktopAtTheDesignShape) {
    struct Case {
        int usableW, usableH;
        int w, h;
    };
    for (const Case c : {Case{1920, 1040, 527, 936},   // 90 % of the height
                         Case{2560, 1400, 710, 1260},  //
                         Case{400, 1400, 400, 710},    // too narrow: the width decides
                         Case{1, 1, 1, 1}}) {
        const auto [w, h] = fitWindowToDesktop(c.usableW, c.usableH);
        EXPECT_EQ(w, c.w) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(h, c.h) << c.usableW << "x" << c.usableH;
        EXPECT_LE(w, c.usableW);
    }
}

}  // namespace
}  // namespace engine

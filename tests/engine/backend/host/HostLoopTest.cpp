// The frame loop over a recording host: the order of its calls, when a run ends (with or without
// a script, headless or windowed), the exit status, and the lifecycle the application is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/host/Host.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/SettingsStore.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

class RecordingHost final : public Host {
  public:
    // Events the pump reports at a frame (1 = the first); a frame past `quitAfter` quits.
    std::map<int, std::vector<HostEvent>> events;
    int quitAfter = 100;
    bool opens = true;
    bool headless = true;
    bool shotFails = false;
    std::vector<std::string> calls;
    std::vector<double> idles;  // what idle() was told, frame by frame
    // Called by the pump at each frame, before its events.
    std::function<void(int frame)> onFrame;

    bool open(Application&, const HostOptions&) override {
        calls.push_back("open");
        return opens;
    }
    void launched(KeyBindings*) override { calls.push_back("launched"); }
    void pumpEvents(const std::function<void(HostEvent)>& report) override {
        ++frame_;
        calls.push_back("events");
        if (onFrame) {
            onFrame(frame_);
        }
        for (HostEvent event : events[frame_]) {
            report(event);
        }
        if (frame_ > quitAfter) {
            report(HostEvent::Quit);
        }
    }
    void cancelInput() override { calls.push_back("cancel"); }
    std::optional<float> frameTime() override { return kFrameStep; }
    void present() override { calls.push_back("present"); }
    void idle(double seconds) override { idles.push_back(seconds); }
    void pace() override { calls.push_back("pace"); }
    bool screenshot(const std::string& file, std::string* error) override {
        calls.push_back("shot " + file);
        if (shotFails) {
            *error = "disk full";
        }
        return !shotFails;
    }
    bool endsWithScript() const override { return headless; }
    void close() override { calls.push_back("close"); }

  private:
    int frame_ = 0;
};

class RecordingApp final : public Application {
  public:
    bool launches = true;
    std::vector<std::string> told;
    std::vector<std::string> focus;  // its focus moves
    std::function<void()> onBackground;
    std::function<void()> onLaunch;

    bool applicationDidFinishLaunching() override {
        told.push_back("launched");
        if (onLaunch) {
            onLaunch();
        }
        return launches;
    }
    void applicationDidEnterBackground() override {
        told.push_back("background");
        if (onBackground) {
            onBackground();
        }
    }
    void applicationWillEnterForeground() override { told.push_back("foreground"); }
    void applicationDidLoseFocus() override { focus.push_back("lost"); }
    void applicationDidGainFocus() override { focus.push_back("gained"); }
};

using Calls = std::vector<std::string>;

class HostLoopTest : public test::EngineTest {
  protected:
    int run(const std::string& script = {}) {
        if (!script.empty()) {
            // std::get throws if the text does not parse, so a mistyped script fails the test
            // instead of running as no script.
            options.script = std::get<std::vector<ScriptCommand>>(parseScript(script));
        }
        return runHost(host, app, options);
    }

    RecordingHost host;
    RecordingApp app;
    HostOptions options;
};

TEST_F(HostLoopTest, WhenARunEnds) {
    struct Case {
        const char* what;
        bool headless;
        const char* script;
        const char* screenshot;
        Calls calls;
    };
    const Calls start = {"open", "launched"};
    // Puts a case's frames between the fixed start and the final close, so the table below lists
    // only what differs.
    const auto with = [&start](Calls frames) {
        Calls all = start;
        all.insert(all.end(), frames.begin(), frames.end());
        all.push_back("close");
        return all;
    };
    // Pace stands between two frames and not after the last one of a run that ends by itself. A
    // run ended by the player stops right after the pump that reports Quit, hence a last "events"
    // with no "present".
    for (const Case& c : {
             Case{"headless, nothing scripted: one frame", true, "", "",
                  with({"events", "present"})},
             Case{"headless with a screenshot: shot after the first tick", true, "", "a.png",
                  with({"events", "shot a.png", "present"})},
             Case{"headless script: ends with it, then the screenshot", true, "wait 0.01\n",
                  "a.png", with({"events", "present", "pace", "events", "present", "shot a.png"})},
             Case{"window, nothing scripted: until the player quits", false, "", "",
                  with({"events", "present", "pace", "events", "present", "pace", "events"})},
             Case{"window with a screenshot: shot and presented, then over", false, "", "a.png",
                  with({"events", "shot a.png", "present"})},
             Case{"window script without quit: the game goes on", false, "wait 0.01\n", "",
                  with({"events", "present", "pace", "events", "present", "pace", "events"})},
             Case{"window script with quit", false, "quit\n", "", with({"events", "present"})},
         }) {
        SCOPED_TRACE(c.what);
        // GoogleTest has called SetUp once before the body; it is called again here because each
        // case is a run of its own.
        SetUp();
        host = RecordingHost();
        host.headless = c.headless;
        // Window cases without a quit or a screenshot have no other end, so this bounds them to
        // two full frames and a third pump.
        host.quitAfter = 2;
        app.told.clear();
        options = HostOptions();
        options.screenshot = c.screenshot;
        EXPECT_EQ(run(c.script), 0);
        EXPECT_EQ(host.calls, c.calls);
        // The end of a run is not told to the application as a move to the background.
        EXPECT_EQ(app.told, Calls{"launched"});
    }
}

TEST_F(HostLoopTest, FailuresGiveStatusOne) {
    host.opens = false;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(host.calls, (Calls{"open"}));  // an unopened host is not closed; it cleans up itself
    EXPECT_TRUE(app.told.empty());

    SetUp();
    host = RecordingHost();
    // The host is already open when the launch fails, so it is closed, but no frame runs.
    app.launches = false;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(host.calls, (Calls{"open", "launched", "close"}));

    SetUp();
    host = RecordingHost();
    app.launches = true;
    // A failed expectation ends the run in its first frame, yet that frame is still presented and
    // the host closed.
    EXPECT_EQ(run("expect Nowhere visible true\n"), 1);
    EXPECT_EQ(host.calls, (Calls{"open", "launched", "events", "present", "close"}));

    SetUp();
    host = RecordingHost();
    host.shotFails = true;
    // run() leaves options.script alone when it gets no text, so without this reset the script of
    // the previous step would stay.
    options = HostOptions();
    options.screenshot = "a.png";
    EXPECT_EQ(run(), 1);
    // The failed shot changes the status, not the order: the frame is presented and the host
    // closed as usual.
    EXPECT_EQ(host.calls, (Calls{"open", "launched", "events", "shot a.png", "present", "close"}));
}

TEST_F(HostLoopTest, TheApplicationHearsEachMoveToTheBackgroundOnce) {
    host.headless = false;
    host.quitAfter = 3;
    // Repeated events are set on purpose: the two Background events give one notice and one
    // cancel, and in frame 2 the two Foreground events give one notice while FocusLost adds the
    // cancel. Frame 3 counts again because the application was back in the foreground by then.
    host.events[1] = {HostEvent::Background, HostEvent::Background};
    host.events[2] = {HostEvent::Foreground, HostEvent::Foreground, HostEvent::FocusLost};
    host.events[3] = {HostEvent::Background};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(app.told, (Calls{"launched", "background", "foreground", "background"}));
    // Touches go before the application hears of the background, and on a lost focus.
    EXPECT_EQ(host.calls,
              (Calls{"open", "launched", "events", "cancel", "present", "pace", "events", "cancel",
                     "present", "pace", "events", "cancel", "present", "pace", "events", "close"}));
}

// A phone may end an app in the background without another word: what the game set by then is
// committed as soon as it has heard of the move.
TEST_F(HostLoopTest, GoingToTheBackgroundCommitsTheStore) {
    const test::TempDir dir;
    auto store = std::make_unique<SettingsStore>();
    ASSERT_TRUE(store->open(dir.str()));
    // The context takes ownership of the store, so a plain pointer is kept for the callback.
    SettingsStore* game = store.get();
    Context::current().exchange<SettingsStore>(std::move(store));
    // The value is set without a commit, so finding it on disk later proves that the loop wrote it
    // after this callback.
    app.onBackground = [game] { game->setIntegerForKey("energy", 5); };
    int seenInTheBackground = -1;
    host.onFrame = [&](int frame) {
        // Frame 2's pump comes after frame 1's Background event was handled and before the run
        // ends, so a commit at shutdown could not satisfy the check. A second store on the same
        // directory reads the files, not the game's memory.
        if (frame == 2) {
            SettingsStore reader;
            reader.open(dir.str());
            seenInTheBackground = reader.getIntegerForKey("energy", -1);
        }
    };
    host.headless = false;
    host.quitAfter = 2;
    host.events[1] = {HostEvent::Background};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(seenInTheBackground, 5);
}

// The player leaving the window (focus lost, minimised) is told once per move, to the
// application and, at once, to the focus listeners of the scene on stage.
TEST_F(HostLoopTest, LeavingTheWindowIsToldOncePerMove) {
    Calls scene;
    host.onFrame = [&](int frame) {
        if (frame == 2) {  // the first tick put the scene on stage
            Scene* running = Director::getInstance()->getRunningScene();
            ASSERT_NE(running, nullptr);
            auto* away = EventListenerFocus::create();
            away->onFocusLost = [&scene] { scene.push_back("lost"); };
            away->onFocusGained = [&scene] { scene.push_back("gained"); };
            running->getEventDispatcher()->addEventListenerWithSceneGraphPriority(away, running);
        }
    };
    app.onLaunch = [] { Director::getInstance()->runWithScene(Scene::create()); };
    host.headless = false;
    host.quitAfter = 4;
    host.events[2] = {HostEvent::FocusLost, HostEvent::FocusLost, HostEvent::Background};
    host.events[3] = {HostEvent::Foreground, HostEvent::FocusGained, HostEvent::FocusGained};
    host.events[4] = {HostEvent::Background};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(app.told, (Calls{"launched", "background", "foreground", "background"}));
    EXPECT_EQ(app.focus, (Calls{"lost", "gained", "lost"}));
    EXPECT_EQ(scene, (Calls{"lost", "gained", "lost"}));
}

// Between frames the host hears how long nothing on stage can change: nothing while an action
// runs, the time to the next timer otherwise, and nothing at all while a script needs frames.
TEST_F(HostLoopTest, TheHostHearsHowLongNothingIsDue) {
    RefPtr<Node> node;
    app.onLaunch = [&node] {
        Scene* scene = Scene::create();
        node = RefPtr<Node>(Node::create());
        scene->addChild(node.get());
        node->runAction(DelayTime::create(0.05f));
        node->schedule([](float) {}, "later", 1.0f, kRepeatForever, 1.0f);
        Director::getInstance()->runWithScene(scene);
    };
    host.headless = false;
    host.quitAfter = 6;
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(host.idles.size(), 6u);
    EXPECT_EQ(host.idles[0], 0.0);  // the delay runs for three frames
    EXPECT_EQ(host.idles[1], 0.0);
    // Past it, the timer is due one second after it was scheduled.
    EXPECT_NEAR(host.idles[5], 1.0 - 6 * kFrameStep, 1e-4);

    SetUp();
    host = RecordingHost();
    host.headless = false;
    host.quitAfter = 3;
    EXPECT_EQ(run("wait 10\n"), 0);
    EXPECT_EQ(host.idles, (std::vector<double>{0.0, 0.0, 0.0}));
}

// A screenshot without a script shows the first settled screen: the frame after the
// entrance's last action, or, for a screen whose animations never stop, its state a while
// after it came on stage.
TEST_F(HostLoopTest, AScreenshotWithoutAScriptWaitsForTheScreenToSettle) {
    struct Case {
        const char* what;
        float entrance;  // seconds of the entrance action; 0: one that never ends
        int frames;      // frames run before the shot
    };
    for (const Case& c : {Case{"an entrance of half a second", 0.5f, 31},
                          Case{"an endless idle animation", 0.0f, 180}}) {
        SCOPED_TRACE(c.what);
        SetUp();
        host = RecordingHost();
        options = HostOptions();
        options.screenshot = "a.png";
        app.onLaunch = [&c] {
            Scene* scene = Scene::create();
            Node* node = Node::create();
            scene->addChild(node);
            if (c.entrance > 0.0f) {
                node->runAction(DelayTime::create(c.entrance));
            } else {
                node->runAction(RepeatForever::create(RotateBy::create(1.0f, 90.0f)));
            }
            Director::getInstance()->runWithScene(scene);
        };
        host.quitAfter = 1000;
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "shot a.png"), 1);
        EXPECT_EQ(host.calls.back(), "close");
        const auto shot = std::find(host.calls.begin(), host.calls.end(), "shot a.png");
        EXPECT_NEAR(std::count(host.calls.begin(), shot, "events"), c.frames, 1);
    }
}

}  // namespace
}  // namespace engine

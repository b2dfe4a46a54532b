/*
 * Runs small scripts against a live scene and checks what they do to it, how they finish and what
 * they report. The fixture builds a touchable panel, a nested panel of the same name and a
 * caption; run() parses the text, then alternates director ticks and runner steps until the script
 * or the game is over. Touches arrive in the panel's listener, while dumps and screenshots arrive
 * through hooks that only record them. A further test checks the order of node lookup by itself.
 */
#include "engine/script/ScriptRunner.h"

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/script/NodeLookup.h"
#include "engine/ui/FocusRing.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VirtualTime.h"

namespace engine {
namespace {

// One test may call run() several times: each call makes a new runner, but the scene, its clock
// and the recorded events, output, shots and ticks carry on from the call before.
class ScriptRunnerTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
        // Two panels with the same name at different depths: lookup finds the outer one first.
        outer_ = Panel::create();
        outer_->setName("Box");
        outer_->setAnchorPoint({0, 0});
        // The outer box spans 100 to 300 across and 100 to 200 up, so its centre, where a tap
        // lands, is (200, 150).
        outer_->setContentSize({200, 100});
        outer_->setPosition({100, 100});
        outer_->setTouchEnabled(true);
        outer_->addTouchEventListener(
            [this](Ref*, Widget::TouchEventType type) { events_.push_back(type); });
        scene_->addChild(outer_);
        Panel* inner = Panel::create();
        inner->setName("Box");
        outer_->addChild(inner);
        label_ = Text::create("Tap the odd one");
        label_->setName("Caption");
        scene_->addChild(label_);
    }

    // The host's order: a tick, then the runner, until the script is done.
    ScriptRunner::Status run(const std::string& text, int maxTicks = 10000) {
        auto parsed = parseScript(text);
        EXPECT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(parsed));
        ScriptRunner::Hooks hooks;
        hooks.output = [this](const std::string& s) { output_ += s; };
        // Null unless the test filled bindings_ before calling run(). The runner gets a pointer
        // into the member, so the table must stay in place while the script runs.
        hooks.keyBindings = bindings_ ? &*bindings_ : nullptr;
        hooks.screenshot = [this](const std::string& file, std::string*) {
            shots_.push_back(file);
            return true;
        };
        runner_ =
            std::make_unique<ScriptRunner>(std::get<std::vector<ScriptCommand>>(parsed), hooks);
        for (int i = 0; i < maxTicks; ++i) {
            director()->tick(test::kTickSeconds);
            ++ticks_;
            // Checked before the step: once the game is over the runner is told so and decides
            // whether that is a pass or a failure, and no further command is run.
            if (director()->hasEnded()) {
                runner_->gameEnded();
                break;
            }
            if (runner_->step(test::kTickSeconds) != ScriptRunner::Status::Running) {
                break;
            }
        }
        return runner_->status();
    }

    Scene* scene_ = nullptr;
    Panel* outer_ = nullptr;
    Text* label_ = nullptr;
    std::vector<Widget::TouchEventType> events_;
    std::string output_;
    std::vector<std::string> shots_;
    std::unique_ptr<ScriptRunner> runner_;
    // Set by the tests that send keys through a table; empty in the others.
    std::optional<KeyBindings> bindings_;
    int ticks_ = 0;
};

TEST_F(ScriptRunnerTest, TapByNameReachesTheHandlerThroughHitTesting) {
    EXPECT_EQ(run("tap Box\n"), ScriptRunner::Status::Finished);
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[0], Widget::TouchEventType::BEGAN);
    EXPECT_EQ(events_[1], Widget::TouchEventType::ENDED);
    EXPECT_EQ(runner_->exitCode(), 0);
}

TEST_F(ScriptRunnerTest, TapOnAHiddenNodeTouchesNothing) {
    // The node still exists and is found by name, so the script passes; it is hit testing that
    // keeps the touch from the hidden panel.
    outer_->setVisible(false);
    EXPECT_EQ(run("tap Box\n"), ScriptRunner::Status::Finished);
    EXPECT_TRUE(events_.empty());
}

TEST_F(ScriptRunnerTest, DragMovesThenEndsOutsideAndCancels) {
    // From the panel's centre to well outside it over a quarter second.
    EXPECT_EQ(run("drag 200 150 600 1000 0.25\n"), ScriptRunner::Status::Finished);
    // The number of moves depends on the ticks in the quarter second, so the test fixes the first
    // two events and the last, not the count. The end point (600, 1000) is outside the box, which
    // makes the release a CANCELED.
    ASSERT_GE(events_.size(), 3u);
    EXPECT_EQ(events_.front(), Widget::TouchEventType::BEGAN);
    EXPECT_EQ(events_[1], Widget::TouchEventType::MOVED);
    EXPECT_EQ(events_.back(), Widget::TouchEventType::CANCELED);
}

TEST_F(ScriptRunnerTest, WaitLetsItsSecondsOfVirtualTimePass) {
    int fired = 0;
    scene_->scheduleOnce([&](float) { ++fired; }, 0.5f, "half");
    // Scene time carries over between runs: about 0.4 s have passed after this one, short of the
    // timer's 0.5, and the next wait takes it to about 0.6.
    run("wait 0.4\nexpect Box visible true\n");
    EXPECT_EQ(fired, 0);
    run("wait 0.2\n");
    EXPECT_EQ(fired, 1);
    // Counting starts afresh so that the ticks of the two earlier runs are left out.
    ticks_ = 0;
    run("wait 1\n");
    EXPECT_NEAR(ticks_, 61, 1) << "a second is sixty ticks (plus the one that ends the wait)";
}

TEST_F(ScriptRunnerTest, FailedExpectNamesLineNodePropertyExpectedAndActual) {
    EXPECT_EQ(run("expect Caption text Tap the odd one\nexpect Box opacity 255\n"
                  "expect Caption visible false\nquit\n"),
              ScriptRunner::Status::Failed);
    EXPECT_EQ(runner_->exitCode(), 1);
    EXPECT_EQ(runner_->failure(), "script:3: expect Caption visible: expected 'false', got 'true'");
}

TEST_F(ScriptRunnerTest, ExpectTable) {
    label_->setOpacity(128);
    outer_->setEnabled(false);
    struct Case {
        const char* line;
        bool passes;
    };
    // Numbers are compared by value with a small tolerance: 200.0 equals 200 and 100.004 passes
    // for 100, but 100.1 does not. worldX is that of the centre, 100 + 200 / 2 = 200, whereas x is
    // the position. A missing node can satisfy "exists false" but fails on another property. One
    // child shows that the outer Box was found, since the inner one has none.
    const Case cases[] = {
        {"expect Caption opacity 128", true}, {"expect Caption kind Text", true},
        {"expect Box enabled false", true},   {"expect Box width 200.0", true},
        {"expect Box x 100.004", true},       {"expect Box x 100.1", false},
        {"expect Box worldX 200", true},      {"expect Nobody exists false", true},
        {"expect Box exists true", true},     {"expect Nobody visible true", false},
        {"expect Box text anything", false},  // a panel has no text
        {"expect Box children 1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(std::string(c.line) + "\n"),
                  c.passes ? ScriptRunner::Status::Finished : ScriptRunner::Status::Failed)
            << c.line << " -> " << runner_->failure();
    }
}

TEST_F(ScriptRunnerTest, TapOfAMissingNodeFails) {
    EXPECT_EQ(run("wait 0\ntap Nobody\n"), ScriptRunner::Status::Failed);
    EXPECT_EQ(runner_->failure(), "script:2: tap: no node named 'Nobody' in the running scene");
}

TEST_F(ScriptRunnerTest, DumpAndShotGoToTheHooksAndQuitStopsTheScript) {
    // The second shot comes after quit, so a.png must be the only file recorded; stopping by quit
    // still counts as Finished.
    EXPECT_EQ(run("dump\nshot a.png\nquit\nshot b.png\n"), ScriptRunner::Status::Finished);
    EXPECT_TRUE(runner_->quitRequested());
    EXPECT_EQ(shots_, std::vector<std::string>{"a.png"});
    EXPECT_NE(output_.find("Scene"), std::string::npos) << output_;
    // Each level adds two spaces: the outer box has two as a child of the scene, the inner box
    // four.
    EXPECT_NE(output_.find("  Panel \"Box\" pos=(100,100) size=(200,100) opacity=255 "
                           "visible=true enabled=true"),
              std::string::npos)
        << output_;
    EXPECT_NE(output_.find("    Panel \"Box\""), std::string::npos) << "children are indented";
    EXPECT_NE(output_.find("Text \"Caption\" text=\"Tap the odd one\""), std::string::npos)
        << output_;
}

// A game that ends 1 s in, against scripts that do and do not wait for it.
struct EndCase {
    const char* script;
    ScriptRunner::Status status;
    const char* failure;
};

class ScriptRunnerEndTest : public ScriptRunnerTest,
                            public ::testing::WithParamInterface<EndCase> {};

TEST_P(ScriptRunnerEndTest, AGameThatEndsPassesOnlyWhereTheScriptSaysItEnds) {
    scene_->scheduleOnce([](float) { Director::getInstance()->end(); }, 1.0f, "end");
    EXPECT_EQ(run(GetParam().script), GetParam().status);
    // rfind() with position 0 tests for a prefix. An empty prefix matches whatever is there, so
    // for the passing cases the status is the real check.
    EXPECT_EQ(runner_->failure().rfind(GetParam().failure, 0), 0u) << runner_->failure();
}

// With the end at 1 s, "wait 0.5, ends 1" allows until 1.5 and passes, while "ends 0.2" gives up
// at 0.7. A wait that is cut short by the end fails on its own line, even as the last command. A
// script that is done at 0.5 passes, as the game has not ended by then.
INSTANTIATE_TEST_SUITE_P(
    Ends, ScriptRunnerEndTest,
    ::testing::Values(EndCase{"wait 0.5\nends 1\n", ScriptRunner::Status::Finished, ""},
                      EndCase{"wait 0.5\nends 0.2\n", ScriptRunner::Status::Failed,
                              "script:2: ends: the game is still running after 0.2 s"},
                      EndCase{"wait 0.5\nwait 2\nexpect Caption visible true\n",
                              ScriptRunner::Status::Failed, "script:2: the game ended here"},
                      EndCase{"wait 1.5\n", ScriptRunner::Status::Failed,
                              "script:1: the game ended here"},
                      EndCase{"wait 0.5\n", ScriptRunner::Status::Finished, ""}));

TEST_F(ScriptRunnerTest, KeyBackReachesAKeyboardLayer) {
    struct BackLayer : Layer {
        int released = 0;
        void onKeyReleased(KeyCode code, Event*) override {
            if (code == KeyCode::Escape) {
                ++released;
            }
        }
    };
    auto* layer = new BackLayer();
    // Hands the new reference to the pool; addChild() below keeps the layer alive, so it can still
    // be read after the run.
    layer->autorelease();
    layer->setKeyboardEnabled(true);
    scene_->addChild(layer);
    EXPECT_EQ(run("key back\n"), ScriptRunner::Status::Finished);
    EXPECT_EQ(layer->released, 1);
}

TEST_F(ScriptRunnerTest, KeyOfABoundKeyTapsItsNodeLikeTheKeyboard) {
    // Must come before run(), which picks up the table when it builds the hooks.
    bindings_ = KeyBindings::parse("7 Box\n", "k", nullptr);
    ASSERT_TRUE(bindings_);
    EXPECT_EQ(run("key 7\nexpect Box visible true\n"), ScriptRunner::Status::Finished);
    ASSERT_EQ(events_.size(), 2u);
    EXPECT_EQ(events_[0], Widget::TouchEventType::BEGAN);
    EXPECT_EQ(events_[1], Widget::TouchEventType::ENDED);
}

TEST_F(ScriptRunnerTest, KeysMoveTheFocusAndPressAndATapHidesIt) {
    // A table without bindings still brings the focus keys with it; with no table at all the hook
    // would be null.
    bindings_ = KeyBindings::parse("", "k", nullptr);
    ASSERT_TRUE(bindings_);
    EXPECT_EQ(run("key tab\nexpect FocusRing visible true\nkey enter\n"),
              ScriptRunner::Status::Finished);
    // Only Enter produces touches. Tab merely shows the ring, which lands on the outer box as the
    // one widget here with a listener.
    EXPECT_EQ(events_, (std::vector<Widget::TouchEventType>{Widget::TouchEventType::BEGAN,
                                                            Widget::TouchEventType::ENDED}));
    // The point (10, 10) is outside the box, so this touch hides the ring without pressing
    // anything.
    EXPECT_EQ(run("touch 10 10\nexpect FocusRing visible false\n"), ScriptRunner::Status::Finished);
    // This fixture has no TearDown of its own to reset the static flag, so the test makes sure of
    // it here.
    FocusRing::setShowing(false);
}

TEST(NodeLookupTest, DepthFirstPreOrderFindsTheFirstInDrawOrder) {
    RefPtr<Node> root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* deep = Node::create();
    Node* late = Node::create();
    a->setName("a");
    b->setName("b");
    deep->setName("target");
    late->setName("target");
    // Added in the opposite order to their z values: a search in order of insertion would go
    // through b first and return late instead of deep.
    root->addChild(b, 2);
    root->addChild(a, 1);
    a->addChild(deep);
    b->addChild(late);
    EXPECT_EQ(findNodeByName(root.get(), "target"), deep) << "a draws before b";
    EXPECT_EQ(findNodeByName(root.get(), "missing"), nullptr);
    EXPECT_EQ(findNodeByName(nullptr, "a"), nullptr);
    // This test runs without the engine fixture, so it empties the autorelease pool itself. The
    // tree keeps its nodes until root goes out of scope.
    PoolManager::drain();
}

}  // namespace
}  // namespace engine

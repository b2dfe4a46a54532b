/*
 * Tests the build, input, sound and navigation of Screen through a probe subclass. createScene
 * makes a scene whose first child is the screen. The base class calls the probe's building steps
 * at creation or at entry, and the probe logs them and counts what its handlers do. Navigation
 * calls change the scene stack of the shared Director and show their effect at the next tick, so
 * the tests tick before they look. Sounds are read back from a recording audio player.
 */
#include "ui/Screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/ui/Panel.h"
#include "progress/PlayerPrefs.h"
#include "tests/support/Input.h"
#include "tests/ui/ToolkitTest.h"

namespace {

using engine::Widget;
using Op = engine::headless::RecordingAudioPlayer::Op;

// A screen of the fixture layout that records its building steps and what its handlers do.
class ProbeScreen : public Screen {
  public:
    // Counts the probes that exist, so a test can tell whether a screen has been destroyed. It is
    // shared by the tests here, so a leaked screen would upset later counts.
    static inline int alive = 0;

    explicit ProbeScreen(LayoutLoad load = LayoutLoad::AtCreation, bool setUpSucceeds = true,
                         std::string layout = "ProbeScreen.csb")
        : Screen(std::move(layout), load), setUpSucceeds_(setUpSucceeds) {
        ++alive;
    }
    ~ProbeScreen() override { --alive; }

    void onEnter() override {
        Screen::onEnter();
        // A screen that is covered and then uncovered counts a second entry.
        ++entries;
    }

    using Screen::backSound;
    using Screen::buttonSound;
    using Screen::tutorial;

    std::vector<std::string> steps;
    int entries = 0;
    int backs = 0;
    int acted = 0;
    engine::Panel* button = nullptr;
    engine::Node* backdrop = nullptr;
    engine::Node* page = nullptr;

  protected:
    // The value given to the constructor decides whether this first step succeeds, which lets a
    // test make the build fail.
    bool setUpState() override {
        steps.push_back("setUpState");
        return setUpSucceeds_;
    }
    // The pointers belong to the layout just loaded. A screen that rebuilds on entry runs this
    // again; without that they would point into the old layout.
    void setGUIPointers() override {
        steps.push_back("setGUIPointers");
        button = find<engine::Panel>("Panel_Boton");
        backdrop = find("Panel_Tutorial");
        page = find("Panel_Tutorial_Page");
    }
    void addGUIElements() override { steps.push_back("addGUIElements"); }
    void localizeGUI() override { steps.push_back("localizeGUI"); }
    void adjustGUI() override {
        steps.push_back("adjustGUI");
        Screen::adjustGUI();
    }
    void addListeners() override {
        steps.push_back("addListeners");
        button->addTouchEventListener([this](engine::Ref*, Widget::TouchEventType type) {
            // pressedLook is called for each touch event to update the colours, and is true for a
            // completed tap but not for a press or a cancelled touch.
            if (pressedLook(button, type)) {
                buttonSound();
                ++acted;
            }
        });
        // find without a type gives a plain Node, so the cast is needed to reach the touch
        // listener. The layout must therefore have a widget under this name.
        static_cast<Widget*>(backdrop)->addTouchEventListener(
            [this](engine::Ref*, Widget::TouchEventType type) { tapButton(type, backdrop, page); });
    }
    void onBack() override { ++backs; }

  private:
    bool setUpSucceeds_;
};

class ScreenTest : public ToolkitTest {
  protected:
    // The probe screen of a scene made by the factory.
    static ProbeScreen* screenOf(engine::Scene* scene) {
        // The static_cast does no check, so the scene must hold a ProbeScreen as its first child.
        // A null scene passes through, for builds that failed.
        return scene == nullptr ? nullptr : static_cast<ProbeScreen*>(scene->getChildren().at(0));
    }
    engine::Scene* running() { return director()->getRunningScene(); }

    // The move requested last runs as a transition of this kind and length onto `in`.
    template <class Transition>
    void expectTransition(float seconds, engine::Scene* in) {
        // A requested move takes effect at the next tick. The ASSERT below ends this helper alone,
        // so the calling test goes on after a failure.
        engine::test::tickFrames(1);
        auto* transition = dynamic_cast<Transition*>(running());
        ASSERT_NE(transition, nullptr);
        EXPECT_FLOAT_EQ(transition->getDuration(), seconds);
        EXPECT_EQ(transition->getInScene(), in);
        engine::test::advance(seconds);
        EXPECT_EQ(running(), in);
    }
};

const std::vector<std::string> kSteps = {"setUpState",  "setGUIPointers", "addGUIElements",
                                         "localizeGUI", "adjustGUI",      "addListeners"};

TEST_F(ScreenTest, FactoryBuildsTheStepsInOrder) {
    engine::Scene* scene = Screen::createScene<ProbeScreen>();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    ProbeScreen* screen = screenOf(scene);
    EXPECT_EQ(screen->steps, kSteps);
    EXPECT_TRUE(screen->isKeyboardEnabled());
    ASSERT_NE(screen->getRoot(), nullptr);
    EXPECT_EQ(screen->getRoot()->getParent(), screen);
    EXPECT_EQ(screen->getRoot()->getName(), "root");
    EXPECT_NE(screen->button, nullptr);
}

TEST_F(ScreenTest, AFailedBuildDestroysTheScreenAndGivesNoScene) {
    // The first build fails in setUpState, the second because its layout doesn't exist.
    EXPECT_EQ(Screen::createScene<ProbeScreen>(Screen::LayoutLoad::AtCreation, false), nullptr);
    EXPECT_EQ(
        Screen::createScene<ProbeScreen>(Screen::LayoutLoad::AtCreation, true, "NoSuchLayout.csb"),
        nullptr);
    // Objects waiting in the pool stay alive until it is drained, so the count is read after that.
    engine::PoolManager::drain();
    EXPECT_EQ(ProbeScreen::alive, 0);
    // Moves given no scene do nothing.
    runScene();
    Screen::pushWithTransition(nullptr);
    Screen::pushWithoutTransition(nullptr);
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(ScreenTest, AdjustAdaptsAndColoursEveryNodeUnderTheRoot) {
    // The ratio has to be set before the screen is made, since the build applies it in adjustGUI.
    Utilities::designToRealScaleRatio = 1.25f;
    ProbeScreen* screen = screenOf(Screen::createScene<ProbeScreen>());
    // The root itself (a tag-1 panel in the layout) keeps its size and colours.
    auto* root = static_cast<engine::Panel*>(screen->getRoot());
    EXPECT_FLOAT_EQ(root->getContentSize().height, 1136.0f);
    EXPECT_EQ(root->getBackGroundColor(), (engine::Color3B{10, 20, 30}));
    // Positions are multiplied by the ratio: 625 fits a layout position of 500 times 1.25. The
    // root and the backdrop would be 1420 high if their 1136 were scaled too.
    EXPECT_FLOAT_EQ(screen->button->getPositionY(), 625.0f);
    EXPECT_FLOAT_EQ(screen->backdrop->getContentSize().height, 1136.0f);  // "doNotAdapt"
    EXPECT_EQ(screen->button->getBackGroundColor(), GUIColor::BLACK);
    auto* mark = static_cast<engine::Panel*>(
        Utilities::getChildByNameRecursive(screen->getRoot(), "Panel_Marca"));
    EXPECT_EQ(mark->getBackGroundColor(), GUIColor::BLUE);
}

TEST_F(ScreenTest, OnlyTheBackKeysReachOnBack) {
    ProbeScreen* screen = screenOf(runScene(Screen::createScene<ProbeScreen>()));
    for (engine::KeyCode ignored :
         {engine::KeyCode::Enter, engine::KeyCode::Space, engine::KeyCode::Digit1,
          engine::KeyCode::Tab, engine::KeyCode::Left, engine::KeyCode::Unknown}) {
        engine::test::pressKey(ignored);
    }
    EXPECT_EQ(screen->backs, 0);
    // A press alone does nothing: the back key acts on release.
    director()->queueKey(engine::KeyCode::Escape, false);
    engine::test::tickFrames(1);
    EXPECT_EQ(screen->backs, 0);
    director()->queueKey(engine::KeyCode::Escape, true);
    engine::test::tickFrames(1);
    EXPECT_EQ(screen->backs, 1);
    // Backspace counts as a back key too. pressKey sends both press and release, and together they
    // add one.
    engine::test::pressKey(engine::KeyCode::Backspace);
    EXPECT_EQ(screen->backs, 2);
}

TEST_F(ScreenTest, PressedLookFollowsTheTouch) {
    // With the sound off no effect would be played at all, and the check for silence after the
    // cancelled touch would prove nothing.
    PlayerPrefs().sound(true);
    ProbeScreen* screen = screenOf(runScene(Screen::createScene<ProbeScreen>()));
    auto* mark = static_cast<engine::Panel*>(
        Utilities::getChildByNameRecursive(screen->getRoot(), "Panel_Marca"));
    engine::Node* markNode = Utilities::getChildByNameRecursive(screen->getRoot(), "Marca");
    const engine::Vec2 centre = engine::test::centreOf(screen->button);

    // Began: the button and all under it swap colours.
    engine::test::touch(engine::TouchPhase::Began, centre);
    EXPECT_EQ(screen->button->getBackGroundColor(), GUIColor::BLUE);
    EXPECT_EQ(mark->getBackGroundColor(), GUIColor::BLACK);
    EXPECT_EQ(markNode->getColor(), GUIColor::BLACK);
    // Dragged off and released: cancelled, colours back, nothing done.
    engine::test::touch(engine::TouchPhase::Moved, {600, 50});
    engine::test::touch(engine::TouchPhase::Ended, {600, 50});
    EXPECT_EQ(screen->button->getBackGroundColor(), GUIColor::BLACK);
    EXPECT_EQ(mark->getBackGroundColor(), GUIColor::BLUE);
    EXPECT_EQ(markNode->getColor(), GUIColor::BLUE);
    EXPECT_EQ(screen->acted, 0);
    EXPECT_TRUE(audio_->callsOf(Op::PlayEffect).empty());

    // A tap: colours restored, the button sound, the action.
    engine::test::tapNode(screen->button);
    EXPECT_EQ(screen->acted, 1);
    EXPECT_EQ(screen->button->getBackGroundColor(), GUIColor::BLACK);
    ASSERT_EQ(audio_->callsOf(Op::PlayEffect).size(), 1u);
}

TEST_F(ScreenTest, EffectRule) {
    ProbeScreen* screen = screenOf(Screen::createScene<ProbeScreen>());
    PlayerPrefs prefs;

    prefs.sound(false);
    screen->buttonSound();
    screen->backSound();
    Utilities::playEffect("WinMono.wav");
    EXPECT_TRUE(audio_->calls().empty()) << "sound off: no effect and no volume change";

    prefs.sound(true);
    struct Case {
        std::function<void()> play;
        const char* file;
    };
    const std::vector<Case> cases = {
        {[&] { screen->buttonSound(); }, "ButtonMono.wav"},
        {[&] { screen->backSound(); }, "backButtonMono.wav"},
        {[] { Utilities::playEffect("countdownMono.wav"); }, "countdownMono.wav"},
    };
    for (const Case& c : cases) {
        audio_->clear();
        c.play();
        const auto& calls = audio_->calls();
        // One sound makes two calls in a fixed order: the effect, then the effects volume.
        // Clearing before each case keeps the earlier ones out.
        ASSERT_EQ(calls.size(), 2u) << c.file;
        EXPECT_EQ(calls[0].op, Op::PlayEffect);
        EXPECT_EQ(calls[0].path, engine::FileUtils::getInstance()->fullPathForFilename(c.file));
        // The equality above would also hold if the lookup gave an empty path on both sides; this
        // shows that the file was named.
        EXPECT_NE(calls[0].path.find(c.file), std::string::npos);
        EXPECT_FALSE(calls[0].loop);
        EXPECT_FLOAT_EQ(calls[0].pitch, 1.0f);
        EXPECT_FLOAT_EQ(calls[0].pan, 0.0f);
        EXPECT_FLOAT_EQ(calls[0].gain, 1.0f);
        EXPECT_EQ(calls[1].op, Op::SetEffectsVolume);
        EXPECT_FLOAT_EQ(calls[1].volume, 1.1f);
    }
    audio_->clear();
    // A file that can't be found must leave the volume untouched as well, so the list of calls
    // stays empty.
    Utilities::playEffect("NoSuchSound.wav");
    EXPECT_TRUE(audio_->calls().empty());
}

TEST_F(ScreenTest, TutorialOverlay) {
    ProbeScreen* screen = screenOf(runScene(Screen::createScene<ProbeScreen>()));
    PlayerPrefs prefs;
    screen->tutorial(screen->backdrop, screen->page, "MenuPrincipalScene");
    EXPECT_TRUE(screen->backdrop->isVisible());
    EXPECT_TRUE(static_cast<Widget*>(screen->backdrop)->isEnabled());
    EXPECT_EQ(screen->backdrop->getOpacity(), 170);
    EXPECT_TRUE(screen->page->isVisible());
    EXPECT_EQ(screen->page->getOpacity(), 255);
    // The key passed to tutorial is stored as done when the overlay opens, not when it is closed.
    EXPECT_TRUE(prefs.getBoolTutorialDone("MenuPrincipalScene"));

    // Only an ended touch on the backdrop closes it.
    engine::test::touch(engine::TouchPhase::Began, {320, 900});
    EXPECT_TRUE(screen->backdrop->isVisible());
    engine::test::touch(engine::TouchPhase::Ended, {320, 900});
    // The dismissal resets visibility, the enabled flag and opacity on both nodes, and a later
    // call to tutorial has to bring them back.
    for (engine::Node* node : {screen->backdrop, screen->page}) {
        EXPECT_FALSE(node->isVisible());
        EXPECT_FALSE(static_cast<Widget*>(node)->isEnabled());
        EXPECT_EQ(node->getOpacity(), 0);
    }

    // A screen that records the key on dismissal passes none.
    screen->tutorial(screen->backdrop, screen->page, "");
    EXPECT_EQ(screen->backdrop->getOpacity(), 170);
    EXPECT_FALSE(prefs.getBoolTutorialDone("StoreScene"));
}

TEST_F(ScreenTest, PushAndBackUseTheirTransitions) {
    engine::Scene* base = runScene(Screen::createScene<ProbeScreen>());
    engine::Scene* over = Screen::createScene<ProbeScreen>();

    Screen::pushWithTransition(over);
    expectTransition<engine::TransitionFadeTR>(0.7f, over);

    Screen::back();
    expectTransition<engine::TransitionFadeTR>(0.5f, base);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_EQ(ProbeScreen::alive, 1) << "the popped screen is destroyed";

    Screen::pushWithTransition(Screen::createScene<ProbeScreen>());
    // 0.8 s outlasts the 0.7 s push, so home starts from a finished transition.
    engine::test::advance(0.8f);
    Screen::home();
    expectTransition<engine::TransitionCrossFade>(0.5f, base);

    engine::Scene* direct = Screen::createScene<ProbeScreen>();
    Screen::pushWithoutTransition(direct);
    engine::test::tickFrames(1);
    // With no transition the new scene itself is running after one tick.
    EXPECT_EQ(running(), direct);
}

TEST_F(ScreenTest, TwoScreensAtOnceAndTheLastOne) {
    engine::Scene* base = runScene(Screen::createScene<ProbeScreen>());
    Screen::pushWithoutTransition(Screen::createScene<ProbeScreen>());
    engine::test::tickFrames(1);
    Screen::pushWithoutTransition(Screen::createScene<ProbeScreen>());
    engine::test::tickFrames(1);
    ASSERT_EQ(director()->getSceneCount(), 3u);

    // The game-over screen's way home: a plain pop, then a back move, in one handler.
    Screen::popWithoutTransition();
    Screen::back();
    expectTransition<engine::TransitionFadeTR>(0.5f, base);
    EXPECT_EQ(director()->getSceneCount(), 1u);

    // Back from the only screen ends the application.
    Screen::back();
    engine::test::tickFrames(1);
    EXPECT_TRUE(director()->hasEnded());
}

TEST_F(ScreenTest, CoveredScreensComeBackWithoutRebuildingUnlessLoadedOnEntry) {
    // Runs the same visit for both ways of loading: created, shown, covered by another screen and
    // uncovered.
    for (const auto load : {Screen::LayoutLoad::AtCreation, Screen::LayoutLoad::OnEnter}) {
        const bool onEnter = load == Screen::LayoutLoad::OnEnter;
        engine::Scene* scene = Screen::createScene<ProbeScreen>(load);
        ProbeScreen* screen = screenOf(scene);
        EXPECT_EQ(screen->steps.empty(), onEnter) << "nothing is built before the first entry";
        EXPECT_TRUE(screen->isKeyboardEnabled());

        runScene(scene);
        EXPECT_EQ(screen->steps, kSteps);
        ASSERT_NE(screen->getRoot(), nullptr);
        screen->getRoot()->setTag(999);  // tells the first root from a rebuilt one

        Screen::pushWithTransition(Screen::createScene<ProbeScreen>());
        engine::test::advance(0.8f);
        Screen::back();
        engine::test::advance(0.6f);
        ASSERT_EQ(running(), scene);
        EXPECT_EQ(screen->entries, 2);
        // One build is 6 steps. A screen loaded on entry is entered twice and so has 12; the other
        // stays at 6.
        EXPECT_EQ(screen->steps.size(), onEnter ? 2 * kSteps.size() : kSteps.size());
        // A rebuild has to remove the old layout, or there would be two children.
        EXPECT_EQ(screen->getChildrenCount(), 1u) << "one copy of the layout";
        EXPECT_EQ(screen->getRoot()->getTag() != 999, onEnter);
        // The rebuilt layout takes touches again.
        engine::test::tapNode(screen->button);
        // The count is 1 even after a rebuild, so the new button has one listener and the old one
        // is out of play.
        EXPECT_EQ(screen->acted, 1);

        // The old Director is dropped and the pool drained before a new one is set up, so the next
        // case doesn't inherit this one's scenes.
        engine::Director::resetInstance();
        engine::PoolManager::drain();
        // Only the engine anew: the store and search paths of this fixture stay for the next case.
        EngineTest::SetUp();  // NOLINT(bugprone-parent-virtual-call)
    }
}

}  // namespace

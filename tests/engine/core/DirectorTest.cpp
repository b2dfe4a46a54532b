/*
 * Runs a real director frame by frame on virtual time and checks when scene changes take effect
 * and in what order the stage hears of them. Tests build scenes whose layers write to one shared
 * log, ask for a change, tick, then compare and empty the log. A request alters the scene stack at
 * once, but the running scene changes in a later tick, so a check made before the tick sees the
 * new count and the old running scene. Other cases cover freezing of covered scenes, input
 * routing, refused calls and the order of work within a tick.
 */
#include "engine/core/Director.h"

#include "engine/core/Actions.h"
#include "engine/core/Renderer.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/core/Widget.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Input.h"
#include "tests/support/VirtualTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using test::advance;
using test::EngineTest;
using test::ProgrammingErrorRecorder;
using test::tickFrames;

using Log = std::vector<std::string>;

// A screen that writes its stage events into a shared log.
class StageLayer : public Layer {
  public:
    // The log is borrowed, not owned: it must outlive each layer that may still write a stage
    // event.
    StageLayer(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
    void onEnter() override {
        // The two enter methods log after the base call and the two exit methods before it, so a
        // line is written between the base's enter work and its exit work.
        Layer::onEnter();
        log_->push_back(name_ + " enter");
    }
    void onEnterTransitionDidFinish() override {
        Layer::onEnterTransitionDidFinish();
        log_->push_back(name_ + " enterDone");
    }
    void onExitTransitionDidStart() override {
        log_->push_back(name_ + " exitStart");
        Layer::onExitTransitionDidStart();
    }
    void onExit() override {
        log_->push_back(name_ + " exit");
        Layer::onExit();
    }
    void onKeyReleased(KeyCode code, Event*) override {
        // The key is logged as its number, so a test builds the expected line with the same cast.
        log_->push_back(name_ + " key " + std::to_string(static_cast<int>(code)));
    }

  private:
    std::string name_;
    Log* log_;
};

class DirectorTest : public EngineTest {
  protected:
    // A scene holding one StageLayer named `name`.
    Scene* makeScene(const std::string& name) {
        Scene* scene = Scene::create();
        // The layer's name is both its log prefix and its node name, so a test can fetch it with
        // getChildByName. Nothing here keeps a reference for the caller: hand the scene to the
        // director before the next drain, and hold a RefPtr to look at it after it leaves the
        // stack.
        auto* layer = makeAutoreleased<StageLayer>(name, &log);
        layer->setName(name);
        scene->addChild(layer);
        return scene;
    }
    // Empties the log as it reads it, so the next check sees later events only. A test also calls
    // it without using the result, to drop set-up events.
    Log take() { return std::exchange(log, {}); }

    // The layers hold this object's address, so it is emptied in place and never replaced.
    Log log;
};

TEST_F(DirectorTest, PushAndPopWithoutTransitionDeliverStageEventsInOrder) {
    Scene* a = makeScene("a");
    director()->runWithScene(a);
    EXPECT_EQ(director()->getRunningScene(), nullptr) << "changes wait for the next tick";
    tickFrames(1);
    EXPECT_EQ(take(), (Log{"a enter", "a enterDone"}));

    Scene* b = makeScene("b");
    director()->pushScene(b);
    EXPECT_EQ(director()->getSceneCount(), 2u);
    EXPECT_EQ(director()->getPreviousScene(), a);
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_TRUE(log.empty());
    tickFrames(1);
    EXPECT_EQ(take(), (Log{"a exitStart", "a exit", "b enter", "b enterDone"}));
    EXPECT_EQ(director()->getRunningScene(), b);

    // Keeps b alive after the pop, so that its count can be read: 1 at the end means that this
    // reference is the last one.
    RefPtr<Scene> keepB(b);
    director()->popScene();
    tickFrames(1);
    EXPECT_EQ(take(), (Log{"b exitStart", "b exit", "a enter", "a enterDone"}));
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_EQ(director()->getPreviousScene(), nullptr);
    EXPECT_EQ(keepB->getReferenceCount(), 1u) << "the popped scene is released";
}

TEST_F(DirectorTest, PushAndPopWithTransitionDeliverStageEventsAtStartAndEnd) {
    director()->runWithScene(makeScene("a"));
    tickFrames(1);
    take();

    Scene* b = makeScene("b");
    director()->pushScene(TransitionFadeTR::create(0.7f, b));
    tickFrames(1);
    EXPECT_EQ(take(), (Log{"a exitStart", "b enter"}));
    EXPECT_TRUE(director()->isInTransition());
    EXPECT_EQ(director()->getSceneCount(), 2u);
    // At 60 frames a second 0.7 s is 42 frames. This stops after 41 of them, and the single tick
    // below is the 42nd, which ends the transition.
    advance(0.7f - 1.0f / 60.0f);
    EXPECT_TRUE(log.empty()) << "nothing more until the transition's time is up";
    tickFrames(1);
    EXPECT_EQ(take(), (Log{"a exit", "b enterDone"}));
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_FALSE(director()->isInTransition());

    // The stack is a, b here, so the previous scene is a: the transition must lead to the scene
    // that the pop uncovers.
    director()->popSceneShowing(TransitionFadeTR::create(0.5f, director()->getPreviousScene()));
    tickFrames(1);
    EXPECT_EQ(take(), (Log{"b exitStart", "a enter"}));
    advance(0.5f);
    EXPECT_EQ(take(), (Log{"b exit", "a enterDone"}));
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheApplication) {
    director()->runWithScene(makeScene("a"));
    tickFrames(1);
    EXPECT_FALSE(director()->hasEnded());
    director()->popScene();
    // No tick is needed: popping the only scene ends the application inside the call.
    EXPECT_TRUE(director()->hasEnded());
    EXPECT_EQ(director()->getSceneCount(), 0u);
    const auto frames = director()->getTotalFrames();
    tickFrames(3);
    EXPECT_EQ(director()->getTotalFrames(), frames) << "an ended application ticks no more";

    // The same through popSceneShowing.
    Director::resetInstance();
    // The reset has to come first, because an ended director would not run the tick that brings
    // this scene on.
    director()->runWithScene(makeScene("b"));
    tickFrames(1);
    // The stack holds b alone, so the pop leaves it empty and the application ends, even though a
    // transition to another scene was given.
    director()->popSceneShowing(TransitionCrossFade::create(0.5f, makeScene("c")));
    EXPECT_TRUE(director()->hasEnded());
}

TEST_F(DirectorTest, CoveredSceneIsFrozenAndThawsWhenShownAgain) {
    Scene* a = makeScene("a");
    director()->runWithScene(a);
    tickFrames(1);
    Node* mover = Node::create();
    a->addChild(mover);
    int fired = 0;
    // 120 units in 2 s is 60 a second: 60 after the first second, and 90 after the half second of
    // transition below.
    mover->runAction(MoveBy::create(2.0f, {120, 0}));
    mover->schedule([&fired](float) { ++fired; }, "tick", 1.0f, kRepeatForever, 0.0f);
    advance(1.0f);
    ASSERT_EQ(fired, 1);
    ASSERT_NEAR(mover->getPositionX(), 60.0f, 1e-3f);

    director()->pushScene(TransitionFadeTR::create(0.5f, makeScene("b")));
    advance(0.5f);  // the covered scene still runs during the transition
    EXPECT_NEAR(mover->getPositionX(), 90.0f, 0.1f);
    tickFrames(1);  // the transition ends: a leaves the stage
    // The tick that ends the transition may itself move the node, so the frozen position is read
    // after it and not taken to be 90.
    const float frozenAt = mover->getPositionX();
    EXPECT_TRUE(mover->isPaused());
    advance(5.0f);
    EXPECT_EQ(mover->getPositionX(), frozenAt);
    EXPECT_EQ(fired, 1);

    director()->popScene();
    tickFrames(1);
    EXPECT_FALSE(mover->isPaused());
    advance(0.5f);
    // The timer keeps the part of its interval that had passed. It had run about 0.5 s since its
    // first firing when the scene froze, so another 0.5 s completes the second, and the 5 s under
    // cover count for nothing.
    EXPECT_EQ(fired, 2);
    EXPECT_NEAR(mover->getPositionX(), 120.0f, 1e-3f);
}

TEST_F(DirectorTest, NodePausedByGameCodeStaysPausedAcrossCoverAndShow) {
    Scene* a = makeScene("a");
    director()->runWithScene(a);
    tickFrames(1);
    Node* node = Node::create();
    a->addChild(node);
    node->runAction(MoveBy::create(1.0f, {60, 0}));
    node->pause();
    director()->pushScene(makeScene("b"));
    tickFrames(1);
    // Being paused by the game and being frozen by a cover are separate states. This ends the
    // first while the second still holds the node.
    node->resume();  // does not thaw a covered node
    advance(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f);
    // Paused again while covered: the pop then lifts the freeze but not this pause, so the node
    // stays at 0 until the resume below.
    node->pause();
    director()->popScene();
    advance(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f);
    EXPECT_TRUE(node->isPaused());
    node->resume();
    advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
}

TEST_F(DirectorTest, NodeAddedToACoveredSceneIsFrozenWithIt) {
    Scene* a = makeScene("a");
    director()->runWithScene(a);
    tickFrames(1);
    director()->pushScene(makeScene("b"));
    tickFrames(1);
    Node* late = Node::create();
    // The action starts before the node has a parent, so the freeze has to reach it when it is
    // added to the covered scene.
    late->runAction(MoveBy::create(1.0f, {60, 0}));
    a->addChild(late);
    advance(1.0f);
    EXPECT_FLOAT_EQ(late->getPositionX(), 0.0f);
    director()->popScene();
    advance(0.5f);
    // The node moves 60 / 60 = 1 unit a frame, so a margin of 1.1 allows for one frame more or
    // less around the tick that uncovers the scene.
    EXPECT_NEAR(late->getPositionX(), 30.0f, 1.1f);
}

TEST_F(DirectorTest, HandlerThatPushesSeesTheStageUnchangedUntilTheNextTick) {
    Scene* a = makeScene("a");
    director()->runWithScene(a);
    tickFrames(1);
    take();
    Scene* seenRunning = nullptr;
    // With a delay of 0 the handler fires in the next tick, so the push is made from inside a
    // tick. That tick logs the handler's line alone, and the stage changes in the one after.
    a->scheduleOnce(
        [&](float) {
            director()->pushScene(makeScene("b"));
            seenRunning = director()->getRunningScene();
            log.push_back("handler done");
        },
        0.0f, "push");
    tickFrames(1);
    EXPECT_EQ(seenRunning, a);
    EXPECT_EQ(take(), Log{"handler done"});
    tickFrames(1);
    EXPECT_EQ(take(), (Log{"a exitStart", "a exit", "b enter", "b enterDone"}));
}

TEST_F(DirectorTest, PopThenPopShowingRemovesTwoScreensAtOnce) {
    Scene* menu = makeScene("menu");
    director()->runWithScene(menu);
    tickFrames(1);
    Scene* game = makeScene("game");
    director()->pushScene(game);
    tickFrames(1);
    director()->pushScene(TransitionFadeTR::create(0.7f, makeScene("over")));
    // Longer than the 0.7 s transition, so "over" is fully on stage and its entering events are
    // dropped by the take below.
    advance(1.0f);
    take();
    RefPtr<Scene> keepGame(game);
    Node* gameChild = Node::create();
    game->addChild(gameChild);
    // An empty timer used as a probe: it is gone once the scene's cleanup has reached its
    // children.
    gameChild->schedule([](float) {}, "t", 1.0f, kRepeatForever, 0.0f);

    director()->popScene();
    // The first pop has already shortened the stack to menu, game, so the previous scene is now
    // menu, and this pop removes game. Reading it before the first pop would give game. The stage
    // still shows "over", so game gets no stage events on the way.
    director()->popSceneShowing(TransitionFadeTR::create(0.5f, director()->getPreviousScene()));
    EXPECT_EQ(director()->getSceneCount(), 1u);
    tickFrames(1);
    EXPECT_EQ(take(), (Log{"over exitStart", "menu enter"}));
    EXPECT_FALSE(gameChild->isScheduled("t")) << "the skipped scene is cleaned up";
    advance(0.5f);
    EXPECT_EQ(take(), (Log{"over exit", "menu enterDone"}));
    EXPECT_EQ(director()->getRunningScene(), menu);
    EXPECT_EQ(keepGame->getReferenceCount(), 1u);
}

TEST_F(DirectorTest, StackProgrammingErrorsAreRefused) {
    ProgrammingErrorRecorder errors;
    Scene* a = makeScene("a");
    director()->runWithScene(a);
    tickFrames(1);
    // Four calls are refused, one error each: a scene already on the stack, the same scene inside
    // a transition, a second runWithScene, and null. None of them changes the stack.
    director()->pushScene(a);
    director()->pushScene(TransitionCrossFade::create(0.5f, a));
    director()->runWithScene(makeScene("b"));
    director()->pushScene(nullptr);
    EXPECT_EQ(errors.count(), 4u);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    tickFrames(1);
    EXPECT_EQ(director()->getRunningScene(), a);
}

TEST_F(DirectorTest, StoppedFrameLoopRunsNoTicks) {
    runScene();
    Node* node = Node::create();
    director()->getRunningScene()->addChild(node);
    node->runAction(MoveBy::create(1.0f, {60, 0}));
    director()->stopAnimation();
    EXPECT_FALSE(director()->isAnimating());
    advance(1.0f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f);
    director()->startAnimation();
    // Time that passed while the loop was stopped is not made up: half a second moves the node 30
    // units, where catching up would have brought it to the full 60.
    advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
}

// Notes which scene each render call was given. The pointers are kept for comparison only and hold
// no reference.
class RecordingRenderer : public Renderer {
  public:
    void render(Scene* running) override { scenes.push_back(running); }
    std::vector<Scene*> scenes;
};

TEST_F(DirectorTest, TickRunsInputThenActionsThenTimersThenDrainThenRender) {
    Scene* scene = runScene();
    auto* button = Widget::create();
    button->setContentSize({100, 100});
    button->setPosition(100, 100);
    scene->addChild(button);
    Node* node = Node::create();
    scene->addChild(node);
    RecordingRenderer renderer;
    director()->setRenderer(&renderer);

    Log order;
    Ref* temporary = nullptr;
    button->addTouchEventListener([&](Ref*, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::BEGAN) {
            order.push_back("input");
        }
    });
    // The delay lasts exactly one frame, so the callback comes due in the same tick as the queued
    // touch and the timer with no delay. Only then does the log show their order.
    node->runAction(Sequence::create(DelayTime::create(1.0f / 60.0f),
                                     CallFunc::create([&] { order.push_back("action"); })));
    node->scheduleOnce(
        [&](float) {
            order.push_back("timer");
            temporary = Node::create();
            temporary->retain();  // watch it: the pool's reference goes at the drain
        },
        0.0f, "timer");
    director()->queueTouch(TouchPhase::Began, 0, {100, 100});
    tickFrames(1);
    EXPECT_EQ(order, (Log{"input", "action", "timer"}));
    ASSERT_NE(temporary, nullptr);
    // The pool's reference and the retain made 2. The drain took one, leaving the test's own,
    // which is released next.
    EXPECT_EQ(temporary->getReferenceCount(), 1u) << "drained before the tick ended";
    temporary->release();
    ASSERT_EQ(renderer.scenes.size(), 1u);
    EXPECT_EQ(renderer.scenes[0], scene);
    // The renderer is a local of this test, so the director must let go of its address before the
    // test returns.
    director()->setRenderer(nullptr);
    director()->queueTouch(TouchPhase::Ended, 0, {100, 100});
    tickFrames(1);
}

TEST_F(DirectorTest, KeysGoToKeyboardLayersOfTheRunningSceneOnly) {
    Scene* a = makeScene("a");
    director()->runWithScene(a);
    tickFrames(1);
    // Layer a listens for keys too, so its silence below shows that a covered scene gets none, not
    // that it never asked.
    static_cast<Layer*>(a->getChildByName("a"))->setKeyboardEnabled(true);
    Scene* b = makeScene("b");
    auto* quiet = makeAutoreleased<StageLayer>("quiet", &log);
    b->addChild(quiet);
    static_cast<Layer*>(b->getChildByName("b"))->setKeyboardEnabled(true);
    director()->pushScene(TransitionFadeTR::create(0.5f, b));
    tickFrames(1);
    take();
    test::pressBack();  // during the transition: ignored
    EXPECT_TRUE(log.empty());
    advance(0.5f);
    take();
    test::pressKey(KeyCode::Backspace);
    EXPECT_EQ(take(), Log{"b key " + std::to_string(static_cast<int>(KeyCode::Backspace))});
    test::pressKey(KeyCode::A);
    EXPECT_EQ(take(), Log{"b key " + std::to_string(static_cast<int>(KeyCode::A))})
        << "other codes pass through for the screen to ignore";
}

TEST_F(DirectorTest, InputAfterAHandlerChangedTheStackGoesNowhereThatTick) {
    // Each back key leaves the running screen; two in one tick must leave only one.
    const auto leaver = [this](const std::string& name, bool pops) {
        Scene* scene = makeScene(name);
        auto* keys = EventListenerKeyboard::create();
        // Name and flag are captured by value, because the listener outlives this call.
        keys->onKeyReleased = [this, name, pops](KeyCode, Event*) {
            log.push_back(name + " leaves");
            if (pops) {
                director()->popScene();
            } else {
                director()->end();
            }
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            keys, scene->getChildByName(name));
        return scene;
    };
    director()->runWithScene(leaver("menu", false));
    director()->pushScene(leaver("game", true));
    director()->pushScene(leaver("over", true));
    tickFrames(1);
    take();
    // The first key pops "over". The other two find the stack changed and are dropped, not kept
    // for a later tick: the next tick logs the pop alone.
    for (int i = 0; i < 3; ++i) {
        director()->queueKey(KeyCode::Escape, true);
    }
    tickFrames(1);
    EXPECT_EQ(take(), Log({"over leaves"}));
    tickFrames(1);
    EXPECT_EQ(take(), Log({"over exitStart", "over exit", "game enter", "game enterDone"}));
    director()->queueKey(KeyCode::Escape, true);
    director()->queueKey(KeyCode::Escape, true);
    tickFrames(1);
    EXPECT_EQ(take(), Log({"game leaves"}));
    // Menu's listener would have ended the application, so this shows that the second key did not
    // fall through to it.
    EXPECT_FALSE(director()->hasEnded());
}

TEST_F(DirectorTest, ResetTearsDownTheStageAndTheStack) {
    director()->runWithScene(makeScene("a"));
    tickFrames(1);
    director()->pushScene(makeScene("b"));
    tickFrames(1);
    take();
    Director::resetInstance();
    // Only b logs its leaving: a had already left the stage when it was covered.
    EXPECT_EQ(take(), (Log{"b exitStart", "b exit"}));
    EXPECT_EQ(director()->getSceneCount(), 0u);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
}

TEST_F(DirectorTest, SettingsOfTheFrameLoopAndTheContentScale) {
    ProgrammingErrorRecorder errors;
    director()->setAnimationInterval(1.0 / 30.0);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30.0);
    // Zero here and the negative scale below are refused: each counts one error and leaves the
    // earlier value in place.
    director()->setAnimationInterval(0.0);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30.0);
    director()->setDisplayStats(true);
    EXPECT_TRUE(director()->isDisplayStats());
    EXPECT_FLOAT_EQ(director()->getContentScaleFactor(), 1.0f);
    director()->setContentScaleFactor(2.0f);
    EXPECT_FLOAT_EQ(director()->getContentScaleFactor(), 2.0f);
    director()->setContentScaleFactor(-1.0f);
    EXPECT_FLOAT_EQ(director()->getContentScaleFactor(), 2.0f);
    EXPECT_EQ(errors.count(), 2u);
}

}  // namespace
}  // namespace engine

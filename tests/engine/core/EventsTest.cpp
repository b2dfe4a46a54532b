/*
 * Sends touches at chosen points through the event dispatcher and checks who sees which phase and
 * in what order. Widgets and node-bound listeners write "<name> <phase>" into one log, so their
 * relative order shows as well. A receiver that takes the began phase gets the later ones, and a
 * swallowing receiver keeps the touch from those beneath it. The fixture puts an empty scene on
 * stage before a test and cancels touches still open after it.
 */
#include "engine/core/Events.h"

#include "engine/core/Director.h"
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

using test::EngineTest;
using test::tap;
using test::touch;
using Type = Widget::TouchEventType;
using Log = std::vector<std::string>;

// A panel that clips its children, as panels and scroll views do.
class ClippingWidget : public Widget {
  public:
    bool isClippingChildren() const override { return true; }
};

// A container that takes a touch over once it has moved more than 10 units, like a scroll view.
class Dragger : public Widget {
  public:
    // Without this switch the container would not be asked about touches that land on its
    // children.
    explicit Dragger(Log* log) : log_(log) { setInterceptsChildTouches(true); }

  protected:
    bool interceptTouchFromChild(TouchPhase phase, Widget*, Touch* touch) override {
        if (phase == TouchPhase::Began) {
            log_->push_back("container saw began");
        }
        // Measured from where the touch began, not from the last move: 150 to 155 is 5 and stays
        // with the child, 150 to 175 is 25 and is taken over. Exactly 10 is not enough.
        return phase == TouchPhase::Moved && touch->location.distance(touch->startLocation) > 10.0f;
    }
    void onTouchMoved(Touch* touch, Event* event) override {
        // Logged before the base call, which notifies the widget's listener, so "drag moved" comes
        // before "container moved".
        log_->push_back("drag moved");
        Widget::onTouchMoved(touch, event);
    }
    void onTouchEnded(Touch* touch, Event* event) override {
        log_->push_back("drag ended");
        Widget::onTouchEnded(touch, event);
    }

  private:
    Log* log_;
};

class EventsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
    }
    void TearDown() override {
        // Cancelling can still call handlers that write to this fixture's log, so it comes before
        // the base takes the stage down.
        director()->getEventDispatcher()->cancelAllTouches();
        EngineTest::TearDown();
    }

    // A widget with its anchor at the bottom-left, logging "<name> <phase>".
    template <class W = Widget>
    W* addWidget(Node* parent, const std::string& name, Rect area, int z = 0) {
        // Autoreleased; the parent's reference keeps it alive once it has been added below.
        W* w = makeAutoreleased<W>();
        w->setName(name);
        w->setAnchorPoint({0, 0});
        w->setPosition(area.origin);
        w->setContentSize(area.size);
        // The name is captured by value because the handler outlives this call.
        w->addTouchEventListener([this, name](Ref*, Type type) {
            // Indexed by the enum's value, so the order must match TouchEventType.
            static const char* const kNames[] = {"began", "moved", "ended", "cancelled"};
            log.push_back(name + " " + kNames[static_cast<int>(type)]);
        });
        parent->addChild(w, z);
        return w;
    }

    // The claim is what the began handler returns: false means no later phases for this listener.
    // Swallowing is set apart from it and decides whether receivers beneath still get the touch.
    EventListenerTouchOneByOne* addListener(Node* node, const std::string& name, bool claim,
                                            bool swallow) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        listener->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + " began");
            return claim;
        };
        listener->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + " ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) {
            log.push_back(name + " cancelled");
        };
        // The listener's rank follows its node's place in the scene, so the order of drawing
        // decides who is asked first.
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    Scene* scene = nullptr;
    Log log;
};

TEST_F(EventsTest, TopMostWidgetTakesTheTouchAndSwallowsIt) {
    addWidget(scene, "low", {0, 0, 200, 200});
    addWidget(scene, "high", {50, 50, 200, 200});
    // Added last but with a z of -1, so it lies under both others. At (100, 100) all three overlap
    // and the later of the two with equal z wins.
    addWidget(scene, "beneath", {0, 0, 300, 300}, -1);
    tap({100, 100});
    EXPECT_EQ(log, (Log{"high began", "high ended"}));
    log.clear();
    // Outside "high", which begins at 50, so "low" is now the topmost.
    tap({20, 20});
    EXPECT_EQ(log, (Log{"low began", "low ended"}));
}

TEST_F(EventsTest, ChildrenComeBeforeTheirParentUnlessDrawnBeneathIt) {
    Widget* parent = addWidget(scene, "parent", {0, 0, 300, 300});
    addWidget(parent, "over", {0, 0, 100, 100});
    addWidget(parent, "under", {0, 0, 100, 100}, -1);
    // Parent and "over" must let the touch through for all three to be seen; "under" is asked last
    // and may keep swallowing.
    parent->setSwallowTouches(false);
    static_cast<Widget*>(parent->getChildByName("over"))->setSwallowTouches(false);
    tap({50, 50});
    EXPECT_EQ(log, (Log{"over began", "parent began", "under began", "over ended", "parent ended",
                        "under ended"}));
}

TEST_F(EventsTest, NonSwallowingWidgetLetsTheTouchThrough) {
    addWidget(scene, "low", {0, 0, 200, 200});
    Widget* high = addWidget(scene, "high", {0, 0, 200, 200});
    high->setSwallowTouches(false);
    tap({100, 100});
    // Both receivers took the touch, so both get its end, again from the top down.
    EXPECT_EQ(log, (Log{"high began", "low began", "high ended", "low ended"}));
}

TEST_F(EventsTest, ClippingAncestorHidesTheOutsideOfItsChildren) {
    auto* clip = addWidget<ClippingWidget>(scene, "clip", {100, 100, 100, 100});
    // The clip neither logs nor swallows now, but it still limits where its child can be touched.
    clip->setTouchEnabled(false);
    // On the stage this covers 150 to 350 in both directions, while the clip shows only 100 to
    // 200. So (300, 300) hits the child but not the clip, and (160, 160) hits both.
    addWidget(clip, "inner", {50, 50, 200, 200});  // sticks out of the clip
    tap({300, 300});
    EXPECT_TRUE(log.empty());
    tap({160, 160});
    EXPECT_EQ(log, (Log{"inner began", "inner ended"}));
    log.clear();
    // Inside the child but released outside the clip: cancelled.
    touch(TouchPhase::Began, {190, 190});
    // Still within the child's own area, but beyond the clip's edge at 200, so the release does
    // not count as a click.
    touch(TouchPhase::Ended, {210, 210});
    EXPECT_EQ(log, (Log{"inner began", "inner cancelled"}));
}

TEST_F(EventsTest, ListenersClaimSwallowOrPassInTopMostOrder) {
    // Plain nodes without a size: these listeners test no area, so a touch anywhere reaches them.
    Node* back = Node::create();
    Node* front = Node::create();
    scene->addChild(back);
    scene->addChild(front);
    addListener(back, "back", true, false);
    EventListenerTouchOneByOne* frontListener = addListener(front, "front", false, false);
    tap({10, 10});
    EXPECT_EQ(log, (Log{"front began", "back began", "back ended"}))
        << "an unclaimed touch gets no later phases";

    log.clear();
    // Handlers can be replaced on a registered listener. Front now claims and swallows, so back is
    // not asked at all.
    frontListener->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("front began");
        return true;
    };
    frontListener->setSwallowTouches(true);
    tap({10, 10});
    EXPECT_EQ(log, (Log{"front began", "front ended"}));

    log.clear();
    director()->getEventDispatcher()->removeEventListener(frontListener);
    tap({10, 10});
    EXPECT_EQ(log, (Log{"back began", "back ended"}));
}

TEST_F(EventsTest, ListenerAndWidgetOnOnePanelBothGetTheTouch) {
    Widget* panel = addWidget(scene, "panel", {0, 0, 640, 400});
    // Widget and listener share one node and the widget is asked first; if it swallowed, the
    // listener would get nothing.
    panel->setSwallowTouches(false);
    addListener(panel, "swipe", true, false);
    tap({100, 100});
    EXPECT_EQ(log, (Log{"panel began", "swipe began", "panel ended", "swipe ended"}));
}

TEST_F(EventsTest, ContainerTakesOverAMovingTouchAndTheChildIsCancelled) {
    auto* container = makeAutoreleased<Dragger>(&log);
    container->setAnchorPoint({0, 0});
    container->setContentSize({400, 400});
    container->addTouchEventListener([this](Ref*, Type type) {
        log.push_back(type == Type::MOVED ? "container moved" : "container other");
    });
    scene->addChild(container);
    addWidget(container, "child", {100, 100, 100, 100});

    // The child gets the touch and the container only watches, being told after the child.
    touch(TouchPhase::Began, {150, 150});
    touch(TouchPhase::Moved, {155, 150});
    EXPECT_EQ(log, (Log{"child began", "container saw began", "child moved"}));
    log.clear();
    // The move that crosses the limit is itself delivered to the container, right after the
    // child's cancel. From then on the touch belongs to the container alone.
    touch(TouchPhase::Moved, {175, 150});
    EXPECT_EQ(log, (Log{"child cancelled", "drag moved", "container moved"}));
    log.clear();
    touch(TouchPhase::Ended, {175, 150});
    EXPECT_EQ(log, (Log{"drag ended", "container other"}));
}

TEST_F(EventsTest, TouchesAreIgnoredDuringTransitionsAndCancelledByASceneChange) {
    addWidget(scene, "button", {0, 0, 200, 200});
    touch(TouchPhase::Began, {100, 100});
    director()->pushScene(TransitionCrossFade::create(0.5f, Scene::create()));
    // The tick that starts the transition also cancels the open touch, so the button is not left
    // pressed.
    test::tickFrames(1);
    EXPECT_EQ(log, (Log{"button began", "button cancelled"}));
    EXPECT_EQ(director()->getEventDispatcher()->getActiveTouchCount(), 0u);
    // Belongs to a touch that is no longer active; the log is emptied before the second half.
    touch(TouchPhase::Ended, {100, 100});
    log.clear();

    // The pop comes one tick into a transition of 0.5 s, and 0.1 s later the button already takes
    // touches again.
    director()->popScene();
    test::advance(0.1f);
    tap({100, 100});
    EXPECT_EQ(log, (Log{"button began", "button ended"})) << "the scene beneath takes them again";
}

TEST_F(EventsTest, ListenerRemovingItselfAndItsNodeInItsHandlerIsSafe) {
    Node* holder = Node::create();
    scene->addChild(holder);
    auto* listener = EventListenerTouchOneByOne::create();
    // Removes the listener and its node in the middle of the dispatch, then still uses the
    // captured fixture, so the dispatcher has to keep this function alive until it returns. The
    // touch is claimed, yet no end follows because the listener has gone.
    listener->onTouchBegan = [this, listener, holder](Touch*, Event*) {
        director()->getEventDispatcher()->removeEventListener(listener);
        holder->removeFromParent();
        log.push_back("began");
        return true;
    };
    listener->onTouchEnded = [this](Touch*, Event*) { log.push_back("ended"); };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, holder);
    tap({1, 1});
    EXPECT_EQ(log, Log{"began"});
}

}  // namespace
}  // namespace engine

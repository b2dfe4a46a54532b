/*
 * Drives a widget with synthetic touches and checks which events its handler receives. The fixture
 * puts a button on a running scene, and its handler appends event names to a list that the tests
 * compare as a whole, so a missing, extra or misordered event shows. Whether a release counts as
 * ended or cancelled depends on where it happens and on the widget's state by then.
 */
#include "engine/core/Widget.h"

#include "engine/core/Director.h"
#include "tests/support/EngineTest.h"
#include "tests/support/Input.h"
#include "tests/support/VirtualTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using test::EngineTest;
using test::touch;
using Type = Widget::TouchEventType;

std::string name(Type type) {
    switch (type) {
        case Type::BEGAN:
            return "began";
        case Type::MOVED:
            return "moved";
        case Type::ENDED:
            return "ended";
        case Type::CANCELED:
            return "cancelled";
    }
    // Reached only by a value that matches none of the cases.
    return "?";
}

class WidgetTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        button = Widget::create();
        button->setContentSize({100, 100});
        button->setPosition(200, 200);  // anchor in the middle: covers 150..250
        button->addTouchEventListener([this](Ref* sender, Type type) {
            EXPECT_EQ(sender, button);
            events.push_back(name(type));
        });
        scene->addChild(button);
    }
    void TearDown() override {
        // End any touch so that no handler runs during the teardown.
        director()->getEventDispatcher()->cancelAllTouches();
        EngineTest::TearDown();
    }

    Scene* scene = nullptr;
    Widget* button = nullptr;
    std::vector<std::string> events;
};

TEST_F(WidgetTest, TapInsideGivesBeganThenEnded) {
    EXPECT_TRUE(button->isTouchEnabled()) << "binding a handler makes the widget touchable";
    touch(TouchPhase::Began, {210, 190});
    EXPECT_TRUE(button->isHighlighted());
    touch(TouchPhase::Moved, {220, 195});
    touch(TouchPhase::Ended, {220, 195});
    EXPECT_EQ(events, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(button->getTouchBeganPosition(), Vec2(210, 190));
    EXPECT_EQ(button->getTouchMovePosition(), Vec2(220, 195));
    EXPECT_EQ(button->getTouchEndPosition(), Vec2(220, 195));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(WidgetTest, ReleasedOutsideGivesBeganThenCancelled) {
    touch(TouchPhase::Began, {200, 200});
    touch(TouchPhase::Moved, {400, 200});
    // The move is still reported outside the button, since the touch began inside; only the
    // highlight goes.
    EXPECT_FALSE(button->isHighlighted());
    touch(TouchPhase::Ended, {400, 200});
    EXPECT_EQ(events, (std::vector<std::string>{"began", "moved", "cancelled"}));

    events.clear();
    touch(TouchPhase::Began, {200, 200});
    // The release position alone decides here, as the widget has seen no move that left its box.
    touch(TouchPhase::Ended, {10, 10});  // no move in between
    EXPECT_EQ(events, (std::vector<std::string>{"began", "cancelled"}));
}

TEST_F(WidgetTest, WidgetDisabledDuringTheTouchCancelsIt) {
    touch(TouchPhase::Began, {200, 200});
    // The release below is inside the box, so the cancel comes from the disabled state alone.
    button->setEnabled(false);
    touch(TouchPhase::Ended, {200, 200});
    EXPECT_EQ(events, (std::vector<std::string>{"began", "cancelled"}));
}

TEST_F(WidgetTest, TouchabilityTable) {
    struct Case {
        const char* what;
        // Receives the widget and its parent; the lambdas capture nothing, so they convert to
        // plain function pointers.
        void (*breakIt)(Widget*, Node* parent);
    };
    const Case cases[] = {
        {"touch disabled", [](Widget* w, Node*) { w->setTouchEnabled(false); }},
        {"disabled", [](Widget* w, Node*) { w->setEnabled(false); }},
        {"invisible", [](Widget* w, Node*) { w->setVisible(false); }},
        {"invisible ancestor", [](Widget*, Node* p) { p->setVisible(false); }},
        {"paused", [](Widget* w, Node*) { w->pause(); }},
        {"off stage", [](Widget* w, Node*) { w->removeFromParentAndCleanup(false); }},
    };
    for (const Case& c : cases) {
        Node* holder = Node::create();
        scene->addChild(holder);
        Widget* w = Widget::create();
        // Holds a reference so that w survives the off stage row, which detaches it from its
        // parent, until the isTouchable() check.
        RefPtr<Widget> keep(w);
        w->setContentSize({50, 50});
        w->setPosition(500, 500);
        int hits = 0;
        // Bound before breakIt runs: binding makes a widget touchable, which would undo the touch
        // disabled row.
        w->addTouchEventListener([&hits](Ref*, Type) { ++hits; });
        holder->addChild(w);
        c.breakIt(w, holder);
        test::tap({500, 500});
        EXPECT_EQ(hits, 0) << c.what;
        EXPECT_FALSE(w->isTouchable()) << c.what;
        // Takes the widget off the stage before hits, captured by reference, goes out of scope.
        holder->removeFromParent();
    }
}

TEST_F(WidgetTest, HandlerMayRemoveItsWidget) {
    // Replaces the fixture's handler; were both to run, began would be listed twice.
    button->addTouchEventListener([this](Ref*, Type type) {
        events.push_back(name(type));
        if (type == Type::BEGAN) {
            button->removeFromParent();  // the last reference besides the dispatch
        }
    });
    test::tap({200, 200});
    EXPECT_EQ(events, std::vector<std::string>{"began"})
        << "a widget gone from the stage gets nothing more";
    // The button may be destroyed by now, so the scene is asked instead.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace engine

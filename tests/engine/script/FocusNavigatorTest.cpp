/*
 * Checks how keyboard focus moves over a screen of buttons and how a focused button gets pressed.
 * The tests lay out panels on a fresh scene, send key downs and ups, and tick virtual time so that
 * the resulting touches are delivered. They then read the name under the focus ring, the list of
 * reachable widgets, or the count of presses per button. The ring's showing flag and style are
 * static, so they outlive a single test and have to be put back.
 */
#include "engine/script/FocusNavigator.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/DrawList.h"
#include "engine/core/Transition.h"
#include "engine/script/KeyBindings.h"
#include "engine/ui/FocusRing.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VirtualTime.h"

namespace engine {
namespace {

// A screen of buttons: A B on the top row, C beneath A, D far down on the right.
class FocusNavigatorTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
        button("A", {100, 900});
        button("B", {400, 910});  // a little off the row's line: still the same row
        button("C", {100, 600});
        button("D", {400, 200});
    }
    void TearDown() override {
        // The flag is static, so a ring left showing here would still count as showing when the
        // next test sends its first key.
        FocusRing::setShowing(false);
        EngineTest::TearDown();
    }

    // A null parent means the scene. The count goes up at ENDED alone, so a cancelled touch adds
    // nothing.
    Panel* button(const std::string& name, Vec2 at, Node* parent = nullptr) {
        Panel* p = Panel::create();
        p->setName(name);
        p->setContentSize({160, 120});
        p->setPosition(at);
        p->addTouchEventListener([this, name](Ref*, Widget::TouchEventType type) {
            if (type == Widget::TouchEventType::ENDED) {
                ++presses_[name];
            }
        });
        (parent != nullptr ? parent : scene_)->addChild(p);
        return p;
    }

    // A key press and release through the navigator, a tick after each, as the window sends it.
    void press(KeyCode key) {
        focus_.keyDown(key);
        test::tickFrames(1);
        focus_.keyUp(key);
        test::tickFrames(1);
    }

    // Gives an empty string when there is no focused widget, which includes a ring hidden by
    // pointer input, even though the navigator still remembers the place.
    std::string focusedName() const {
        Widget* w = FocusNavigator::focused();
        return w != nullptr ? w->getName() : "";
    }

    std::vector<std::string> reachableNames() const {
        std::vector<std::string> names;
        for (Widget* w : FocusNavigator::reachable(scene_)) {
            names.push_back(w->getName());
        }
        return names;
    }

    Scene* scene_ = nullptr;
    FocusNavigator focus_;
    // Presses by button name. Reading with [] inserts a zero entry, so empty() proves that nothing
    // was pressed only in tests that have not looked up a name before.
    std::map<std::string, int> presses_;
};

TEST_F(FocusNavigatorTest, TabGoesInReadingOrderAndWrapsBothWays) {
    // B stands 10 higher than A, so a strict sort from top to bottom would put it first; within a
    // row the order is left to right.
    EXPECT_EQ(reachableNames(), (std::vector<std::string>{"A", "B", "C", "D"}));
    press(KeyCode::Tab);
    EXPECT_EQ(focusedName(), "A") << "the first key shows the ring where the focus starts";
    // The last of these four steps wraps from D to A, and the BackTab after them wraps the other
    // way, from A to D.
    const char* forward[] = {"B", "C", "D", "A"};
    for (const char* name : forward) {
        press(KeyCode::Tab);
        EXPECT_EQ(focusedName(), name);
    }
    press(KeyCode::BackTab);
    EXPECT_EQ(focusedName(), "D");
}

TEST_F(FocusNavigatorTest, ArrowsGoToTheNearestButtonTheirWayAndStopAtTheEdge) {
    press(KeyCode::Down);
    // The first arrow shows the ring and moves nothing: a real step down from A would have ended
    // on C.
    ASSERT_EQ(focusedName(), "A");
    struct Step {
        KeyCode key;
        const char* to;
    };
    // Direction counts for more than plain distance. The centres are B (480, 970), C (180, 660)
    // and D (480, 260), so Down from B goes 710 straight to D, though C is only about 431 away on
    // the slant. A repeated step, such as the second Right, finds nothing further that way and
    // leaves the focus where it is.
    const Step steps[] = {
        {KeyCode::Right, "B"}, {KeyCode::Right, "B"}, {KeyCode::Down, "D"}, {KeyCode::Left, "C"},
        {KeyCode::Up, "A"},    {KeyCode::Up, "A"},    {KeyCode::Down, "C"},
    };
    for (const Step& s : steps) {
        press(s.key);
        EXPECT_EQ(focusedName(), s.to);
    }
}

TEST_F(FocusNavigatorTest, EnterAndSpacePressWithARealTouchAtTheCentre) {
    press(KeyCode::Tab);
    press(KeyCode::Enter);  // A
    press(KeyCode::Tab);
    press(KeyCode::Space);  // B
    EXPECT_EQ(presses_["A"], 1);
    EXPECT_EQ(presses_["B"], 1);

    // Down on the press, up on the release: held, the button is highlighted and not yet pressed.
    focus_.keyDown(KeyCode::Enter);
    test::tickFrames(1);
    auto* b = dynamic_cast<Widget*>(scene_->getChildByName("B"));
    EXPECT_TRUE(b->isHighlighted());
    EXPECT_EQ(presses_["B"], 1);
    // The touch ends as cancelled instead of ended, so B's count stays at the 1 it got from Space
    // and the highlight goes.
    focus_.cancelHeld();
    test::tickFrames(1);
    EXPECT_EQ(presses_["B"], 1) << "a press cancelled by a lost window focus presses nothing";
    EXPECT_FALSE(b->isHighlighted());
}

TEST_F(FocusNavigatorTest, TheFirstEnterOnlyShowsTheRing) {
    press(KeyCode::Enter);
    EXPECT_EQ(focusedName(), "A");
    EXPECT_TRUE(presses_.empty());
}

TEST_F(FocusNavigatorTest, OnlyButtonsAFingerCouldReachTakeTheFocus) {
    // Each of these three misses one condition: being enabled, being visible, or lying inside the
    // window, which is 640 wide while the last button starts at x 700.
    button("Disabled", {100, 300})->setEnabled(false);
    button("Hidden", {100, 100})->setVisible(false);
    button("OffScreen", {700, 400});
    Panel* noHandler = Panel::create();  // touchable but nothing to press: a blocker
    noHandler->setTouchEnabled(true);
    noHandler->setContentSize({50, 50});
    noHandler->setPosition({300, 50});
    scene_->addChild(noHandler);
    EXPECT_EQ(reachableNames(), (std::vector<std::string>{"A", "B", "C", "D"}));

    // A popup: a swallowing blocker over the whole screen with its own button.
    Panel* blocker = Panel::create();
    // Covers the whole window and, at z order 5, lies above the four buttons, so a touch at their
    // centres would land on it. Ok is its child and is drawn over it, which keeps Ok reachable.
    blocker->setContentSize({640, 1136});
    blocker->setTouchEnabled(true);
    scene_->addChild(blocker, 5);
    button("Ok", {240, 500}, blocker);
    EXPECT_EQ(reachableNames(), (std::vector<std::string>{"Ok"}));
    // The first Tab shows the ring on Ok; the second wraps round a list of one and stays there.
    press(KeyCode::Tab);
    press(KeyCode::Tab);
    EXPECT_EQ(focusedName(), "Ok");

    // A layer that lets touches through does not hide what lies beneath.
    blocker->setSwallowTouches(false);
    // Ok takes its place by height, at y 500 between C at 600 and D at 200, and not by its parent
    // or z order.
    EXPECT_EQ(reachableNames(), (std::vector<std::string>{"A", "B", "C", "Ok", "D"}));
}

TEST_F(FocusNavigatorTest, AFocusThatBecameUnreachableStartsAgainAtTheFirst) {
    press(KeyCode::Tab);
    press(KeyCode::Tab);
    ASSERT_EQ(focusedName(), "B");
    // B keeps the ring at this point; the navigator finds out that it is no longer reachable when
    // the next key arrives.
    dynamic_cast<Widget*>(scene_->getChildByName("B"))->setEnabled(false);
    press(KeyCode::Enter);
    EXPECT_EQ(focusedName(), "A") << "shown again, not pressed";
    EXPECT_TRUE(presses_.empty());
}

TEST_F(FocusNavigatorTest, PointerInputHidesTheRingAndTheNextKeyShowsItWhereItWas) {
    press(KeyCode::Tab);
    press(KeyCode::Tab);
    ASSERT_EQ(focusedName(), "B");
    // Hides the ring but keeps the place: the next Enter brings it back on B, where a lost place
    // would have restarted at A.
    focus_.pointerUsed();
    EXPECT_FALSE(FocusRing::isShowing());
    EXPECT_EQ(focusedName(), "");
    press(KeyCode::Enter);
    EXPECT_TRUE(presses_.empty()) << "with no ring in sight Enter presses nothing";
    EXPECT_EQ(focusedName(), "B");
}

TEST_F(FocusNavigatorTest, TheRingFollowsItsButtonAndIsDrawnInTheStylesColour) {
    FocusRing::Style style;
    style.colour = [](const Node&) { return Color3B{10, 20, 30}; };
    style.gap = 2.0f;
    style.stroke = 3.0f;
    FocusRing::setStyle(style);
    press(KeyCode::Tab);
    Widget* a = FocusNavigator::focused();
    ASSERT_NE(a, nullptr);
    FocusRing* ring = dynamic_cast<FocusRing*>(a->getChildByName(FocusRing::kName));
    ASSERT_NE(ring, nullptr);
    // The ring is a child of its button, so its position is in the button's own space. Gap 2 plus
    // stroke 3 puts it 5 outside each edge: the corner is at -5, and 160 by 120 grows to 170 by
    // 130.
    EXPECT_EQ(ring->getPosition(), Vec2(-5.0f, -5.0f));
    EXPECT_EQ(ring->getContentSize(), Size(170.0f, 130.0f));
    DrawList list;
    ring->draw(list, DrawTint{});
    ASSERT_EQ(list.commands().size(), 4u) << "four strips without a picture";
    EXPECT_EQ(list.commands()[0].color, Color4B(10, 20, 30, 255));

    // A backdrop's ring is kept inside the window, where it can be seen.
    scene_->removeAllChildren();
    // Without the limit the ring would start at (-5, -5) and measure 650 by 1146, with its strips
    // outside the 640 by 1136 window.
    Panel* backdrop = button("Backdrop", {0, 0});
    backdrop->setContentSize({640, 1136});
    press(KeyCode::Tab);
    // Looked up again because the earlier ring was a child of A, which removeAllChildren() took
    // out of the scene.
    ring = dynamic_cast<FocusRing*>(backdrop->getChildByName(FocusRing::kName));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getPosition(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(ring->getContentSize(), Size(640.0f, 1136.0f));

    // The ring node stays in the tree; the flag alone makes draw() add no commands.
    FocusRing::setShowing(false);
    DrawList hidden;
    ring->draw(hidden, DrawTint{});
    EXPECT_TRUE(hidden.empty());
    // The style is static as well, so the default goes back for the tests that follow.
    FocusRing::setStyle({});
}

TEST_F(FocusNavigatorTest, AButtonScrolledOutOfAListIsReachableAndScrolledIntoView) {
    scene_->removeAllChildren();
    ScrollView* list = ScrollView::create();
    list->setDirection(ScrollView::Direction::VERTICAL);
    list->setContentSize({640, 400});
    list->setPosition({0, 300});
    list->setInnerContainerSize({640, 1600});
    scene_->addChild(list);
    for (int i = 0; i < 8; ++i) {
        Panel* row = Panel::create();
        row->setContentSize({640, 200});
        // Rows run downwards from the top of the 1600 high container: Row0 at y 1400, Row5 at 400,
        // Row7 at 0. The view is 400 high, so two whole rows fit in it at a time.
        row->setPosition({0, 1400.0f - 200.0f * static_cast<float>(i)});
        list->addChild(row);
        button("Row" + std::to_string(i), {240, 40}, row);
    }
    ASSERT_EQ(reachableNames().size(), 8u);
    press(KeyCode::Tab);
    // Tab has put the ring on Row0, so five steps down end on Row5.
    for (int i = 1; i < 6; ++i) {
        press(KeyCode::Down);
    }
    ASSERT_EQ(focusedName(), "Row5");
    press(KeyCode::Enter);
    EXPECT_EQ(presses_["Row5"], 1) << "scrolled into view, so the touch lands on it";
}

TEST_F(FocusNavigatorTest, KeysDoNothingWhileATransitionRuns) {
    Scene* next = Scene::create();
    director()->pushScene(TransitionCrossFade::create(1.0f, next));
    // The fade lasts a second, sixty ticks; these two and the two inside press() leave it still
    // running when the focus is checked.
    test::tickFrames(2);
    press(KeyCode::Tab);
    EXPECT_EQ(FocusNavigator::focused(), nullptr);
    EXPECT_FALSE(focus_.keyDown(KeyCode::A)) << "other keys are passed on";
}

TEST_F(FocusNavigatorTest, KeyBindingsComeFirstAndLeaveTheRestToTheFocus) {
    // The table passes keys it has no binding for to the focus. The focus_ member takes no part
    // here, yet focusedName() sees the result because focused() is static.
    auto table = KeyBindings::parse("1 D\n", "k", nullptr);
    ASSERT_TRUE(table.has_value());
    EXPECT_TRUE(table->keyDown(KeyCode::Tab));
    test::tickFrames(1);
    EXPECT_TRUE(table->keyUp(KeyCode::Tab));
    EXPECT_EQ(focusedName(), "A");
    table->keyDown(KeyCode::Digit1);
    test::tickFrames(1);
    table->keyUp(KeyCode::Digit1);
    test::tickFrames(1);
    EXPECT_EQ(presses_["D"], 1);
    EXPECT_EQ(focusedName(), "A") << "a bound key does not move the focus";
    table->pointerUsed();
    EXPECT_EQ(focusedName(), "");
}

}  // namespace
}  // namespace engine

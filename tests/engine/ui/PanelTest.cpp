/*
 * Checks which kinds of node hand their colour and opacity down to children, how a panel's
 * background colour is worked out, and how clipping limits the touches its children get. Colours
 * combine by multiplying each channel and dividing by 255, so 255 leaves a channel alone and 128
 * roughly halves it. The tests read the displayed values, which include the parents' share, not
 * the ones that were set.
 */
#include "engine/ui/Panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/BitmapText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTest.h"
#include "tests/support/Input.h"

namespace engine::test {
namespace {

class PanelTest : public UiTest {};

TEST_F(PanelTest, WidgetsMadeInCodeCascadeButLabelsPicturesAndTimersDoNot) {
    struct Case {
        const char* kind;
        // A function, not a finished node, so each node is made in the loop when its turn comes.
        std::function<Node*()> make;
        bool cascades;
    };
    const Case cases[] = {
        {"Panel", [] { return Panel::create(); }, true},
        {"ScrollView", [] { return ScrollView::create(); }, true},
        {"Image", [] { return Image::create("picture_40x20.png"); }, true},
        {"Text", [] { return Text::create("x"); }, true},
        {"Button", [] { return Button::create("picture_40x20.png"); }, true},
        {"BitmapText", [] { return BitmapText::create("a", "tiny.fnt"); }, false},
        {"Sprite", [] { return Sprite::create("tiny.png"); }, false},
        {"ProgressTimer", [] { return ProgressTimer::create("tiny.png"); }, false},
        {"ParticleSystem", [] { return ParticleSystem::create("confetti.plist"); }, false},
    };
    for (const Case& c : cases) {
        Node* parent = c.make();
        ASSERT_NE(parent, nullptr) << c.kind;
        EXPECT_STREQ(parent->kindName(), c.kind);
        parent->setColor({100, 200, 50});
        parent->setOpacity(128);
        Node* child = Node::create();
        child->setColor({255, 128, 255});
        child->setOpacity(255);
        parent->addChild(child);
        if (c.cascades) {
            // Red is 100 * 255 / 255 = 100, green 200 * 128 / 255 = 100 and blue 50 * 255 / 255 =
            // 50. The child's own values differ from the parent's, so a plain copy of the parent's
            // colour would fail.
            EXPECT_EQ(child->getDisplayedColor(), Color3B(100, 100, 50)) << c.kind;
            EXPECT_EQ(child->getDisplayedOpacity(), 128) << c.kind;
        } else {
            EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 128, 255)) << c.kind;
            EXPECT_EQ(child->getDisplayedOpacity(), 255) << c.kind;
        }
    }
}

TEST_F(PanelTest, BackgroundIsTintedByTheNodeColourAndFadesWithIt) {
    Panel* parent = Panel::create();
    Panel* panel = Panel::create();
    parent->addChild(panel);
    panel->setBackGroundColor({200, 100, 50});
    panel->setBackGroundColorOpacity(128);
    EXPECT_EQ(panel->getDisplayedBackGroundColor().a, 0);  // no background until SOLID
    panel->setBackGroundColorType(Panel::BackGroundColorType::SOLID);
    EXPECT_EQ(panel->getDisplayedBackGroundColor(), Color4B(200, 100, 50, 128));
    panel->setColor({128, 255, 255});
    parent->setOpacity(128);
    // The node colour halves red from 200 to 100. Alpha is 128 * 128 / 255 = 64: the background's
    // own opacity times the one cascading from the parent, whose colour was left alone.
    EXPECT_EQ(panel->getDisplayedBackGroundColor(), Color4B(100, 100, 50, 64));
}

// A clipping panel 100 x 100 at the origin holds a touchable panel at (50, 50) that reaches
// out of it to (150, 150).
TEST_F(PanelTest, ClippingKeepsTouchesOutsideThePanelFromItsChildren) {
    struct Case {
        bool clipping;
        Vec2 point;
        bool childTouched;
    };
    // The point (120, 120) lies inside the child but outside the clipping panel, so clipping alone
    // decides the last two cases.
    const Case cases[] = {
        {true, {75, 75}, true},
        {true, {120, 120}, false},
        {false, {120, 120}, true},
    };
    Scene* scene = runScene();
    for (const Case& c : cases) {
        Panel* clip = Panel::create();
        clip->setContentSize({100, 100});
        clip->setClippingEnabled(c.clipping);
        EXPECT_EQ(clip->isClippingChildren(), c.clipping);
        Panel* child = Panel::create();
        child->setContentSize({100, 100});
        child->setPosition(50, 50);
        // The listener holds this vector by reference, so it may only be called during this round
        // of the loop.
        std::vector<Widget::TouchEventType> events;
        child->addTouchEventListener(
            [&](Ref*, Widget::TouchEventType type) { events.push_back(type); });
        clip->addChild(child);
        scene->addChild(clip);
        tap(c.point);
        const std::vector<Widget::TouchEventType> expected =
            c.childTouched
                ? std::vector{Widget::TouchEventType::BEGAN, Widget::TouchEventType::ENDED}
                : std::vector<Widget::TouchEventType>{};
        EXPECT_EQ(events, expected) << "clipping " << c.clipping << " at " << c.point.x;
        // All cases share one scene. A pair left behind would still lie under the next tap, and
        // its listener would write to a vector that no longer exists.
        clip->removeFromParent();
    }
}

}  // namespace
}  // namespace engine::test

#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/ui/UiTest.h"
#include "tests/support/Input.h"
#include "tests/support/VirtualTime.h"

namespace engine::test {
namespace {

using Type = Widget::TouchEventType;

// A 400 x 500 vertical list showing the top of 1200 units of content; one touchable entry
// at content y 1000..1100, which shows at y 300..400 on screen.
class ScrollViewTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Scene* scene = runScene();
        list = ScrollView::create();
        list->setContentSize({400, 500});
        list->setInnerContainerSize({400, 1200});
        entry = Panel::create();
        entry->setContentSize({380, 100});
        entry->setPosition(10, 1000);
        entry->addTouchEventListener([this](Ref*, Type type) { events.push_back(type); });
        list->addChild(entry);
        scene->addChild(list);
    }

    float offset() const { return list->getInnerContainerPosition().y; }

    ScrollView* list = nullptr;
    Panel* entry = nullptr;
    std::vector<Type> events;
};

TEST_F(ScrollViewTest, ContentGoesOnTheInnerContainerWhichStartsAtTheTop) {
    EXPECT_STREQ(list->kindName(), "ScrollView");
    EXPECT_EQ(entry->getParent(), list->getInnerContainer());
    EXPECT_EQ(entry->getParent()->getParent(), list);
    EXPECT_TRUE(list->isClippingChildren());
    EXPECT_FLOAT_EQ(offset(), -700.0f);
    // The content is never smaller than the view.
    list->setInnerContainerSize({100, 100});
    EXPECT_EQ(list->getInnerContainerSize(), Size(400, 500));
    EXPECT_FLOAT_EQ(offset(), 0.0f);
    // A taller view keeps the content's top in view.
    list->setInnerContainerSize({400, 1200});
    list->setContentSize({400, 600});
    EXPECT_FLOAT_EQ(offset(), -600.0f);
    list->jumpToBottom();
    EXPECT_FLOAT_EQ(offset(), 0.0f);
    list->jumpToTop();
    EXPECT_FLOAT_EQ(offset(), -600.0f);
}

TEST_F(ScrollViewTest, AScrollTakesTheTouchOverAndCancelsTheChild) {
    touch(TouchPhase::Began, {100, 350});
    touch(TouchPhase::Moved, {100, 355});  // not far enough yet
    EXPECT_FALSE(list->isScrolling());
    EXPECT_FLOAT_EQ(offset(), -700.0f);
    touch(TouchPhase::Moved, {100, 380});
    EXPECT_EQ(events, (std::vector{Type::BEGAN, Type::MOVED, Type::CANCELED}));
    EXPECT_TRUE(list->isScrolling());
    EXPECT_FLOAT_EQ(offset(), -675.0f);  // the move that took over scrolls already
    touch(TouchPhase::Moved, {100, 400});
    EXPECT_FLOAT_EQ(offset(), -655.0f);
    touch(TouchPhase::Ended, {100, 400});
    EXPECT_EQ(events.size(), 3u);  // nothing after the cancel
    EXPECT_FALSE(list->isScrolling());
}

TEST_F(ScrollViewTest, AnEntryThatLetsTouchesThroughScrollsOnceWithTheList) {
    entry->setSwallowTouches(false);  // the list claims the touch as well
    touch(TouchPhase::Began, {100, 350});
    touch(TouchPhase::Moved, {100, 355});
    EXPECT_FLOAT_EQ(offset(), -695.0f);
    touch(TouchPhase::Moved, {100, 380});
    EXPECT_EQ(events, (std::vector{Type::BEGAN, Type::MOVED, Type::CANCELED}));
    EXPECT_FLOAT_EQ(offset(), -670.0f);  // each move counted once
    touch(TouchPhase::Moved, {100, 400});
    touch(TouchPhase::Ended, {100, 400});
    EXPECT_FLOAT_EQ(offset(), -650.0f);
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(ScrollViewTest, NoTakeOverAcrossTheDirectionOrWhenTheListTakesNoTouches) {
    struct Case {
        ScrollView::Direction direction;
        bool touchEnabled;
    };
    for (const Case& c : {Case{ScrollView::Direction::HORIZONTAL, true},
                          Case{ScrollView::Direction::VERTICAL, false}}) {
        events.clear();
        list->setDirection(c.direction);
        list->setTouchEnabled(c.touchEnabled);
        touch(TouchPhase::Began, {100, 350});
        touch(TouchPhase::Moved, {100, 390});
        touch(TouchPhase::Ended, {100, 390});
        EXPECT_EQ(events, (std::vector{Type::BEGAN, Type::MOVED, Type::ENDED}));
        EXPECT_FLOAT_EQ(offset(), -700.0f);
    }
}

TEST_F(ScrollViewTest, DraggingTheListKeepsTheContentWithinItsBounds) {
    touch(TouchPhase::Began, {100, 100});  // on the list, off the entry
    touch(TouchPhase::Moved, {100, 104});  // the list's own touch scrolls at once
    EXPECT_FLOAT_EQ(offset(), -696.0f);
    touch(TouchPhase::Moved, {150, 2000});
    EXPECT_FLOAT_EQ(offset(), 0.0f);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().x, 0.0f);  // vertical only
    touch(TouchPhase::Moved, {100, -3000});
    EXPECT_FLOAT_EQ(offset(), -700.0f);
    touch(TouchPhase::Ended, {100, -3000});
    EXPECT_TRUE(events.empty());
}

TEST_F(ScrollViewTest, ContentScrolledOutOfTheViewTakesNoTouches) {
    list->setInnerContainerPosition({0, 0});  // the entry now sits at 1000..1100, clipped
    tap({100, 1050});
    EXPECT_TRUE(events.empty());
    list->setInnerContainerPosition({0, -700});
    tap({100, 350});
    EXPECT_EQ(events, (std::vector{Type::BEGAN, Type::ENDED}));
}

// A 400-wide horizontal list of five 200-wide cards 20 apart, with 100 of room before the
// first and after the last, so that every card can be centred: card k is centred at offset
// -220 k.
class SnappingListTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        Scene* scene = runScene();
        list = ScrollView::create();
        list->setDirection(ScrollView::Direction::HORIZONTAL);
        list->setContentSize({400, 300});
        list->setInnerContainerSize({1280, 300});
        for (int k = 0; k < 5; ++k) {
            Panel* card = Panel::create();
            card->setContentSize({200, 300});
            card->setPosition(100.0f + 220.0f * static_cast<float>(k), 0);
            list->addChild(card);
            cards.push_back(card);
        }
        scene->addChild(list);
        list->setSnapToChildren(true);
    }

    float offset() const { return list->getInnerContainerPosition().x; }
    // A drag along the list by dx from its middle, then time for the glide.
    void swipe(float dx) {
        drag({200, 150}, {200 + dx, 150}, 0.2f);
        advance(ScrollView::kSnapSeconds + 0.05f);
    }

    ScrollView* list = nullptr;
    std::vector<Node*> cards;
};

TEST_F(SnappingListTest, ADragThatLetsGoSettlesWithACardCentred) {
    EXPECT_EQ(list->getCentredChild(), cards[0]);
    struct Case {
        float dx;
        float settles;
        const char* why;
    };
    for (const Case& c : {
             Case{-100, -220, "a swipe short of the next card still turns to it"},
             Case{-30, -220, "too short to be a swipe: back to the card it began on"},
             Case{-300, -440, "a long drag settles on the card nearest the centre"},
             Case{250, -220, "and back the other way"},
             Case{2000, 0, "a drag past the start settles on the first card"},
             Case{-3000, -880, "and past the end on the last"},
             Case{-100, -880, "no card beyond the last: it stays"},
         }) {
        swipe(c.dx);
        EXPECT_FLOAT_EQ(offset(), c.settles) << c.why;
        EXPECT_EQ(list->getCentredChild(), cards[static_cast<std::size_t>(-c.settles / 220)])
            << c.why;
    }
}

TEST_F(SnappingListTest, TheFingerCatchesAGlideAndSnappingCanBeLeftOff) {
    drag({250, 150}, {150, 150}, 0.2f);
    advance(0.05f);  // part of the way
    const float caught = offset();
    EXPECT_LT(caught, -100.0f);
    EXPECT_GT(caught, -220.0f);
    touch(TouchPhase::Began, {200, 150});
    advance(0.5f);
    EXPECT_FLOAT_EQ(offset(), caught);
    touch(TouchPhase::Ended, {200, 150});  // a touch that did not drag does not snap
    advance(0.5f);
    EXPECT_FLOAT_EQ(offset(), caught);

    list->scrollToChild(cards[3], 0.0f);
    EXPECT_FLOAT_EQ(offset(), -660.0f);
    list->scrollToChild(cards[1], 0.5f);
    advance(0.55f);
    EXPECT_FLOAT_EQ(offset(), -220.0f);

    list->setSnapToChildren(false);
    drag({250, 150}, {150, 150}, 0.2f);
    advance(0.5f);
    EXPECT_FLOAT_EQ(offset(), -320.0f);
}

// The wheel at a point scrolls the list under it, over its entries too, within its bounds; a
// popup's backdrop over the list, a point off the list or a list taking no touches keeps it.
TEST_F(ScrollViewTest, TheWheelScrollsTheListUnderThePointer) {
    const float step = list->getScrollStep();
    wheel({100, 350}, {0, -1});  // on the entry, towards the player: further down the list
    EXPECT_FLOAT_EQ(offset(), -700.0f + step);
    wheel({100, 100}, {0, 1.5f});  // a touchpad's fraction, back up
    EXPECT_FLOAT_EQ(offset(), -700.0f);
    wheel({100, 100}, {0, 5});  // already at the top
    EXPECT_FLOAT_EQ(offset(), -700.0f);
    wheel({100, 100}, {0, -50});
    EXPECT_FLOAT_EQ(offset(), 0.0f);
    wheel({100, 100}, {3, 0});  // across a vertical list
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().x, 0.0f);
    EXPECT_TRUE(events.empty()) << "the entry is not touched by the wheel";

    wheel({450, 100}, {0, 2});  // beside the list
    EXPECT_FLOAT_EQ(offset(), 0.0f);
    Panel* backdrop = Panel::create();
    backdrop->setContentSize({640, 1136});
    backdrop->setTouchEnabled(true);
    list->getParent()->addChild(backdrop);
    wheel({100, 100}, {0, 2});
    EXPECT_FLOAT_EQ(offset(), 0.0f);
    backdrop->removeFromParent();
    list->setTouchEnabled(false);
    wheel({100, 100}, {0, 2});
    EXPECT_FLOAT_EQ(offset(), 0.0f);
    list->setTouchEnabled(true);
    wheel({100, 100}, {0, 2});
    EXPECT_FLOAT_EQ(offset(), -2 * step);
}

}  // namespace
}  // namespace engine::test

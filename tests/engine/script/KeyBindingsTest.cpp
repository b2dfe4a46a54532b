/*
 * Checks the table that binds keys to named nodes, first as text and then in play. Parsing yields
 * either a table or a single error line naming file and line. In play a bound key becomes a touch
 * at the centre of its node, looked up in the running scene, and a tick must pass before the
 * panel's listener shows the result. Key down begins the touch, and key up or a cancel ends it.
 */
#include "engine/script/KeyBindings.h"

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/ui/Panel.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VirtualTime.h"

namespace engine {
namespace {

TEST(KeyBindingsParse, ReadsKeysAndNodes) {
    std::string error;
    // Comments, blank lines, leading spaces, a tab between the words and a CRLF ending are all
    // accepted, which leaves three bindings from five lines.
    auto table = KeyBindings::parse("# answer panels\n1 Panel_1\n 2\tPanel_2 \r\n\n4 Panel_4\n",
                                    "keyboard.txt", &error);
    ASSERT_TRUE(table.has_value()) << error;
    ASSERT_EQ(table->bindings().size(), 3u);
    ASSERT_NE(table->nodeFor(KeyCode::Digit2), nullptr);
    EXPECT_EQ(*table->nodeFor(KeyCode::Digit2), "Panel_2");
    EXPECT_EQ(table->nodeFor(KeyCode::Digit3), nullptr);
}

TEST(KeyBindingsParse, BadLinesNameFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A bad line yields no table at all, even when the lines before it were good. A node name
    // cannot hold a space, and a second binding for a key is an error instead of replacing the
    // first. In the last case control bytes come out as hex and the backslash is doubled, so the
    // message stays one printable line.
    for (const Case& c :
         {Case{"1 Panel_1\nF1 Panel_2\n", "keyboard.txt:2: unknown key 'F1'"},
          Case{"1\n", "keyboard.txt:1: expected 'KEY NODE_NAME'"},
          Case{"1 Panel 1\n", "keyboard.txt:1: expected 'KEY NODE_NAME'"},
          Case{"1 A\n1 B\n", "keyboard.txt:2: key '1' is bound twice"},
          Case{"F\x1b[2J\a\\ A\n", "keyboard.txt:1: unknown key 'F\\x1b[2J\\x07\\\\'"}}) {
        std::string error;
        EXPECT_FALSE(KeyBindings::parse(c.text, "keyboard.txt", &error).has_value()) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

class KeyBindingsPlay : public test::EngineTest {};

TEST_F(KeyBindingsPlay, ABoundKeyIsATouchAtTheNodeCentreDownOnPressUpOnRelease) {
    Scene* scene = runScene();
    Panel* panel = Panel::create();
    panel->setName("Panel_3");
    // With the anchor at the lower left corner the panel spans 300 to 400 both ways, so the touch
    // is expected at 300 + 100 / 2 = 350.
    panel->setAnchorPoint({0, 0});
    panel->setContentSize({100, 100});
    panel->setPosition({300, 300});
    std::vector<Widget::TouchEventType> events;
    panel->addTouchEventListener([&](Ref*, Widget::TouchEventType t) { events.push_back(t); });
    scene->addChild(panel);
    auto table = KeyBindings::parse("3 Panel_3\n5 Nowhere\n", "k", nullptr);
    ASSERT_TRUE(table);

    EXPECT_TRUE(table->keyDown(KeyCode::Digit3));
    // The repeat returns true, so it counts as handled, but it must not begin a second touch: one
    // event is expected after the tick.
    EXPECT_TRUE(table->keyDown(KeyCode::Digit3)) << "auto-repeat is one press";
    test::tickFrames(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], Widget::TouchEventType::BEGAN);
    EXPECT_FLOAT_EQ(panel->getTouchBeganPosition().x, 350);
    EXPECT_FLOAT_EQ(panel->getTouchBeganPosition().y, 350);
    EXPECT_TRUE(table->keyUp(KeyCode::Digit3));
    test::tickFrames(1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], Widget::TouchEventType::ENDED);

    // A bound key whose node is missing is swallowed; an unbound key is not ours.
    EXPECT_TRUE(table->keyDown(KeyCode::Digit5));
    EXPECT_FALSE(table->keyDown(KeyCode::Digit1));

    // Hit testing holds: a disabled panel takes no tap.
    panel->setEnabled(false);
    // The count stays at 2 from the tap before, so neither half of this one reached the listener.
    table->keyDown(KeyCode::Digit3);
    table->keyUp(KeyCode::Digit3);
    test::tickFrames(2);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(KeyBindingsPlay, LosingFocusCancelsAHeldKey) {
    Scene* scene = runScene();
    Panel* panel = Panel::create();
    panel->setName("Panel_1");
    panel->setContentSize({100, 100});
    std::vector<Widget::TouchEventType> events;
    panel->addTouchEventListener([&](Ref*, Widget::TouchEventType t) { events.push_back(t); });
    scene->addChild(panel);
    auto table = KeyBindings::parse("1 Panel_1\n", "k", nullptr);
    table->keyDown(KeyCode::Digit1);
    test::tickFrames(1);
    table->cancelHeld();
    test::tickFrames(1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], Widget::TouchEventType::CANCELED);
    // The cancel has already ended the touch and forgotten the key, so this late release must not
    // add an ENDED after the CANCELED.
    table->keyUp(KeyCode::Digit1);
    test::tickFrames(1);
    EXPECT_EQ(events.size(), 2u) << "the release after a cancel does nothing";
}

}  // namespace
}  // namespace engine

/*
 * Feeds hand-built SDL events to SdlInput and checks what reaches the engine: touches on a panel,
 * wheel scrolling, key codes seen by a layer, and the focused widget. An event goes through
 * handle() together with a ScreenMapping, which turns window coordinates into design coordinates;
 * then one frame runs, and the test compares what the listeners recorded. SdlInput remembers state
 * between events, such as a press that is still down, so the order of the calls is part of each
 * scenario. The base fixture uses an input without key bindings; the focus fixture adds a second
 * panel and an input that reads a binding table.
 */
#include "engine/backend/sdl/SdlInput.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/script/KeyBindings.h"
#include "engine/ui/FocusRing.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VirtualTime.h"

namespace engine {
namespace {

// The event is zeroed first, so fields a test does not set are 0. With `which` left at 0 it counts
// as a real mouse; SDL_TOUCH_MOUSEID marks one that SDL derived from a finger.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The button state in the event stays 0, so a drag is only known from a press sent earlier to the
// same SdlInput.
SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Finger coordinates are fractions of the window from 0 to 1, not pixels as for the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Modifiers and the repeat count stay 0; tests that need Shift or a held key set them on the
// returned event.
SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

// A 640 x 1136 frame at scale 1 (the fixture's view) and a 100 x 100 panel whose design
// rectangle is (200, 500)-(300, 600): window pixels x 200..300, y 536..636 at launch.
class SdlInputTest : public test::EngineTest {
  protected:
    // Drawable and window have the same size here, so only y changes between window and design:
    // the panel's centre (250, 550) is window point (250, 1136 - 550 = 586), which most tests
    // click.
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
        panel_ = Panel::create();
        panel_->setAnchorPoint({0, 0});
        panel_->setContentSize({100, 100});
        panel_->setPosition({200, 500});
        panel_->addTouchEventListener(
            [this](Ref*, Widget::TouchEventType t) { events_.push_back(t); });
        scene_->addChild(panel_);
        mapping_.setFrame({640, 1136});
        mapping_.setView({640, 1136}, 1, 1);
        mapping_.setOutput({640, 1136}, {640, 1136});
    }

    // handle() is expected to return true even for events that lead to nothing, such as the right
    // button or F13, so the result does not show that a touch was made. The frame after it lets
    // the effect arrive before the next event is sent.
    void send(const SDL_Event& e) {
        EXPECT_TRUE(input_.handle(e, mapping_));
        test::tickFrames(1);
    }

    Scene* scene_ = nullptr;
    Panel* panel_ = nullptr;
    ScreenMapping mapping_;
    // Built without bindings; a test that needs a table makes its own SdlInput.
    SdlInput input_;
    std::vector<Widget::TouchEventType> events_;
};

using T = Widget::TouchEventType;

// Window point (260, 590) is design point (260, 546), still on the panel, so the release is an
// ENDED.
TEST_F(SdlInputTest, PressAndReleaseInsideGiveBeganAndEnded) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 250, 586));
    send(mouseMotion(260, 590));
    send(mouseButton(SDL_MOUSEBUTTONUP, 260, 590));
    EXPECT_EQ(events_, (std::vector<T>{T::BEGAN, T::MOVED, T::ENDED}));
}

// Window point (500, 100) is design point (500, 1036), far off the panel. Only the first and last
// events are compared, which leaves open how many moves are reported between them.
TEST_F(SdlInputTest, ReleaseOutsideGivesCancelled) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 250, 586));
    send(mouseMotion(500, 100));
    send(mouseButton(SDL_MOUSEBUTTONUP, 500, 100));
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.front(), T::BEGAN);
    EXPECT_EQ(events_.back(), T::CANCELED);
}

TEST_F(SdlInputTest, MotionWithoutAButtonAndOtherButtonsAreNoTouch) {
    send(mouseMotion(250, 586));
    SDL_Event right = mouseButton(SDL_MOUSEBUTTONDOWN, 250, 586);
    right.button.button = SDL_BUTTON_RIGHT;
    send(right);
    // Mouse events SDL makes from fingers are dropped: the finger events carry the touch.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 250, 586, SDL_TOUCH_MOUSEID));
    EXPECT_TRUE(events_.empty());
}

struct Shape {
    const char* name;
    Size drawable;
    Size window;
    Vec2 windowPoint;  // where the panel's centre (250, 550) is on that window
};

class SdlInputLetterbox : public SdlInputTest, public ::testing::WithParamInterface<Shape> {};

// The tolerance of 2 units allows for whole window pixels: at the half scale of the tall window
// one pixel is two design units. There, y 509 is 293 pixels below the frame's top at 216, so 586
// units down, and 1136 - 586 = 550.
TEST_P(SdlInputLetterbox, AClickOnThePanelWhereTheLetterboxPutsItHitsIt) {
    const Shape& s = GetParam();
    mapping_.setOutput(s.drawable, s.window);
    const int x = static_cast<int>(s.windowPoint.x);
    const int y = static_cast<int>(s.windowPoint.y);
    send(mouseButton(SDL_MOUSEBUTTONDOWN, x, y));
    send(mouseButton(SDL_MOUSEBUTTONUP, x, y));
    EXPECT_EQ(events_, (std::vector<T>{T::BEGAN, T::ENDED})) << s.name;
    EXPECT_NEAR(panel_->getTouchEndPosition().x, 250, 2);
    EXPECT_NEAR(panel_->getTouchEndPosition().y, 550, 2);
}

// Wide: 1280 x 1136 puts the 640-wide frame at x 320..960. Half-size and tall: 320 x 1000 shows
// the frame at half scale, 568 high, from y 216; the panel centre is at (125, 216 + 293).
INSTANTIATE_TEST_SUITE_P(Shapes, SdlInputLetterbox,
                         ::testing::Values(Shape{"wide", {1280, 1136}, {1280, 1136}, {570, 586}},
                                           Shape{"tall", {320, 1000}, {320, 1000}, {125, 509}},
                                           Shape{"hidpi", {1280, 2272}, {640, 1136}, {250, 586}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The wheel scrolls at the pointer, mapped through the letterbox like a click, in the system's
// notches; a touch screen's made-up wheel is dropped.
TEST_F(SdlInputTest, TheWheelScrollsAListAtThePointer) {
    ScrollView* list = ScrollView::create();
    list->setContentSize({200, 200});
    list->setInnerContainerSize({200, 1000});
    list->setPosition({400, 100});
    scene_->addChild(list);
    // Later positions are compared with this start value, so the test does not depend on where a
    // new list begins.
    const float top = list->getInnerContainerPosition().y;
    mapping_.setOutput({1280, 1136}, {1280, 1136});  // the frame at x 320..960
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;
    e.wheel.preciseY = -1.0f;
    // Adding the 320-pixel bar gives design x 500, and y is design 200: a point over the list. One
    // notch of -1 must raise the inner container by exactly one scroll step.
    e.wheel.mouseX = 320 + 500;
    e.wheel.mouseY = 1136 - 200;
    send(e);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top + list->getScrollStep());
    // Without the bar this is design x 500 - 320 = 180, left of the list.
    e.wheel.mouseX = 500;  // the same window point is beside the list in the wide frame
    send(e);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top + list->getScrollStep());
    // The pointer goes back over the list, so that only the touch source can explain why nothing
    // scrolls.
    e.wheel.mouseX = 320 + 500;
    e.wheel.which = SDL_TOUCH_MOUSEID;
    send(e);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, top + list->getScrollStep());
    EXPECT_TRUE(events_.empty());
}

// The fractions give the same point as the mouse tests, (250, 586) in the window. A motion that
// does not change the position still counts as a MOVED.
TEST_F(SdlInputTest, FingersAreTouchesOfTheirOwn) {
    const float fx = 250.0f / 640.0f;
    const float fy = 586.0f / 1136.0f;
    send(finger(SDL_FINGERDOWN, 42, fx, fy));
    send(finger(SDL_FINGERMOTION, 42, fx, fy));
    send(finger(SDL_FINGERUP, 42, fx, fy));
    EXPECT_EQ(events_, (std::vector<T>{T::BEGAN, T::MOVED, T::ENDED}));
}

TEST_F(SdlInputTest, LosingFocusCancelsATouchThatIsDown) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 250, 586));
    // This call bypasses send(), so the test runs the frame itself. The release that follows finds
    // no touch and must not add an ENDED after the CANCELED.
    input_.cancelAll();
    test::tickFrames(1);
    send(mouseButton(SDL_MOUSEBUTTONUP, 250, 586));
    EXPECT_EQ(events_, (std::vector<T>{T::BEGAN, T::CANCELED}));
}

TEST_F(SdlInputTest, BackKeysReachKeyboardLayersOnRelease) {
    struct Keys : Layer {
        std::vector<std::pair<KeyCode, bool>> seen;
        void onKeyPressed(KeyCode c, Event*) override { seen.push_back({c, false}); }
        void onKeyReleased(KeyCode c, Event*) override { seen.push_back({c, true}); }
    };
    auto* layer = new Keys();
    layer->autorelease();
    layer->setKeyboardEnabled(true);
    scene_->addChild(layer);
    send(key(SDL_KEYDOWN, SDLK_ESCAPE));
    send(key(SDL_KEYUP, SDLK_ESCAPE));
    // The system back key arrives as Escape. Only its release is sent, so it adds a single entry
    // to the list.
    send(key(SDL_KEYUP, SDLK_AC_BACK));
    send(key(SDL_KEYUP, SDLK_BACKSPACE));
    SDL_Event repeat = key(SDL_KEYDOWN, SDLK_ESCAPE);
    // A repeated press of a held key must add no entry; otherwise the list would end with another
    // pressed Escape.
    repeat.key.repeat = 1;
    send(repeat);
    send(key(SDL_KEYUP, SDLK_F13));  // no engine key: dropped
    using P = std::pair<KeyCode, bool>;
    EXPECT_EQ(layer->seen, (std::vector<P>{P{KeyCode::Escape, false}, P{KeyCode::Escape, true},
                                           P{KeyCode::Escape, true}, P{KeyCode::Backspace, true}}));
}

TEST_F(SdlInputTest, BoundKeysTapTheirNodeInsteadOfReachingLayers) {
    panel_->setName("Panel_2");
    auto table = KeyBindings::parse("2 Panel_2\n", "k", nullptr);
    ASSERT_TRUE(table);
    // The input is given a pointer to the table, so the table is declared first and outlives it.
    SdlInput input(&*table);
    EXPECT_TRUE(input.handle(key(SDL_KEYDOWN, SDLK_2), mapping_));
    test::tickFrames(1);
    // The press came from the digit row and the release comes from the keypad: both are the same
    // engine key, and the panel still gets exactly one BEGAN and one ENDED.
    EXPECT_TRUE(input.handle(key(SDL_KEYUP, SDLK_KP_2), mapping_));
    test::tickFrames(1);
    EXPECT_EQ(events_, (std::vector<T>{T::BEGAN, T::ENDED}));
}

// Keyboard and gamepad over the focus: the panel above, a second one beneath it.
class SdlInputFocusTest : public SdlInputTest {
  protected:
    void SetUp() override {
        SdlInputTest::SetUp();
        panel_->setName("Top");
        lower_ = Panel::create();
        lower_->setName("Low");
        lower_->setContentSize({100, 100});
        lower_->setPosition({200, 200});
        lower_->addTouchEventListener([](Ref*, Widget::TouchEventType) {});
        scene_->addChild(lower_);
        table_ = KeyBindings::parse("pause Low\n", "k", nullptr);
        ASSERT_TRUE(table_);
        focusInput_.emplace(&*table_);
    }
    // The input goes first because it was built with a pointer to table_. The ring's showing state
    // is static, so it is switched off here to keep it from carrying over into the next test.
    void TearDown() override {
        focusInput_.reset();
        FocusRing::setShowing(false);
        SdlInputTest::TearDown();
    }
    // Like send(), but through the input that has the bindings.
    void feed(const SDL_Event& e) {
        EXPECT_TRUE(focusInput_->handle(e, mapping_));
        test::tickFrames(1);
    }
    // No focus gives an empty string, so tests can compare names without a null check.
    static std::string focused() {
        Widget* w = FocusNavigator::focused();
        return w != nullptr ? w->getName() : "";
    }

    Panel* lower_ = nullptr;
    std::optional<KeyBindings> table_;
    std::optional<SdlInput> focusInput_;
};

// No pad is opened in the tests that use this; button events are handled on their own.
SDL_Event padButton(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = button;
    return e;
}

// The first Down lands on Top rather than stepping on to Low. Tab then moves forward to Low, and
// Tab with Shift moves back.
TEST_F(SdlInputFocusTest, KeysMoveTheRingPressAndMouseInputHidesIt) {
    feed(key(SDL_KEYDOWN, SDLK_DOWN));
    feed(key(SDL_KEYUP, SDLK_DOWN));
    EXPECT_EQ(focused(), "Top");
    feed(key(SDL_KEYDOWN, SDLK_TAB));
    feed(key(SDL_KEYUP, SDLK_TAB));
    EXPECT_EQ(focused(), "Low");
    SDL_Event backTab = key(SDL_KEYDOWN, SDLK_TAB);
    backTab.key.keysym.mod = KMOD_LSHIFT;
    feed(backTab);
    EXPECT_EQ(focused(), "Top");
    feed(key(SDL_KEYDOWN, SDLK_RETURN));
    feed(key(SDL_KEYUP, SDLK_RETURN));
    EXPECT_EQ(events_, (std::vector<T>{T::BEGAN, T::ENDED}));
    // Window point (10, 10) lies on neither panel: moving the mouse is enough to drop the focus,
    // without a click.
    feed(mouseMotion(10, 10));
    EXPECT_EQ(focused(), "") << "the mouse hides the ring";
}

// Every key a keyboard layer is given, pressed (false) or released (true).
struct KeyLog : Layer {
    std::vector<std::pair<KeyCode, bool>> seen;
    void onKeyPressed(KeyCode c, Event*) override { seen.push_back({c, false}); }
    void onKeyReleased(KeyCode c, Event*) override { seen.push_back({c, true}); }
};

// The layer is handed to autorelease and then to the scene, so callers only borrow the returned
// pointer and must not delete it.
KeyLog* keyLogOn(Scene* scene) {
    auto* log = new KeyLog();
    log->autorelease();
    log->setKeyboardEnabled(true);
    scene->addChild(log);
    return log;
}

using KeyEvent = std::pair<KeyCode, bool>;

TEST_F(SdlInputFocusTest, TheGamepadMovesPressesGoesBackAndPauses) {
    KeyLog* log = keyLogOn(scene_);
    feed(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    feed(padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    EXPECT_EQ(focused(), "Top");
    feed(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A));
    feed(padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A));
    EXPECT_EQ(events_, (std::vector<T>{T::BEGAN, T::ENDED})) << "A presses";
    feed(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B));
    feed(padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_B));
    // The log was attached before the first button, so this exact list also shows that the D-pad
    // and A sent no key to the layer.
    EXPECT_EQ(log->seen, (std::vector<KeyEvent>{{KeyCode::Escape, false}, {KeyCode::Escape, true}}))
        << "B is back";
    // Start is the pause key, bound here to the lower panel: it taps it.
    int lowTaps = 0;
    // Only ENDED is counted, so one full tap gives 1 however many other events come with it.
    lower_->addTouchEventListener([&lowTaps](Ref*, Widget::TouchEventType t) {
        lowTaps += t == Widget::TouchEventType::ENDED ? 1 : 0;
    });
    feed(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START));
    feed(padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_START));
    EXPECT_EQ(lowTaps, 1);
    // Other buttons are nobody's.
    feed(padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_X));
    // Still the two entries from B: neither the bound Start button nor X reached the layer.
    EXPECT_EQ(log->seen.size(), 2u);
}

TEST_F(SdlInputTest, APadPluggedInIsOpenedAndItsStickHoldsOneArrowAtATime) {
    // A virtual pad: what SDL reports for a real one, without the hardware.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The device index is only a place in the current list, while the instance id stays with the
    // pad; the id is what later shows whether the pad is open.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    KeyLog* log = keyLogOn(scene_);
    auto pump = [this] {
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) {
            // The controller event types are consecutive, so one range test keeps them and leaves
            // other queued events out. The result of handle() is not checked here.
            if (e.type >= SDL_CONTROLLERAXISMOTION && e.type <= SDL_CONTROLLERDEVICEREMAPPED) {
                input_.handle(e, mapping_);
            }
        }
        test::tickFrames(1);
    };
    // Attaching only queues a device event. The pad is still closed until the pump passes that
    // event to the input.
    EXPECT_EQ(SDL_GameControllerFromInstanceID(id), nullptr);
    pump();
    SDL_GameController* pad = SDL_GameControllerFromInstanceID(id);
    ASSERT_NE(pad, nullptr) << "opened as it was plugged in";
    SDL_Joystick* stick = SDL_GameControllerGetJoystick(pad);
    // Down past the mark, a wobble that stays above the lower one, back to rest, then up.
    for (const int y : {20000, 12000, 24000, 0, -30000, 0}) {
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
        SDL_JoystickUpdate();
        pump();
    }
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickUpdate();
    pump();
    // Checked while B is still held, which is why the list ends with a pressed Escape and no
    // release.
    EXPECT_EQ(log->seen, (std::vector<KeyEvent>{{KeyCode::Down, false},
                                                {KeyCode::Down, true},
                                                {KeyCode::Up, false},
                                                {KeyCode::Up, true},
                                                {KeyCode::Escape, false}}));
    SDL_JoystickDetachVirtual(index);
    // The removal event has to reach the input so that it closes the pad before the subsystem is
    // shut down.
    pump();
    EXPECT_EQ(SDL_GameControllerFromInstanceID(id), nullptr) << "closed as it was pulled out";
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST(SdlInputKeys, KeyCodeTable) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode engine;
    };
    // The digit and letter ranges are checked at both ends, for the digit row and the keypad
    // alike. F1 stands for keys the engine has no code for, which give Unknown.
    for (const Case c :
         {Case{SDLK_ESCAPE, KeyCode::Escape}, Case{SDLK_AC_BACK, KeyCode::Escape},
          Case{SDLK_BACKSPACE, KeyCode::Backspace}, Case{SDLK_RETURN, KeyCode::Enter},
          Case{SDLK_0, KeyCode::Digit0}, Case{SDLK_9, KeyCode::Digit9},
          Case{SDLK_KP_0, KeyCode::Digit0}, Case{SDLK_KP_9, KeyCode::Digit9},
          Case{SDLK_a, KeyCode::A}, Case{SDLK_z, KeyCode::Z}, Case{SDLK_F1, KeyCode::Unknown},
          Case{SDLK_TAB, KeyCode::Tab}, Case{SDLK_PAUSE, KeyCode::Pause}}) {
        EXPECT_EQ(SdlInput::keyCodeFor(c.sdl), c.engine) << c.sdl;
    }
    // Tab is the same SDL key with or without Shift, so only the modifier tells BackTab apart. The
    // right Shift is used here, the left one in the focus test.
    EXPECT_EQ(SdlInput::keyCodeFor(SDLK_TAB, KMOD_RSHIFT), KeyCode::BackTab);
}

}  // namespace
}  // namespace engine

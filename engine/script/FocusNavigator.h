// Keyboard and gamepad play over every screen: a focus that moves over the buttons a finger
// could reach, and a key that presses the focused one.
//
// Reachable: a widget with a touch handler that is touchable (touch-enabled, enabled, visible
// up to the root, running, not paused), whose centre lies in the visible area, and that a touch
// at its centre would reach before anything swallows it (so a button under a popup is not
// reachable). One inside a scroll view counts while the scroll view itself can be reached;
// focusing it scrolls it into view. Containers that take touches over from their children
// (scroll views) are lists, not buttons.
//
// Tab and Shift+Tab go through the buttons in reading order (rows top to bottom, each left to
// right), wrapping round; the arrows go to the nearest button in their direction. The first
// navigation key only shows the ring (FocusRing) where the focus is. Enter and Space press the
// focused button: a touch down at its centre on the key's press, up on its release, through hit
// testing, so every rule of the screen holds. Mouse or touch input hides the ring; the next
// navigation key shows it again. Nothing happens while a transition runs.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/Types.h"

namespace engine {

class Scene;
class Widget;

class FocusNavigator {
  public:
    // True when the key is the navigator's (it is then not passed on as a key).
    bool keyDown(KeyCode key);
    bool keyUp(KeyCode key);
    // Mouse or touch input: the ring goes.
    void pointerUsed();
    // Lifts a press still held (the window lost focus).
    void cancelHeld();

    bool isShown() const { return shown_; }
    // The focused widget of the running scene while the ring shows, else nullptr.
    static Widget* focused();
    // The reachable buttons of `scene`, in reading order.
    static std::vector<Widget*> reachable(Scene* scene);

    // The touch id of presses, clear of mouse, finger, script and key-binding ids.
    static constexpr int kTouchId = 1200;

  private:
    void move(KeyCode key);
    bool press();
    void release();

    bool shown_ = false;
    std::optional<Vec2> held_;
    KeyCode heldKey_ = KeyCode::Unknown;
};

}  // namespace engine

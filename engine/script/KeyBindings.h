// Keyboard play: keys bound to taps at named nodes. Pressing a bound key puts a touch down at
// the centre of the node (found by name in the running scene) and releasing it lifts the
// touch, so the tap goes through hit testing like a finger and every rule of the screen holds.
//
// The table is data, one binding a line: "KEY NODE_NAME", KEY as in the script's `key`
// command (0..9, enter, space, ...); '#' starts a comment line.
//
// Keys not bound go to the focus (FocusNavigator): Tab, Shift+Tab and the arrows move it over
// the buttons, Enter and Space press the focused one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/Types.h"
#include "engine/script/FocusNavigator.h"

namespace engine {

class KeyBindings {
  public:
    struct Binding {
        KeyCode key;
        std::string node;
    };

    // On a bad line returns nothing and sets *error to "<fileName>:<line>: <what>".
    static std::optional<KeyBindings> parse(std::string_view text, std::string_view fileName,
                                            std::string* error);
    // Reads a table through FileUtils: nothing for a missing file, one line on stderr for a bad
    // one (the game runs without bindings then).
    static KeyBindings load(std::string_view name);

    const std::vector<Binding>& bindings() const { return bindings_; }
    // The node a key is bound to, nullptr if none.
    const std::string* nodeFor(KeyCode key) const;

    // Key handling for the backend. Returns true when the key is bound or the focus's (the key
    // itself is then not passed on); a bound key whose node is missing does nothing.
    bool keyDown(KeyCode key);
    bool keyUp(KeyCode key);
    // Lifts the touches of keys still held (the window lost focus).
    void cancelHeld();
    // Mouse or touch input: the focus ring hides.
    void pointerUsed() { focus_.pointerUsed(); }
    FocusNavigator& focus() { return focus_; }

    // Touch ids of bound keys start here, clear of mouse and finger ids.
    static constexpr int kFirstTouchId = 1000;

  private:
    struct Held {
        KeyCode key;
        Vec2 point;
    };
    std::vector<Binding> bindings_;
    std::vector<Held> held_;
    FocusNavigator focus_;
};

}  // namespace engine

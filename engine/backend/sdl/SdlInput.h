// SDL input events to engine touches and keys, queued on the Director for the next tick.
//
// The left mouse button is touch 0 (began on press, moved while held, ended on release);
// every SDL finger is a touch of its own (ids from 1); mouse events SDL synthesises from
// fingers are ignored so a finger is never two touches. Window points map to design points
// through the letterbox. The mouse wheel scrolls at the pointer (Director::queueScroll, in
// notches as the system reports them). Escape and the phone's back key are KeyCode::Escape,
// Backspace is KeyCode::Backspace; keys bound to nodes (KeyBindings) become taps instead.
#pragma once

#include <SDL.h>

#include <vector>

#include "engine/backend/sdl/ScreenMapping.h"
#include "engine/core/Events.h"

namespace engine {

class KeyBindings;

class SdlInput {
  public:
    explicit SdlInput(KeyBindings* bindings = nullptr) : bindings_(bindings) {}

    // Returns true when the event was input (and was queued or deliberately dropped).
    bool handle(const SDL_Event& event, const ScreenMapping& mapping);
    // Cancels every touch still down: the window lost focus or was minimised.
    void cancelAll();

    static KeyCode keyCodeFor(SDL_Keycode key);

    static constexpr int kMouseTouchId = 0;

  private:
    struct Finger {
        SDL_FingerID finger;
        int id;
        Vec2 last;
    };
    int fingerTouchId();

    KeyBindings* bindings_;
    bool mouseDown_ = false;
    Vec2 mouseLast_;
    std::vector<Finger> fingers_;
};

}  // namespace engine

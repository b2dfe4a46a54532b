// SDL input events to engine touches and keys, queued on the Director for the next tick.
//
// The left mouse button is touch 0 (began on press, moved while held, ended on release);
// every SDL finger is a touch of its own (ids from 1); mouse events SDL synthesises from
// fingers are ignored so a finger is never two touches. Window points map to design points
// through the letterbox. The mouse wheel scrolls at the pointer (Director::queueScroll, in
// notches as the system reports them). Escape and the phone's back key are KeyCode::Escape,
// Backspace is KeyCode::Backspace; keys bound to nodes (KeyBindings) become taps instead, and
// the keys of the focus move it and press the focused button (Shift+Tab is KeyCode::BackTab).
// Mouse and finger input hides the focus ring.
//
// Game controllers (SDL's game-controller interface) are opened as they are plugged in, at
// start-up too: the d-pad and the left stick are the arrows, A is Enter, B is the back key and
// Start is KeyCode::Pause.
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
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Returns true when the event was input (and was queued or deliberately dropped).
    bool handle(const SDL_Event& event, const ScreenMapping& mapping);
    // Cancels every touch still down: the window lost focus or was minimised.
    void cancelAll();

    // Starts SDL's game-controller system (a window's run calls it): pads already plugged in
    // then arrive as SDL_CONTROLLERDEVICEADDED like those plugged in later. False without one.
    static bool startControllers();

    static KeyCode keyCodeFor(SDL_Keycode key, Uint16 modifiers = KMOD_NONE);
    static KeyCode keyCodeForButton(Uint8 button);

    // A stick held past this much of its travel is an arrow held; back under the lower mark
    // it is let go (so a stick resting near the mark does not flicker).
    static constexpr Sint16 kStickPress = 16384;
    static constexpr Sint16 kStickRelease = 8192;

    static constexpr int kMouseTouchId = 0;

  private:
    struct Finger {
        SDL_FingerID finger;
        int id;
        Vec2 last;
    };
    int fingerTouchId();
    void key(KeyCode code, bool released);
    void stick(SDL_JoystickID pad, bool vertical, Sint16 value);
    void pointer();

    struct Pad {
        SDL_JoystickID id;
        SDL_GameController* controller;
        KeyCode stickX = KeyCode::Unknown;  // the arrow each stick axis holds down
        KeyCode stickY = KeyCode::Unknown;
    };

    KeyBindings* bindings_;
    bool mouseDown_ = false;
    Vec2 mouseLast_;
    std::vector<Finger> fingers_;
    std::vector<Pad> pads_;
};

}  // namespace engine

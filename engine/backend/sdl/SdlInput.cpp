/*
 * Turns SDL events into touches, scrolls and keys queued on the Director. handle() takes one event
 * at a time and sorts it by type; keyboard keys, pad buttons and stick moves then meet in key(),
 * which offers them to the KeyBindings before the Director. What is held down is remembered
 * between events in mouseDown_, fingers_ and pads_, so that repeated presses and releases without
 * a press can be dropped. cancelAll() uses the last places kept there to end open touches without
 * an event.
 */
#include "engine/backend/sdl/SdlInput.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/script/KeyBindings.h"

namespace engine {

// Closes the pads still plugged in. A pad that was removed has already been closed and erased from
// pads_, so no handle is closed twice.
SdlInput::~SdlInput() {
    for (const Pad& pad : pads_) {
        SDL_GameControllerClose(pad.controller);
    }
}

bool SdlInput::startControllers() {
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// Single keys are matched in the switch; digits and letters are then converted by their distance
// from the start of a range. This relies on Digit0 to Digit9 and the letters from A being
// consecutive in KeyCode. SDL's letter keycodes are the lowercase ones whether or not Shift is
// held, so one range is enough.
KeyCode SdlInput::keyCodeFor(SDL_Keycode key, Uint16 modifiers) {
    switch (key) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_TAB:
            return (modifiers & KMOD_SHIFT) != 0 ? KeyCode::BackTab : KeyCode::Tab;
        case SDLK_PAUSE:
            return KeyCode::Pause;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        // SDL numbers keypad 0 after keypad 9, so it falls outside the keypad range below and
        // needs its own case.
        case SDLK_KP_0:
            return KeyCode::Digit0;
        default:
            break;
    }
    // For example SDLK_7 is 7 past SDLK_0 and gives Digit0 + 7.
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (key - SDLK_0));
    }
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + (key - SDLK_KP_1));
    }
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    }
    return KeyCode::Unknown;
}

KeyCode SdlInput::keyCodeForButton(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return KeyCode::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return KeyCode::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return KeyCode::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return KeyCode::Right;
        case SDL_CONTROLLER_BUTTON_A:
            return KeyCode::Enter;
        case SDL_CONTROLLER_BUTTON_B:
            return KeyCode::Escape;
        case SDL_CONTROLLER_BUTTON_START:
            return KeyCode::Pause;
        default:
            return KeyCode::Unknown;
    }
}

// A key the bindings take, by returning true, never reaches the Director. Unknown keys are dropped
// before either sees them.
void SdlInput::key(KeyCode code, bool released) {
    if (code == KeyCode::Unknown) {
        return;
    }
    if (bindings_ != nullptr && (released ? bindings_->keyUp(code) : bindings_->keyDown(code))) {
        return;
    }
    Director::getInstance()->queueKey(code, released);
}

void SdlInput::pointer() {
    if (bindings_ != nullptr) {
        bindings_->pointerUsed();
    }
}

// Turns one axis of a pad into an arrow key with two thresholds. From rest, 20000 on the x axis
// presses Right; 10000 lies between the marks and keeps it held; 8000 is under kStickRelease and
// lets it go. Values from a pad that is not in pads_ are ignored.
void SdlInput::stick(SDL_JoystickID pad, bool vertical, Sint16 value) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [pad](const Pad& p) { return p.id == pad; });
    if (it == pads_.end()) {
        return;
    }
    KeyCode& held = vertical ? it->stickY : it->stickX;
    KeyCode wanted = held;
    const int v = value;
    if (v >= kStickPress) {
        wanted = vertical ? KeyCode::Down : KeyCode::Right;  // SDL's y grows downwards
    } else if (v <= -kStickPress) {
        wanted = vertical ? KeyCode::Up : KeyCode::Left;
    } else if (v > -kStickRelease && v < kStickRelease) {
        wanted = KeyCode::Unknown;
    }
    // An axis reports many values during one movement; a key is sent just when the arrow changes.
    if (wanted == held) {
        return;
    }
    // A stick thrown straight from one side to the other releases the old arrow before pressing
    // the new one, so an axis never holds two opposite arrows.
    if (held != KeyCode::Unknown) {
        key(held, true);
    }
    held = wanted;
    if (held != KeyCode::Unknown) {
        key(held, false);
    }
}

// Counting starts at 1 because 0 is kMouseTouchId. With ids 1 and 3 down, the next finger gets 2.
int SdlInput::fingerTouchId() {
    // The lowest id not in use, so ids stay small however many fingers come and go.
    for (int id = 1;; ++id) {
        const bool used = std::any_of(fingers_.begin(), fingers_.end(),
                                      [id](const Finger& f) { return f.id == id; });
        if (!used) {
            return id;
        }
    }
}

// Dropped input returns true as well; false is left for event types that are not handled here.
bool SdlInput::handle(const SDL_Event& event, const ScreenMapping& mapping) {
    Director* director = Director::getInstance();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
                return true;
            }
            pointer();
            const Vec2 p = mapping.windowToDesign(
                {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                // A second press without a release between them must not begin touch 0 twice.
                if (mouseDown_) {
                    return true;
                }
                mouseDown_ = true;
                director->queueTouch(TouchPhase::Began, kMouseTouchId, p);
            } else {
                // After cancelAll() the button may still be physically down; its later release
                // must not end a touch already cancelled.
                if (!mouseDown_) {
                    return true;
                }
                mouseDown_ = false;
                director->queueTouch(TouchPhase::Ended, kMouseTouchId, p);
            }
            // Kept for cancelAll(), which has no event to take a position from.
            mouseLast_ = p;
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) {
                return true;
            }
            // Moving without the button held counts as pointer use but queues no touch.
            pointer();
            if (!mouseDown_) {
                return true;
            }
            mouseLast_ = mapping.windowToDesign(
                {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)});
            director->queueTouch(TouchPhase::Moved, kMouseTouchId, mouseLast_);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) {
                return true;
            }
            // Taken as the system sends it: with "natural" scrolling the sign is already the
            // player's choice.
            const Vec2 steps{event.wheel.preciseX, event.wheel.preciseY};
            if (steps.x == 0.0f && steps.y == 0.0f) {
                return true;
            }
            pointer();
            const Vec2 p = mapping.windowToDesign(
                {static_cast<float>(event.wheel.mouseX), static_cast<float>(event.wheel.mouseY)});
            director->queueScroll(p, steps);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            pointer();
            // SDL gives finger positions as fractions of the window, while the mapping expects
            // window coordinates: 0.5 across an 800 wide window is 400.
            const Size window = mapping.windowSize();
            const Vec2 p = mapping.windowToDesign(
                {event.tfinger.x * window.width, event.tfinger.y * window.height});
            auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) {
                return f.finger == event.tfinger.fingerId;
            });
            if (event.type == SDL_FINGERDOWN) {
                if (it != fingers_.end()) {
                    return true;
                }
                const int id = fingerTouchId();
                fingers_.push_back({event.tfinger.fingerId, id, p});
                director->queueTouch(TouchPhase::Began, id, p);
            } else if (it != fingers_.end()) {
                if (event.type == SDL_FINGERMOTION) {
                    it->last = p;
                    director->queueTouch(TouchPhase::Moved, it->id, p);
                } else {
                    // Queued before the erase, which invalidates the iterator and frees the id for
                    // the next finger.
                    director->queueTouch(TouchPhase::Ended, it->id, p);
                    fingers_.erase(it);
                }
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool released = event.type == SDL_KEYUP;
            // Auto-repeat is dropped, so holding a key gives one press and one release.
            if (!released && event.key.repeat != 0) {
                return true;
            }
            key(keyCodeFor(event.key.keysym.sym, event.key.keysym.mod), released);
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (controller == nullptr) {
                return true;
            }
            // In this event "which" is a device index, while the other controller events carry the
            // instance id, so the id is asked of the opened controller.
            const SDL_JoystickID id =
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            const bool known =
                std::any_of(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
            if (known) {
                SDL_GameControllerClose(controller);  // opened once already: drop the extra ref
            } else {
                pads_.push_back({id, controller});
            }
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const SDL_JoystickID id = event.cdevice.which;
            auto it =
                std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
            // stick() finds the pad through pads_, so both axes must be centred before the entry
            // is erased. A value of 0 is inside the release range and lets go of whatever arrow is
            // held.
            if (it != pads_.end()) {
                // Arrows the stick held are let go with the pad.
                stick(id, false, 0);
                stick(id, true, 0);
                SDL_GameControllerClose(it->controller);
                pads_.erase(it);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            key(keyCodeForButton(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONUP);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            // The right stick and the triggers are ignored, though still reported as input.
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
                event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                stick(event.caxis.which, event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY,
                      event.caxis.value);
            }
            return true;
        default:
            return false;
    }
}

// Touches end as Cancelled at their last known place. The mouse flag and finger list are then
// reset, so late moves and releases find nothing to act on.
void SdlInput::cancelAll() {
    Director* director = Director::getInstance();
    if (mouseDown_) {
        director->queueTouch(TouchPhase::Cancelled, kMouseTouchId, mouseLast_);
        mouseDown_ = false;
    }
    for (const Finger& f : fingers_) {
        director->queueTouch(TouchPhase::Cancelled, f.id, f.last);
    }
    fingers_.clear();
    if (bindings_ != nullptr) {
        bindings_->cancelHeld();
    }
}

}  // namespace engine

#include "engine/backend/sdl/SdlInput.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/script/KeyBindings.h"

namespace engine {

KeyCode SdlInput::keyCodeFor(SDL_Keycode key) {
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
            return KeyCode::Tab;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_KP_0:
            return KeyCode::Digit0;
        default:
            break;
    }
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

bool SdlInput::handle(const SDL_Event& event, const ScreenMapping& mapping) {
    Director* director = Director::getInstance();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
                return true;
            }
            const Vec2 p = mapping.windowToDesign(
                {static_cast<float>(event.button.x), static_cast<float>(event.button.y)});
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                if (mouseDown_) {
                    return true;
                }
                mouseDown_ = true;
                director->queueTouch(TouchPhase::Began, kMouseTouchId, p);
            } else {
                if (!mouseDown_) {
                    return true;
                }
                mouseDown_ = false;
                director->queueTouch(TouchPhase::Ended, kMouseTouchId, p);
            }
            mouseLast_ = p;
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) {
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
            const Vec2 p = mapping.windowToDesign(
                {static_cast<float>(event.wheel.mouseX), static_cast<float>(event.wheel.mouseY)});
            director->queueScroll(p, steps);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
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
                    director->queueTouch(TouchPhase::Ended, it->id, p);
                    fingers_.erase(it);
                }
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool released = event.type == SDL_KEYUP;
            if (!released && event.key.repeat != 0) {
                return true;
            }
            const KeyCode code = keyCodeFor(event.key.keysym.sym);
            if (code == KeyCode::Unknown) {
                return true;
            }
            if (bindings_ != nullptr &&
                (released ? bindings_->keyUp(code) : bindings_->keyDown(code))) {
                return true;
            }
            director->queueKey(code, released);
            return true;
        }
        default:
            return false;
    }
}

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

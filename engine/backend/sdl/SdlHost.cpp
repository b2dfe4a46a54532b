#include "engine/backend/sdl/SdlHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/backend/headless/HeadlessHost.h"
#include "engine/backend/sdl/MixerAudioPlayer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlServices.h"
#include "engine/core/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/Audio.h"

namespace engine {

namespace {

// A stall (a window being dragged, a debugger) must not move game time by seconds at once.
constexpr float kMaxFrameSeconds = 0.25f;
// The longest wait for nothing: a second, so that whatever SDL says without an event (the
// window's state) is looked at now and then.
constexpr double kMaxIdleSeconds = 1.0;

double secondsNow() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// With no display SDL falls back to drivers that show nothing; a window nobody can see would
// only spin. (A driver asked for by name, as the tests do, is taken as meant.)
bool hasNoDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return std::getenv("SDL_VIDEODRIVER") == nullptr && driver != nullptr &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
            std::strcmp(driver, "evdev") == 0);
}

}  // namespace

std::pair<int, int> fitWindowToDesktop(int usableWidth, int usableHeight) {
    const auto [frameWidth, frameHeight] = defaultFrame();
    const double designWidth = frameWidth;
    const double designHeight = frameHeight;
    int h = static_cast<int>(std::lround(usableHeight * 0.9));
    int w = static_cast<int>(std::lround(h * designWidth / designHeight));
    if (w > usableWidth) {
        w = usableWidth;
        h = static_cast<int>(std::lround(w * designHeight / designWidth));
    }
    return {std::max(w, 1), std::max(h, 1)};
}

bool SdlHost::open(Application& app, const HostOptions& options) {
    if (!session_.start()) {
        return false;
    }
    if (hasNoDisplay()) {
        std::fprintf(stderr,
                     "%s: no display to open a window on (set DISPLAY, or run with "
                     "--headless)\n",
                     logPrefix());
        return false;
    }
    app.initGLContextAttrs();
    std::pair<int, int> size = defaultFrame();
    std::optional<WindowState> remembered;
    if (options.window) {
        size = *options.window;
    } else {
        statePath_ = WindowState::defaultPath();
        remembered = WindowState::load(statePath_);
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            size = fitWindowToDesktop(usable.w, usable.h);
        }
        if (remembered) {
            size = {remembered->width, remembered->height};
        }
    }
    if (!session_.open(size, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE,
                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
        return false;
    }
    state_.width = size.first;
    state_.height = size.second;
    if (remembered) {
        restoreWindow(*remembered);
    }
    session_.setEventFilter([this](const SDL_Event& event) { return windowEvent(event); });
    setUrlOpener(std::make_unique<SdlUrlOpener>());
    setAudioPlayer(MixerAudioPlayer::create());
    observer_ = options.frameObserver;
    return true;
}

void SdlHost::restoreWindow(const WindowState& state) {
    SDL_Window* window = session_.window();
    if (state.positioned) {
        // Only onto a display that is still there: a window is never put out of reach.
        const SDL_Rect place{state.x, state.y, state.width, state.height};
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(i, &bounds) == 0 &&
                SDL_HasIntersection(&place, &bounds) == SDL_TRUE) {
                SDL_SetWindowPosition(window, state.x, state.y);
                state_.x = state.x;
                state_.y = state.y;
                state_.positioned = true;
                break;
            }
        }
    }
    if (state.fullscreen) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

bool SdlHost::windowEvent(const SDL_Event& event) {
    SDL_Window* window = session_.window();
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (event.type == SDL_KEYDOWN) {
        const SDL_Keycode key = event.key.keysym.sym;
        const bool altEnter =
            (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT) != 0;
        if (key == SDLK_F11 || altEnter) {
            if (event.key.repeat == 0) {
                SDL_SetWindowFullscreen(window, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            }
            swallowRelease_ = key;
            return true;
        }
    } else if (event.type == SDL_KEYUP && event.key.keysym.sym == swallowRelease_) {
        swallowRelease_ = SDLK_UNKNOWN;
        return true;
    } else if (event.type == SDL_WINDOWEVENT && !fullscreen &&
               (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) == 0) {
        // The place to come back to is the window's own, not the desktop it filled.
        if (event.window.event == SDL_WINDOWEVENT_MOVED) {
            state_.x = event.window.data1;
            state_.y = event.window.data2;
            state_.positioned = true;
        } else if (event.window.event == SDL_WINDOWEVENT_RESIZED) {
            state_.width = event.window.data1;
            state_.height = event.window.data2;
        }
    }
    return false;
}

void SdlHost::launched(KeyBindings* bindings) {
    session_.launched();
    Director* director = Director::getInstance();
    director->setRenderer(&session_.renderer());
    input_.emplace(bindings);
    // Play goes on with keys and mouse where no pad can be used.
    SdlInput::startControllers();
    pacer_.setInterval(director->getAnimationInterval());
}

void SdlHost::pumpEvents(const std::function<void(HostEvent)>& report) {
    frame_.start = secondsNow();
    frame_.presented = frame_.start;
    presentTook_ = 0.0;
    session_.pumpEvents(report, &*input_);
}

void SdlHost::cancelInput() {
    input_->cancelAll();
}

std::optional<float> SdlHost::frameTime() {
    const Uint64 now = SDL_GetPerformanceCounter();
    // A wait for the next due timer is game time, not a stall.
    const float dt = !ticked_ ? kFrameStep
                              : std::min(kMaxFrameSeconds + allowance_,
                                         static_cast<float>(now - last_) /
                                             static_cast<float>(SDL_GetPerformanceFrequency()));
    allowance_ = 0.0f;
    last_ = now;
    if (!Director::getInstance()->isAnimating()) {
        // Stopped in the background: nothing to draw, wait for the way back.
        SDL_WaitEventTimeout(nullptr, 100);
        return std::nullopt;
    }
    ticked_ = true;
    return dt;
}

void SdlHost::present() {
    const double presentStart = secondsNow();
    session_.present();
    frame_.presented = secondsNow();
    presentTook_ = frame_.presented - presentStart;
    if (observer_) {
        observer_(frame_);
    }
}

void SdlHost::pace() {
    // The driver's vsync flag is not trusted (the software renderer on the offscreen driver
    // reports it and does not wait): every frame is paced by the time its present took.
    pacer_.setInterval(Director::getInstance()->getAnimationInterval());
    const double sleep = pacer_.sleepAfterPresent(frame_.presented, presentTook_);
    const double interval = pacer_.getInterval();
    if (idleFor_ <= interval) {
        sleepPrecisely(sleep);
        return;
    }
    // Nothing moves until the next timer: wait for it, or for the first event (input, the
    // window shown again), rather than drawing the same frame again and again. The wake-up
    // lands on the frame rhythm so the frames after it are paced as before.
    const double wait = std::min(idleFor_, kMaxIdleSeconds);
    const double frames = std::max(1.0, std::floor(wait / interval));
    const double until = frame_.presented + sleep + (frames - 1.0) * interval;
    for (;;) {
        const double left = until - secondsNow();
        if (left <= 0.0) {
            break;
        }
        // Whole milliseconds, rounded down: the rest is slept precisely.
        const int ms = static_cast<int>(left * 1000.0);
        if (ms <= 0) {
            sleepPrecisely(left);
            break;
        }
        if (SDL_WaitEventTimeout(nullptr, ms) != 0) {
            break;  // an event: the next frame handles it at once
        }
    }
    allowance_ = static_cast<float>(wait);
    pacer_.restart();
}

bool SdlHost::screenshot(const std::string& file, std::string* error) {
    return session_.screenshot(file, error);
}

void SdlHost::close() {
    if (SDL_Window* window = session_.window(); !statePath_.empty() && window != nullptr) {
        const Uint32 flags = SDL_GetWindowFlags(window);
        state_.fullscreen = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if ((flags &
             (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) == 0) {
            SDL_GetWindowPosition(window, &state_.x, &state_.y);
            SDL_GetWindowSize(window, &state_.width, &state_.height);
            state_.positioned = true;
        }
        state_.save(statePath_);
    }
    session_.close();
}

int runHost(Application& app, const HostOptions& options) {
    if (options.headless) {
        HeadlessHost host;
        return runHost(host, app, options);
    }
    SdlHost host;
    return runHost(host, app, options);
}

}  // namespace engine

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
    if (options.window) {
        size = *options.window;
    } else if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        size = fitWindowToDesktop(usable.w, usable.h);
    }
    if (!session_.open(size, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE,
                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
        return false;
    }
    setUrlOpener(std::make_unique<SdlUrlOpener>());
    setAudioPlayer(MixerAudioPlayer::create());
    observer_ = options.frameObserver;
    return true;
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
    const float dt = !ticked_ ? kFrameStep
                              : std::min(kMaxFrameSeconds,
                                         static_cast<float>(now - last_) /
                                             static_cast<float>(SDL_GetPerformanceFrequency()));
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
    sleepPrecisely(pacer_.sleepAfterPresent(frame_.presented, presentTook_));
}

bool SdlHost::screenshot(const std::string& file, std::string* error) {
    return session_.screenshot(file, error);
}

void SdlHost::close() {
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

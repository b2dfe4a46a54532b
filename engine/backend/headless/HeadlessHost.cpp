#include "engine/backend/headless/HeadlessHost.h"

#include <SDL.h>

#include <cmath>
#include <memory>

#include "engine/backend/headless/RecordingUrlOpener.h"
#include "engine/core/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/UrlOpener.h"
#include "engine/script/KeyBindings.h"

namespace engine {

std::int64_t VirtualWallClock::nowSeconds() const {
    // Frames of 1/60 s add up a hair off whole seconds: a second of frames is a whole second.
    return start_ + static_cast<std::int64_t>(std::floor(elapsed_ + 1e-6));
}

HeadlessHost::~HeadlessHost() {
    restoreClock();
}

bool HeadlessHost::open(Application& app, const HostOptions& options) {
    // The same pixels on every machine: no display, the software rasteriser.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Draw straight into the offscreen framebuffer, not through a GL texture behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!session_.start()) {
        return false;
    }
    app.initGLContextAttrs();
    if (!session_.open(options.window.value_or(defaultFrame()),
                       SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN, 0)) {
        return false;
    }
    checkDamage_ = options.checkDamage;
    setUrlOpener(std::make_unique<headless::RecordingUrlOpener>());
    clock_ = VirtualWallClock(wallClock().nowSeconds());
    previousClock_ = &wallClock();
    setWallClock(&clock_);
    return true;
}

std::optional<float> HeadlessHost::frameTime() {
    clock_.advance(kFrameStep);
    return kFrameStep;
}

void HeadlessHost::restoreClock() {
    if (previousClock_ != nullptr) {
        setWallClock(previousClock_);
        previousClock_ = nullptr;
    }
}

void HeadlessHost::launched(KeyBindings* bindings) {
    // Nothing is drawn but screenshots, so the director gets no renderer (unless every frame
    // is to be checked).
    session_.launched();
    bindings_ = bindings;
    if (checkDamage_) {
        damageCheck_ = std::make_unique<DamageCheck>(session_.renderer());
        Director::getInstance()->setRenderer(damageCheck_.get());
    }
}

void HeadlessHost::pumpEvents(const std::function<void(HostEvent)>& report) {
    // The system's own events still count (an interrupt quits); its input does not.
    session_.pumpEvents(report, nullptr);
}

void HeadlessHost::cancelInput() {
    if (bindings_ != nullptr) {
        bindings_->cancelHeld();
    }
}

bool HeadlessHost::screenshot(const std::string& file, std::string* error) {
    return session_.screenshot(file, error);
}

std::string HeadlessHost::failure() const {
    if (!checkDamage_) {
        return {};
    }
    if (!damageCheck_ || !damageCheck_->ready()) {
        return "cannot check damage: no second window";
    }
    return damageCheck_->getFailure();
}

void HeadlessHost::close() {
    if (damageCheck_) {
        Director* director = Director::peekInstance();
        if (director != nullptr && director->getRenderer() == damageCheck_.get()) {
            director->setRenderer(nullptr);
        }
        damageCheck_.reset();
    }
    restoreClock();
    session_.close();
}

}  // namespace engine

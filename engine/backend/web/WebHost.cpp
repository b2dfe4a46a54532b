#include "engine/backend/web/WebHost.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "engine/backend/sdl/MixerAudioPlayer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlServices.h"
#include "engine/core/Context.h"
#include "engine/core/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/Audio.h"
#include "engine/platform/SettingsStore.h"

namespace engine {

namespace {

// The page's side (web/index.html): it fits the canvas to the game's shape, hides its loading
// screen at the first frame and saves the data folder to IndexedDB.
EM_JS(void, tellGameShape, (int width, int height), {
    if (Module.setGameShape)
        Module.setGameShape(width, height);
});
EM_JS(void, tellStarted, (), { Module.started = true; });
EM_JS(void, tellFirstFrame, (), {
    if (Module.onFirstFrame)
        Module.onFirstFrame();
});
EM_JS(void, askDataSync, (), {
    if (Module.syncData)
        Module.syncData();
});

// A tab in the background gets no frames; its first frame back must not jump by minutes.
constexpr float kMaxFrameSeconds = 0.25f;

// The canvas' size on the page (CSS pixels), which the page fits to the game's shape.
std::pair<int, int> canvasSize() {
    double w = 0.0;
    double h = 0.0;
    if (emscripten_get_element_css_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS ||
        w < 1.0 || h < 1.0) {
        return defaultFrame();
    }
    return {static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
}

// The run of the page, from its start until its end.
HostRun*& pageRun() {
    static HostRun* run = nullptr;
    return run;
}

void frameCallback(void* run) {
    auto* hostRun = static_cast<HostRun*>(run);
    if (!hostRun->frame()) {
        emscripten_cancel_main_loop();
        pageRun() = nullptr;
        hostRun->finish();
    }
}

}  // namespace

bool WebHost::open(Application& app, const HostOptions& options) {
    if (!session_.start()) {
        return false;
    }
    app.initGLContextAttrs();
    // The page keeps the canvas at the game's shape.
    const auto [designWidth, designHeight] = defaultFrame();
    tellGameShape(designWidth, designHeight);
    const std::pair<int, int> size = options.window ? *options.window : canvasSize();
    if (!session_.open(size, SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE,
                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
        return false;
    }
    // SDL opens links in a new tab.
    setUrlOpener(std::make_unique<SdlUrlOpener>());
    // The browser lets the sound start on the first touch, click or key.
    setAudioPlayer(MixerAudioPlayer::create());
    SettingsStore::setFlushObserver(syncDataFolder);
    observer_ = options.frameObserver;
    return true;
}

void WebHost::launched(KeyBindings* bindings) {
    session_.launched();
    // Drawing by damage is measured and checked for the desktop's window only: the page keeps
    // drawing every frame whole, as it was built and tested.
    session_.renderer().setDamageTracking(false);
    Director::getInstance()->setRenderer(&session_.renderer());
    input_.emplace(bindings);
}

void WebHost::pumpEvents(const std::function<void(HostEvent)>& report) {
    session_.pumpEvents(report, &*input_);
}

void WebHost::cancelInput() {
    input_->cancelAll();
}

std::optional<float> WebHost::frameTime() {
    const double now = emscripten_get_now();
    const float dt = !ticked_
                         ? kFrameStep
                         : std::min(kMaxFrameSeconds, static_cast<float>((now - last_) / 1000.0));
    last_ = now;
    if (!Director::getInstance()->isAnimating()) {
        return std::nullopt;
    }
    ticked_ = true;
    return dt;
}

void WebHost::present() {
    FrameTiming timing;
    timing.start = last_ / 1000.0;
    session_.present();
    if (!presented_) {
        presented_ = true;
        tellFirstFrame();
    }
    timing.presented = emscripten_get_now() / 1000.0;
    if (observer_) {
        observer_(timing);
    }
}

bool WebHost::screenshot(const std::string& file, std::string* error) {
    return session_.screenshot(file, error);
}

void WebHost::close() {
    SettingsStore::setFlushObserver(nullptr);
    session_.close();
}

void syncDataFolder() {
    askDataSync();
}

int runHost(Application& app, const HostOptions& options) {
    // The run outlives this call: the browser calls its frames after main has returned (the
    // caller keeps `app` and `options` alive).
    static std::unique_ptr<WebHost> host;
    static std::unique_ptr<HostRun> run;
    host = std::make_unique<WebHost>();
    run = std::make_unique<HostRun>(*host, app, options);
    if (!run->start()) {
        return 1;
    }
    pageRun() = run.get();
    tellStarted();
    emscripten_set_main_loop_arg(frameCallback, run.get(), 0, 0);
    return 0;
}

}  // namespace engine

// The page was hidden (another tab, a phone's home screen, a closing tab) or shown again: the
// game goes to the background and back, as an app on a phone does. Going, it stops, and what
// was set is committed and saved.
extern "C" EMSCRIPTEN_KEEPALIVE void velomind_page_hidden() {
    if (engine::HostRun* run = engine::pageRun()) {
        run->report(engine::HostEvent::Background);
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE void velomind_page_shown() {
    if (engine::HostRun* run = engine::pageRun()) {
        run->report(engine::HostEvent::Foreground);
    }
}

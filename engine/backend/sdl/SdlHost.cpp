#include "engine/backend/sdl/SdlHost.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/backend/headless/HeadlessResourceProvider.h"
#include "engine/backend/headless/RecordingUrlOpener.h"
#include "engine/script/KeyBindings.h"
#include "engine/script/ScriptRunner.h"
#include "engine/backend/sdl/FramePacer.h"
#include "engine/backend/sdl/MixerAudioPlayer.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlServices.h"
#include "engine/core/Director.h"
#include "engine/platform/Ads.h"
#include "engine/platform/Application.h"
#include "engine/platform/Audio.h"
#include "engine/platform/Language.h"
#include "engine/platform/SettingsStore.h"

namespace engine {

namespace {

constexpr float kDesignWidth = 640.0f;
constexpr float kDesignHeight = 1136.0f;
constexpr float kVirtualStep = 1.0f / 60.0f;
// A stall (a window being dragged, a debugger) must not move game time by seconds at once.
constexpr float kMaxFrameSeconds = 0.25f;

struct SdlSession {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;

    ~SdlSession() {
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
        if (TTF_WasInit() != 0) {
            TTF_Quit();
        }
        IMG_Quit();
        SDL_Quit();
    }
};

Size drawableSize(SDL_Renderer* renderer) {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Size windowSize(SDL_Window* window) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void updateMapping(ScreenMapping& mapping, const SdlSession& s) {
    mapping.setOutput(drawableSize(s.renderer), windowSize(s.window));
}

}  // namespace

std::pair<int, int> fitWindowToDesktop(int usableWidth, int usableHeight) {
    int h = static_cast<int>(std::lround(usableHeight * 0.9));
    int w = static_cast<int>(std::lround(h * kDesignWidth / kDesignHeight));
    if (w > usableWidth) {
        w = usableWidth;
        h = static_cast<int>(std::lround(w * kDesignHeight / kDesignWidth));
    }
    return {std::max(w, 1), std::max(h, 1)};
}

int runHost(Application& app, const HostOptions& options) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // A finger is a touch and the mouse is a touch: neither is also reported as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (options.headless) {
        // The same pixels on every machine: no display, the software rasteriser.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        // Draw straight into the offscreen framebuffer, not through a GL texture behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }

    SdlSession s;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "velomind: cannot start the video system: %s\n", SDL_GetError());
        return 1;
    }
    // With no display SDL falls back to drivers that show nothing; a window nobody can see
    // would only spin. (A driver asked for by name, as the tests do, is taken as meant.)
    if (const char* driver = SDL_GetCurrentVideoDriver();
        !options.headless && std::getenv("SDL_VIDEODRIVER") == nullptr && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "evdev") == 0)) {
        std::fprintf(stderr,
                     "velomind: no display to open a window on (set DISPLAY, or run with "
                     "--headless)\n");
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    if (TTF_WasInit() == 0) {
        TTF_Init();
    }

    app.initGLContextAttrs();

    std::pair<int, int> size{640, 1136};
    if (options.window) {
        size = *options.window;
    } else if (!options.headless) {
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            size = fitWindowToDesktop(usable.w, usable.h);
        }
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    s.window = SDL_CreateWindow("Velomind", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                size.first, size.second, flags);
    if (s.window == nullptr) {
        std::fprintf(stderr, "velomind: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    if (!options.headless) {
        s.renderer =
            SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
    if (s.renderer == nullptr) {
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (s.renderer == nullptr) {
        std::fprintf(stderr, "velomind: cannot draw in the window: %s\n", SDL_GetError());
        return 1;
    }
    // The drawable's pixels are the frame: on a high-density screen more than the window's
    // coordinates.
    const Size frame = drawableSize(s.renderer);
    Director* director = Director::getInstance();
    director->setView(View::create(frame.width, frame.height));

    setResourceProvider(std::make_unique<HeadlessResourceProvider>(SdlRenderer::defaultFontPath()));
    setSystemLocaleSource(sdlPreferredLocales);
    if (options.headless) {
        setUrlOpener(std::make_unique<headless::RecordingUrlOpener>());
    } else {
        setUrlOpener(std::make_unique<SdlUrlOpener>());
        setAudioPlayer(MixerAudioPlayer::create());
    }

    int status = 0;
    bool quit = false;
    if (!app.applicationDidFinishLaunching()) {
        std::fprintf(stderr, "velomind: the first scene could not be built\n");
        status = 1;
        quit = true;
    }

    ScreenMapping mapping;
    mapping.setFrame(frame);
    View* view = director->getView();
    mapping.setView(view->getVisibleSize(), view->getScaleX(), view->getScaleY());
    updateMapping(mapping, s);

    SdlRenderer renderer(s.renderer);
    renderer.setMapping(mapping);
    if (SDL_RendererInfo info;
        SDL_GetRendererInfo(s.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        // Pictures filtered as the window's GPU renderer filters them (screenshots).
        renderer.setFilterInSoftware(true);
    }
    if (!options.headless) {
        director->setRenderer(&renderer);
    }
    KeyBindings bindings =
        options.keyBindings.empty() ? KeyBindings() : KeyBindings::load(options.keyBindings);
    SdlInput input(&bindings);

    auto shoot = [&](const std::string& file, std::string* error) {
        renderer.render(director->getRunningScene());
        return renderer.writeScreenshot(file, error);
    };
    std::unique_ptr<ScriptRunner> runner;
    if (options.script) {
        ScriptRunner::Hooks hooks;
        hooks.screenshot = shoot;
        hooks.keyBindings = &bindings;
        runner = std::make_unique<ScriptRunner>(*options.script, hooks);
    }

    bool inBackground = false;
    auto toBackground = [&] {
        if (!inBackground) {
            inBackground = true;
            input.cancelAll();
            app.applicationDidEnterBackground();
        }
    };
    auto toForeground = [&] {
        if (inBackground) {
            inBackground = false;
            app.applicationWillEnterForeground();
        }
    };
    auto finishWithScreenshot = [&] {
        if (options.screenshot.empty()) {
            return;
        }
        std::string error;
        if (!shoot(options.screenshot, &error)) {
            std::fprintf(stderr, "velomind: cannot write %s: %s\n", options.screenshot.c_str(),
                         error.c_str());
            status = 1;
        }
    };

    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    const auto secondsNow = [ticksPerSecond] {
        return static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerSecond;
    };
    // The driver's vsync flag is not trusted (the software renderer on the offscreen driver
    // reports it and does not wait): every windowed frame is paced by the time its present took.
    FramePacer pacer(director->getAnimationInterval());
    Uint64 last = SDL_GetPerformanceCounter();
    bool first = true;
    while (!quit && !director->hasEnded()) {
        const double frameStart = secondsNow();
        double presented = frameStart;
        double presentTook = 0.0;
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            switch (event.type) {
                case SDL_QUIT:
                    quit = true;
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    toBackground();
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    toForeground();
                    break;
                case SDL_WINDOWEVENT:
                    switch (event.window.event) {
                        case SDL_WINDOWEVENT_MINIMIZED:
                            toBackground();
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_SHOWN:
                            toForeground();
                            break;
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            input.cancelAll();
                            break;
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            updateMapping(mapping, s);
                            renderer.setMapping(mapping);
                            break;
                        default:
                            break;
                    }
                    break;
                default:
                    if (!options.headless) {
                        input.handle(event, mapping);
                    }
                    break;
            }
        }
        if (quit) {
            break;
        }

        float dt = kVirtualStep;
        if (!options.headless) {
            const Uint64 now = SDL_GetPerformanceCounter();
            dt = first ? kVirtualStep
                       : std::min(kMaxFrameSeconds,
                                  static_cast<float>(now - last) /
                                      static_cast<float>(SDL_GetPerformanceFrequency()));
            last = now;
            if (!director->isAnimating()) {
                // Stopped in the background: nothing to draw, wait for the way back.
                SDL_WaitEventTimeout(nullptr, 100);
                continue;
            }
        }
        director->tick(dt);
        if (!options.headless) {
            if (first && !runner && !options.screenshot.empty()) {
                finishWithScreenshot();
                quit = true;
            }
            const double presentStart = secondsNow();
            SDL_RenderPresent(s.renderer);
            presented = secondsNow();
            presentTook = presented - presentStart;
            if (options.frameObserver) {
                options.frameObserver(FrameTiming{frameStart, presented});
            }
        }
        first = false;

        if (runner) {
            const auto state = runner->step(dt);
            if (state == ScriptRunner::Status::Failed) {
                std::fprintf(stderr, "%s\n", runner->failure().c_str());
                status = 1;
                break;
            }
            if (state == ScriptRunner::Status::Finished) {
                // A script that ends in a window leaves the game running unless it quit or
                // a screenshot was asked for; headless runs always end with the script.
                finishWithScreenshot();
                if (options.headless || !options.screenshot.empty() || runner->quitRequested()) {
                    break;
                }
                runner.reset();
            }
        } else if (options.headless) {
            finishWithScreenshot();
            break;
        }

        if (!options.headless && !quit) {
            pacer.setInterval(director->getAnimationInterval());
            sleepPrecisely(pacer.sleepAfterPresent(presented, presentTook));
        }
    }

    if (SettingsStore* store = SettingsStore::getInstance()) {
        store->flush();
    }
    director->setRenderer(nullptr);
    // Services whose objects hold nodes go before the scenes do.
    setAds(nullptr);
    Director::resetInstance();
    setAudioPlayer(nullptr);
    setUrlOpener(nullptr);
    setSystemLocaleSource({});
    setResourceProvider(nullptr);
    return status;
}

}  // namespace engine

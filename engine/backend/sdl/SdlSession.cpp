#include "engine/backend/sdl/SdlSession.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/backend/sdl/SdlResourceProvider.h"
#include "engine/backend/sdl/SdlServices.h"
#include "engine/core/Context.h"
#include "engine/core/Director.h"
#include "engine/platform/Language.h"

namespace engine {

namespace {

// Counted in pixels, while windowSize() counts window coordinates; the mapping needs both to
// relate the two on high-density screens.
Size drawableSize(SDL_Renderer* renderer) {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

bool isSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// An "accelerated" GL renderer that rasterises on the CPU (Mesa's llvmpipe and softpipe, as on
// Xvfb or a machine without a GPU driver) pays for every pixel of every frame it shows, as
// SDL's own software renderer does, but cannot show a part of a frame: there the software
// renderer, which updates only the damaged rectangle of the window, is cheaper.
bool rasterisesOnCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    auto* getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (name == nullptr) {
        return false;
    }
    const std::string renderer_name(reinterpret_cast<const char*>(name));
    for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
        if (renderer_name.find(cpu) != std::string::npos) {
            return true;
        }
    }
    return false;
}

Size windowSize(SDL_Window* window) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace

// Goes from dependent to owner: textures, renderer, window, then the libraries. Each step checks
// what exists, so a session that failed halfway through start() or open() is also cleaned up.
SdlSession::~SdlSession() {
    drawing_.reset();  // its textures belong to the renderer
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    // A session that never started must not shut down SDL, which other code may be using.
    if (!started_) {
        return;
    }
    if (TTF_WasInit() != 0) {
        TTF_Quit();
    }
    IMG_Quit();
    SDL_Quit();
}

bool SdlSession::start() {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // A finger is a touch and the mouse is a touch: neither is also reported as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // With neither an X nor a Wayland display named, a Wayland probe can only fail, and says
    // so on stderr ("XDG_RUNTIME_DIR is invalid ...") before the game's own line: the probe is
    // left out. A driver the user or the host named is kept.
    // (A desktop's concern only: a browser or a phone has its own single driver.)
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    if (std::getenv("SDL_VIDEODRIVER") == nullptr && SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr &&
        std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen,dummy");
    }
#endif
    started_ = true;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "%s: cannot start the video system: %s\n", logPrefix(),
                     SDL_GetError());
        return false;
    }
    IMG_Init(IMG_INIT_PNG);
    if (TTF_WasInit() == 0) {
        TTF_Init();
    }
    return true;
}

bool SdlSession::open(std::pair<int, int> size, Uint32 windowFlags, Uint32 rendererFlags) {
    window_ = SDL_CreateWindow(Context::current().identity().title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, size.first, size.second, windowFlags);
    if (window_ == nullptr) {
        std::fprintf(stderr, "%s: cannot open a window: %s\n", logPrefix(), SDL_GetError());
        return false;
    }
    if (rendererFlags != 0) {
        renderer_ = SDL_CreateRenderer(window_, -1, rendererFlags);
        // A driver the user named is kept.
        if (renderer_ != nullptr && std::getenv("SDL_RENDER_DRIVER") == nullptr &&
            rasterisesOnCpu(renderer_)) {
            SDL_DestroyRenderer(renderer_);
            // The window's pixels in plain memory, not in a GL texture drawn on the CPU again.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer_ = nullptr;
        }
    }
    if (renderer_ == nullptr) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        std::fprintf(stderr, "%s: cannot draw in the window: %s\n", logPrefix(), SDL_GetError());
        return false;
    }
    frame_ = drawableSize(renderer_);
    Director::getInstance()->setView(View::create(frame_.width, frame_.height));
    setResourceProvider(std::make_unique<SdlResourceProvider>(SdlRenderer::defaultFontPath()));
    setSystemLocaleSource(sdlPreferredLocales);
    return true;
}

void SdlSession::launched() {
    mapping_.setFrame(frame_);
    View* view = Director::getInstance()->getView();
    mapping_.setView(view->getVisibleSize(), view->getScaleX(), view->getScaleY());
    mapping_.setOutput(drawableSize(renderer_), windowSize(window_));
    drawing_ = std::make_unique<SdlRenderer>(renderer_);
    drawing_->setMapping(mapping_);
    if (isSoftware(renderer_)) {
        // Pictures filtered as the window's GPU renderer filters them (screenshots).
        drawing_->setFilterInSoftware(true);
        // The window's surface keeps what was drawn: damage goes straight into it.
        softwareWindow_ = SDL_GetWindowSurface(window_) != nullptr;
        drawing_->setTargetKeepsFrame(softwareWindow_);
    }
}

void SdlSession::updateMapping() {
    mapping_.setOutput(drawableSize(renderer_), windowSize(window_));
    if (drawing_) {
        drawing_->setMapping(mapping_);
    }
}

void SdlSession::pumpEvents(const std::function<void(HostEvent)>& report, SdlInput* input) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (filter_ && filter_(event)) {
            continue;
        }
        switch (event.type) {
            case SDL_QUIT:
                report(HostEvent::Quit);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                report(HostEvent::Background);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                report(HostEvent::Foreground);
                break;
            case SDL_RENDER_TARGETS_RESET:
                if (drawing_) {
                    drawing_->lose(SdlRenderer::Lost::TargetContents);
                }
                break;
            case SDL_RENDER_DEVICE_RESET:
                if (drawing_) {
                    drawing_->lose(SdlRenderer::Lost::AllTextures);
                }
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                        report(HostEvent::Background);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        report(HostEvent::Foreground);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        report(HostEvent::FocusLost);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        report(HostEvent::FocusGained);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        updateMapping();
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        exposed_ = true;
                        break;
                    default:
                        break;
                }
                break;
            default:
                if (input != nullptr) {
                    input->handle(event, mapping_);
                }
                break;
        }
    }
}

bool SdlSession::present() {
    // A frame like the last one is not shown again: the window still shows it. (After a
    // present the window's buffer is undefined, so an exposed window gets the kept frame.)
    if (drawing_ && !drawing_->frameChanged() && !exposed_) {
        return false;
    }
    if (drawing_ && !drawing_->frameChanged()) {
        drawing_->showKeptFrame();
    }
    if (softwareWindow_ && !exposed_) {
        // Only the pixels that changed go to the screen.
        const SDL_Rect damage = drawing_->getLastDamage();
        SDL_RenderFlush(renderer_);
        if (damage.w > 0 && damage.h > 0 &&
            SDL_UpdateWindowSurfaceRects(window_, &damage, 1) == 0) {
            return true;
        }
    }
    exposed_ = false;
    SDL_RenderPresent(renderer_);
    return true;
}

// Draws the scene afresh, since the back buffer's contents are undefined after a present. Needs
// launched() to have created drawing_.
bool SdlSession::screenshot(const std::string& file, std::string* error) {
    drawing_->render(Director::getInstance()->getRunningScene());
    return drawing_->writeScreenshot(file, error);
}

void SdlSession::close() {
    setSystemLocaleSource({});
    setResourceProvider(nullptr);
}

}  // namespace engine

// The SDL side both hosts run on: the video system with SDL_image and SDL_ttf, one window
// (shown, or hidden on the offscreen driver) and its renderer, the SdlRenderer that draws the
// running scene into it, the mapping from window points to design points, and the event pump.
// The host decides the hints, the window's flags and what it does with input; the session
// shuts everything down in reverse when it goes.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/backend/host/Host.h"
#include "engine/backend/sdl/ScreenMapping.h"

namespace engine {

class SdlInput;
class SdlRenderer;

class SdlSession {
  public:
    SdlSession() = default;
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;

    // Starts the video system (after the hints every host sets and the host's own), SDL_image
    // and SDL_ttf. False after one line on stderr.
    bool start();
    // The window at `size` with `windowFlags`, its renderer (`rendererFlags` first unless 0,
    // then the software renderer), the view at the drawable's pixels (on a high-density screen
    // more than the window's coordinates), and the services SDL gives both hosts: picture and
    // text measures, the device language. False after one line on stderr.
    bool open(std::pair<int, int> size, Uint32 windowFlags, Uint32 rendererFlags);
    // After launching, when the view has its design size: the mapping and the drawing follow it.
    void launched();
    // Hands the system's events to the host: lifecycle to `report`, input to `input` (none: input
    // is dropped). A resized window updates the mapping itself.
    void pumpEvents(const std::function<void(HostEvent)>& report, SdlInput* input);
    // Shows the frame drawn last if it is new (or the window was exposed); false when there
    // was nothing to show.
    bool present();
    bool screenshot(const std::string& file, std::string* error);
    // The services open() installed go.
    void close();

    SdlRenderer& renderer() { return *drawing_; }
    SDL_Window* window() const { return window_; }
    // Sees every event first; true keeps it from the session and the input (the window
    // host's own keys, its bookkeeping of the window's place).
    void setEventFilter(std::function<bool(const SDL_Event&)> filter) {
        filter_ = std::move(filter);
    }

  private:
    void updateMapping();

    bool started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    Size frame_;
    bool exposed_ = false;
    std::function<bool(const SDL_Event&)> filter_;
    bool softwareWindow_ = false;  // drawn by the software renderer into the window's surface
    ScreenMapping mapping_;
    std::unique_ptr<SdlRenderer> drawing_;
};

}  // namespace engine

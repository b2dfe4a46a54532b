// The window host: the game in a desktop (or phone) window on SDL, with real time, input,
// mixer audio and the system's open-URL, each frame paced to the display. runHost(app,
// options) is the program's entry: it runs this host, or the headless one for
// options.headless, through the frame loop of engine/backend/host/Host.h.
#pragma once

#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/backend/host/Host.h"
#include "engine/backend/sdl/FramePacer.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlSession.h"
#include "engine/backend/sdl/WindowState.h"

namespace engine {

class SdlHost final : public Host {
  public:
    bool open(Application& app, const HostOptions& options) override;
    void launched(KeyBindings* bindings) override;
    void pumpEvents(const std::function<void(HostEvent)>& report) override;
    void cancelInput() override;
    std::optional<float> frameTime() override;
    void present() override;
    void idle(double seconds) override { idleFor_ = seconds; }
    void pace() override;
    bool screenshot(const std::string& file, std::string* error) override;
    bool endsWithScript() const override { return false; }
    void close() override;

  private:
    // F11 and Alt+Enter toggle desktop fullscreen; moves and sizes of the window (not
    // fullscreen) are kept for the next run. True for the events it takes.
    bool windowEvent(const SDL_Event& event);
    void restoreWindow(const WindowState& state);

    SdlSession session_;
    // The window's place, remembered between runs unless --window chose the size.
    std::string statePath_;
    WindowState state_;
    SDL_Keycode swallowRelease_ = SDLK_UNKNOWN;  // the toggle key's release goes nowhere
    std::optional<SdlInput> input_;
    FrameTiming frame_;
    double presentTook_ = 0.0;
    Uint64 last_ = 0;  // the performance counter when the last frame's time was taken
    bool ticked_ = false;
    double idleFor_ = 0.0;    // told by idle() before pace()
    float allowance_ = 0.0f;  // game time a frame may advance beyond the stall limit
    FramePacer pacer_;
    std::function<void(const FrameTiming&)> observer_;
};

// Runs the application until it quits, in a window or headless (options.headless). Returns
// the process exit status: 0, or 1 when the window cannot be made, launching fails, a
// screenshot cannot be written or a script fails (one line on stderr each time).
int runHost(Application& app, const HostOptions& options);

// The default window for a usable desktop area (window coordinates): 90 % of its height at
// the aspect of the game's design size, narrowed to fit its width.
std::pair<int, int> fitWindowToDesktop(int usableWidth, int usableHeight);

}  // namespace engine

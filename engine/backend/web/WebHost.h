// The browser host: the game on a page's canvas over SDL's Emscripten port. The browser
// drives the frames (one per animation frame, never blocked), the page's CSS size is the
// window and a high-density screen draws at its own pixels; input, mixer audio and open-URL
// (a new tab) are SDL's. runHost(app, options) is the program's entry, as on the desktop; it
// returns at once and the run goes on with the page.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/backend/host/Host.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/backend/sdl/SdlSession.h"

namespace engine {

class WebHost final : public Host {
  public:
    bool open(Application& app, const HostOptions& options) override;
    void launched(KeyBindings* bindings) override;
    void pumpEvents(const std::function<void(HostEvent)>& report) override;
    void cancelInput() override;
    std::optional<float> frameTime() override;
    void present() override;
    // The browser paces: the next frame comes with the next animation frame.
    void pace() override {}
    bool screenshot(const std::string& file, std::string* error) override;
    bool endsWithScript() const override { return false; }
    void close() override;

  private:
    SdlSession session_;
    std::optional<SdlInput> input_;
    double last_ = 0.0;  // milliseconds, when the last frame's time was taken
    bool ticked_ = false;
    bool presented_ = false;
    std::function<void(const FrameTiming&)> observer_;
};

// Starts the application on the page. Returns 1 (one line on stderr) when it cannot start;
// otherwise 0, and the browser runs it from the next animation frame on: `app` and `options`
// must outlive the call.
int runHost(Application& app, const HostOptions& options);

// Saves the data folder to the browser's storage (IndexedDB), after every flush of the
// settings store; a save asked for while one runs follows it.
void syncDataFolder();

}  // namespace engine

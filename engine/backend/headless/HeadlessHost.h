// The headless host: a run with no display and no audio device, beside the window host as
// SDL keeps a dummy driver beside each real one. The same pixels on every machine: a hidden
// window on SDL's offscreen driver, drawn by the software renderer only for screenshots;
// virtual time (every frame 1/60 s, no waiting), no input but the script's, URLs recorded
// instead of opened. The run ends with its script, or after the first frame without one.
#pragma once

#include "engine/backend/host/Host.h"
#include "engine/backend/sdl/SdlSession.h"

namespace engine {

class HeadlessHost final : public Host {
  public:
    bool open(Application& app, const HostOptions& options) override;
    void launched(KeyBindings* bindings) override;
    void pumpEvents(const std::function<void(HostEvent)>& report) override;
    void cancelInput() override;
    std::optional<float> frameTime() override { return kFrameStep; }
    void present() override {}
    void pace() override {}
    bool screenshot(const std::string& file, std::string* error) override;
    bool endsWithScript() const override { return true; }
    void close() override;

  private:
    SdlSession session_;
    KeyBindings* bindings_ = nullptr;
};

}  // namespace engine

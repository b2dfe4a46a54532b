// The headless host: a run with no display and no audio device, beside the window host as
// SDL keeps a dummy driver beside each real one. The same pixels on every machine: a hidden
// window on SDL's offscreen driver, drawn by the software renderer only for screenshots;
// virtual time (every frame 1/60 s, no waiting; the wall clock moves with it), no input but
// the script's, URLs recorded instead of opened. The run ends with its script, or after the
// first frame without one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/backend/headless/DamageCheck.h"
#include "engine/backend/host/Host.h"
#include "engine/backend/sdl/SdlSession.h"
#include "engine/core/WallClock.h"

namespace engine {

// The wall clock of a virtual run: the time in force when it starts, moved on by the run's
// frames, so what counts in wall-clock seconds (energy coming back) follows a script's waits.
class VirtualWallClock final : public WallClock {
  public:
    explicit VirtualWallClock(std::int64_t start = 0) : start_(start) {}
    void advance(double seconds) { elapsed_ += seconds; }
    std::int64_t nowSeconds() const override;

  private:
    std::int64_t start_;
    double elapsed_ = 0.0;
};

class HeadlessHost final : public Host {
  public:
    HeadlessHost() = default;
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    bool open(Application& app, const HostOptions& options) override;
    void launched(KeyBindings* bindings) override;
    void pumpEvents(const std::function<void(HostEvent)>& report) override;
    void cancelInput() override;
    std::optional<float> frameTime() override;
    void present() override {}
    void pace() override {}
    bool screenshot(const std::string& file, std::string* error) override;
    bool endsWithScript() const override { return true; }
    std::string failure() const override;
    void close() override;

  private:
    // Puts back the clock that was in force before open().
    void restoreClock();

    SdlSession session_;
    KeyBindings* bindings_ = nullptr;
    bool checkDamage_ = false;
    std::unique_ptr<DamageCheck> damageCheck_;  // goes before the session's window
    VirtualWallClock clock_;
    const WallClock* previousClock_ = nullptr;
};

}  // namespace engine

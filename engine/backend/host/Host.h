// The frame loop of a running game, and the interface of what it runs on. A host is a window
// (SdlHost) or a run with no display and virtual time (HeadlessHost); runHost(host, app,
// options) drives either the same way: set-up, launch, then frames of events, tick, present,
// script step and pacing until the run ends, then teardown with the settings flushed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/Script.h"

namespace engine {

class Application;
class KeyBindings;

// The frame a run opens when nothing else decides (pixels, or window coordinates): the
// design size of the current context's game.
std::pair<int, int> defaultFrame();
// The game time of one frame at 60 Hz: every headless frame, and a window's first.
constexpr float kFrameStep = 1.0f / 60.0f;

// One windowed frame: when it began and when its present returned (seconds, steady origin).
struct FrameTiming {
    double start = 0.0;
    double presented = 0.0;
};

struct HostOptions {
    // Window size in window coordinates (headless: the frame in pixels). Default: 90 % of the
    // usable desktop height at the aspect of the game's design size; headless the design size.
    std::optional<std::pair<int, int>> window;
    bool headless = false;
    // Commands of --script, already parsed.
    std::optional<std::vector<ScriptCommand>> script;
    // --screenshot: written when the script ends, or after the first frame without a script;
    // the run then ends.
    std::string screenshot;
    // Key-binding table read through FileUtils after launch (missing: no bindings).
    std::string keyBindings;
    // Headless: every frame is drawn by damage and whole, and compared (DamageCheck.h); a
    // frame that differs fails the run.
    bool checkDamage = false;
    // Told of every windowed frame once it is presented (profiling and benchmarks).
    std::function<void(const FrameTiming&)> frameObserver;
};

// What the event pump reports to the loop, in the order the system sent it.
enum class HostEvent {
    Quit,
    Background,  // minimised, or the phone's app went to the background
    Foreground,
    FocusLost,  // touches and held keys are cancelled
    FocusGained,
};

class Host {
  public:
    virtual ~Host() = default;

    // Window set-up: the video system, the window and its renderer (asking `app` for its
    // surface attributes first), the view at the drawable's size and this host's services,
    // installed in the current context.
    // False after one line on stderr.
    virtual bool open(Application& app, const HostOptions& options) = 0;
    // Launching is over (the view has its design size): input and drawing follow the view.
    // `bindings` (not owned) outlives the run.
    virtual void launched(KeyBindings* bindings) = 0;
    // The event pump, which begins every frame: input goes to the director, the rest to
    // `report`.
    virtual void pumpEvents(const std::function<void(HostEvent)>& report) = 0;
    // Lifts every touch and held key (before the application goes to the background).
    virtual void cancelInput() = 0;
    // Frame pacing, before the tick: the seconds of game time it advances, or nothing when no
    // frame is to be drawn now (the host waited a little; the loop asks again).
    virtual std::optional<float> frameTime() = 0;
    // After the tick: shows the frame.
    virtual void present() = 0;
    // Before pace(): nothing on stage changes for `seconds` of game time unless input comes
    // (Director::secondsUntilDue; infinity: only input). A host on real time may wait that
    // long for an event instead of drawing frames nobody would tell apart.
    virtual void idle(double seconds) { (void)seconds; }
    // Frame pacing, after the frame: waits until the next one is due.
    virtual void pace() = 0;
    // Draws the running scene and writes it as a PNG; false with *error on failure.
    virtual bool screenshot(const std::string& file, std::string* error) = 0;
    // True when the run ends with its script, or after its first frame without one; false
    // when it goes on until the player quits, unless a screenshot or `quit` ends it.
    virtual bool endsWithScript() const = 0;
    // What went wrong in the host's own checks, in one line; empty when nothing did.
    virtual std::string failure() const { return {}; }
    // Teardown, after the context was cleared (the services open() installed went with it):
    // the session ends. (The window and the video system go with the host object, which may
    // also be destroyed unopened.)
    virtual void close() = 0;
};

// The same loop in steps, for a host whose frames the system drives (a browser calls one frame
// at a time and must never be blocked): start(), frame() until it returns false, finish().
class HostRun {
  public:
    HostRun(Host& host, Application& app, const HostOptions& options);
    ~HostRun();
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    // Opens the host and launches the application; false when the host could not open (the
    // run is then over, with nothing to tear down).
    bool start();
    // One frame; false once the run is over.
    bool frame();
    // Teardown (after a successful start); the exit status as runHost gives it.
    int finish();
    // An event that comes between frames instead of through the pump (a page hidden or shown
    // again), handled as the pump's.
    void report(HostEvent event);

  private:
    class State;
    std::unique_ptr<State> state_;
};

// Runs the application on `host` until it quits. Returns the process exit status: 0, or 1
// when the host cannot open, launching fails, a screenshot cannot be written or a script
// fails (one line on stderr each time).
int runHost(Host& host, Application& app, const HostOptions& options);

}  // namespace engine

// The SDL main loop that hosts an Application: the window (or, headless, an offscreen one with
// the software renderer and virtual time), the 60-Hz frame loop, input, audio, background and
// foreground, scripts and screenshots, and a clean shutdown with the settings flushed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/script/Script.h"

namespace engine {

class Application;

// One windowed frame: when it began and when its present returned (seconds, steady origin).
struct FrameTiming {
    double start = 0.0;
    double presented = 0.0;
};

struct HostOptions {
    // Window size in window coordinates (headless: the frame in pixels). Default: 90 % of the
    // usable desktop height at the 640 x 1136 aspect; headless 640 x 1136.
    std::optional<std::pair<int, int>> window;
    bool headless = false;
    // Commands of --script, already parsed.
    std::optional<std::vector<ScriptCommand>> script;
    // --screenshot: written when the script ends, or after the first frame without a script;
    // the run then ends.
    std::string screenshot;
    // Key-binding table read through FileUtils after launch (missing: no bindings).
    std::string keyBindings;
    // Told of every windowed frame once it is presented (profiling and benchmarks).
    std::function<void(const FrameTiming&)> frameObserver;
};

// Runs the application until it quits. Returns the process exit status: 0, or 1 when the
// window cannot be made, launching fails, a screenshot cannot be written or a script fails
// (one line on stderr each time).
int runHost(Application& app, const HostOptions& options);

// The default window for a usable desktop area (window coordinates): 90 % of its height at
// the 640 x 1136 aspect, narrowed to fit its width.
std::pair<int, int> fitWindowToDesktop(int usableWidth, int usableHeight);

}  // namespace engine

// The window loop's pacing: 600 frames of a windowed run on SDL's offscreen driver with the
// software renderer (which reports vsync and returns from present at once). Reports the mean
// and 95th-percentile frame interval against 16.67 ms and the process's CPU time per second
// against 60 times the median frame's own work (its events, tick, drawing and present): a loop
// that never spins spends little more than the frames' work.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/engine/backend/SpriteField.h"
#include "engine/backend/sdl/SdlHost.h"
#include "engine/core/Director.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"

namespace {

using namespace engine;
using namespace engine::bench;

constexpr int kWarmUpFrames = 30;
constexpr int kMeasuredFrames = 600;
constexpr int kSprites = 100;

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A scene of the sprite field, turning a little every frame so that each one draws anew.
class FieldApp : public Application {
  public:
    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        director->getView()->setDesignResolutionSize(kFrameWidth, kFrameHeight,
                                                     ResolutionPolicy::FIXED_WIDTH);
        Scene* scene = Scene::create();
        addSpriteField(scene, kSprites);
        scene->schedule(
            [scene](float dt) {
                for (Node* child : scene->getChildren()) {
                    child->setRotation(child->getRotation() + 30.0f * dt);
                }
            },
            0.0f, "turn");
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(i, values.size() - 1)];
}

void BM_FramePacing(benchmark::State& state) {
    // A window on the offscreen driver, drawn by the software renderer into plain memory.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    const std::string dir = writeSpritePicture("vm-pacing-");
    FileUtils::getInstance()->addSearchPath(dir);

    std::vector<FrameTiming> frames;
    double cpuStart = 0.0;
    double cpuEnd = 0.0;
    for (auto _ : state) {
        frames.clear();
        frames.reserve(kWarmUpFrames + kMeasuredFrames + 1);
        FieldApp app;
        HostOptions options;
        options.window = std::make_pair(kFrameWidth, kFrameHeight);
        options.frameObserver = [&](const FrameTiming& frame) {
            frames.push_back(frame);
            if (frames.size() == kWarmUpFrames) {
                cpuStart = processCpuSeconds();
            } else if (frames.size() == kWarmUpFrames + kMeasuredFrames) {
                cpuEnd = processCpuSeconds();
                Director::getInstance()->end();
            }
        };
        if (runHost(app, options) != 0 || frames.size() < kWarmUpFrames + kMeasuredFrames) {
            state.SkipWithError("the window loop did not run its frames");
            break;
        }
    }
    FileUtils::resetInstance();
    std::filesystem::remove_all(dir);
    if (frames.size() < kWarmUpFrames + kMeasuredFrames) {
        return;
    }

    // Intervals between the starts of measured frames, and each frame's own work.
    std::vector<double> intervals;
    std::vector<double> work;
    for (std::size_t i = kWarmUpFrames; i < frames.size(); ++i) {
        intervals.push_back(frames[i].start - frames[i - 1].start);
        work.push_back(frames[i].presented - frames[i].start);
    }
    double sum = 0.0;
    for (double v : intervals) {
        sum += v;
    }
    const double wall = frames.back().presented - frames[kWarmUpFrames - 1].presented;
    const double mean = sum / static_cast<double>(intervals.size());
    const double medianWork = percentile(work, 0.5);
    const double cpuPerSecond = (cpuEnd - cpuStart) / wall;
    state.counters["frames"] = static_cast<double>(intervals.size());
    state.counters["mean_interval_ms"] = mean * 1e3;
    state.counters["mean_vs_16.67ms"] = mean / (1.0 / 60.0);
    state.counters["p95_interval_ms"] = percentile(intervals, 0.95) * 1e3;
    state.counters["max_interval_ms"] = percentile(intervals, 1.0) * 1e3;
    state.counters["median_work_ms"] = medianWork * 1e3;
    state.counters["cpu_ms_per_s"] = cpuPerSecond * 1e3;
    state.counters["cpu_vs_60x_work"] = cpuPerSecond / (60.0 * medianWork);
}
BENCHMARK(BM_FramePacing)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

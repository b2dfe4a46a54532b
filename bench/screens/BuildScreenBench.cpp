// What it costs to build each screen and bring it on stage, and the level browser's rebuild
// on entering the stage again with the shipped world file and with one ten times longer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "progress/LevelId.h"
#include "progress/WorldData.h"
#include "screens/Navigation.h"
#include "tests/screens/HeadlessGame.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualTime.h"
#include "ui/Screen.h"

namespace {

// Removes the running screen and lets the engine free it.
void popAndSettle() {
    Screen::popWithoutTransition();
    engine::test::tickFrames(2);
    engine::PoolManager::drain();
}

// Timed: the named screen's scene built by the navigation unit, pushed and brought on stage
// by one tick (where the screens that load on entry build their layout).
void BM_BuildScreen(benchmark::State& state, const std::string& name) {
    HeadlessGame app;
    if (!app.launched()) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) {
        engine::Scene* scene = Navigation::createScreenScene(name);
        if (scene == nullptr) {
            state.SkipWithError("the screen could not be built");
            return;
        }
        Screen::pushWithoutTransition(scene);
        engine::test::tickFrames(1);
        state.PauseTiming();
        if (HeadlessGame::runningScreen() == nullptr) {
            state.SkipWithError("the screen is not on stage");
            return;
        }
        popAndSettle();
        state.ResumeTiming();
    }
}

const bool kBuildScreensRegistered = [] {
    for (const std::string& name : Navigation::screenNames()) {
        benchmark::RegisterBenchmark(("BM_BuildScreen/" + name).c_str(), BM_BuildScreen, name)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

// --- the level browser with more worlds ------------------------------------------------------

// The level id of a generated world: the shipped level's number in world `world` (1-based).
std::string levelId(std::size_t world, const std::string& shippedId) {
    return LevelId(static_cast<int>(world), LevelId::parseOrQuick(shippedId).level()).format();
}

// A world file of `count` worlds made of the shipped ones over and over, each copy with its
// own ids and its requirements moved along with it, so every level checks as the shipped one.
// The free world comes only first; its later copies take the second world's name.
std::string generatedWorldFile(const WorldData& shipped, std::size_t count) {
    const std::vector<WorldInfo>& worlds = shipped.getWorlds();
    if (worlds.size() < 2) {
        return {};  // nothing to copy the free world's followers from
    }
    std::string out = "{\"mundos\": [\n";
    for (std::size_t w = 0; w < count; ++w) {
        const std::size_t source = w % worlds.size();
        const std::size_t shift = w - source;  // worlds between the copy and its original
        const WorldInfo& info = worlds[source];
        const std::string& name =
            w > 0 && WorldData::isFreeWorld(info.name) ? worlds[1].name : info.name;
        out += w == 0 ? "" : ",\n";
        out += "{\"nombre\": \"" + name + "\", \"color\": " + std::to_string(info.color) +
               ", \"niveles\": [";
        for (std::size_t l = 0; l < info.levels.size(); ++l) {
            const LevelData& level = info.levels[l];
            out += l == 0 ? "\n" : ",\n";
            out += "{\"id\": \"" + levelId(w + 1, level.id) + "\", \"comando\": \"" +
                   level.command + "\", \"tipo\": \"" + level.types +
                   "\", \"dificultad\": " + std::to_string(level.difficulty) +
                   ", \"difporprueba\": " + std::to_string(level.difficultyStep) +
                   ", \"tiempo\": " + std::to_string(level.time) +
                   ", \"pruebas\": " + std::to_string(level.tests) +
                   ", \"vidas\": " + std::to_string(level.lives) + ", \"necesario\": [";
            std::vector<LevelRequirement> needs = level.requirements;
            for (LevelRequirement& need : needs) {
                need.id = levelId(
                    static_cast<std::size_t>(LevelId::parseOrQuick(need.id).world()) + shift,
                    need.id);
            }
            // A copy of the first world opens with the last level of the world before it,
            // at the score the second world asks of the first.
            if (needs.empty() && l == 0 && w > 0) {
                const WorldInfo& before = worlds[(w - 1) % worlds.size()];
                const std::vector<LevelRequirement>& second = worlds[1].levels.front().requirements;
                needs.push_back(
                    {LevelId(static_cast<int>(w), static_cast<int>(before.levels.size())).format(),
                     second.empty() ? 0 : second.front().points});
            }
            for (std::size_t r = 0; r < needs.size(); ++r) {
                out += (r == 0 ? "" : ", ") + std::string("{\"id\": \"") + needs[r].id +
                       "\", \"puntos\": " + std::to_string(needs[r].points) + "}";
            }
            out += "]}";
        }
        out += "]}";
    }
    out += "\n]}\n";
    return out;
}

// A world file of that many worlds in a folder of its own, and the search paths that find it
// before the shipped one. Every size reads its file from such a folder, so each picture lookup
// of a rebuild passes the same folders (six worlds write the shipped ones again).
class WorldFolder {
  public:
    WorldFolder(const WorldData& shipped, std::size_t worlds) : worlds_(worlds) {
        tmp_.write(WorldData::kFileName, generatedWorldFile(shipped, worlds));
        paths_ = engine::FileUtils::getInstance()->getSearchPaths();
        paths_.insert(paths_.begin(), tmp_.str());
    }

    // Makes the file the one the browser reads; "" when it reads as meant, else what is wrong.
    std::string use(const WorldData& shipped) const {
        engine::FileUtils::getInstance()->setSearchPaths(paths_);
        const WorldData used = WorldData::load();
        if (!used.getProblems().empty()) {
            return used.getProblems().front();
        }
        const bool same =
            worlds_ != shipped.getWorlds().size() || used.getLevelIds() == shipped.getLevelIds();
        return used.getWorlds().size() == worlds_ && same ? ""
                                                          : "the world file is not the one meant";
    }

  private:
    std::size_t worlds_;
    engine::test::TempDir tmp_;
    std::vector<std::string> paths_;
};

// The level browser on stage over the launch scene; false when it could not be built.
bool showBrowser() {
    Screen::pushWithoutTransition(Navigation::createScreenScene("levels"));
    engine::test::tickFrames(2);
    return HeadlessGame::runningScreen() != nullptr;
}

// A screen over the browser, not timed.
void coverBrowser() {
    Screen::pushWithoutTransition(engine::Scene::create());
    engine::test::tickFrames(2);
}

// The screen above removed: the browser enters the stage again and rebuilds.
void uncoverBrowser() {
    Screen::popWithoutTransition();
    engine::test::tickFrames(1);
}

// Timed: the level browser entering the stage again (as after a game), which rebuilds every
// page from the world file; state.range(0) worlds, the shipped ones over and over.
void BM_BrowserRebuild(benchmark::State& state) {
    HeadlessGame app;
    if (!app.launched()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const WorldData shipped = WorldData::load();
    const auto worlds = static_cast<std::size_t>(state.range(0));
    const WorldFolder folder(shipped, worlds);
    if (const std::string problem = folder.use(shipped); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    if (!showBrowser()) {
        state.SkipWithError("the level browser could not be built");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        coverBrowser();
        state.ResumeTiming();
        uncoverBrowser();
    }
    state.counters["worlds"] = static_cast<double>(worlds);
}
BENCHMARK(BM_BrowserRebuild)->Arg(6)->Arg(60)->Unit(benchmark::kMillisecond);

// The same two rebuilds taken in turns, a 6-world one and a 60-world one in every iteration,
// so a machine busy with other work weighs on both alike; `ratio` is the 60-world time over
// the 6-world time. The iteration time is the timed pair.
void BM_BrowserRebuild60Over6(benchmark::State& state) {
    HeadlessGame app;
    if (!app.launched()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const WorldData shipped = WorldData::load();
    const WorldFolder six(shipped, 6);
    const WorldFolder sixty(shipped, 60);
    for (const WorldFolder* folder : {&sixty, &six}) {
        if (const std::string problem = folder->use(shipped); !problem.empty()) {
            state.SkipWithError(problem.c_str());
            return;
        }
    }
    if (!showBrowser()) {
        state.SkipWithError("the level browser could not be built");
        return;
    }
    using Clock = std::chrono::steady_clock;
    // A rebuild also frees the pages of the one before: an untimed rebuild from the same file
    // first, so each timed one frees pages of its own size, as in BM_BrowserRebuild.
    const auto rebuild = [&shipped](const WorldFolder& folder) {
        folder.use(shipped);
        coverBrowser();
        uncoverBrowser();
        coverBrowser();
        const Clock::time_point start = Clock::now();
        uncoverBrowser();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double secondsSix = 0.0;
    double secondsSixty = 0.0;
    for (auto _ : state) {
        const double a = rebuild(six);
        const double b = rebuild(sixty);
        secondsSix += a;
        secondsSixty += b;
        state.SetIterationTime(a + b);
    }
    const auto perIteration = static_cast<double>(state.iterations());
    state.counters["ms_6"] = 1e3 * secondsSix / perIteration;
    state.counters["ms_60"] = 1e3 * secondsSixty / perIteration;
    state.counters["ratio"] = secondsSix > 0.0 ? secondsSixty / secondsSix : 0.0;
}
BENCHMARK(BM_BrowserRebuild60Over6)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

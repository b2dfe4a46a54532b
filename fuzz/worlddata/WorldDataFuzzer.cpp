// World data files: any bytes give worlds and problem lines, never a crash; every problem is
// one printable line; and a level the check lets through never makes the mini-game generator
// throw, so a game started on it cannot fail half-way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/OneLine.h"
#include "progress/WorldData.h"
#include "puzzle/Gameplay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const WorldData world = WorldData::parse(text);
    for (const std::string& problem : world.getProblems()) {
        if (!fuzz::isOneCleanLine(problem)) {
            __builtin_trap();
        }
    }
    (void)world.getLevelIds();
    (void)world.countReachableWorlds([](const std::string&) { return 0; });
    for (const WorldInfo& info : world.getWorlds()) {
        for (const LevelData& level : info.levels) {
            if (!level.valid) {
                continue;
            }
            try {
                MiniGame game(level.difficulty, level.command, level.types,
                              static_cast<float>(level.time));
                (void)game;
            } catch (const std::exception&) {
                __builtin_trap();  // the check passed a level the rules cannot play
            }
            (void)WorldData::referenceScore(level);
            (void)WorldData::levelIcon(level.types, level.command);
        }
    }
    return 0;
}

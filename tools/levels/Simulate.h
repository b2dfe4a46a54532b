// Plays the levels of a world data file headless with the game's own rules (Gameplay on the
// engine's scheduler, virtual time) for a simulated player, and gathers per level how often
// the player passes, scores and earns stars.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "progress/WorldData.h"

namespace simulate {

// A steady player: every mini-game is answered after a reaction time, right with a fixed
// probability. An answer of several taps takes longer (a quarter of the reaction per extra
// tap), a harder mini-game too (one per cent more per point of its difficulty: twice as long
// at difficulty 100), and each time varies by up to a quarter either way. An answer that
// would come at or after the time limit is a time-up.
struct Player {
    // A player who gets most answers right at an unhurried pace.
    static constexpr double kDefaultAccuracy = 0.85;
    static constexpr double kDefaultReaction = 2.5;

    double accuracy = kDefaultAccuracy;  // chance of a right answer, 0 to 1
    double reaction = kDefaultReaction;  // seconds to answer a one-tap mini-game of difficulty 0
    static constexpr double kExtraTapShare = 0.25;
    static constexpr double kDifficultySlope = 0.01;
    static constexpr double kJitter = 0.25;
};

struct LevelStats {
    std::string id;
    int runs = 0;
    int passed = 0;
    double meanPassedScore = 0.0;  // over the passed runs
    int referenceScore = 0;
    int stars[4] = {0, 0, 0, 0};  // runs ending with 0, 1, 2 and 3 stars (a failed run: 0)
    // The highest "puntos" any level asks of this one, and the runs that reached it; -1 when
    // no level asks anything of it.
    int hardestRequirement = -1;
    int metRequirement = 0;
    std::string skipped;  // why the level was not played ("" when it was)
};

struct Options {
    Player player;
    int runs = 200;
    std::uint32_t seed = 1;
};

// One level played once with the real rules: whether it was passed (every test answered
// before the last life was lost) and the score the game would store.
struct RunResult {
    bool passed = false;
    int score = 0;
};
RunResult playLevel(const LevelData& level, const Player& player);

// Every level of every world, in file order. progress(done, total) runs after each level.
std::vector<LevelStats> simulateAll(const WorldData& data, const Options& options,
                                    const std::function<void(int, int)>& progress);

}  // namespace simulate

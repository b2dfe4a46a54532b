/*
 * Copies a level's settings into the start arguments of an adventure game.
 */
#include "screens/GameTypes.h"

#include "progress/WorldData.h"

// The initialisers must follow the order in which GameStart declares its fields; `daily`, left
// out, keeps its default of false.
GameStart GameStart::ofLevel(const LevelData& level) {
    return GameStart{
        .adventure = true,
        .answeredTests = 0,
        .difficulty = level.difficulty,
        .difficultyStep = level.difficultyStep,
        .command = level.command,
        .types = level.types,
        .lives = level.lives,
        .tests = level.tests,
        .time = static_cast<float>(level.time),
        .levelCode = level.id,
    };
}

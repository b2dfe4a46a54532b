#include "screens/GameTypes.h"

#include "progress/WorldData.h"

GameStart GameStart::ofLevel(const LevelData& level) {
    return GameStart{
        .adventure = true,
        .answeredTests = 0,
        .difficulty = level.dificultad,
        .difficultyStep = level.difporprueba,
        .command = level.comando,
        .types = level.tipo,
        .lives = level.vidas,
        .tests = level.pruebas,
        .time = static_cast<float>(level.tiempo),
        .levelCode = level.id,
    };
}

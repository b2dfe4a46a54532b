// The daily challenge: one set of ten mini-games per local calendar day, the same for every
// player, drawn from a seed made of the date alone. A day is counted from 1970-01-01.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/Gameplay.h"

namespace DailyChallenge {

constexpr int kMiniGames = 10;
constexpr int kLives = 3;

// How one mini-game of the day ended, as a letter of the result line.
enum class Outcome : char { Correct = 'C', Wrong = 'W', TimeUp = 'T' };

// One mini-game of the day before its values are drawn.
struct Round {
    MINIGAME_COMMAND command;
    MINIGAME_ANSWERS_TYPE type;
    int difficulty;
};

std::uint32_t seedFor(int day);

// The ten rounds of the day, at rising difficulty: every command at least twice, no answer
// type twice in a row.
std::vector<Round> rounds(int day);

// The day's mini-games, generated in order from the day's seed. The shared random engine is
// left as it was, so the rest of the run does not depend on the challenge.
std::vector<std::unique_ptr<MiniGame>> miniGames(int day);

// Six letters and digits from the date, the score and the outcomes: two players who share the
// same code played the same day to the same result.
std::string checkCode(int day, int score, std::string_view outcomes);

}  // namespace DailyChallenge

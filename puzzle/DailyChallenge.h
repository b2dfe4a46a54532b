// The daily challenge: one set of ten mini-games per local calendar day, the same for every
// player, drawn from a seed made of the date alone.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/Gameplay.h"

// A day of the proleptic Gregorian calendar, with no time zone: the caller decides which day
// "today" is.
struct CalendarDay {
    int year = 1970;
    int month = 1;
    int day = 1;

    // Exactly "YYYY-MM-DD" naming a real day of the years 1970 to 9999; nothing otherwise.
    static std::optional<CalendarDay> parse(std::string_view text);
    static CalendarDay fromDayNumber(std::int64_t days);

    // Days since 1970-01-01.
    std::int64_t dayNumber() const;
    CalendarDay plusDays(int days) const { return fromDayNumber(dayNumber() + days); }
    // "YYYY-MM-DD".
    std::string text() const;

    auto operator<=>(const CalendarDay&) const = default;
};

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

std::uint32_t seedFor(CalendarDay day);

// The ten rounds of the day, at rising difficulty: every command at least twice, no answer
// type twice in a row.
std::vector<Round> rounds(CalendarDay day);

// The day's mini-games, generated in order from the day's seed. The shared random engine is
// left as it was, so the rest of the run does not depend on the challenge.
std::vector<std::unique_ptr<MiniGame>> miniGames(CalendarDay day);

// Six letters and digits from the date, the score and the outcomes: two players who share the
// same code played the same day to the same result.
std::string checkCode(CalendarDay day, int score, std::string_view outcomes);

}  // namespace DailyChallenge

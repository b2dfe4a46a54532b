// The local calendar day and the player's daily-challenge results, one row of the settings
// store per day played ("daily_YYYY-MM-DD"): the day's score is its first finished attempt,
// and later attempts of the same day change nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/DailyChallenge.h"

namespace engine {
class SettingsStore;
}

class DailyResults {
  public:
    struct Result {
        int score = 0;
        std::string outcomes;  // one Outcome letter per mini-game played
    };

    DailyResults();
    explicit DailyResults(engine::SettingsStore& store);

    // The player's local calendar day by the wall clock, unless a day was fixed for the run.
    static CalendarDay today();
    // Fixes the day of the run (--date, tests); nothing restores the clock's day.
    static void fixToday(std::optional<CalendarDay> day);

    std::optional<Result> resultOf(CalendarDay day) const;
    // Records a finished attempt: true when it is the day's first and so its score, false
    // for practice (nothing is written).
    bool recordFinished(CalendarDay day, int score, std::string_view outcomes);

    // Consecutive days played up to `day`; a day not played yet does not break the streak of
    // the days before it.
    int streak(CalendarDay day) const;
    // The `count` days that end with `day`, oldest first.
    std::vector<std::optional<Result>> lastDays(CalendarDay day, int count) const;

    static constexpr int kStripDays = 14;

  private:
    engine::SettingsStore* store_;
};

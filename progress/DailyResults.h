// The player's daily-challenge results, read from the history: the day's score is its first
// finished attempt (played to its end or to its last life), later attempts are practice, and
// a day counts as played once an attempt was finished on it. Days as History counts them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {
class SettingsStore;
}

class DailyResults {
  public:
    struct Result {
        int score = 0;
        std::string outcomes;  // one DailyChallenge::Outcome letter per mini-game played
    };

    DailyResults();
    explicit DailyResults(engine::SettingsStore& store);

    std::optional<Result> resultOf(int day) const;
    // Consecutive days played up to `day`; a day not played yet does not break the streak of
    // the days before it.
    int streak(int day) const;
    // Whether each of the `count` days that end with `day` was played, oldest first.
    std::vector<bool> lastDays(int day, int count) const;

    static constexpr int kStripDays = 14;

  private:
    engine::SettingsStore* store_;
};

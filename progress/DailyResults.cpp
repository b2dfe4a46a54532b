/*
 * Turns the history's daily games into a day's result, a streak and a strip of played days.
 * Nothing is stored or cached here, so each call reads the history again. Games that were left are
 * passed over throughout.
 */
#include "progress/DailyResults.h"

#include <set>

#include "engine/platform/SettingsStore.h"
#include "progress/History.h"
#include "puzzle/DailyChallenge.h"

namespace {

// Days read at once while a streak is followed back.
constexpr int kStreakWindow = 120;

bool finished(const HistoryGame& game) {
    return game.result != GameEnd::Left;
}

// The days of [first, last] with a finished daily challenge.
std::set<int> playedDays(History& history, int first, int last) {
    // A set, so several finished attempts on one day count as one day.
    std::set<int> days;
    for (const HistoryGame& game : history.games(PlayMode::Daily, first, last)) {
        if (finished(game)) {
            days.insert(game.day);
        }
    }
    return days;
}

char letterOf(ANSWER_OUTCOME outcome) {
    switch (outcome) {
        case ANSWER_OUTCOME::CORRECT:
            return static_cast<char>(DailyChallenge::Outcome::Correct);
        case ANSWER_OUTCOME::TIME_UP:
            return static_cast<char>(DailyChallenge::Outcome::TimeUp);
        // Any outcome other than right or timed out gets the letter for wrong.
        default:
            return static_cast<char>(DailyChallenge::Outcome::Wrong);
    }
}

}  // namespace

DailyResults::DailyResults() : DailyResults(*engine::SettingsStore::getInstance()) {}

DailyResults::DailyResults(engine::SettingsStore& store) : store_(&store) {}

std::optional<DailyResults::Result> DailyResults::resultOf(int day) const {
    History history(*store_);
    // The first finished game in the order games() gives is the one that counts, so the result
    // depends on that order.
    for (const HistoryGame& game : history.games(PlayMode::Daily, day, day)) {
        if (!finished(game)) {
            continue;
        }
        Result result;
        result.score = game.score;
        for (const AnsweredMiniGame& answer : history.answersOf(game.id)) {
            result.outcomes += letterOf(answer.outcome);
        }
        return result;
    }
    return std::nullopt;
}

// Walks back day by day until one is missing. With days 8, 9 and 10 played and 11 not yet,
// streak(11) starts at 10 and returns 3.
int DailyResults::streak(int day) const {
    History history(*store_);
    // Both ends are included: day 1000 reads 881 to 1000, and a streak that gets past 881 loads
    // 761 to 880 next.
    int windowStart = day - kStreakWindow + 1;
    std::set<int> played = playedDays(history, windowStart, day);
    // Today not played yet leaves the streak of the days before it standing.
    int cursor = played.contains(day) ? day : day - 1;
    int days = 0;
    for (;;) {
        if (cursor < windowStart) {
            // Ends the walk instead of loading windows before day 0.
            if (cursor < 0) {
                return days;
            }
            windowStart = cursor - kStreakWindow + 1;
            played = playedDays(history, windowStart, cursor);
        }
        if (!played.contains(cursor)) {
            return days;
        }
        ++days;
        --cursor;
    }
}

std::vector<bool> DailyResults::lastDays(int day, int count) const {
    History history(*store_);
    const std::set<int> played = playedDays(history, day - count + 1, day);
    std::vector<bool> days;
    // Oldest first: day 100 and a count of 14 run from 87 to 100. A count of 0 gives an empty
    // list.
    for (int d = day - count + 1; d <= day; ++d) {
        days.push_back(played.contains(d));
    }
    return days;
}

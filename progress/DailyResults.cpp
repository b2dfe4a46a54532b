#include "progress/DailyResults.h"

#include <charconv>
#include <ctime>

#include "engine/core/WallClock.h"
#include "engine/platform/SettingsStore.h"

namespace {

std::optional<CalendarDay>& fixedDay() {
    static std::optional<CalendarDay> day;
    return day;
}

std::string keyOf(CalendarDay day) {
    return "daily_" + day.text();
}

// Longer than any streak a player can have built since the game exists.
constexpr int kStreakLimit = 100000;

}  // namespace

DailyResults::DailyResults() : DailyResults(*engine::SettingsStore::getInstance()) {}

DailyResults::DailyResults(engine::SettingsStore& store) : store_(&store) {}

CalendarDay DailyResults::today() {
    if (fixedDay()) {
        return *fixedDay();
    }
    const auto now = static_cast<std::time_t>(engine::wallClock().nowSeconds());
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return CalendarDay::fromDayNumber(now / 86400);
    }
    return CalendarDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void DailyResults::fixToday(std::optional<CalendarDay> day) {
    fixedDay() = day;
}

std::optional<DailyResults::Result> DailyResults::resultOf(CalendarDay day) const {
    const std::string row = store_->getStringForKey(keyOf(day));
    // "SCORE OUTCOMES"; a row that does not read so counts as not played.
    const std::size_t space = row.find(' ');
    if (space == std::string::npos) {
        return std::nullopt;
    }
    Result result;
    const auto [end, error] = std::from_chars(row.data(), row.data() + space, result.score);
    if (error != std::errc() || end != row.data() + space) {
        return std::nullopt;
    }
    result.outcomes = row.substr(space + 1);
    return result;
}

bool DailyResults::recordFinished(CalendarDay day, int score, std::string_view outcomes) {
    if (resultOf(day)) {
        return false;
    }
    store_->setStringForKey(keyOf(day), std::to_string(score) + " " + std::string(outcomes));
    store_->flush();
    return true;
}

int DailyResults::streak(CalendarDay day) const {
    CalendarDay cursor = resultOf(day) ? day : day.plusDays(-1);
    int days = 0;
    while (days < kStreakLimit && resultOf(cursor)) {
        ++days;
        cursor = cursor.plusDays(-1);
    }
    return days;
}

std::vector<std::optional<DailyResults::Result>> DailyResults::lastDays(CalendarDay day,
                                                                        int count) const {
    std::vector<std::optional<Result>> days;
    for (int back = count - 1; back >= 0; --back) {
        days.push_back(resultOf(day.plusDays(-back)));
    }
    return days;
}

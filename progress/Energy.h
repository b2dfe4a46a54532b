// The battery model: regeneration of up to five batteries, one per period of wall-clock time,
// and the rule by which starting a game spends one. Time comes from engine::wallClock().
#pragma once

#include <string>

#include "progress/LevelId.h"

class PlayerPrefs;

namespace Energy {

// Seconds of wall-clock time per regenerated battery.
inline constexpr int kSecondsPerBattery = 900;
// Regeneration runs only below this many regenerating batteries.
inline constexpr int kMaxRegenerating = 5;

struct Countdown {
    int minutes = 0;
    int seconds = 0;
    int newBatteries = 0;  // batteries earned since the reference time, not yet added
};

// The countdown to the next battery and the batteries earned since the reference time.
// Moves the reference time ("lastTimeSaved") forward by the whole periods it counts, so each
// earned battery is reported once. Time spent with full energy does not count, and a clock
// set back restarts the current period from now instead of counting down from the future.
Countdown timerToNewBattery(PlayerPrefs& prefs);

// "M:S:N" of a countdown.
std::string format(const Countdown& countdown);

// Both pools together.
int totalEnergy(const PlayerPrefs& prefs);

enum class StartResult {
    Start,     // the game may start (a battery was spent unless the start was free)
    OpenShop,  // no battery left: nothing was spent, the caller opens the shop instead
};

// Spends the battery a game start costs: purchased batteries first. Leaving a total of
// exactly five starts the regeneration countdown. A free start spends nothing and leaves the
// countdown alone.
StartResult spendBatteryToStart(PlayerPrefs& prefs, bool freeStart);
// The same for a start of that level: free in the free world, paid for a quick game.
StartResult spendBatteryToStart(PlayerPrefs& prefs, const LevelId& level);

}  // namespace Energy

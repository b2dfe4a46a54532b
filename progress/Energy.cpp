#include "progress/Energy.h"

#include <cstdint>

#include "engine/core/WallClock.h"
#include "progress/Exchange.h"
#include "progress/PlayerPrefs.h"

namespace Energy {

namespace {
constexpr int kMinutesPerPeriod = kSecondsPerBattery / 60;
}

Countdown timerToNewBattery(PlayerPrefs& prefs) {
    Exchange exchange(prefs);
    const auto now = static_cast<int>(engine::wallClock().nowSeconds());
    const bool regenerating = prefs.getEnergy() < kMaxRegenerating;
    if (!regenerating) {
        prefs.setTime(now);
    }
    int elapsed = now - prefs.getTime();
    if (elapsed < 0) {
        // The clock was set back: the reference lies in the future. Restart the period from
        // now, so the display stays within one period and no battery is earned early.
        prefs.setTime(now);
        elapsed = 0;
    }

    Countdown result;
    const int periods = elapsed / kSecondsPerBattery;
    if (periods > 0) {
        elapsed -= periods * kSecondsPerBattery;
        prefs.setTime(prefs.getTime() + periods * kSecondsPerBattery);
        result.newBatteries = periods;
    }

    // Hundredths of the current minute already gone; the seconds shown run 59 down to 0
    // (or one more at the turn of a minute).
    const int hundredths = 100 * (elapsed % 60) / 60;
    if (regenerating) {
        result.minutes = kMinutesPerPeriod - 1 - elapsed / 60;
        result.seconds = (100 - hundredths) * 59 / 99;
    } else {
        result.minutes = elapsed;
        result.seconds = hundredths * 59 / 99;
    }
    exchange.commit();
    return result;
}

std::string format(const Countdown& countdown) {
    return std::to_string(countdown.minutes) + ":" + std::to_string(countdown.seconds) + ":" +
           std::to_string(countdown.newBatteries);
}

int totalEnergy(const PlayerPrefs& prefs) {
    return prefs.getEnergy() + prefs.getPurchasedEnergy();
}

StartResult spendBatteryToStart(PlayerPrefs& prefs, bool freeStart) {
    if (freeStart) {
        return StartResult::Start;
    }
    // The countdown's start and the battery go together.
    Exchange exchange(prefs);
    if (totalEnergy(prefs) == kMaxRegenerating) {
        prefs.setTime(1);
    }
    if (totalEnergy(prefs) < 1) {
        exchange.commit();
        return StartResult::OpenShop;
    }
    if (prefs.getPurchasedEnergy() >= 1) {
        prefs.addPurchasedEnergy(-1);
    } else {
        prefs.addOrSubstractEnergy(-1);
    }
    exchange.commit();
    return StartResult::Start;
}

StartResult spendBatteryToStart(PlayerPrefs& prefs, const LevelId& level) {
    return spendBatteryToStart(prefs, level.isFree());
}

}  // namespace Energy

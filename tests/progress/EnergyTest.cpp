/*
 * Checks how batteries are earned with time and how a start is paid for, both through PlayerPrefs
 * over an in-memory settings store. A fake clock supplies the current time, so a test sets the
 * elapsed time by placing the stored reference time before or after kNow. Reading the countdown
 * also moves that reference, which is why the tests check the stored time along with the returned
 * numbers.
 */
#include "progress/Energy.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/SettingsStore.h"
#include "progress/PlayerPrefs.h"
#include "tests/progress/FakeWallClock.h"

namespace {

// The latest time used here, kNow + 86400, still fits in a 32-bit int.
constexpr int kNow = 1'700'000'000;

// Each test gets a new fixture, and so a new clock and an empty store. prefs_ is built before
// SetUp opens the store, so only its later calls may rely on an open one.
class EnergyTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::SettingsStore::getInstance()->openInMemory(); }
    void TearDown() override { engine::SettingsStore::getInstance()->close(); }

    FakeWallClock clock_{kNow};
    PlayerPrefs prefs_;
};

TEST_F(EnergyTest, CountdownArithmetic) {
    struct Case {
        int energy;
        int elapsed;  // now - lastTimeSaved
        int minutes, seconds, newBatteries;
        int referenceMovedBy;  // how far lastTimeSaved moves forward
    };
    // A battery takes 900 seconds. What is left is 900 - elapsed % 900, and a whole number of
    // minutes shows one second less: after 60 seconds 840 remain, shown as 13:59 and not 14:00.
    // After 2400 seconds two batteries are earned and 300 seconds remain, shown as 4:59. The count
    // has no cap at full energy: an hour from energy 3 reports 4.
    const std::vector<Case> cases = {
        {3, 0, 14, 59, 0, 0},       {3, 100, 13, 20, 0, 0}, {3, 1000, 13, 20, 1, 900},
        {4, 60, 13, 59, 0, 0},      {4, 899, 0, 1, 0, 0},   {4, 900, 14, 59, 1, 900},
        {2, 2400, 4, 59, 2, 1800},   // closed for forty minutes
        {3, 3600, 14, 59, 4, 3600},  // closed for an hour
        {0, 59, 14, 1, 0, 0},
    };
    for (const Case& c : cases) {
        prefs_.setEnergy(c.energy);
        prefs_.setTime(kNow - c.elapsed);
        const Energy::Countdown got = Energy::timerToNewBattery(prefs_);
        EXPECT_EQ(got.minutes, c.minutes) << c.energy << " / " << c.elapsed;
        EXPECT_EQ(got.seconds, c.seconds) << c.energy << " / " << c.elapsed;
        EXPECT_EQ(got.newBatteries, c.newBatteries) << c.energy << " / " << c.elapsed;
        // The reference moves by whole periods only, so the started one is kept: 1000 seconds move
        // it by 900 and leave 100 counted.
        EXPECT_EQ(prefs_.getTime(), kNow - c.elapsed + c.referenceMovedBy)
            << c.energy << " / " << c.elapsed;
    }
}

TEST_F(EnergyTest, FullEnergyDoesNotCountTime) {
    for (int energy : {5, 6}) {
        prefs_.setEnergy(energy);
        prefs_.setTime(kNow - 5000);
        const Energy::Countdown got = Energy::timerToNewBattery(prefs_);
        EXPECT_EQ(Energy::format(got), "0:0:0");
        // The reference follows the clock while energy is full. Otherwise these 5000 seconds would
        // pay out five batteries as soon as one was spent.
        EXPECT_EQ(prefs_.getTime(), kNow);
    }
}

TEST_F(EnergyTest, ClockSetBackRestartsThePeriodFromNow) {
    for (int ahead : {1, 30, 100, 86400}) {
        prefs_.setEnergy(3);
        // A reference in the future makes the elapsed time negative; it must give a full period,
        // not a longer wait or a negative number.
        prefs_.setTime(kNow + ahead);
        const Energy::Countdown got = Energy::timerToNewBattery(prefs_);
        EXPECT_EQ(Energy::format(got), "14:59:0") << ahead;
        EXPECT_EQ(prefs_.getTime(), kNow) << ahead;
    }
    // Counting resumes normally from the new reference.
    clock_.advance(900);
    EXPECT_EQ(Energy::timerToNewBattery(prefs_).newBatteries, 1);
}

TEST_F(EnergyTest, EachEarnedBatteryIsReportedOnce) {
    prefs_.setEnergy(1);
    // 1000 seconds earn one battery and carry 100 over, so the second call finds nothing new.
    // Another 799 make 899, one second short.
    prefs_.setTime(kNow - 1000);
    EXPECT_EQ(Energy::timerToNewBattery(prefs_).newBatteries, 1);
    EXPECT_EQ(Energy::timerToNewBattery(prefs_).newBatteries, 0);
    clock_.advance(799);
    EXPECT_EQ(Energy::timerToNewBattery(prefs_).newBatteries, 0);
    clock_.advance(1);
    EXPECT_EQ(Energy::timerToNewBattery(prefs_).newBatteries, 1);
}

TEST_F(EnergyTest, FormatJoinsTheThreeNumbers) {
    EXPECT_EQ(Energy::format({13, 20, 1}), "13:20:1");
    EXPECT_EQ(Energy::format({0, 0, 0}), "0:0:0");
}

TEST_F(EnergyTest, SpendingABatteryToStart) {
    // Differs from kNow, so an untouched time can be told from a restarted one.
    constexpr int kEarlier = kNow - 300;
    struct Case {
        const char* what;
        int energy, purchased;
        bool freeStart;
        Energy::StartResult result;
        int energyAfter, purchasedAfter;
        int timeAfter;
    };
    using R = Energy::StartResult;
    // Purchased batteries go first. The countdown restarts when the total of both kinds drops from
    // 5 to 4, as in 5 + 0 and 4 + 1; 3 + 3 drops to 5 and keeps its time. A free start changes
    // neither balance nor time.
    const std::vector<Case> cases = {
        {"leaving full energy starts the countdown", 5, 0, false, R::Start, 4, 0, kNow},
        {"purchased first, total above 4: no countdown", 2, 10, false, R::Start, 2, 9, kEarlier},
        {"purchased first", 3, 3, false, R::Start, 3, 2, kEarlier},
        {"the last purchased battery", 0, 1, false, R::Start, 0, 0, kEarlier},
        {"total of five with purchased", 4, 1, false, R::Start, 4, 0, kNow},
        {"regenerating only", 2, 0, false, R::Start, 1, 0, kEarlier},
        {"no energy opens the shop", 0, 0, false, R::OpenShop, 0, 0, kEarlier},
        {"negative energy opens the shop", -1, 0, false, R::OpenShop, -1, 0, kEarlier},
        {"free start with nothing", 0, 0, true, R::Start, 0, 0, kEarlier},
        {"free start from full energy", 5, 0, true, R::Start, 5, 0, kEarlier},
    };
    for (const Case& c : cases) {
        prefs_.setEnergy(c.energy);
        // Purchased energy is changed by an amount, so the difference brings it to the row's
        // value: with 9 left and 3 wanted, it adds -6.
        prefs_.addPurchasedEnergy(c.purchased - prefs_.getPurchasedEnergy());
        prefs_.setTime(kEarlier);
        EXPECT_EQ(Energy::spendBatteryToStart(prefs_, c.freeStart), c.result) << c.what;
        EXPECT_EQ(prefs_.getEnergy(), c.energyAfter) << c.what;
        EXPECT_EQ(prefs_.getPurchasedEnergy(), c.purchasedAfter) << c.what;
        EXPECT_EQ(prefs_.getTime(), c.timeAfter) << c.what;
    }
}

}  // namespace

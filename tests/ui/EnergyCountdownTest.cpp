/*
 * Checks the battery countdown against a fake wall clock and virtual ticks, with plain nodes in
 * place of a screen. A test writes energy and a reference time with set(), calls beforeShow() to
 * catch up and start the display, then lets time pass with live(). The wall clock decides when a
 * battery is due, and the ticks on the timer node move the text. Both must advance together for
 * the two to agree.
 */
#include "ui/EnergyCountdown.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/ui/BitmapText.h"
#include "progress/Energy.h"
#include "progress/PlayerPrefs.h"
#include "tests/progress/FakeWallClock.h"
#include "tests/ui/ToolkitTest.h"

namespace {

constexpr int kNow = 1'700'000'000;

class EnergyCountdownTest : public ToolkitTest {
  protected:
    void SetUp() override {
        // The base goes first: runScene() and the nodes need the Director it sets up.
        ToolkitTest::SetUp();
        engine::Scene* scene = runScene();
        timerNode_ = engine::Node::create();
        battery_ = engine::BitmapText::create("x ?");
        countdown_ = engine::BitmapText::create("");
        scene->addChild(timerNode_);
        timerNode_->addChild(battery_);
        timerNode_->addChild(countdown_);
        // Starts hidden, so a visible countdown later is the work of beforeShow().
        countdown_->setEnabled(false);
        countdown_->setOpacity(0);
        energy_.bind(timerNode_, battery_, countdown_);
    }

    // Writes progress only; the labels follow at the next beforeShow(). A negative last argument
    // puts the reference in the future.
    void set(int energy, int purchased, int secondsSinceReference) {
        prefs_.setEnergy(energy);
        prefs_.addPurchasedEnergy(purchased - prefs_.getPurchasedEnergy());
        prefs_.setTime(kNow - secondsSinceReference);
    }
    // Wall clock and virtual time move together, a second at a time.
    void live(int seconds) {
        // Single seconds keep the display and the clock in step; one large jump would make
        // batteries due before the text had counted down.
        for (int i = 0; i < seconds; ++i) {
            clock_.advance(1);
            engine::test::advance(1.0f);
        }
    }
    bool ticking() const { return timerNode_->isScheduled(EnergyCountdown::kTimerKey); }
    bool countdownShown() const {
        return countdown_->isEnabled() && countdown_->getOpacity() == 255;
    }

    FakeWallClock clock_{kNow};
    PlayerPrefs prefs_;
    EnergyCountdown energy_;
    engine::Node* timerNode_ = nullptr;
    engine::BitmapText* battery_ = nullptr;
    engine::BitmapText* countdown_ = nullptr;
};

TEST_F(EnergyCountdownTest, FullEnergyThenAGameThenABatteryBack) {
    set(5, 0, 5000);
    // Made visible by hand, so the check below proves that a full store hides it.
    countdown_->setEnabled(true);
    countdown_->setOpacity(255);
    energy_.beforeShow();
    EXPECT_EQ(battery_->getString(), "x 5");
    EXPECT_FALSE(countdownShown());
    EXPECT_FALSE(ticking());
    // A full store moves the reference to now. Otherwise the 5000 s already passed would pay back
    // the next spent battery at once.
    EXPECT_EQ(prefs_.getTime(), kNow);

    ASSERT_EQ(Energy::spendBatteryToStart(prefs_, false), Energy::StartResult::Start);
    EXPECT_EQ(prefs_.getEnergy(), 4);
    EXPECT_EQ(prefs_.getTime(), kNow);

    energy_.beforeShow();
    EXPECT_EQ(battery_->getString(), "x 4");
    // The first second is taken off on showing, so a full 900 s period reads 14:59 and not 15:00.
    EXPECT_EQ(countdown_->getString(), "14 m : 59 s");
    EXPECT_TRUE(countdownShown());
    EXPECT_TRUE(ticking());
    live(1);
    EXPECT_EQ(countdown_->getString(), "14 m : 58 s");

    // 1 + 898 = 899 s, one short of the period, so no battery may arrive yet.
    live(898);
    EXPECT_EQ(prefs_.getEnergy(), 4);
    // The battery arrives with the wall clock, within a few ticks of the display.
    live(3);
    EXPECT_EQ(prefs_.getEnergy(), 5);
    EXPECT_EQ(battery_->getString(), "x 5");
    EXPECT_FALSE(countdownShown());
}

TEST_F(EnergyCountdownTest, CatchingUpAfterTheApplicationWasClosed) {
    struct Case {
        const char* what;
        int energy, purchased, closedFor;
        int energyAfter;
        const char* battery;
        bool counting;
        const char* countdown;
    };
    // Whole periods become batteries up to five and the rest stays on the countdown. 2400 s is two
    // periods and 600 s, leaving 300 s, shown as 4:59; 1830 s is two periods and 30 s, leaving 870
    // s, shown as 14:29. With 2 + 10 batteries the total is past five, so nothing counts.
    const Case cases[] = {
        {"an hour with three", 3, 0, 3600, 5, "x 5", false, ""},
        {"forty minutes with two", 2, 0, 2400, 4, "x 4", true, "4 m : 59 s"},
        {"no countdown with purchased batteries", 2, 10, 60, 2, "x 12", false, ""},
        {"two periods and a bit with one", 1, 0, 1830, 3, "x 3", true, "14 m : 29 s"},
        // A clock never set: decades of periods to catch up, in one step.
        {"a clock never set", 0, 0, kNow, 5, "x 5", false, ""},
    };
    for (const Case& c : cases) {
        // The cases share one display, so the tick and text of the case before are cleared first.
        energy_.stop();
        countdown_->setString("");
        set(c.energy, c.purchased, c.closedFor);
        energy_.beforeShow();
        EXPECT_EQ(prefs_.getEnergy(), c.energyAfter) << c.what;
        EXPECT_EQ(battery_->getString(), c.battery) << c.what;
        EXPECT_EQ(ticking(), c.counting) << c.what;
        EXPECT_EQ(countdown_->getString(), c.countdown) << c.what;
    }
    // An hour with three: the reference moved forward by the four periods, to now.
    set(3, 0, 3600);
    energy_.beforeShow();
    EXPECT_EQ(prefs_.getTime(), kNow);

    // However many batteries are due, the energy stops at five.
    prefs_.setEnergy(1);
    // 1 plus the largest int does not fit an int, so the limit has to hold without that sum
    // overflowing.
    energy_.checkNewBattery(std::numeric_limits<int>::max());
    EXPECT_EQ(prefs_.getEnergy(), 5);
}

TEST_F(EnergyCountdownTest, TheDisplayRunsOnItsOwnAndWraps) {
    set(2, 0, 2400);
    energy_.beforeShow();
    EXPECT_EQ(countdown_->getString(), "4 m : 59 s");
    // 59 steps end on second 0, written without padding; the next one borrows from the minutes.
    live(59);
    EXPECT_EQ(countdown_->getString(), "4 m : 0 s");
    live(1);
    EXPECT_EQ(countdown_->getString(), "3 m : 59 s");
    EXPECT_EQ(energy_.minutes(), 3);
}

TEST_F(EnergyCountdownTest, StopAndRebindEndTheTick) {
    set(3, 0, 0);
    energy_.beforeShow();
    ASSERT_TRUE(ticking());
    energy_.stop();
    EXPECT_FALSE(ticking());
    EXPECT_EQ(countdown_->getString(), "");

    energy_.beforeShow();
    engine::Node* other = engine::Node::create();
    timerNode_->addChild(other);
    // Binding to another node while counting must also remove the tick from the old node, which is
    // the one ticking() looks at.
    energy_.bind(other, battery_, countdown_);
    EXPECT_FALSE(ticking());

    {
        // Destroyed at the end of the block while its nodes live on; a tick left on timerNode_
        // would call into a dead object.
        EnergyCountdown shortLived;
        shortLived.bind(timerNode_, battery_, countdown_);
        shortLived.beforeShow();
        ASSERT_TRUE(ticking());
    }
    EXPECT_FALSE(ticking()) << "a destroyed display leaves no tick behind";
}

TEST_F(EnergyCountdownTest, ItsCaptionShowsWhileTheCountdownShows) {
    auto* caption = engine::BitmapText::create("Next battery in");
    timerNode_->addChild(caption);
    energy_.bind(timerNode_, battery_, countdown_, caption);
    EXPECT_EQ(caption->getOpacity(), 0) << "hidden until the countdown shows";
    set(4, 0, 100);
    energy_.beforeShow();
    ASSERT_TRUE(countdownShown());
    EXPECT_EQ(caption->getOpacity(), 255);
    EXPECT_EQ(caption->getString(), "Next battery in") << "the text is the screen's";
    // The last period runs out: a full store hides both.
    live(800 + 3);
    EXPECT_EQ(prefs_.getEnergy(), 5);
    EXPECT_FALSE(countdownShown());
    EXPECT_EQ(caption->getOpacity(), 0);
    set(3, 0, 0);
    energy_.beforeShow();
    EXPECT_EQ(caption->getOpacity(), 255);
    energy_.stop();
    EXPECT_EQ(caption->getOpacity(), 0) << "stopped with the part of the screen that shows it";
}

TEST_F(EnergyCountdownTest, ClockSetBackShowsOneFullPeriod) {
    set(3, 0, -7200);  // the reference lies two hours ahead
    energy_.beforeShow();
    EXPECT_EQ(countdown_->getString(), "14 m : 59 s");
    EXPECT_EQ(prefs_.getEnergy(), 3);
    // No battery after 899 s but one by 902 s: the wait runs from now, not from the reference two
    // hours ahead.
    live(899);
    EXPECT_EQ(prefs_.getEnergy(), 3);
    live(3);
    EXPECT_EQ(prefs_.getEnergy(), 4);
}

TEST_F(EnergyCountdownTest, TheCountdownTextOfUtilities) {
    EXPECT_EQ(Utilities::mSegundosCuentaAtrasNuevaPila, 900);
    set(3, 0, 100);
    EXPECT_EQ(Utilities::timerToNewBattery(), "13:20:0");
    set(3, 0, 1000);
    EXPECT_EQ(Utilities::timerToNewBattery(), "13:20:1");
    EXPECT_EQ(prefs_.getTime(), kNow - 100);
}

}  // namespace

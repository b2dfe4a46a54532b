/*
 * Checks when timers fire, in what order, and what callbacks may do to timers and nodes while they
 * run. The fixture supplies a node already on a running scene; tests schedule on it and then move
 * virtual time, where one second is 60 ticks. Callbacks write to logs, counters or tick lists that
 * are compared with the expected firings. A timer is known by its node and a string key, so
 * scheduling the same key on that node again replaces the earlier timer.
 */
#include "engine/core/Scheduler.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VirtualTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using test::advance;
using test::EngineTest;
using test::tickFrames;

class SchedulerTest : public test::NodeOnStageTest {
  protected:
    std::uint64_t frame() const { return director()->getTotalFrames(); }

    std::vector<std::string> log;
};

TEST_F(SchedulerTest, OnceTimersWithTheSameDelayFireInSchedulingOrderInOneTick) {
    Node* other = Node::create();
    scene->addChild(other);
    std::vector<std::uint64_t> frames;
    // Builds one callback per name; it notes the frame as well, so the test can tell one tick from
    // several.
    const auto record = [this, &frames](const char* name) {
        return [this, &frames, name](float) {
            log.emplace_back(name);
            frames.push_back(frame());
        };
    };
    // The other node's timer is scheduled between two of this node's, so grouping timers by node
    // would break the expected order.
    node->scheduleOnce(record("gameplay"), 1.0f, "MiniGame_Gameplay_timer");
    other->scheduleOnce(record("other node"), 1.0f, "x");
    node->scheduleOnce(record("gui"), 1.0f, "MiniGame_GUI_timer");
    advance(1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"gameplay", "other node", "gui"}));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], frames[2]);
    EXPECT_FALSE(node->isScheduled("MiniGame_Gameplay_timer"));
}

TEST_F(SchedulerTest, RepeatDelayAndIntervalTable) {
    struct Case {
        const char* what;
        float interval;
        unsigned repeat;
        float delay;
        std::vector<int> firingTicks;  // within the first 200 ticks
    };
    // repeat counts the firings after the first, so 2 gives three. Without a delay the first
    // firing comes after one interval; with a delay of 0.25 s it comes at tick 15 and then every
    // 60 ticks: 75, 135, 195.
    const Case cases[] = {
        {"once after a delay", 0.0f, 0, 0.5f, {30}},
        {"every second, twice more", 1.0f, 2, 0.0f, {60, 120, 180}},
        {"first delay then interval", 1.0f, kRepeatForever, 0.25f, {15, 75, 135, 195}},
        {"every tick three times", 0.0f, 2, 0.0f, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<int> ticks;
        int tick = 0;
        node->schedule([&ticks, &tick](float) { ticks.push_back(tick); }, "t", c.interval, c.repeat,
                       c.delay);
        for (tick = 1; tick <= 200; ++tick) {
            tickFrames(1);
        }
        EXPECT_EQ(ticks, c.firingTicks) << c.what;
        // The endless case is still running, and the next case uses the same key.
        node->unscheduleAllCallbacks();
    }
}

TEST_F(SchedulerTest, PausedNodeFiresAfterTheRemainingTimeOnly) {
    int fired = 0;
    node->scheduleOnce([&fired](float) { ++fired; }, 2.0f, "timeout");
    advance(1.5f);
    node->pause();
    advance(10.0f);
    EXPECT_EQ(fired, 0);
    node->resume();
    // 0.5 s of the delay is left, which is 30 ticks. This runs 29 of them, so the next single tick
    // must fire.
    advance(0.5f - 1.0f / 60.0f);
    EXPECT_EQ(fired, 0);
    tickFrames(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleAndScheduleSafely) {
    node->schedule(
        [this](float) {
            log.emplace_back("a");
            node->unschedule("a");  // itself
            node->unschedule("b");  // a timer due in the same tick
            node->scheduleOnce([this](float) { log.emplace_back("new"); }, 0.0f, "new");
        },
        "a", 0.5f, kRepeatForever, 0.0f);
    node->schedule([this](float) { log.emplace_back("b"); }, "b", 0.5f, kRepeatForever, 0.0f);
    // Both timers are due at tick 30. "a" was scheduled first, so it runs first and removes "b"
    // before its turn.
    advance(0.5f);
    EXPECT_EQ(log, std::vector<std::string>{"a"}) << "a timer made in a tick waits for the next";
    tickFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "new"}));
    tickFrames(60);
    EXPECT_EQ(log.size(), 2u);
}

// A running callback whose captures sit inside it (two pointers) schedules enough timers to
// move the scheduler's storage, then reads its captures again: they must still be its own.
TEST_F(SchedulerTest, CallbackThatSchedulesManyTimersStillOwnsItsCaptures) {
    std::vector<std::string> seen;
    node->schedule(
        [this, &seen](float) {
            for (int i = 0; i < 200; ++i) {
                // The firing number in the key makes all 600 keys distinct, so the timers pile up
                // instead of replacing each other; the 5 s delay keeps them from firing during the
                // test.
                node->scheduleOnce([](float) {}, 5.0f,
                                   std::to_string(seen.size()) + "." + std::to_string(i));
            }
            seen.push_back(node->getName());
        },
        "grow", 0.1f, 2, 0.0f);
    node->setName("grower");
    advance(0.5f);
    EXPECT_EQ(seen, std::vector<std::string>(3, "grower"));
    EXPECT_FALSE(node->isScheduled("grow"));
    EXPECT_TRUE(node->isScheduled("2.199"));
}

TEST_F(SchedulerTest, OnceTimerMayRearmItsOwnKey) {
    int fired = 0;
    std::function<void(float)> again = [this, &fired, &again](float) {
        ++fired;
        // Set from inside the callback, so the new timer must survive the removal of the finished
        // one with the same key. Firings fall at 0.5, 1, 1.5 and 2 s, with a fifth pending.
        node->scheduleOnce(again, 0.5f, "loop");
    };
    node->scheduleOnce(again, 0.5f, "loop");
    advance(2.0f);
    EXPECT_EQ(fired, 4);
    EXPECT_TRUE(node->isScheduled("loop"));
}

TEST_F(SchedulerTest, CallbackMayRemoveAndDestroyItsOwnNode) {
    bool after = false;
    node->schedule(
        [this, &after](float) {
            node->removeFromParent();  // the last reference: the node dies after the call
            // Writes through a capture after the removal, so the callback's storage must last
            // until the call returns.
            after = node->getParent() == nullptr;
        },
        "remove", 0.0f, 0, 0.1f);
    Node* other = Node::create();
    scene->addChild(other);
    int otherFired = 0;
    // Due in the same tick as the removal and scheduled after it, so it shows that timers go on
    // firing once the node is gone.
    other->schedule([&otherFired](float) { ++otherFired; }, "keep", 0.0f, kRepeatForever, 0.1f);
    advance(0.2f);
    EXPECT_TRUE(after);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_GT(otherFired, 0);
}

TEST_F(SchedulerTest, ReschedulingAKeyReplacesTheTimerAndRestartsItsTime) {
    int first = 0;
    int second = 0;
    node->schedule([&first](float) { ++first; }, "k", 1.0f, kRepeatForever, 0.0f);
    advance(0.9f);
    node->schedule([&second](float) { ++second; }, "k", 1.0f, kRepeatForever, 0.0f);
    advance(0.9f);
    // 1.8 s have passed since the first timer was set, so a replacement that kept the old time
    // would have fired by now.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    advance(0.1f);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(director()->getScheduler()->getTimerCount(), 1u);
}

TEST_F(SchedulerTest, LongTickFiresOncePerTickAndCatchesUp) {
    std::vector<float> intervals;
    node->schedule([&intervals](float dt) { intervals.push_back(dt); }, "s", 1.0f, kRepeatForever,
                   0.0f);
    director()->tick(3.5f);
    EXPECT_EQ(intervals.size(), 1u);
    // The long tick covers seconds 1, 2 and 3 but fires once; the next two ticks fire for the
    // other two. The fourth firing comes when the total reaches 4 s, within the 30 ticks after
    // that.
    tickFrames(2);
    ASSERT_EQ(intervals.size(), 3u) << "the surplus of the long tick fires on the next ones";
    EXPECT_FLOAT_EQ(intervals[0], 3.5f);
    tickFrames(30);
    EXPECT_EQ(intervals.size(), 4u);
}

TEST_F(SchedulerTest, UnscheduleAllAndTheCallbackArgument) {
    float seen = 0.0f;
    node->schedule([&seen](float dt) { seen = dt; }, "a", 0.5f, kRepeatForever, 0.0f);
    node->schedule([](float) {}, "b", 0.5f, kRepeatForever, 0.0f);
    advance(0.5f);
    // The argument is the time gathered for this firing, 30 ticks here, not the length of one
    // tick.
    EXPECT_NEAR(seen, 0.5f, 1e-4f);
    node->unscheduleAllCallbacks();
    EXPECT_FALSE(node->isScheduled("a"));
    EXPECT_FALSE(node->isScheduled("b"));
    EXPECT_EQ(director()->getScheduler()->getTimerCount(), 0u);
}

// Whatever schedules a timer during tick 5 (an action before the timers run, another timer's
// callback while they run) or between ticks 4 and 5 or 5 and 6, the timer counts from the tick
// after.
TEST_F(SchedulerTest, TimersScheduledInATickCountFromTheNextOne) {
    enum class From { BeforeTick, Action, Timer, AfterTick };
    struct Case {
        const char* what;
        From from;
        float interval;
        int firstFiring;
    };
    // An interval of 3 ticks set during tick 5 counts ticks 6, 7 and 8, so it first fires at 8.
    const Case cases[] = {
        {"between ticks 4 and 5, every tick", From::BeforeTick, 0.0f, 5},
        {"by an action in tick 5, every tick", From::Action, 0.0f, 6},
        {"by a timer in tick 5, every tick", From::Timer, 0.0f, 6},
        {"between ticks 5 and 6, every tick", From::AfterTick, 0.0f, 6},
        {"by an action in tick 5, every 3 ticks", From::Action, 3.0f / 60.0f, 8},
        {"by a timer in tick 5, every 3 ticks", From::Timer, 3.0f / 60.0f, 8},
    };
    for (const Case& c : cases) {
        // The frame counter runs on from case to case, so ticks are counted from this base.
        const std::uint64_t base = frame();
        int first = 0;
        const auto start = [this, &first, &c, base] {
            node->schedule(
                [this, &first, base](float) {
                    // 0 stands for not fired yet, so later firings leave the first tick in place.
                    if (first == 0) {
                        first = static_cast<int>(frame() - base);
                    }
                },
                "t", c.interval, kRepeatForever, 0.0f);
        };
        for (int tick = 1; tick <= 12; ++tick) {
            if (tick == 5 && c.from == From::BeforeTick) {
                start();
            }
            if (tick == 5 && c.from == From::Action) {
                node->runAction(CallFunc::create(start));
            }
            if (tick == 5 && c.from == From::Timer) {
                // Set before tick 5 with no delay, this fires during tick 5 and calls start while
                // the timers run.
                node->scheduleOnce([&start](float) { start(); }, 0.0f, "starter");
            }
            tickFrames(1);
            if (tick == 5 && c.from == From::AfterTick) {
                start();
            }
        }
        EXPECT_EQ(first, c.firstFiring) << c.what;
        node->unscheduleAllCallbacks();
        node->stopAllActions();
    }
}

// A callback that pauses another node holds that node's timer from its own place in the pass:
// a timer after it misses the tick's time, one before it has counted it.
TEST_F(SchedulerTest, PauseFromACallbackHoldsTimersFromTheirPlaceInThePass) {
    for (const bool pausedFirst : {false, true}) {
        Node* paused = Node::create();
        scene->addChild(paused);
        int firedAt = 0;
        const auto scheduleSecond = [this, paused, &firedAt] {
            paused->schedule([this, &firedAt](float) { firedAt = static_cast<int>(frame()); },
                             "second", 1.0f, 0, 0.0f);
        };
        const std::uint64_t base = frame();
        if (pausedFirst) {
            scheduleSecond();
        }
        node->scheduleOnce([paused](float) { paused->pause(); }, 0.5f, "pause");  // tick 30
        if (!pausedFirst) {
            scheduleSecond();
        }
        tickFrames(130);
        EXPECT_EQ(firedAt, 0);
        // Ticks 31 to 130 are not counted. Scheduled first, the timer counted tick 30 itself,
        // needs 30 more and fires at 160; scheduled second, it counted 29, needs 31 and fires at
        // 161.
        paused->resume();
        tickFrames(40);
        // 60 ticks of counting: 30 or 29 before the pause, the rest from tick 131 on.
        EXPECT_EQ(firedAt - static_cast<int>(base), pausedFirst ? 160 : 161)
            << (pausedFirst ? "timer before the pausing one" : "timer after the pausing one");
        paused->removeFromParent();
        node->unscheduleAllCallbacks();
    }
}

}  // namespace
}  // namespace engine

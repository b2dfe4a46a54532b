// The window loop's pacing on virtual times: what it sleeps after each present.
#include "engine/backend/sdl/FramePacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

constexpr double kInterval = 1.0 / 60.0;

// Plays a loop whose frames take `work` seconds each (present included) and returns when each
// frame began: the loop sleeps what the pacer says after every present.
std::vector<double> frameStarts(FramePacer& pacer, const std::vector<double>& work) {
    std::vector<double> starts;
    double now = 10.0;
    for (double w : work) {
        starts.push_back(now);
        now += w;
        const double sleep = pacer.sleepAfterPresent(now);
        EXPECT_GE(sleep, 0.0);
        EXPECT_LE(sleep, kInterval + 1e-12);
        now += sleep;
    }
    return starts;
}

TEST(FramePacerTest, PresentsThatReturnAtOnceAreSleptOutToA60HzRhythm) {
    struct Case {
        const char* what;
        std::vector<double> work;
    };
    const Case cases[] = {
        {"a present that returns at once", std::vector<double>(20, 0.0)},
        {"light frames", std::vector<double>(20, 0.002)},
        {"uneven frames", {0.001, 0.012, 0.004, 0.016, 0.0005, 0.009, 0.0, 0.015, 0.003, 0.011}},
    };
    for (const Case& c : cases) {
        FramePacer pacer;
        const std::vector<double> starts = frameStarts(pacer, c.work);
        // From the second frame on every frame begins on the deadline: no drift, no spin.
        for (std::size_t i = 2; i < starts.size(); ++i) {
            EXPECT_NEAR(starts[i] - starts[i - 1], kInterval, 1e-9) << c.what << ", frame " << i;
        }
    }
}

// A real vsync: every present waits for the display, whose beat may be a little faster or
// slower than 60 Hz; the loop follows it and never sleeps on top of it. When presents stop
// waiting (the window hidden, a compositor that drops frames) the pacer takes over from the
// display's last beat.
TEST(FramePacerTest, PresentsThatWaitForTheDisplayAreFollowedWithoutSleeping) {
    for (const double displayHz : {59.94, 60.0, 60.05, 75.0}) {
        SCOPED_TRACE(displayHz);
        FramePacer pacer;
        const double beat = 1.0 / displayHz;
        const double work = 0.003;
        double vblank = 1.0;
        for (int frame = 0; frame < 2000; ++frame) {
            vblank += beat;
            ASSERT_EQ(pacer.sleepAfterPresent(vblank, beat - work), 0.0) << frame;
        }
        // Presents return at once from here: a 60-Hz rhythm from the last beat on.
        EXPECT_NEAR(pacer.sleepAfterPresent(vblank + 0.002, 0.0), kInterval - 0.002, 1e-9);
    }
}

TEST(FramePacerTest, AShortWaitInPresentIsNoDisplayBeat) {
    // A present that took a little time (a copy to the screen) still returned early.
    FramePacer pacer;
    pacer.sleepAfterPresent(0.0);
    EXPECT_NEAR(pacer.sleepAfterPresent(0.004, 0.002), kInterval - 0.004, 1e-9);
    EXPECT_NEAR(pacer.sleepAfterPresent(kInterval + 0.005, 0.0049), kInterval - 0.005, 1e-9);
}

TEST(FramePacerTest, ALateFrameKeepsThePhaseAndAStallStartsAFreshRhythm) {
    FramePacer pacer;
    pacer.sleepAfterPresent(0.0);
    // Late by 5 ms: no sleep, and the next deadline stays on the old beat (2 intervals).
    EXPECT_EQ(pacer.sleepAfterPresent(kInterval + 0.005), 0.0);
    EXPECT_NEAR(pacer.sleepAfterPresent(kInterval + 0.006), kInterval - 0.006, 1e-9);
    // A stall of half a second: no burst of frames to catch up, the beat starts again here.
    EXPECT_EQ(pacer.sleepAfterPresent(0.5), 0.0);
    EXPECT_NEAR(pacer.sleepAfterPresent(0.501), kInterval - 0.001, 1e-9);
}

TEST(FramePacerTest, TheIntervalFollowsTheDirectorAndABrokenOneFallsBackTo60Hz) {
    struct Case {
        double interval;
        double expected;
    };
    for (const Case c : {Case{1.0 / 30.0, 1.0 / 30.0}, Case{0.0, kInterval}, Case{-1.0, kInterval},
                         Case{5.0, kInterval}}) {
        FramePacer pacer(c.interval);
        EXPECT_EQ(pacer.getInterval(), c.expected) << c.interval;
        pacer.sleepAfterPresent(0.0);
        EXPECT_NEAR(pacer.sleepAfterPresent(0.001), c.expected - 0.001, 1e-9) << c.interval;
    }
}

}  // namespace
}  // namespace engine

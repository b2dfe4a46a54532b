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

TEST(FramePacerTest, APresentThatWaitedForTheDisplayIsNotSleptAfter) {
    FramePacer pacer;
    EXPECT_EQ(pacer.sleepAfterPresent(1.0), 0.0);  // the first frame sets the rhythm
    // A real vsync: every present returns on the display's beat, a hair late or early.
    EXPECT_EQ(pacer.sleepAfterPresent(1.0 + kInterval + 0.0002), 0.0);
    EXPECT_NEAR(pacer.sleepAfterPresent(1.0 + 2 * kInterval - 0.0001), 0.0001, 1e-9);
    EXPECT_EQ(pacer.sleepAfterPresent(1.0 + 3 * kInterval), 0.0);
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

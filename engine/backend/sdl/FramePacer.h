// Paces a window's frame loop to a running deadline (60 Hz by default) without trusting the
// driver's vsync flag: some drivers report vsync and return from present at once, which would
// spin the loop on a whole core. Each present is timed, and after it the loop asks how long to
// sleep: a present that returned early sleeps out the rest of the interval; one that waited for
// the display (most of an interval) sleeps nothing and the display's beat becomes the rhythm;
// a frame that ran late sleeps nothing. Deadlines advance by whole intervals, so an early or a
// late wake-up does not drift the rate; a stall longer than an interval starts a fresh deadline
// instead of rushing frames to catch up.
#pragma once

namespace engine {

class FramePacer {
  public:
    explicit FramePacer(double interval = 1.0 / 60.0);

    void setInterval(double interval);
    double getInterval() const { return interval_; }

    // `now` is the time (seconds, any steady origin) at which the frame's present returned and
    // `presentTook` how long that present call lasted; the result is the time to sleep before
    // the next frame begins (0: none).
    double sleepAfterPresent(double now, double presentTook = 0.0);

    // After a wait that was not a frame (the loop idled): the next frame starts a fresh rhythm.
    void restart() { started_ = false; }

  private:
    double interval_;
    double deadline_ = 0.0;
    bool started_ = false;
};

// Sleeps for `seconds` at sub-millisecond resolution (nothing for zero or less).
void sleepPrecisely(double seconds);

}  // namespace engine

#include "engine/backend/sdl/FramePacer.h"

#include <chrono>
#include <thread>

namespace engine {

FramePacer::FramePacer(double interval) {
    setInterval(interval);
}

void FramePacer::setInterval(double interval) {
    // A broken interval must not stop the loop or make it spin.
    interval_ = interval > 0.0 && interval <= 1.0 ? interval : 1.0 / 60.0;
}

double FramePacer::sleepAfterPresent(double now, double presentTook) {
    if (presentTook >= interval_ / 2) {
        // The present waited for the display: its beat paces the loop, no second clock.
        started_ = true;
        deadline_ = now + interval_;
        return 0.0;
    }
    if (!started_ || now >= deadline_ + interval_) {
        // The first frame, or a stall: the next frame begins now and the rhythm goes on from
        // it rather than catching up with a burst of frames.
        started_ = true;
        deadline_ = now + interval_;
        return 0.0;
    }
    if (now >= deadline_) {
        // The frame ran a little late: go on at once and keep the deadline's phase.
        deadline_ += interval_;
        return 0.0;
    }
    const double sleep = deadline_ - now;
    deadline_ += interval_;
    return sleep;
}

void sleepPrecisely(double seconds) {
    if (seconds > 0.0) {
        // nanosleep underneath: microseconds, not SDL_Delay's whole milliseconds.
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

}  // namespace engine

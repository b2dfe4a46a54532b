// Keyed per-node timers (Node::schedule and friends forward here).
//
// All timers sit in one vector in the order they were scheduled, so timers that fall due in
// the same tick fire in scheduling order, across all nodes. A timer fires at most once per
// tick: when one tick is longer than its interval the surplus is kept and it fires again in
// the following ticks until it has caught up. A timer scheduled during a tick starts counting
// in the next tick. A callback may unschedule itself or others, schedule new timers or remove
// its node: the node is kept alive while its callback runs, and timers removed meanwhile are
// deleted after the pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

using TimerCallback = std::function<void(float)>;

// What a node's list of timers points at: its key and where the Scheduler keeps the rest.
struct Timer {
    Node* node = nullptr;  // nullptr once unscheduled
    std::string key;
    std::size_t slot = 0;  // index in the Scheduler's slots
};

class Scheduler {
  public:
    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // See Node::schedule.
    void schedule(Node* node, TimerCallback callback, const std::string& key, float interval,
                  unsigned repeat, float delay);
    void unschedule(Node* node, const std::string& key);
    void unscheduleAll(Node* node);
    bool isScheduled(const Node* node, const std::string& key) const;
    // The time a live timer has counted since it was scheduled or last fired, held time left
    // out (0 while it waits for its first tick).
    double elapsedOf(const Timer* timer) const;
    // Called by a node whose paused or frozen state changed.
    void setHeld(const Node* node, bool held);

    // Starts a tick of length dt: the timers' clock moves on now, so that timers scheduled
    // in this tick first count in the next one.
    void beginTick(float dt);
    // Fires the timers that are due in the tick begun last.
    void update();
    // Game seconds until the next timer that is not held falls due (0: in the next tick),
    // or infinity when none is waiting.
    double secondsUntilNextTimer() const;
    // Live timers.
    std::size_t getTimerCount() const { return slots_.size() - deadCount_; }

  private:
    // The clock reading at which a timer is due, for every timer side by side in memory: the
    // pass reads one number per timer until one is due. kNever while the timer is held, dead
    // or waiting for its first tick.
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    // The rest, at the same index as its due time: everything a firing reads.
    struct Slot {
        std::unique_ptr<Timer> timer;
        Node* node = nullptr;  // the timer's, nullptr once unscheduled
        TimerCallback callback;
        double start = 0.0;        // the clock reading from which its elapsed time counts
        double due = 0.0;          // the delay until the first firing, then the interval
        double heldElapsed = 0.0;  // its elapsed time, kept while it is held
        double interval = 0.0;
        unsigned repeat = 0;  // extra firings after the first, or kRepeatForever
        unsigned fired = 0;
        bool held = false;  // its node is paused or frozen
        bool dead = false;
        bool waiting = false;  // scheduled in a tick before the pass: starts with the next tick
    };

    // The clock reading a timer's elapsed time is measured against: a timer the pass has not
    // reached yet in this tick has not counted the tick's time.
    double clockFor(std::size_t index) const {
        const bool reached = !inTick_ || (passing_ && (index <= cursor_ || index >= passCount_));
        return reached ? now_ : now_ - tickDt_;
    }
    void refresh(std::size_t index) {
        const Slot& slot = slots_[index];
        deadlines_[index] = slot.held || slot.dead || slot.waiting ? kNever : slot.start + slot.due;
    }
    void fire(std::size_t index);
    void kill(Timer* timer);
    void unscheduleTimer(Timer* timer);
    void compact();

    std::vector<double> deadlines_;  // in scheduling order
    std::vector<Slot> slots_;
    std::vector<Timer*> waiting_;  // scheduled in this tick before the pass
    std::size_t deadCount_ = 0;
    double now_ = 0.0;  // the sum of the ticks begun so far
    double tickDt_ = 0.0;
    std::size_t cursor_ = 0;     // the timer the pass is at
    std::size_t passCount_ = 0;  // the timers the pass visits
    bool inTick_ = false;        // between beginTick and the end of the pass
    bool passing_ = false;
};

}  // namespace engine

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
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

using TimerCallback = std::function<void(float)>;

// The cold part of a timer; the Scheduler keeps the per-tick part in a contiguous slot.
struct Timer {
    Node* node = nullptr;  // nullptr once unscheduled
    std::string key;
    TimerCallback callback;
    double interval = 0.0;
    double delay = 0.0;
    unsigned repeat = 0;  // extra firings after the first, or kRepeatForever
    unsigned fired = 0;
    bool waitingForDelay = false;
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
    // Called by a node whose paused or frozen state changed.
    void setHeld(const Node* node, bool held);

    // The tick number the Director is in (or last finished, between ticks).
    void setFrame(std::uint64_t frame) { frame_ = frame; }
    void update(float dt);
    // Live timers.
    std::size_t getTimerCount() const { return slots_.size() - deadCount_; }

  private:
    // What the tick reads for every timer, side by side in memory: the pass is one compare
    // per timer until one is due.
    struct Clock {
        double elapsed = 0.0;
        double due = 0.0;  // the delay until the first firing, then the interval
        // The first tick it counts in; kNever while it is held or dead.
        std::uint64_t activeFrom = 0;
    };
    static constexpr std::uint64_t kNever = ~std::uint64_t{0};
    // The rest, at the same index as its clock.
    struct Slot {
        std::unique_ptr<Timer> timer;
        std::uint64_t firstFrame = 0;
        bool held = false;  // its node is paused or frozen
        bool dead = false;
    };

    void refresh(std::size_t index) {
        const Slot& slot = slots_[index];
        clocks_[index].activeFrom = slot.held || slot.dead ? kNever : slot.firstFrame;
    }
    void fire(std::size_t index);
    void kill(Timer* timer);
    void unscheduleTimer(Timer* timer);
    void compact();

    std::vector<Clock> clocks_;  // in scheduling order
    std::vector<Slot> slots_;
    const Timer* firing_ = nullptr;
    std::size_t deadCount_ = 0;
    std::uint64_t frame_ = 0;
    bool updating_ = false;
};

}  // namespace engine

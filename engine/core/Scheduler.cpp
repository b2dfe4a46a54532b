/*
 * Keeps timers in two parallel vectors, due times and slots, that share one index, while each node
 * lists pointers to its own Timers. A tick is beginTick, which moves the clock, then update, which
 * fires what is due in index order. Removal only marks a slot dead, so indices and pointers stay
 * valid through a tick, until update has started the waiting timers and compacts.
 */
#include "engine/core/Scheduler.h"

#include "engine/core/Node.h"
#include "engine/core/ProgrammingError.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

Scheduler::~Scheduler() {
    // A node can outlive the scheduler, and its list points at Timers the slots own, so the list
    // is emptied before those are freed.
    for (Slot& slot : slots_) {
        if (slot.node != nullptr) {
            slot.node->timers_.clear();
            slot.node = nullptr;
            slot.timer->node = nullptr;
        }
    }
}

void Scheduler::schedule(Node* node, TimerCallback callback, const std::string& key, float interval,
                         unsigned repeat, float delay) {
    if (node == nullptr) {
        programmingError("schedule: the node is null");
        return;
    }
    if (!callback) {
        programmingError("schedule: the callback is empty");
        return;
    }
    // A node has at most one live timer per key: scheduling a key again drops the old timer and
    // its elapsed time.
    unschedule(node, key);
    // Not inside a tick: the pass and the timers waiting for it hold indices and pointers.
    if (!inTick_ && deadCount_ > 64 && deadCount_ * 2 > slots_.size()) {
        compact();
    }
    auto timer = std::make_unique<Timer>();
    timer->node = node;
    timer->key = key;
    timer->slot = slots_.size();
    node->timers_.push_back(timer.get());

    Slot slot;
    slot.node = node;
    slot.callback = std::move(callback);
    slot.interval = std::max(0.0f, interval);
    slot.repeat = repeat;
    slot.start = now_;
    // A positive delay replaces the interval for the first firing only: delay 2 and interval 0.5
    // fire at 2, 2.5, 3.
    slot.due = delay > 0.0f ? std::max(0.0f, delay) : slot.interval;
    slot.held = node->isPaused();
    // The clock already holds this tick's time, but the pass would still visit the timer.
    slot.waiting = inTick_ && !passing_;
    if (slot.waiting) {
        waiting_.push_back(timer.get());
    }
    slot.timer = std::move(timer);
    deadlines_.push_back(kNever);
    slots_.push_back(std::move(slot));
    refresh(slots_.size() - 1);
}

// Leaves the node's own list alone, so each caller must also take the pointer out of it; the slot
// stays in place until compact().
void Scheduler::kill(Timer* timer) {
    timer->node = nullptr;
    Slot& slot = slots_[timer->slot];
    slot.node = nullptr;
    slot.dead = true;
    // A callback that is running is held by fire() until it returns.
    slot.callback = nullptr;
    refresh(timer->slot);
    ++deadCount_;
}

void Scheduler::unschedule(Node* node, const std::string& key) {
    auto& own = node->timers_;
    const auto it =
        std::find_if(own.begin(), own.end(), [&key](Timer* t) { return t->key == key; });
    if (it != own.end()) {
        kill(*it);
        own.erase(it);
    }
}

void Scheduler::unscheduleTimer(Timer* timer) {
    auto& own = timer->node->timers_;
    own.erase(std::find(own.begin(), own.end(), timer));
    kill(timer);
}

void Scheduler::unscheduleAll(Node* node) {
    for (Timer* timer : node->timers_) {
        kill(timer);
    }
    node->timers_.clear();
}

bool Scheduler::isScheduled(const Node* node, const std::string& key) const {
    return node->isScheduled(key);
}

double Scheduler::elapsedOf(const Timer* timer) const {
    const Slot& slot = slots_[timer->slot];
    if (slot.waiting) {
        return 0.0;
    }
    return slot.held ? slot.heldElapsed : clockFor(timer->slot) - slot.start;
}

void Scheduler::setHeld(const Node* node, bool held) {
    for (const Timer* timer : node->timers_) {
        Slot& slot = slots_[timer->slot];
        if (slot.held == held) {
            continue;
        }
        slot.held = held;
        if (!slot.waiting) {  // a waiting timer has no elapsed time yet
            const double clock = clockFor(timer->slot);
            if (held) {
                slot.heldElapsed = clock - slot.start;
            } else {
                // Back-dates the start so that time spent held does not count: held with 2 s
                // elapsed and resumed at clock 15, the timer counts from 13.
                slot.start = clock - slot.heldElapsed;
            }
        }
        refresh(timer->slot);
    }
}

void Scheduler::beginTick(float dt) {
    tickDt_ = dt;
    now_ += dt;
    inTick_ = true;
}

void Scheduler::update() {
    passing_ = true;
    passCount_ = deadlines_.size();
    const double reached = now_ + kTimeEpsilon;
    for (cursor_ = 0; cursor_ < passCount_; ++cursor_) {
        if (deadlines_[cursor_] <= reached) {
            fire(cursor_);  // may append timers
        }
    }
    passing_ = false;
    inTick_ = false;
    // Must run before compact(), which frees the Timers of dead slots that waiting_ may still
    // point to.
    for (Timer* timer : waiting_) {
        if (timer->node != nullptr) {
            Slot& slot = slots_[timer->slot];
            slot.waiting = false;
            slot.start = now_;
            refresh(timer->slot);
        }
    }
    waiting_.clear();
    if (deadCount_ > 0) {
        compact();
    }
}

double Scheduler::secondsUntilNextTimer() const {
    double next = kNever;
    for (const double due : deadlines_) {
        next = std::min(next, due);
    }
    return next == kNever ? kNever : std::max(0.0, next - now_);
}

void Scheduler::fire(std::size_t index) {
    Slot& slot = slots_[index];
    const double elapsed = now_ - slot.start;
    const float sinceLast = static_cast<float>(elapsed);
    // Keep the surplus so that a long tick is caught up over the next ones.
    slot.start = now_ - (slot.due > 0.0 ? std::max(0.0, elapsed - slot.due) : 0.0);
    // With 1.2 elapsed and both delay and interval 0.5, 0.7 carries over: the new deadline is
    // already 0.2 past, so the timer fires again next tick.
    slot.due = slot.interval;
    refresh(index);
    // fired counts the earlier firings, so repeat 2 gives three in all: at fired 0, 1 and 2.
    const bool last = slot.repeat != kRepeatForever && slot.fired >= slot.repeat;
    ++slot.fired;

    RefPtr<Node> keep(slot.node);
    // Held here while it runs: it may schedule timers (the slots move) or unschedule itself.
    TimerCallback callback = std::move(slot.callback);
    if (last) {
        // Unscheduled before the call, so the callback can schedule the same key afresh and keep
        // that new timer.
        unscheduleTimer(slot.timer.get());
        callback(sinceLast);
        return;
    }
    callback(sinceLast);
    // Looked up again because the callback may have grown slots_; the index still holds, as
    // nothing compacts during the pass.
    if (Slot& after = slots_[index]; !after.dead) {
        after.callback = std::move(callback);
    }
}

void Scheduler::compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].dead) {
            continue;
        }
        if (kept != i) {
            deadlines_[kept] = deadlines_[i];
            slots_[kept] = std::move(slots_[i]);
        }
        // Nodes keep Timer pointers, which survive the move; only the index inside needs
        // correcting.
        slots_[kept].timer->slot = kept;
        ++kept;
    }
    deadlines_.resize(kept);
    slots_.resize(kept);
    deadCount_ = 0;
}

}  // namespace engine

#include "engine/core/Scheduler.h"

#include "engine/core/Node.h"
#include "engine/core/ProgrammingError.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

Scheduler::~Scheduler() {
    for (const Slot& slot : slots_) {
        if (slot.timer->node != nullptr) {
            slot.timer->node->timers_.clear();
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
    unschedule(node, key);
    if (!updating_ && deadCount_ > 64 && deadCount_ * 2 > slots_.size()) {
        compact();
    }
    auto timer = std::make_unique<Timer>();
    timer->node = node;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->repeat = repeat;
    timer->waitingForDelay = delay > 0.0f;
    timer->slot = slots_.size();
    node->timers_.push_back(timer.get());

    Clock clock;
    clock.due = timer->waitingForDelay ? timer->delay : timer->interval;
    Slot slot;
    slot.firstFrame = frame_ + 1;
    slot.held = node->isPaused();
    slot.timer = std::move(timer);
    clocks_.push_back(clock);
    slots_.push_back(std::move(slot));
    refresh(slots_.size() - 1);
}

void Scheduler::kill(Timer* timer) {
    timer->node = nullptr;
    slots_[timer->slot].dead = true;
    refresh(timer->slot);
    // A callback that is running stays alive until it returns.
    if (timer != firing_) {
        timer->callback = nullptr;
    }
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

void Scheduler::setHeld(const Node* node, bool held) {
    for (const Timer* timer : node->timers_) {
        slots_[timer->slot].held = held;
        refresh(timer->slot);
    }
}

void Scheduler::update(float dt) {
    updating_ = true;
    const std::size_t count = clocks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Clock& clock = clocks_[i];
        if (clock.activeFrom > frame_) {
            continue;
        }
        clock.elapsed += dt;
        if (clock.elapsed + kTimeEpsilon >= clock.due) {
            fire(i);  // may append timers: `clock` is not used after this
        }
    }
    updating_ = false;
    if (deadCount_ > 0) {
        compact();
    }
}

void Scheduler::fire(std::size_t index) {
    Clock& clock = clocks_[index];
    Timer* timer = slots_[index].timer.get();
    const float sinceLast = static_cast<float>(clock.elapsed);
    // Keep the surplus so that a long tick is caught up over the next ones.
    clock.elapsed = clock.due > 0.0 ? std::max(0.0, clock.elapsed - clock.due) : 0.0;
    timer->waitingForDelay = false;
    clock.due = timer->interval;
    const bool last = timer->repeat != kRepeatForever && timer->fired >= timer->repeat;
    ++timer->fired;

    RefPtr<Node> keep(timer->node);
    if (last) {
        TimerCallback callback = std::move(timer->callback);
        unscheduleTimer(timer);
        callback(sinceLast);
        return;
    }
    firing_ = timer;
    timer->callback(sinceLast);
    firing_ = nullptr;
    if (timer->node == nullptr) {
        timer->callback = nullptr;  // unscheduled by its own callback
    }
}

void Scheduler::compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].dead) {
            continue;
        }
        if (kept != i) {
            clocks_[kept] = clocks_[i];
            slots_[kept] = std::move(slots_[i]);
        }
        slots_[kept].timer->slot = kept;
        ++kept;
    }
    clocks_.resize(kept);
    slots_.resize(kept);
    deadCount_ = 0;
}

}  // namespace engine

#include "engine/core/Scheduler.h"

#include "engine/core/Node.h"
#include "engine/core/ProgrammingError.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

Scheduler::~Scheduler() {
    for (const std::unique_ptr<Timer>& timer : timers_) {
        if (timer->node != nullptr) {
            timer->node->timers_.clear();
            timer->node = nullptr;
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
    auto timer = std::make_unique<Timer>();
    timer->node = node;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->delay = std::max(0.0f, delay);
    timer->repeat = repeat;
    timer->waitingForDelay = delay > 0.0f;
    timer->firstFrame = frame_ + 1;
    node->timers_.push_back(timer.get());
    timers_.push_back(std::move(timer));
    if (!updating_ && deadCount_ > 64 && deadCount_ * 2 > timers_.size()) {
        compact();
    }
}

void Scheduler::kill(Timer* timer) {
    timer->node = nullptr;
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

void Scheduler::unscheduleAll(Node* node) {
    for (Timer* timer : node->timers_) {
        kill(timer);
    }
    node->timers_.clear();
}

bool Scheduler::isScheduled(const Node* node, const std::string& key) const {
    return node->isScheduled(key);
}

void Scheduler::update(float dt) {
    updating_ = true;
    const std::size_t count = timers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Timer* timer = timers_[i].get();
        Node* node = timer->node;
        if (node == nullptr || timer->firstFrame > frame_ || node->paused_ || node->frozen_) {
            continue;
        }
        timer->elapsed += dt;
        const double due = timer->waitingForDelay ? timer->delay : timer->interval;
        if (timer->elapsed + kTimeEpsilon < due) {
            continue;
        }
        const float sinceLast = static_cast<float>(timer->elapsed);
        // Keep the surplus so that a long tick is caught up over the next ones.
        timer->elapsed = due > 0.0 ? std::max(0.0, timer->elapsed - due) : 0.0;
        timer->waitingForDelay = false;
        const bool last = timer->repeat != kRepeatForever && timer->fired >= timer->repeat;
        ++timer->fired;

        RefPtr<Node> keep(node);
        if (last) {
            TimerCallback callback = std::move(timer->callback);
            unscheduleTimer(timer);
            callback(sinceLast);
        } else {
            firing_ = timer;
            timer->callback(sinceLast);
            firing_ = nullptr;
            if (timer->node == nullptr) {
                timer->callback = nullptr;  // unscheduled by its own callback
            }
        }
    }
    updating_ = false;
    if (deadCount_ > 0) {
        compact();
    }
}

void Scheduler::unscheduleTimer(Timer* timer) {
    auto& own = timer->node->timers_;
    own.erase(std::find(own.begin(), own.end(), timer));
    kill(timer);
}

void Scheduler::compact() {
    std::erase_if(timers_, [](const std::unique_ptr<Timer>& t) { return t->node == nullptr; });
    deadCount_ = 0;
}

}  // namespace engine

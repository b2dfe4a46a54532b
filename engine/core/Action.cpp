#include "engine/core/Action.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

// --- the base classes -------------------------------------------------------------------------

void Action::startWithTarget(Node* target) {
    target_ = target;
}
void Action::stop() {
    target_ = nullptr;
}
void Action::step(float) {}
void Action::update(float) {}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    update(isDone() ? 1.0f : static_cast<float>(elapsed_ / duration_));
}

bool ActionInterval::isDone() const {
    return elapsed_ + kTimeEpsilon >= duration_;
}

void ActionInstant::step(float) {
    update(1.0f);
}

// --- ActionManager ----------------------------------------------------------------------------
//
// Every mutation only marks slots empty and queues the released actions; the outermost
// operation then compacts the lists and releases (flush), so nothing an action's own code
// does can pull a vector or an action out from under a running loop.

ActionManager::~ActionManager() {
    std::vector<Action*> held;
    for (Node* target : targets_) {
        if (target == nullptr) {
            continue;
        }
        for (Action* action : target->actions_) {
            if (action != nullptr) {
                action->owner_ = nullptr;
                held.push_back(action);
            }
        }
        target->actions_.clear();
        target->actionsDirty_ = false;
        target->actionSlot_ = Node::kNoSlot;
    }
    targets_.clear();
    held.insert(held.end(), released_.begin(), released_.end());
    released_.clear();
    // Releasing may destroy nodes; they no longer point into this manager.
    for (Action* action : held) {
        action->release();
    }
}

void ActionManager::addAction(Action* action, Node* target) {
    action->retain();
    action->owner_ = target;
    action->firstFrame_ = frame_ + 1;
    target->actions_.push_back(action);
    if (target->actionSlot_ == Node::kNoSlot) {
        target->actionSlot_ = targets_.size();
        targets_.push_back(target);
    }
    action->startWithTarget(target);
}

void ActionManager::detach(Node* target, std::size_t index) {
    Action* action = target->actions_[index];
    target->actions_[index] = nullptr;
    action->owner_ = nullptr;
    if (!target->actionsDirty_) {
        target->actionsDirty_ = true;
        dirty_.push_back(target);
    }
    released_.push_back(action);
    ++busy_;
    if (action->getTarget() != nullptr) {
        action->stop();
    }
    --busy_;
}

void ActionManager::removeAction(Action* action) {
    Node* target = action != nullptr ? action->owner_ : nullptr;
    if (target == nullptr) {
        return;
    }
    ++busy_;
    const auto it = std::find(target->actions_.begin(), target->actions_.end(), action);
    if (it != target->actions_.end()) {
        detach(target, static_cast<std::size_t>(it - target->actions_.begin()));
    }
    finish();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    ++busy_;
    for (std::size_t i = 0; i < target->actions_.size(); ++i) {
        Action* action = target->actions_[i];
        if (action != nullptr && action->getTag() == tag) {
            detach(target, i);
            break;
        }
    }
    finish();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    ++busy_;
    for (std::size_t i = 0; i < target->actions_.size(); ++i) {
        Action* action = target->actions_[i];
        if (action != nullptr && action->getTag() == tag) {
            detach(target, i);
        }
    }
    finish();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    ++busy_;
    for (std::size_t i = 0; i < target->actions_.size(); ++i) {
        if (target->actions_[i] != nullptr) {
            detach(target, i);
        }
    }
    finish();
}

void ActionManager::forgetTarget(Node* target) {
    removeAllActionsFromTarget(target);
    // The node is being destroyed: nothing may point at it after this.
    ++busy_;
    target->actions_.clear();
    if (target->actionsDirty_) {
        dirty_.erase(std::remove(dirty_.begin(), dirty_.end(), target), dirty_.end());
        target->actionsDirty_ = false;
    }
    if (target->actionSlot_ != Node::kNoSlot) {
        targets_[target->actionSlot_] = nullptr;
        target->actionSlot_ = Node::kNoSlot;
        targetsDirty_ = true;
    }
    finish();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    return target->getActionByTag(tag);
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return target->getNumberOfRunningActions();
}

std::size_t ActionManager::getTargetCount() const {
    return static_cast<std::size_t>(
        std::count_if(targets_.begin(), targets_.end(), [](Node* n) { return n != nullptr; }));
}

void ActionManager::update(float dt) {
    ++busy_;
    const std::size_t count = targets_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Node* target = targets_[i];
        if (target == nullptr || target->paused_ || target->frozen_) {
            continue;
        }
        // Kept alive while its actions run: one of them may remove it from its parent.
        target->retain();
        for (std::size_t j = 0; j < target->actions_.size(); ++j) {
            Action* action = target->actions_[j];
            if (action == nullptr || action->firstFrame_ > frame_) {
                continue;
            }
            action->step(dt);
            if (target->actions_[j] == action && action->isDone()) {
                detach(target, j);
            }
            if (target->paused_ || target->frozen_) {
                break;  // paused by its own action
            }
        }
        target->release();
    }
    finish();
}

void ActionManager::finish() {
    if (--busy_ > 0) {
        return;
    }
    ++busy_;
    while (!dirty_.empty() || targetsDirty_ || !released_.empty()) {
        for (Node* target : dirty_) {
            auto& actions = target->actions_;
            actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
            target->actionsDirty_ = false;
            if (actions.empty() && target->actionSlot_ != Node::kNoSlot) {
                targets_[target->actionSlot_] = nullptr;
                target->actionSlot_ = Node::kNoSlot;
                targetsDirty_ = true;
            }
        }
        dirty_.clear();
        if (targetsDirty_) {
            targets_.erase(std::remove(targets_.begin(), targets_.end(), nullptr), targets_.end());
            for (std::size_t i = 0; i < targets_.size(); ++i) {
                targets_[i]->actionSlot_ = i;
            }
            targetsDirty_ = false;
        }
        // Releasing may run destructors that stop more actions; loop until all is settled.
        std::vector<Action*> batch;
        batch.swap(released_);
        for (Action* action : batch) {
            action->release();
        }
    }
    --busy_;
}

}  // namespace engine

#include "engine/core/Action.h"

#include "engine/core/Actions.h"
#include "engine/core/Node.h"
#include "engine/core/SlabPool.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <new>

namespace engine {

// --- allocation -------------------------------------------------------------------------------

void* Action::operator new(std::size_t size) {
    return SlabPool::allocateForActions(size);
}

void Action::operator delete(void* block, std::size_t size) noexcept {
    SlabPool::deallocateForActions(block, size);
}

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

void ActionInterval::advance(double) {
    update(progress());
}

void ActionInstant::step(float) {
    update(1.0f);
}

// --- ActionManager ----------------------------------------------------------------------------
//
// Every mutation only marks places empty and queues the released actions; the outermost
// operation then compacts the lists and releases (finish), so nothing an action's own code
// does can pull a vector or an action out from under a running loop.

ActionManager::~ActionManager() {
    std::vector<Action*> held;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.action != nullptr) {
            entry.action->entry_ = Action::kNoEntry;
            entry.node->actions_.clear();
            entry.node->actionsDirty_ = false;
            held.push_back(entry.action);
        }
    }
    entries_.clear();
    held.insert(held.end(), released_.begin(), released_.end());
    released_.clear();
    // Releasing may destroy nodes; they no longer point into this manager.
    for (Action* action : held) {
        action->release();
    }
}

void ActionManager::addAction(Action* action, Node* target) {
    action->retain();
    action->entry_ = static_cast<std::uint32_t>(entries_.size());
    action->guardTarget_ = !action->runsOnlyEngineCode();
    const bool stepOnly = action->endless_ && !action->guardTarget_;
    entries_.push_back({action, target, static_cast<std::uint32_t>(frame_ + 1), stepOnly});
    target->actions_.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::detach(Node* target, std::size_t index) {
    Action* action = target->actions_[index];
    target->actions_[index] = nullptr;
    if (!target->actionsDirty_) {
        target->actionsDirty_ = true;
        dirty_.push_back(target);
    }
    entries_[action->entry_].action = nullptr;
    ++emptyEntries_;
    action->entry_ = Action::kNoEntry;
    released_.push_back(action);
    ++busy_;
    if (action->getTarget() != nullptr) {
        action->stop();
    }
    --busy_;
}

void ActionManager::detachAction(Action* action) {
    Node* target = entries_[action->entry_].node;
    const auto it = std::find(target->actions_.begin(), target->actions_.end(), action);
    if (it != target->actions_.end()) {
        detach(target, static_cast<std::size_t>(it - target->actions_.begin()));
    }
}

void ActionManager::removeAction(Action* action) {
    if (action == nullptr || action->entry_ == Action::kNoEntry) {
        return;
    }
    ++busy_;
    detachAction(action);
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
    finish();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    return target->getActionByTag(tag);
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return target->getNumberOfRunningActions();
}

void ActionManager::update(float dt) {
    ++busy_;
    const std::size_t count = entries_.size();
    // Started in this tick: first stepped in the next one.
    const auto startedNow = static_cast<std::uint32_t>(frame_ + 1);
    for (std::size_t i = 0; i < count; ++i) {
        prefetchAhead(i, count);
        const Entry entry = entries_[i];
        Action* action = entry.action;
        if (action == nullptr || entry.firstFrame == startedNow || entry.node->held_) {
            continue;
        }
        if (entry.stepOnly) {
            action->step(dt);
        } else {
            stepChecked(i, dt);
        }
    }
    finish(true);
}

// The entries stream through the cache in order; the actions and nodes they point at do not.
// Asking for those a few entries ahead overlaps the misses. (An emptied entry's action is null
// and its node may be gone: a prefetch of either is harmless.)
void ActionManager::prefetchAhead(std::size_t index, std::size_t count) const {
    constexpr std::size_t kAhead = 16;
    if (index + kAhead < count) {
        const Entry& ahead = entries_[index + kAhead];
        __builtin_prefetch(ahead.action);
        __builtin_prefetch(ahead.node);
    }
}

void ActionManager::stepChecked(std::size_t index, float dt) {
    Action* action = entries_[index].action;
    Node* target = entries_[index].node;
    // Kept alive while an action that runs outside code steps: that code may remove the node
    // from its parent.
    const bool guard = action->guardTarget_;
    if (guard) {
        target->retain();
    }
    action->step(dt);
    if (!action->endless_ && entries_[index].action == action && action->isDone()) {
        detachAction(action);
    }
    if (guard) {
        target->release();
    }
}

void ActionManager::finish(bool tickEnd) {
    if (--busy_ > 0) {
        return;
    }
    ++busy_;
    bool first = true;
    while (first || !dirty_.empty() || !released_.empty()) {
        first = false;
        for (Node* target : dirty_) {
            auto& actions = target->actions_;
            actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
            target->actionsDirty_ = false;
        }
        dirty_.clear();
        if (emptyEntries_ > 0 && emptyEntries_ * (tickEnd ? 4 : 2) > entries_.size()) {
            compact();
        }
        // Releasing may run destructors that stop more actions; loop until all is settled.
        releasing_.swap(released_);
        for (Action* action : releasing_) {
            action->release();
        }
        releasing_.clear();
    }
    --busy_;
}

// Empty entries cost a skip per tick, but squeezing them out moves every entry behind the first
// one and touches its action: finish() waits until they are a quarter of the entries at the end
// of a tick, or the majority at any time (a scene torn down between ticks).
void ActionManager::compact() {
    std::size_t kept = 0;
    while (kept < entries_.size() && entries_[kept].action != nullptr) {
        ++kept;
    }
    for (std::size_t i = kept; i < entries_.size(); ++i) {
        if (entries_[i].action != nullptr) {
            entries_[kept] = entries_[i];
            entries_[kept].action->entry_ = static_cast<std::uint32_t>(kept);
            ++kept;
        }
    }
    entries_.resize(kept);
    emptyEntries_ = 0;
}

}  // namespace engine

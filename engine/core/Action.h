// Timed actions: the base classes and the per-node action lists the Director steps each tick.
//
// An action runs on one node at a time (Node::runAction). Each tick the engine calls
// step(dt); interval actions turn the elapsed time into a progress t in [0, 1] and call
// update(t), so easing and sequencing stack by wrapping. When isDone() the engine calls stop()
// and the node lets go of the action. An action started during a tick takes its first step in
// the next tick; from then on it sees every tick's full dt.
#pragma once

#include "engine/core/Ref.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Node;

class Action : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    // Remembers the target; subclasses read their start values here.
    virtual void startWithTarget(Node* target);
    // Lets go of the target. Called once when the action is done or is stopped.
    virtual void stop();
    virtual void step(float dt);
    // t is the progress in [0, 1].
    virtual void update(float t);
    virtual bool isDone() const { return true; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Node* target_ = nullptr;

  private:
    friend class ActionManager;
    friend class Node;
    int tag_ = kInvalidTag;
    std::uint64_t firstFrame_ = 0;  // the first tick in which the engine steps it
    Node* owner_ = nullptr;         // the node whose list holds it
};

class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }

  protected:
    explicit FiniteTimeAction(float duration) : duration_(duration > 0.0f ? duration : 0.0f) {}
    float duration_;
};

// Accumulates the elapsed time and calls update(min(elapsed / duration, 1)).
class ActionInterval : public FiniteTimeAction {
  public:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration) {}
    float getElapsed() const { return static_cast<float>(elapsed_); }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;

  private:
    double elapsed_ = 0.0;
};

// Happens at once: its first step calls update(1).
class ActionInstant : public FiniteTimeAction {
  public:
    ActionInstant() : FiniteTimeAction(0.0f) {}
    void step(float dt) override;
};

// The per-node action lists. Nodes with actions sit in one vector in the order they got their
// first action; the tick walks it and each node's own vector, so there are no lookups per step.
// Actions stopped while the pass runs are released after it, so an action may stop itself,
// others, or have its node removed from inside its own update.
class ActionManager {
  public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;

    // The tick number the Director is in (or last finished, between ticks).
    void setFrame(std::uint64_t frame) { frame_ = frame; }
    void update(float dt);
    // Nodes that currently hold actions.
    std::size_t getTargetCount() const;

    // For a node being destroyed: stops its actions and forgets it.
    void forgetTarget(Node* target);

  private:
    void detach(Node* target, std::size_t index);
    // Ends an operation; the outermost one compacts the lists and releases stopped actions.
    void finish();

    std::vector<Node*> targets_;     // null slots are compacted by finish()
    std::vector<Node*> dirty_;       // targets with null action slots
    std::vector<Action*> released_;  // stopped, released by finish()
    std::uint64_t frame_ = 0;
    int busy_ = 0;
    bool targetsDirty_ = false;
};

}  // namespace engine

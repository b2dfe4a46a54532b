// Timed actions: the base classes and the per-node action lists the Director steps each tick.
//
// An action runs on one node at a time (Node::runAction). Each tick the engine calls
// step(dt); interval actions turn the elapsed time into a progress t in [0, 1] and call
// update(t), so easing and sequencing stack by wrapping. When isDone() the engine calls stop()
// and the node lets go of the action. An action started during a tick takes its first step in
// the next tick; from then on it sees every tick's full dt.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Time.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace engine {

class Node;

class Action : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    // Actions come from a pool that keeps the actions built one after another side by side
    // (SlabPool.h); the tick walks them in that order.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // Remembers the target; subclasses read their start values here.
    virtual void startWithTarget(Node* target);
    // Lets go of the target. Called once when the action is done or is stopped.
    virtual void stop();
    virtual void step(float dt);
    // t is the progress in [0, 1].
    virtual void update(float t);
    virtual bool isDone() const { return true; }
    // Whether a step runs nothing but the engine's own actions on the target (no callback,
    // no override from outside): the engine then need not keep the node alive around the
    // step. Asked once when the action starts running. Overrides answer false for subclasses
    // of themselves (see isExactly).
    virtual bool runsOnlyEngineCode() const { return false; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    // For actions whose isDone() is always false: the engine then skips asking.
    void setEndless() { endless_ = true; }
    // For runsOnlyEngineCode(): true for T itself, not for a subclass of it.
    template <class T>
    bool isExactly() const {
        return isExactType<T>(*this);
    }

  public:
    // Whether `action`'s class is T itself. Compares the type records' addresses: a linked
    // program has one record per class, and comparing them costs no string comparison (as
    // type_info's == may) in the paths that build and start actions. Were a record ever
    // duplicated (a class loaded twice), the answer would only be a false no: the engine then
    // takes its general path, which gives the same results.
    template <class T>
    static bool isExactType(const Action& action) {
        return &typeid(action) == &typeid(T);
    }

  private:
    friend class ActionManager;
    friend class ActionInterval;
    friend class Node;
    static constexpr std::uint32_t kNoEntry = ~std::uint32_t{0};
    // First, so that it shares the reference count's 8 bytes.
    std::uint32_t entry_ = kNoEntry;  // its place in the ActionManager's entries while it runs

  protected:
    Node* target_ = nullptr;

  private:
    int tag_ = kInvalidTag;
    bool endless_ = false;
    bool stepsByElapsed_ = false;  // ActionInterval: step() calls advance() (see there)
    bool guardTarget_ = true;      // the node is retained around each step
    // Subclass state follows; keeping the base small keeps an action's per-tick fields within
    // its first two cache lines.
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
    explicit ActionInterval(float duration)
        : FiniteTimeAction(duration), inverseDuration_(duration_ > 0.0f ? 1.0 / duration_ : 0.0) {}
    float getElapsed() const { return static_cast<float>(elapsed_); }
    void startWithTarget(Node* target) override;
    // Final so that wrappers step their inner action without a virtual call; subclasses
    // change update() (or advance()).
    void step(float dt) final {
        elapsed_ += dt;
        if (stepsByElapsed_) {
            advance(elapsed_);
            return;
        }
        update(progress());
    }
    bool isDone() const override { return isTimeUp(); }
    // Whether the elapsed time has reached the duration (what isDone() says, without the
    // virtual call, for the per-tick paths).
    bool isTimeUp() const { return elapsed_ + kTimeEpsilon >= duration_; }

  protected:
    // What step() passes to update().
    float progress() const {
        return isTimeUp() ? 1.0f : static_cast<float>(elapsed_ * inverseDuration_);
    }
    // For actions that place themselves by the elapsed time itself, saving the round trip
    // through the progress (Sequence): after setStepsByElapsed() step() calls this instead of
    // update(progress()). Overrides give the same result as update(progress()).
    void setStepsByElapsed() { stepsByElapsed_ = true; }
    virtual void advance(double elapsed);

  private:
    friend class Sequence;
    double elapsed_ = 0.0;
    double inverseDuration_;
};

// Happens at once: its first step calls update(1).
class ActionInstant : public FiniteTimeAction {
  public:
    ActionInstant() : FiniteTimeAction(0.0f) {}
    void step(float dt) override;
};

// The running actions. One vector holds every running action with its node, in the order
// the actions were started; the tick walks it front to back. Each node also lists its own actions
// for the lookups by tag. Actions stopped while an operation runs are released after it, so an
// action may stop itself, others, or have its node removed from inside its own update.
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
    // Actions running on all nodes.
    std::size_t getActionCount() const { return entries_.size() - emptyEntries_; }

    // For a node being destroyed: stops its actions and forgets it.
    void forgetTarget(Node* target);
    // The node the action runs on, or nullptr when it is not running.
    Node* ownerOf(const Action* action) const {
        return action->entry_ == Action::kNoEntry ? nullptr : entries_[action->entry_].node;
    }

  private:
    struct Entry {
        Action* action;  // nullptr once removed; compacted by finish()
        Node* node;
        // Low 32 bits of the tick it was started in, plus one: it takes no step in that tick.
        std::uint32_t firstFrame;
        bool stepOnly;  // endless and not guarded: the tick only calls step()
    };
    void prefetchAhead(std::size_t index, std::size_t count) const;
    // The step of an action that may end or runs outside code.
    void stepChecked(std::size_t index, float dt);
    void detach(Node* target, std::size_t index);
    void detachAction(Action* action);
    // Ends an operation; the outermost one compacts the lists and releases stopped actions.
    void finish(bool tickEnd = false);
    // Squeezes the empty entries out, keeping the order.
    void compact();

    std::vector<Entry> entries_;
    std::vector<Node*> dirty_;        // nodes whose own lists have empty places
    std::vector<Action*> released_;   // stopped, released by finish()
    std::vector<Action*> releasing_;  // the batch finish() is releasing (kept for its capacity)
    std::uint64_t frame_ = 0;
    std::size_t emptyEntries_ = 0;
    int busy_ = 0;
};

}  // namespace engine

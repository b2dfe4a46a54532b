// The concrete actions: moves, rotations, scales, fades, progress, delays, calls, sequences,
// spawns, endless repeats and easing. Every create() returns an autoreleased action.
#pragma once

#include "engine/core/Action.h"
#include "engine/core/ActionNumbers.h"
#include "engine/core/SlabPool.h"
#include "engine/core/Types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

namespace engine {

class MoveTo : public ActionInterval {
  public:
    static MoveTo* create(float duration, Vec2 position);
    MoveTo(float duration, Vec2 position) : ActionInterval(duration), numbers_{{}, position} {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool runsOnlyEngineCode() const override { return isExactly<MoveTo>(); }

  private:
    MoveToNumbers numbers_;
};

// Moves by an offset. Moves of other actions running on the same node at the same time add
// up instead of fighting: each tick applies only this action's share of the change.
class MoveBy : public ActionInterval {
  public:
    static MoveBy* create(float duration, Vec2 delta);
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), numbers_{delta, {}, {}} {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool runsOnlyEngineCode() const override { return isExactly<MoveBy>(); }

  private:
    MoveByNumbers numbers_;
};

// Turns to an angle the short way round (at most 180 degrees).
class RotateTo : public ActionInterval {
  public:
    static RotateTo* create(float duration, float degrees);
    RotateTo(float duration, float degrees) : ActionInterval(duration), numbers_{degrees} {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool runsOnlyEngineCode() const override { return isExactly<RotateTo>(); }

  private:
    RotateToNumbers numbers_;
};

class RotateBy : public ActionInterval {
  public:
    static RotateBy* create(float duration, float degrees);
    RotateBy(float duration, float degrees) : ActionInterval(duration), numbers_{degrees} {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool runsOnlyEngineCode() const override { return isExactly<RotateBy>(); }

  private:
    RotateByNumbers numbers_;
};

class ScaleTo : public ActionInterval {
  public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo(float duration, float scaleX, float scaleY)
        : ActionInterval(duration), numbers_{scaleX, scaleY} {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool runsOnlyEngineCode() const override { return isExactly<ScaleTo>(); }

  private:
    ScaleToNumbers numbers_;
};

class FadeTo : public ActionInterval {
  public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), numbers_{opacity} {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    bool runsOnlyEngineCode() const override { return isExactly<FadeTo>(); }

  private:
    FadeToNumbers numbers_;
};

// Drives a target that implements Percentage; on any other node it does nothing.
class ProgressFromTo : public ActionInterval {
  public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    ProgressFromTo(float duration, float from, float to)
        : ActionInterval(duration), numbers_{from, to} {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    ProgressNumbers numbers_;
};

class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    explicit DelayTime(float duration) : ActionInterval(duration) {}
    bool runsOnlyEngineCode() const override { return isExactly<DelayTime>(); }
};

// Calls the function once, when it is reached.
class CallFunc : public ActionInstant {
  public:
    static CallFunc* create(std::function<void()> function);
    explicit CallFunc(std::function<void()> function) : function_(std::move(function)) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    std::function<void()> function_;
    bool called_ = false;
};

// Runs its actions back to back. An action starts when the previous one ends; an instant one
// fires in the first tick whose time reaches it. A null entry is a programming error and is
// left out.
class Sequence : public ActionInterval {
  public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::span<FiniteTimeAction* const> actions);
    template <class... More>
    static Sequence* create(FiniteTimeAction* first, More*... more) {
        const std::array<FiniteTimeAction*, 1 + sizeof...(More)> actions{first, more...};
        return create(std::span<FiniteTimeAction* const>(actions));
    }
    explicit Sequence(const std::vector<FiniteTimeAction*>& actions)
        : Sequence(std::span<FiniteTimeAction* const>(actions)) {}
    // Every action must be non-null (create() leaves nulls out).
    explicit Sequence(std::span<FiniteTimeAction* const> actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool runsOnlyEngineCode() const override;

  protected:
    void advance(double elapsed) override;

  private:
    struct Step {
        RefPtr<FiniteTimeAction> action;
        double start;
        double end;
    };
    void advanceTo(double time, bool atEnd);

    // The step under way, once started, with its time window: the per-tick path reads only
    // these, so they come first, next to the elapsed time.
    FiniteTimeAction* running_ = nullptr;
    double runningEnd_ = 0.0;
    double runningStart_ = 0.0;
    double runningInverseLength_ = 0.0;
    std::uint32_t current_ = 0;  // the first step that has not finished
    PoolArray<Step> steps_;      // fixed at construction
};

// Runs its actions side by side; it lasts as long as the longest.
class Spawn : public ActionInterval {
  public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::span<FiniteTimeAction* const> actions);
    template <class... More>
    static Spawn* create(FiniteTimeAction* first, More*... more) {
        const std::array<FiniteTimeAction*, 1 + sizeof...(More)> actions{first, more...};
        return create(std::span<FiniteTimeAction* const>(actions));
    }
    explicit Spawn(const std::vector<FiniteTimeAction*>& actions)
        : Spawn(std::span<FiniteTimeAction* const>(actions)) {}
    // Every action must be non-null (create() leaves nulls out).
    explicit Spawn(std::span<FiniteTimeAction* const> actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool runsOnlyEngineCode() const override;

  private:
    struct Member {
        RefPtr<FiniteTimeAction> action;
        bool finished = true;  // also before the spawn starts
    };
    PoolArray<Member> members_;  // fixed at construction
};

// Restarts its action each time it ends, carrying the overshoot into the next round.
class RepeatForever : public Action {
  public:
    static RepeatForever* create(ActionInterval* action);
    explicit RepeatForever(ActionInterval* action) : inner_(action) { setEndless(); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    bool runsOnlyEngineCode() const override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

  private:
    RefPtr<ActionInterval> inner_;
};

// Base of the easing wrappers: the inner action sees an eased progress.
class ActionEase : public ActionInterval {
  public:
    explicit ActionEase(ActionInterval* inner) : ActionEase(inner, {}) {}
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The engine's own easings of engine actions.
    bool runsOnlyEngineCode() const override;
    ActionInterval* getInnerAction() const { return inner_.get(); }
    virtual float ease(float t) const = 0;

  protected:
    // The engine's own easings name their curve.
    ActionEase(ActionInterval* inner, EaseNumbers curve);
    float curve(float t) const { return curve_.apply(t); }

  private:
    RefPtr<ActionInterval> inner_;
    EaseNumbers curve_;
};

// t^rate.
class EaseIn : public ActionEase {
  public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn(ActionInterval* action, float rate) : ActionEase(action, {Curve::In, rate}) {}
    float ease(float t) const override { return curve(t); }
};

// t^(1/rate).
class EaseOut : public ActionEase {
  public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut(ActionInterval* action, float rate) : ActionEase(action, {Curve::Out, rate}) {}
    float ease(float t) const override { return curve(t); }
};

// EaseIn on the first half, its mirror image on the second: 0.5 at half time, symmetric.
class EaseInOut : public ActionEase {
  public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut(ActionInterval* action, float rate) : ActionEase(action, {Curve::InOut, rate}) {}
    float ease(float t) const override { return curve(t); }
};

// Overshoots and settles like a spring: 2^(-10t) * sin((t - period/4) * 2pi / period) + 1.
class EaseElasticOut : public ActionEase {
  public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticOut(ActionInterval* action, float period)
        : ActionEase(action, {Curve::ElasticOut, period > 0.0f ? period : 0.3f}) {}
    float ease(float t) const override { return curve(t); }
};

}  // namespace engine

/*
 * Implements the simple actions, which change one node property over time or call a function, and
 * the wrappers that combine them. The simple ones read their start value in startWithTarget() and
 * set the node in update(t) through their numbers_ struct. Sequence, Spawn, RepeatForever and the
 * eases hold inner actions and pass start, progress and stop on to them, so each inner action must
 * be started before it is updated and stopped before it is started again. A callback can stop the
 * wrapper that is driving it, so the wrappers look at target_ again after running inner code.
 */
#include "engine/core/Actions.h"

#include "engine/core/Node.h"
#include "engine/core/ProgrammingError.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace engine {
namespace {

// Keeps the order of the remaining actions and reports once per null, so two nulls give two
// reports.
std::vector<FiniteTimeAction*> withoutNulls(std::span<FiniteTimeAction* const> actions,
                                            const char* who) {
    std::vector<FiniteTimeAction*> kept;
    for (FiniteTimeAction* action : actions) {
        if (action == nullptr) {
            programmingError(who);
        } else {
            kept.push_back(action);
        }
    }
    return kept;
}

// Builds T from the actions, leaving out (and reporting) nulls.
template <class T>
T* createFrom(std::span<FiniteTimeAction* const> actions, const char* who) {
    // The usual list has no null and is passed on without a copy. A list of nothing but nulls
    // still builds a T, with no actions and duration 0.
    if (std::find(actions.begin(), actions.end(), nullptr) != actions.end()) {
        const std::vector<FiniteTimeAction*> kept = withoutNulls(actions, who);
        // The span points into `kept`, which dies on return, so T's constructor has to take its
        // own references, as Sequence and Spawn do with RefPtr.
        return makeAutoreleased<T>(std::span<FiniteTimeAction* const>(kept));
    }
    return makeAutoreleased<T>(actions);
}

float totalDuration(std::span<FiniteTimeAction* const> actions) {
    float total = 0.0f;
    for (const FiniteTimeAction* action : actions) {
        total += action->getDuration();
    }
    return total;
}

float longestDuration(std::span<FiniteTimeAction* const> actions) {
    float longest = 0.0f;
    for (const FiniteTimeAction* action : actions) {
        longest = std::max(longest, action->getDuration());
    }
    return longest;
}

// Null has to be refused before T is built, because ActionEase's constructor reads the inner
// action's duration. Unlike createFrom(), which drops nulls, this returns nullptr to the caller.
template <class T>
T* wrap(ActionInterval* inner, const char* who, float parameter) {
    if (inner == nullptr) {
        programmingError(who);
        return nullptr;
    }
    return makeAutoreleased<T>(inner, parameter);
}

}  // namespace

// --- simple actions ---------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, Vec2 position) {
    return makeAutoreleased<MoveTo>(duration, position);
}

// The start position is read anew at each start, so a second run of the same MoveTo begins where
// the node stands then. The target is dereferenced and must not be null.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    numbers_.begin(*target);
}

void MoveTo::update(float t) {
    if (target_ != nullptr) {
        numbers_.apply(*target_, t);
    }
}

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    return makeAutoreleased<MoveBy>(duration, delta);
}

// A repeated MoveBy carries on from where the last run ended: with delta (10, 0) from x = 0, the
// first run ends at 10 and the second at 20.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    numbers_.begin(*target);
}

void MoveBy::update(float t) {
    if (target_ != nullptr) {
        numbers_.apply(*target_, t);
    }
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return makeAutoreleased<RotateTo>(duration, degrees);
}

// The turn is worked out here, once per run. From 350 to 10 degrees the difference is
// remainder(-340, 360) = 20, so halfway the node is set to 360.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    numbers_.begin(*target);
}

void RotateTo::update(float t) {
    if (target_ != nullptr) {
        numbers_.apply(*target_, t);
    }
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return makeAutoreleased<RotateBy>(duration, degrees);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    numbers_.begin(*target);
}

void RotateBy::update(float t) {
    if (target_ != nullptr) {
        numbers_.apply(*target_, t);
    }
}

ScaleTo* ScaleTo::create(float duration, float scale) {
    return makeAutoreleased<ScaleTo>(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return makeAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    numbers_.begin(*target);
}

void ScaleTo::update(float t) {
    if (target_ != nullptr) {
        numbers_.apply(*target_, t);
    }
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    return makeAutoreleased<FadeTo>(duration, opacity);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    numbers_.begin(*target);
}

// From 255 to 0 at t = 0.5 the value is 127.5, which is stored as 128.
void FadeTo::update(float t) {
    if (target_ != nullptr) {
        numbers_.apply(*target_, t);
    }
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    return makeAutoreleased<ProgressFromTo>(duration, fromPercentage, toPercentage);
}

// The cast to Percentage happens in begin(). On a node without that interface the action runs its
// full time and changes nothing.
void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target != nullptr) {
        numbers_.begin(*target);
    }
}

void ProgressFromTo::update(float t) {
    if (target_ != nullptr) {
        numbers_.apply(*target_, t);
    }
}

DelayTime* DelayTime::create(float duration) {
    return makeAutoreleased<DelayTime>(duration);
}

CallFunc* CallFunc::create(std::function<void()> function) {
    return makeAutoreleased<CallFunc>(std::move(function));
}

// Arms the function again, so that a CallFunc inside a repeated sequence fires once in each run.
void CallFunc::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    called_ = false;
}

void CallFunc::update(float) {
    if (!called_) {
        // Set before the call, so that an update() reached from inside the function does not call
        // it a second time.
        called_ = true;
        if (function_) {
            function_();
        }
    }
}

// --- Sequence ---------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::span<FiniteTimeAction* const>(actions.begin(), actions.size()));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return create(std::span<FiniteTimeAction* const>(actions));
}

Sequence* Sequence::create(std::span<FiniteTimeAction* const> actions) {
    return createFrom<Sequence>(actions, "Sequence: a null action");
}

// Lays the steps end to end: durations 1, 0 and 2 give the windows [0, 1], [1, 1] and [1, 3]. The
// lambda carries `end` from one call to the next, so the steps must be built in index order.
Sequence::Sequence(std::span<FiniteTimeAction* const> actions)
    : ActionInterval(totalDuration(actions)),
      steps_(actions.size(), [&actions, end = 0.0](std::size_t i) mutable {
          const double start = end;
          end += actions[i]->getDuration();
          return Step{RefPtr<FiniteTimeAction>(actions[i]), start, end};
      }) {
    setStepsByElapsed();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    running_ = nullptr;
}

// Only the running step needs stopping: earlier ones were stopped by advanceTo() and later ones
// have not started. running_ is cleared first, so a nested stop() does not stop the step twice.
void Sequence::stop() {
    if (running_ != nullptr) {
        FiniteTimeAction* step = running_;
        running_ = nullptr;
        step->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    const double time = static_cast<double>(t) * duration_;
    // Taken from t and not from the time, so that at t = 1 the last step finishes even if rounding
    // leaves the product just short of its end.
    const bool atEnd = t >= 1.0f;
    if (running_ != nullptr && !atEnd && time + kTimeEpsilon < runningEnd_) {
        // A wrapper's curve can send t backwards. The clamp then holds the running step at its
        // start, and finished steps are not reopened.
        running_->update(
            static_cast<float>(std::max(0.0, (time - runningStart_) * runningInverseLength_)));
        return;
    }
    advanceTo(time, atEnd);
}

// The common tick, inside the running step, goes straight to it; the rest is update()'s.
void Sequence::advance(double elapsed) {
    if (running_ != nullptr && elapsed + kTimeEpsilon < runningEnd_) {
        running_->update(
            static_cast<float>(std::max(0.0, (elapsed - runningStart_) * runningInverseLength_)));
        return;
    }
    // progress() is exactly 1 once the time is up, which is what sets atEnd in update().
    update(progress());
}

bool Sequence::runsOnlyEngineCode() const {
    return isExactly<Sequence>() && std::all_of(steps_.begin(), steps_.end(), [](const Step& step) {
               return step.action->runsOnlyEngineCode();
           });
}

// Finishes every step whose end the time has reached (instants fire here), then starts the
// next one and places it.
void Sequence::advanceTo(double time, bool atEnd) {
    // With durations 1, 0 and 2, a jump from 0.5 to 1.5 finishes the first step, starts and
    // finishes the instant, then starts the third at (1.5 - 1) / 2 = 0.25. The target is tested on
    // each pass because a step's code may have stopped the sequence.
    while (target_ != nullptr && current_ < steps_.size()) {
        const Step& step = steps_[current_];
        FiniteTimeAction* action = step.action.get();
        if (running_ == nullptr) {
            // Set before the step starts, so that a stop() arriving from inside the step's own
            // code finds it and stops it.
            running_ = action;
            runningStart_ = step.start;
            // Within the duration, which is summed in float: inside the window means the
            // sequence is not over.
            runningEnd_ = std::min(step.end, static_cast<double>(duration_));
            // An instant has no length; 0 stands in for the infinite inverse.
            runningInverseLength_ = step.end > step.start ? 1.0 / (step.end - step.start) : 0.0;
            action->startWithTarget(target_);
        }
        if (!atEnd && time + kTimeEpsilon < step.end) {
            action->update(
                static_cast<float>(std::max(0.0, (time - step.start) / (step.end - step.start))));
            return;
        }
        // A finished step gets exactly 1, however far its last update was from the end, so it
        // leaves the node at its final value.
        action->update(1.0f);
        if (target_ == nullptr) {
            return;  // the step stopped this sequence
        }
        // Cleared before stop(), so that if this call ends up stopping the sequence,
        // Sequence::stop() does not stop the step again.
        running_ = nullptr;
        action->stop();
        ++current_;
    }
}

// --- Spawn ------------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::span<FiniteTimeAction* const>(actions.begin(), actions.size()));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return create(std::span<FiniteTimeAction* const>(actions));
}

Spawn* Spawn::create(std::span<FiniteTimeAction* const> actions) {
    return createFrom<Spawn>(actions, "Spawn: a null action");
}

Spawn::Spawn(std::span<FiniteTimeAction* const> actions)
    : ActionInterval(longestDuration(actions)), members_(actions.size(), [&actions](std::size_t i) {
          return Member{RefPtr<FiniteTimeAction>(actions[i])};
      }) {}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The flags of the whole list are reset before the first member starts, so none is left over
    // from an earlier run.
    for (Member& member : members_) {
        member.finished = false;
    }
    for (Member& member : members_) {
        member.action->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (Member& member : members_) {
        if (!member.finished) {
            member.finished = true;
            member.action->stop();
        }
    }
    ActionInterval::stop();
}

// Each member runs on its own clock. With members of 1 and 4 seconds, t = 0.5 is time 2: the first
// is finished with update(1), the second gets 2 / 4 = 0.5.
void Spawn::update(float t) {
    const double time = static_cast<double>(t) * duration_;
    for (std::size_t i = 0; i < members_.size() && target_ != nullptr; ++i) {
        Member& member = members_[i];
        if (member.finished) {
            continue;
        }
        FiniteTimeAction* action = member.action.get();
        const double duration = action->getDuration();
        if (t >= 1.0f || time + kTimeEpsilon >= duration) {
            member.finished = true;
            action->update(1.0f);
            if (target_ != nullptr) {
                action->stop();
            }
        } else {
            // The duration is above zero here, since a member of length 0 takes the branch above
            // on its first update.
            action->update(static_cast<float>(time / duration));
        }
    }
}

bool Spawn::runsOnlyEngineCode() const {
    return isExactly<Spawn>() && std::all_of(members_.begin(), members_.end(), [](const Member& m) {
               return m.action->runsOnlyEngineCode();
           });
}

// --- RepeatForever ----------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (action == nullptr) {
        programmingError("RepeatForever: the action is null");
        return nullptr;
    }
    return makeAutoreleased<RepeatForever>(action);
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_->getTarget() != nullptr) {
        inner_->stop();
    }
    Action::stop();
}

bool RepeatForever::runsOnlyEngineCode() const {
    return isExactly<RepeatForever>() && inner_->runsOnlyEngineCode();
}

// Restarts the inner action in the same tick and hands it the time left over, so the loop does not
// drift. With duration 0.5 and elapsed 0.75, the new run begins with a step of 0.25.
void RepeatForever::step(float dt) {
    inner_->step(dt);
    if (target_ == nullptr || !inner_->isTimeUp()) {
        return;
    }
    const float duration = inner_->getDuration();
    float overshoot = inner_->getElapsed() - duration;
    if (duration > 0.0f) {
        // isTimeUp() accepts a time slightly short of the duration, hence the clamp at 0. The fmod
        // drops whole runs: an excess of 1.25 over a duration of 0.5 leaves 0.25.
        overshoot = std::fmod(std::max(overshoot, 0.0f), duration);
    }
    inner_->stop();
    inner_->startWithTarget(target_);
    // An inner action of duration 0 has no remainder to carry and runs once per step.
    if (duration > 0.0f && overshoot > 0.0f) {
        inner_->step(overshoot);
    }
}

// --- easing -----------------------------------------------------------------------------------

ActionEase::ActionEase(ActionInterval* inner, EaseNumbers curve)
    : ActionInterval(inner->getDuration()), inner_(inner), curve_(curve) {}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // The inner action may have been stopped already; its target tells, and it is not stopped
    // twice.
    if (inner_->getTarget() != nullptr) {
        inner_->stop();
    }
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // Calls update() and not step(), so the inner action's own elapsed time stands still and this
    // action's clock decides the end. The value can pass 1: the ElasticOut curve with period 0.3
    // gives about 1.35 at t = 0.15.
    inner_->update(ease(t));
}

bool ActionEase::runsOnlyEngineCode() const {
    // The concrete classes are listed because isExactly() refuses subclasses: an ease defined
    // elsewhere may run its own code and gets false.
    const bool ours = isExactly<EaseIn>() || isExactly<EaseOut>() || isExactly<EaseInOut>() ||
                      isExactly<EaseElasticOut>();
    return ours && inner_->runsOnlyEngineCode();
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    return wrap<EaseIn>(action, "EaseIn: the action is null", rate);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    return wrap<EaseOut>(action, "EaseOut: the action is null", rate);
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    return wrap<EaseInOut>(action, "EaseInOut: the action is null", rate);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    return wrap<EaseElasticOut>(action, "EaseElasticOut: the action is null", period);
}

}  // namespace engine

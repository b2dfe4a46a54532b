#include "engine/core/Actions.h"

#include "engine/core/Node.h"
#include "engine/core/ProgrammingError.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeinfo>

namespace engine {
namespace {

float lerp(float from, float to, float t) {
    return from + (to - from) * t;
}

std::vector<FiniteTimeAction*> withoutNulls(const std::vector<FiniteTimeAction*>& actions,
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

float totalDuration(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0.0f;
    for (const FiniteTimeAction* action : actions) {
        total += action->getDuration();
    }
    return total;
}

float longestDuration(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0.0f;
    for (const FiniteTimeAction* action : actions) {
        longest = std::max(longest, action->getDuration());
    }
    return longest;
}

template <class T>
T* wrap(ActionInterval* inner, const char* who, float parameter) {
    if (inner == nullptr) {
        programmingError(who);
        return nullptr;
    }
    return makeAutoreleased<T>(inner, parameter);
}

// What the simple actions do to the node at progress t; the manager's copies of running steps
// (Sequence::stepCopy) do the same.
void moveTo(Node* target, Vec2 start, Vec2 end, float t) {
    target->setPosition(start + (end - start) * t);
}

void moveBy(Node* target, Vec2 delta, Vec2& start, Vec2& previous, float t) {
    // Whatever else moved the node since our last update is kept.
    start += target->getPosition() - previous;
    const Vec2 position = start + delta * t;
    target->setPosition(position);
    previous = position;
}

void rotate(Node* target, float start, float by, float t) {
    target->setRotation(start + by * t);
}

void scale(Node* target, float startX, float endX, float startY, float endY, float t) {
    target->setScale(lerp(startX, endX, t), lerp(startY, endY, t));
}

void fade(Node* target, float start, float end, float t) {
    const float value = lerp(start, end, t);
    // Between two opacities, so in [0, 255]: adding a half and truncating rounds.
    target->setOpacity(static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f));
}

}  // namespace

// --- simple actions ---------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, Vec2 position) {
    return makeAutoreleased<MoveTo>(duration, position);
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (target_ != nullptr) {
        moveTo(target_, start_, end_, t);
    }
}

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    return makeAutoreleased<MoveBy>(duration, delta);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (target_ != nullptr) {
        moveBy(target_, delta_, start_, previous_, t);
    }
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return makeAutoreleased<RotateTo>(duration, degrees);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.0f);
    diff_ = std::remainder(end_ - start_, 360.0f);  // in [-180, 180]
}

void RotateTo::update(float t) {
    if (target_ != nullptr) {
        rotate(target_, start_, diff_, t);
    }
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return makeAutoreleased<RotateBy>(duration, degrees);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_ != nullptr) {
        rotate(target_, start_, delta_, t);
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
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (target_ != nullptr) {
        scale(target_, startX_, endX_, startY_, endY_, t);
    }
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    return makeAutoreleased<FadeTo>(duration, opacity);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_ != nullptr) {
        fade(target_, static_cast<float>(start_), static_cast<float>(end_), t);
    }
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    return makeAutoreleased<ProgressFromTo>(duration, fromPercentage, toPercentage);
}

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    percentage_ = dynamic_cast<Percentage*>(target);
}

void ProgressFromTo::update(float t) {
    if (target_ != nullptr && percentage_ != nullptr) {
        percentage_->setPercentage(lerp(from_, to_, t));
    }
}

DelayTime* DelayTime::create(float duration) {
    return makeAutoreleased<DelayTime>(duration);
}

CallFunc* CallFunc::create(std::function<void()> function) {
    return makeAutoreleased<CallFunc>(std::move(function));
}

void CallFunc::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    called_ = false;
}

void CallFunc::update(float) {
    if (!called_) {
        called_ = true;
        if (function_) {
            function_();
        }
    }
}

// --- Sequence ---------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return makeAutoreleased<Sequence>(withoutNulls(actions, "Sequence: a null action"));
}

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions)
    : ActionInterval(totalDuration(actions)),
      stepCount_(static_cast<std::uint32_t>(actions.size())),
      steps_(std::make_unique<Step[]>(actions.size())) {
    setStepsByElapsed();
    double end = 0.0;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const double start = end;
        end += actions[i]->getDuration();
        steps_[i] = {RefPtr<FiniteTimeAction>(actions[i]), start, end, kindOf(*actions[i])};
    }
}

Sequence::Kind Sequence::kindOf(const FiniteTimeAction& action) {
    const std::type_info& type = typeid(action);
    if (type == typeid(MoveTo)) {
        return Kind::MoveTo;
    }
    if (type == typeid(MoveBy)) {
        return Kind::MoveBy;
    }
    if (type == typeid(RotateTo)) {
        return Kind::RotateTo;
    }
    if (type == typeid(RotateBy)) {
        return Kind::RotateBy;
    }
    if (type == typeid(ScaleTo)) {
        return Kind::ScaleTo;
    }
    if (type == typeid(FadeTo)) {
        return Kind::FadeTo;
    }
    if (type == typeid(DelayTime)) {
        return Kind::Delay;
    }
    return Kind::Other;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    running_ = nullptr;
    runningKind_ = Kind::Other;
}

void Sequence::stop() {
    if (running_ != nullptr) {
        FiniteTimeAction* step = running_;
        running_ = nullptr;
        runningKind_ = Kind::Other;
        step->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    const double time = static_cast<double>(t) * duration_;
    const bool atEnd = t >= 1.0f;
    if (running_ != nullptr && !atEnd && time + kTimeEpsilon < runningEnd_) {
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
    update(progress());
}

std::uint8_t Sequence::copyRunningStep(RunningStepCopy& copy) {
    if (runningKind_ == Kind::Other) {
        return 0;
    }
    copy.elapsed = elapsed_;
    copy.end = runningEnd_;
    copy.start = runningStart_;
    copy.inverseLength = runningInverseLength_;
    float* v = copy.values;
    switch (runningKind_) {
        case Kind::MoveTo: {
            const auto* step = static_cast<const MoveTo*>(running_);
            v[0] = step->start_.x;
            v[1] = step->start_.y;
            v[2] = step->end_.x;
            v[3] = step->end_.y;
            break;
        }
        case Kind::MoveBy: {
            const auto* step = static_cast<const MoveBy*>(running_);
            v[0] = step->delta_.x;
            v[1] = step->delta_.y;
            v[2] = step->start_.x;
            v[3] = step->start_.y;
            v[4] = step->previous_.x;
            v[5] = step->previous_.y;
            break;
        }
        case Kind::RotateTo: {
            const auto* step = static_cast<const RotateTo*>(running_);
            v[0] = step->start_;
            v[1] = step->diff_;
            break;
        }
        case Kind::RotateBy: {
            const auto* step = static_cast<const RotateBy*>(running_);
            v[0] = step->start_;
            v[1] = step->delta_;
            break;
        }
        case Kind::ScaleTo: {
            const auto* step = static_cast<const ScaleTo*>(running_);
            v[0] = step->startX_;
            v[1] = step->endX_;
            v[2] = step->startY_;
            v[3] = step->endY_;
            break;
        }
        case Kind::FadeTo: {
            const auto* step = static_cast<const FadeTo*>(running_);
            v[0] = static_cast<float>(step->start_);
            v[1] = static_cast<float>(step->end_);
            break;
        }
        case Kind::Delay:
        case Kind::Other:
            break;
    }
    copied_ = true;
    return static_cast<std::uint8_t>(runningKind_);
}

// Only the elapsed time and a move's stacking state change while the copy steps.
void Sequence::restoreRunningStep(const RunningStepCopy& copy) {
    elapsed_ = copy.elapsed;
    if (runningKind_ == Kind::MoveBy) {
        auto* step = static_cast<MoveBy*>(running_);
        step->start_ = {copy.values[2], copy.values[3]};
        step->previous_ = {copy.values[4], copy.values[5]};
    }
    copied_ = false;
}

// advance() inside the running step, on the copy.
bool Sequence::stepCopy(RunningStepCopy& copy, std::uint8_t kind, Node* target, float dt) {
    const double elapsed = copy.elapsed + dt;
    if (!(elapsed + kTimeEpsilon < copy.end)) {
        return false;
    }
    copy.elapsed = elapsed;
    const auto t = static_cast<float>(std::max(0.0, (elapsed - copy.start) * copy.inverseLength));
    float* v = copy.values;
    switch (static_cast<Kind>(kind)) {
        case Kind::MoveTo:
            moveTo(target, {v[0], v[1]}, {v[2], v[3]}, t);
            break;
        case Kind::MoveBy: {
            Vec2 start{v[2], v[3]};
            Vec2 previous{v[4], v[5]};
            moveBy(target, {v[0], v[1]}, start, previous, t);
            v[2] = start.x;
            v[3] = start.y;
            v[4] = previous.x;
            v[5] = previous.y;
            break;
        }
        case Kind::RotateTo:
        case Kind::RotateBy:
            rotate(target, v[0], v[1], t);
            break;
        case Kind::ScaleTo:
            scale(target, v[0], v[1], v[2], v[3], t);
            break;
        case Kind::FadeTo:
            fade(target, v[0], v[1], t);
            break;
        case Kind::Delay:
        case Kind::Other:
            break;
    }
    return true;
}

bool Sequence::runsOnlyEngineCode() const {
    return isExactly<Sequence>() &&
           std::all_of(steps_.get(), steps_.get() + stepCount_,
                       [](const Step& step) { return step.action->runsOnlyEngineCode(); });
}

// Finishes every step whose end the time has reached (instants fire here), then starts the
// next one and places it.
void Sequence::advanceTo(double time, bool atEnd) {
    while (target_ != nullptr && current_ < stepCount_) {
        const Step& step = steps_[current_];
        FiniteTimeAction* action = step.action.get();
        if (running_ == nullptr) {
            running_ = action;
            runningStart_ = step.start;
            // Within the duration, which is summed in float: inside the window means the
            // sequence is not over.
            runningEnd_ = std::min(step.end, static_cast<double>(duration_));
            runningInverseLength_ = step.end > step.start ? 1.0 / (step.end - step.start) : 0.0;
            runningKind_ = step.kind;
            action->startWithTarget(target_);
        }
        if (!atEnd && time + kTimeEpsilon < step.end) {
            action->update(
                static_cast<float>(std::max(0.0, (time - step.start) / (step.end - step.start))));
            return;
        }
        action->update(1.0f);
        if (target_ == nullptr) {
            return;  // the step stopped this sequence
        }
        running_ = nullptr;
        runningKind_ = Kind::Other;
        action->stop();
        ++current_;
    }
}

// --- Spawn ------------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return makeAutoreleased<Spawn>(withoutNulls(actions, "Spawn: a null action"));
}

Spawn::Spawn(const std::vector<FiniteTimeAction*>& actions)
    : ActionInterval(longestDuration(actions)), actions_(actions.begin(), actions.end()) {}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (const RefPtr<FiniteTimeAction>& action : actions_) {
        action->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size() && i < finished_.size(); ++i) {
        if (!finished_[i]) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const double time = static_cast<double>(t) * duration_;
    for (std::size_t i = 0; i < actions_.size() && target_ != nullptr; ++i) {
        if (finished_[i]) {
            continue;
        }
        FiniteTimeAction* action = actions_[i].get();
        const double duration = action->getDuration();
        if (t >= 1.0f || time + kTimeEpsilon >= duration) {
            finished_[i] = true;
            action->update(1.0f);
            if (target_ != nullptr) {
                action->stop();
            }
        } else {
            action->update(static_cast<float>(time / duration));
        }
    }
}

bool Spawn::runsOnlyEngineCode() const {
    return isExactly<Spawn>() &&
           std::all_of(actions_.begin(), actions_.end(),
                       [](const RefPtr<FiniteTimeAction>& a) { return a->runsOnlyEngineCode(); });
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

void RepeatForever::step(float dt) {
    inner_->step(dt);
    if (target_ == nullptr || !inner_->isTimeUp()) {
        return;
    }
    const float duration = inner_->getDuration();
    float overshoot = inner_->getElapsed() - duration;
    if (duration > 0.0f) {
        overshoot = std::fmod(std::max(overshoot, 0.0f), duration);
    }
    inner_->stop();
    inner_->startWithTarget(target_);
    if (duration > 0.0f && overshoot > 0.0f) {
        inner_->step(overshoot);
    }
}

// --- easing -----------------------------------------------------------------------------------

ActionEase::ActionEase(ActionInterval* inner)
    : ActionInterval(inner->getDuration()), inner_(inner) {}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (inner_->getTarget() != nullptr) {
        inner_->stop();
    }
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    inner_->update(ease(t));
}

bool ActionEase::runsOnlyEngineCode() const {
    const bool ours = isExactly<EaseIn>() || isExactly<EaseOut>() || isExactly<EaseInOut>() ||
                      isExactly<EaseElasticOut>();
    return ours && inner_->runsOnlyEngineCode();
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    return wrap<EaseIn>(action, "EaseIn: the action is null", rate);
}

float EaseIn::ease(float t) const {
    return std::pow(t, rate_);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    return wrap<EaseOut>(action, "EaseOut: the action is null", rate);
}

float EaseOut::ease(float t) const {
    return std::pow(t, 1.0f / rate_);
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    return wrap<EaseInOut>(action, "EaseInOut: the action is null", rate);
}

float EaseInOut::ease(float t) const {
    const float doubled = t * 2.0f;
    if (doubled < 1.0f) {
        return 0.5f * std::pow(doubled, rate_);
    }
    return 1.0f - 0.5f * std::pow(2.0f - doubled, rate_);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    return wrap<EaseElasticOut>(action, "EaseElasticOut: the action is null", period);
}

float EaseElasticOut::ease(float t) const {
    if (t <= 0.0f || t >= 1.0f) {
        return t <= 0.0f ? 0.0f : 1.0f;
    }
    const float shift = period_ / 4.0f;
    return std::pow(2.0f, -10.0f * t) *
               std::sin((t - shift) * 2.0f * std::numbers::pi_v<float> / period_) +
           1.0f;
}

}  // namespace engine

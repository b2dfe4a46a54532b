#include "engine/core/StepCopies.h"

#include "engine/core/Actions.h"

#include <type_traits>
#include <typeinfo>

namespace engine {
namespace {

template <class T>
bool isA(const Action& action) {
    return typeid(action) == typeid(T);
}

bool isEngineEase(const Action& action) {
    return isA<EaseIn>(action) || isA<EaseOut>(action) || isA<EaseInOut>(action) ||
           isA<EaseElasticOut>(action);
}

// The kinds a copy holds, found by exact class.
template <class Variant>
struct Kinds;

template <class... Numbers>
struct Kinds<std::variant<Numbers...>> {
    static bool isOne(const Action& action) {
        return (isA<typename Numbers::Owner>(action) || ...);
    }
};

}  // namespace

FiniteTimeAction& StepCopies::ownerOf(FiniteTimeAction& step) {
    if (isEngineEase(step)) {
        return *static_cast<ActionEase&>(step).getInnerAction();
    }
    return step;
}

bool StepCopies::canStandIn(const FiniteTimeAction& step) {
    const FiniteTimeAction& owner =
        isEngineEase(step) ? *static_cast<const ActionEase&>(step).getInnerAction() : step;
    return Kinds<Numbers>::isOne(owner);
}

ActionInterval* StepCopies::timedPartOf(Action& action) {
    Action* timed = &action;
    if (isA<RepeatForever>(action)) {
        timed = static_cast<RepeatForever&>(action).getInnerAction();
    }
    if (isA<Sequence>(*timed)) {
        return static_cast<Sequence*>(timed);
    }
    auto* interval = dynamic_cast<ActionInterval*>(timed);
    return interval != nullptr && canStandIn(*interval) ? interval : nullptr;
}

// The numbers and easing of `step`; false when no copy can stand in for it.
bool StepCopies::read(FiniteTimeAction& step, Copy& copy) {
    copy.ease = isEngineEase(step) ? static_cast<const ActionEase&>(step).curve_ : EaseNumbers{};
    const FiniteTimeAction& owner = ownerOf(step);
    // The first kind whose owner class the step is.
    const auto readAs = [&]<class N>(N*) {
        if (!isA<typename N::Owner>(owner)) {
            return false;
        }
        copy.numbers = static_cast<const typename N::Owner&>(owner).numbers_;
        return true;
    };
    return [&]<class... N>(std::variant<N...>*) {
        return (readAs(static_cast<N*>(nullptr)) || ...);
    }(static_cast<Numbers*>(nullptr));
}

void StepCopies::take(std::size_t index, ActionInterval& timed, Node* node) {
    Copy& copy = copies_[index];
    FiniteTimeAction* step = &timed;
    double start = 0.0;
    double end = timed.getDuration();
    double inverseLength = timed.inverseDuration_;
    if (isA<Sequence>(timed)) {
        const auto& sequence = static_cast<const Sequence&>(timed);
        if (sequence.running_ == nullptr || !sequence.runningCopyable_) {
            return;
        }
        step = sequence.running_;
        start = sequence.runningStart_;
        end = sequence.runningEnd_;
        inverseLength = sequence.runningInverseLength_;
    }
    if (!read(*step, copy)) {
        return;
    }
    copy.node = node;
    copy.elapsed = timed.elapsed_;
    copy.end = end;
    copy.start = start;
    copy.inverseLength = inverseLength;
    timed.copied_ = true;
}

void StepCopies::restore(std::size_t index, ActionInterval& timed) {
    Copy& copy = copies_[index];
    if (copy.node == nullptr) {
        return;
    }
    timed.elapsed_ = copy.elapsed;
    FiniteTimeAction& step = isA<Sequence>(timed) ? *static_cast<Sequence&>(timed).running_ : timed;
    FiniteTimeAction& owner = ownerOf(step);
    std::visit(
        [&owner](const auto& numbers) {
            using Owner = typename std::decay_t<decltype(numbers)>::Owner;
            static_cast<Owner&>(owner).numbers_ = numbers;
        },
        copy.numbers);
    timed.copied_ = false;
    copy.node = nullptr;
}

}  // namespace engine

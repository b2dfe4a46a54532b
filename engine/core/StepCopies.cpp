#include "engine/core/StepCopies.h"

#include "engine/core/Actions.h"

#include <type_traits>
#include <typeinfo>
#include <utility>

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

}  // namespace

StepCopies::Kind StepCopies::kindOf(const FiniteTimeAction& step) {
    const bool eased = isEngineEase(step);
    const FiniteTimeAction& owner =
        eased ? *static_cast<const ActionEase&>(step).getInnerAction() : step;
    // The first kind of numbers whose owner class the step is.
    Kind kind = kNone;
    [&]<class... N>(std::variant<N...>*) {
        Kind place = 0;
        static_cast<void>(
            ((++place, isA<typename N::Owner>(owner) ? (kind = place, true) : false) || ...));
    }(static_cast<Numbers*>(nullptr));
    return kind == kNone ? kNone : static_cast<Kind>(kind | (eased ? kEased : 0));
}

StepCopies::Timed StepCopies::timedPartOf(Action& action) {
    Action* timed = &action;
    if (isA<RepeatForever>(action)) {
        timed = static_cast<RepeatForever&>(action).getInnerAction();
    }
    if (isA<Sequence>(*timed)) {
        return {static_cast<Sequence*>(timed), kSequence};
    }
    auto* interval = dynamic_cast<ActionInterval*>(timed);
    const Kind kind = interval != nullptr ? kindOf(*interval) : kNone;
    return kind == kNone ? Timed{nullptr, kNone} : Timed{interval, kind};
}

// The numbers and easing of `step`, of kind `kind` (not kNone).
bool StepCopies::read(FiniteTimeAction& step, Kind kind, Copy& copy) {
    const bool eased = (kind & kEased) != 0;
    copy.ease = eased ? static_cast<const ActionEase&>(step).curve_ : EaseNumbers{};
    FiniteTimeAction& owner = eased ? *static_cast<ActionEase&>(step).getInnerAction() : step;
    copy.owner = &owner;
    const std::size_t place = static_cast<std::size_t>(kind & ~kEased) - 1;
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        const auto readAs = [&]<std::size_t P>(std::integral_constant<std::size_t, P>) {
            using Owner = typename std::variant_alternative_t<P, Numbers>::Owner;
            copy.numbers = static_cast<const Owner&>(owner).numbers_;
            return true;
        };
        return ((place == I && readAs(std::integral_constant<std::size_t, I>{})) || ...);
    }
    (std::make_index_sequence<std::variant_size_v<Numbers>>{});
}

void StepCopies::take(std::size_t index, const Timed& timed, Node* node) {
    Copy& copy = copies_[index];
    ActionInterval& interval = *timed.interval;
    FiniteTimeAction* step = &interval;
    Kind kind = timed.kind;
    double start = 0.0;
    double end = interval.getDuration();
    double inverseLength = interval.inverseDuration_;
    if (kind == kSequence) {
        const auto& sequence = static_cast<const Sequence&>(interval);
        kind = sequence.runningCopyKind_;
        if (sequence.running_ == nullptr || kind == kNone) {
            return;
        }
        step = sequence.running_;
        start = sequence.runningStart_;
        end = sequence.runningEnd_;
        inverseLength = sequence.runningInverseLength_;
    }
    if (!read(*step, kind, copy)) {
        return;
    }
    copy.node = node;
    copy.elapsed = interval.elapsed_;
    copy.end = end;
    copy.start = start;
    copy.inverseLength = inverseLength;
    interval.copied_ = true;
}

void StepCopies::restore(std::size_t index, ActionInterval& timed) {
    Copy& copy = copies_[index];
    if (copy.node == nullptr) {
        return;
    }
    timed.elapsed_ = copy.elapsed;
    FiniteTimeAction& owner = *copy.owner;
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

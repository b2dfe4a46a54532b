/*
 * Copies the elapsed time and numbers of an action's running step into side records and later
 * writes them back. timedPartOf() finds the part that keeps time and its kind, take() fills the
 * record at an index, and restore() returns the values to their owners. A kind is the 1-based
 * place of a type in the Numbers variant, possibly combined with kEased, or else kSpawn, kSequence
 * or kNone. copied_ is set on the timed action by take() and cleared by restore().
 */
#include "engine/core/StepCopies.h"

#include "engine/core/Actions.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace engine {
namespace {

template <class T>
bool isA(const Action& action) {
    return Action::isExactType<T>(action);
}

// The place of T among the alternatives of a variant.
template <class T, class... N>
constexpr std::size_t variantPlace(std::variant<N...>*) {
    std::size_t place = 0;
    // The fold stops at the first match, so place counts the alternatives before T: looking for B
    // among A, B, C gives 1. A type that is absent gives the number of alternatives.
    static_cast<void>(((std::is_same_v<T, N> ? true : (++place, false)) || ...));
    return place;
}

bool isEngineEase(const Action& action) {
    return isA<EaseIn>(action) || isA<EaseOut>(action) || isA<EaseInOut>(action) ||
           isA<EaseElasticOut>(action);
}

}  // namespace

StepCopies::Kind StepCopies::kindOf(const FiniteTimeAction& step) {
    if (isA<Spawn>(step)) {
        const auto& members = static_cast<const Spawn&>(step).members_;
        // A spawn is copied as a whole or not at all: an empty one, one with more than kSpawnSteps
        // members, or one with a single member that is not plain yields kNone.
        const bool plain = members.size() > 0 && members.size() <= kSpawnSteps &&
                           std::all_of(members.begin(), members.end(), [](const auto& member) {
                               return isPlainKind(member.copyKind);
                           });
        return plain ? kSpawn : kNone;
    }
    // An ease contributes only its curve; the numbers belong to the action inside it, so that
    // action decides the kind.
    const bool eased = isEngineEase(step);
    const FiniteTimeAction& owner =
        eased ? *static_cast<const ActionEase&>(step).getInnerAction() : step;
    // The first kind of numbers whose owner class the step is.
    Kind kind = kNone;
    // place is raised before each test, so the first alternative gives kind 1 and kNone remains
    // when no owner class matches. An eased step of the second alternative's owner gets 2 with
    // kEased added.
    [&]<class... N>(std::variant<N...>*) {
        Kind place = 0;
        static_cast<void>(
            ((++place, isA<typename N::Owner>(owner) ? (kind = place, true) : false) || ...));
    }(static_cast<Numbers*>(nullptr));
    return kind == kNone ? kNone : static_cast<Kind>(kind | (eased ? kEased : 0));
}

// Tells which kinds may be members of a copied spawn: a single set of numbers, eased or not,
// except ProgressNumbers.
bool StepCopies::isPlainKind(Kind kind) {
    constexpr auto progress =
        static_cast<Kind>(1 + variantPlace<ProgressNumbers>(static_cast<Numbers*>(nullptr)));
    const auto numbers = static_cast<Kind>(kind & ~kEased);
    return kind != kNone && (kind & (kSequence | kSpawn)) == 0 && numbers != progress;
}

// Looks through one RepeatForever to the action inside. A sequence is reported as kSequence
// without looking at its steps, since take() reads the kind of whichever step is running then. An
// action with nothing to copy gives a null interval.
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

// The numbers and easing of `step`, of a kind of numbers `kind` (not kNone, kSpawn or
// kSequence).
FiniteTimeAction* StepCopies::read(FiniteTimeAction& step, Kind kind, Part& part) {
    const bool eased = (kind & kEased) != 0;
    part.ease = eased ? static_cast<const ActionEase&>(step).curve_ : EaseNumbers{};
    FiniteTimeAction& owner = eased ? *static_cast<ActionEase&>(step).getInnerAction() : step;
    // Undoes the 1-based numbering: kind 3, with or without kEased, selects alternative 2.
    const std::size_t place = static_cast<std::size_t>(kind & ~kEased) - 1;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        const auto readAs = [&]<std::size_t P>(std::integral_constant<std::size_t, P>) {
            using Owner = typename std::variant_alternative_t<P, Numbers>::Owner;
            part.numbers = static_cast<const Owner&>(owner).numbers_;
            return true;
        };
        static_cast<void>(
            ((place == I && readAs(std::integral_constant<std::size_t, I>{})) || ...));
    }
    (std::make_index_sequence<std::variant_size_v<Numbers>>{});
    return &owner;
}

// The spawn's steps that are still running (kindOf said kSpawn), into the copy at `index`.
bool StepCopies::readSpawn(FiniteTimeAction& spawn, std::size_t index) {
    Copy& copy = copies_[index];
    Cold& cold = colds_[index];
    copy.steps = 0;
    cold.spawnDuration = spawn.getDuration();
    for (auto& member : static_cast<Spawn&>(spawn).members_) {
        // Skipping finished members packs the running ones to the front. If the first of two has
        // finished, the second lands in copy.part and owners[0], and steps is 1.
        if (member.finished) {
            continue;
        }
        Part& part = copy.steps == 0 ? copy.part : cold.second;
        cold.owners[copy.steps] = read(*member.action, member.copyKind, part);
        cold.durations[copy.steps] = member.action->getDuration();
        ++copy.steps;
    }
    return copy.steps > 0;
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
        // Returns before copy.node and copied_ are set, so an action without a copyable running
        // step is not marked as copied.
        if (sequence.running_ == nullptr || kind == kNone) {
            return;
        }
        step = sequence.running_;
        start = sequence.runningStart_;
        end = sequence.runningEnd_;
        inverseLength = sequence.runningInverseLength_;
    }
    if (kind == kSpawn) {
        if (!readSpawn(*step, index)) {
            return;
        }
    } else {
        // Zero steps stands for a single step that is not a spawn; a spawn has at least 1 here.
        copy.steps = 0;
        colds_[index].owners[0] = read(*step, kind, copy.part);
    }
    copy.node = node;
    copy.elapsed = interval.elapsed_;
    copy.end = end;
    // A finite elapsed time always lies beyond minus infinity, so a spawn's copy.end does not tell
    // when it ends; the real end is kept in the cold record.
    if (copy.steps != 0) {
        colds_[index].end = end;
        copy.end = -std::numeric_limits<double>::infinity();
    }
    copy.start = start;
    copy.inverseLength = inverseLength;
    // restore() overwrites the action's elapsed time and the owners' numbers with the copied ones,
    // so changes made directly to them in between would be lost.
    interval.copied_ = true;
}

void StepCopies::restore(std::size_t index, ActionInterval& timed) {
    Copy& copy = copies_[index];
    // A null node means the record holds no copy, which also makes a second restore() do nothing.
    if (copy.node == nullptr) {
        return;
    }
    timed.elapsed_ = copy.elapsed;
    const Cold& cold = colds_[index];
    const auto giveBack = [](const Part& part, FiniteTimeAction& owner) {
        // The stored alternative itself names the Owner class, so no kind is needed here. Easing
        // curves are only read, so they are not written back.
        std::visit(
            [&owner](const auto& numbers) {
                using Owner = typename std::decay_t<decltype(numbers)>::Owner;
                static_cast<Owner&>(owner).numbers_ = numbers;
            },
            part.numbers);
    };
    giveBack(copy.part, *cold.owners[0]);
    // A single step (0) and a spawn with one running member (1) both use owners[0] alone.
    if (copy.steps > 1) {
        giveBack(cold.second, *cold.owners[1]);
    }
    timed.copied_ = false;
    copy.node = nullptr;
}

}  // namespace engine

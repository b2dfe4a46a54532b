// Internal to the ActionManager: the tick's fast path.
//
// Most ticks of a timed action fall inside the step that is under way: a move, a turn, a fade
// of the engine's own, maybe eased. For those ticks the manager keeps, beside its entry, a copy
// of that step's numbers (StepNumbers.h) with its time window and the elapsed time, and steps
// the copy: a tick then reads that copy and the node only, with no virtual call and no action
// object in the cache. The copy stands in for
//   - an engine step, or an engine easing of one, run on its own or repeated forever: the
//     window is its whole duration;
//   - a Spawn of one or two such steps (no progress among them), run on its own or repeated
//     forever: the window lasts while none of its steps ends;
//   - the running step of a Sequence, run on its own or repeated forever, when that step is one
//     of those: the window is the step's.
// Only the engine's exact classes count, never subclasses. The steps themselves are engine
// code, so the node need not be kept alive around them even when the sequence also holds
// calls (a progress keeps its node alive around the node's own setPercentage).
//
// A copy is taken after a tick the objects stepped, and given back (restore) before the objects
// step again (the time leaves the window), stop, or are asked for their elapsed time. Nothing
// else reads the numbers meanwhile: only the manager steps, stops and restarts actions.
#pragma once

#include "engine/core/StepNumbers.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

namespace engine {

class Action;
class ActionInterval;
class FiniteTimeAction;
class Node;

class StepCopies {
  public:
    // What a copy can stand in for, found once by exact class so that the tick asks no type:
    // 0 for nothing, else the kind of numbers (1 + its place in Numbers), plus kEased for an
    // engine easing of such a step; kSpawn for a Spawn of such steps; kSequence for a
    // Sequence, whose running step's kind decides each time.
    using Kind = std::uint8_t;
    static constexpr Kind kNone = 0;
    static constexpr Kind kEased = 0x80;
    static constexpr Kind kSequence = 0x40;
    static constexpr Kind kSpawn = 0x20;
    static constexpr std::size_t kSpawnSteps = 2;  // the most steps of a spawn a copy holds
    static Kind kindOf(const FiniteTimeAction& step);
    // The interval whose time a copy holds when `action` runs, with its kind: the action
    // itself, the inner action of a RepeatForever, or a Sequence; {nullptr, kNone} when no copy
    // can ever stand in.
    struct Timed {
        ActionInterval* interval;
        Kind kind;
    };
    static Timed timedPartOf(Action& action);

    // One copy place per entry of the manager, kept parallel to its entries.
    void push() {
        copies_.emplace_back();
        colds_.emplace_back();
    }
    void move(std::size_t from, std::size_t to) {
        copies_[to] = copies_[from];
        if (copies_[to].node != nullptr) {
            colds_[to] = colds_[from];
        }
    }
    void resize(std::size_t count) {
        copies_.resize(count);
        colds_.resize(count);
    }
    void clear() {
        copies_.clear();
        colds_.clear();
    }

    // The node a copy at `index` steps, or nullptr when none is held.
    Node* nodeAt(std::size_t index) const { return copies_[index].node; }
    double elapsedAt(std::size_t index) const { return copies_[index].elapsed; }
    // The tick on a held copy; false, changing nothing, when the time leaves the window.
    bool step(std::size_t index, float dt);
    // Takes a copy of `timed` (StepCopies::timedPartOf of the entry) running on `node`, if one
    // can stand in for it now.
    void take(std::size_t index, const Timed& timed, Node* node);
    // Hands `timed` its numbers and elapsed time back and drops the copy, if one is held.
    void restore(std::size_t index, ActionInterval& timed);

  private:
    using Numbers = std::variant<MoveToNumbers, MoveByNumbers, RotateToNumbers, RotateByNumbers,
                                 ScaleToNumbers, FadeToNumbers, ProgressNumbers, DelayNumbers>;
    // One engine step's easing and numbers.
    struct Part {
        EaseNumbers ease;
        Numbers numbers;
        void apply(Node& node, float t) {
            const float eased = ease.apply(t);
            std::visit([&node, eased](auto& n) { n.apply(node, eased); }, numbers);
        }
    };
    // What every tick on the copy reads, and only that: the tick walks these side by side.
    struct Copy {
        Node* node = nullptr;  // nullptr: no copy held
        double elapsed = 0.0;  // the timed interval's
        double end = 0.0;      // the window, in the timed interval's time (a spawn's: in Cold)
        double start = 0.0;
        double inverseLength = 0.0;
        Part part;               // the step, or a spawn's first running step
        std::uint8_t steps = 0;  // 0: one step; else a spawn's running steps (up to kSpawnSteps)
    };
    // The rest, at the same index: read when the copy is taken or given back, and on the ticks
    // of a spawn's copy.
    struct Cold {
        std::array<FiniteTimeAction*, kSpawnSteps> owners{};  // where each part's numbers go back
        std::array<float, kSpawnSteps> durations{};           // a spawn's steps'
        double end = 0.0;                                     // a spawn's window
        float spawnDuration = 0.0f;
        Part second;  // a spawn's second running step
    };

    // A kind of numbers a spawn's step may have in a copy: an engine step, maybe eased, that
    // runs no outside code.
    static bool isPlainKind(Kind kind);
    // Reads `step` into `part`, returning the action its numbers go back to.
    static FiniteTimeAction* read(FiniteTimeAction& step, Kind kind, Part& part);
    bool readSpawn(FiniteTimeAction& spawn, std::size_t index);
    // step() for a spawn's copy, at the new elapsed time.
    bool stepSpawn(std::size_t index, double elapsed);

    std::vector<Copy> copies_;
    std::vector<Cold> colds_;
};

// ActionInterval::step inside the window, on the copy: the same arithmetic in the same order
// (for a spawn, Spawn::update's while none of its steps ends).
inline bool StepCopies::step(std::size_t index, float dt) {
    Copy& copy = copies_[index];
    const double elapsed = copy.elapsed + dt;
    if (!(elapsed + kTimeEpsilon < copy.end)) {
        // A spawn's window is kept apart (its own end lies below any time): one test here
        // serves both.
        return copy.steps != 0 && stepSpawn(index, elapsed);
    }
    copy.elapsed = elapsed;
    copy.part.apply(*copy.node,
                    static_cast<float>(std::max(0.0, (elapsed - copy.start) * copy.inverseLength)));
    return true;
}

inline bool StepCopies::stepSpawn(std::size_t index, double elapsed) {
    Copy& copy = copies_[index];
    Cold& cold = colds_[index];
    if (!(elapsed + kTimeEpsilon < cold.end)) {
        return false;
    }
    const float t = static_cast<float>(std::max(0.0, (elapsed - copy.start) * copy.inverseLength));
    const double time = static_cast<double>(t) * cold.spawnDuration;
    const auto ends = [time](float duration) {
        return time + kTimeEpsilon >= static_cast<double>(duration);
    };
    const bool two = copy.steps > 1;
    if (t >= 1.0f || ends(cold.durations[0]) || (two && ends(cold.durations[1]))) {
        return false;
    }
    copy.elapsed = elapsed;
    Node& node = *copy.node;
    copy.part.apply(node, static_cast<float>(time / cold.durations[0]));
    if (two) {
        cold.second.apply(node, static_cast<float>(time / cold.durations[1]));
    }
    return true;
}

}  // namespace engine

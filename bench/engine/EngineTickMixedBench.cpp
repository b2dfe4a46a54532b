// One engine tick over the shapes the screens run, against the same arithmetic on flat structs.
//
// Node i takes shape i % 6, each after a screen:
//   0 needle  a keyed timer every second starts RotateBy(0.8 s) (the menu's idle animations);
//   1 slide   an endless Sequence(DelayTime, EaseInOut(MoveBy), CallFunc, EaseInOut(MoveBy back),
//             CallFunc) (a page move with its calls, repeated);
//   2 fade    Sequence(FadeTo(0.3 s), CallFunc) whose call starts the opposite fade (the game's
//             fades started from calls);
//   3 shake   a keyed timer every 1.5 s starts Sequence(RotateTo x 4, DelayTime) (the box's shake);
//   4 pulse   an endless Sequence(Spawn(EaseOut(ScaleTo), FadeTo), Spawn(EaseIn(ScaleTo), FadeTo));
//   5 dial    Sequence(ProgressFromTo(2 s), CallFunc) whose call starts it again (the radial
//             timers).
// Every node also has a keyed timer every second (the game's seconds counter). The timers start
// staggered over a second, as the screens' do. BM_EngineTickMixed/N times Director::tick(1/60);
// BM_FlatTickMixed/N steps the same phases on plain structs: what is started by a call or a
// timer in one tick first steps in the next, an endless repeat carries its overshoot, and the
// flat loop allocates nothing.
#include "bench/engine/TickScene.h"
#include "engine/core/Actions.h"
#include "engine/core/Node.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kShapes = 6;

// Shape parameters, shared by both sides.
constexpr float kNeedleSeconds = 0.8f;
constexpr float kNeedleTurn = 20.0f;
constexpr float kNeedleInterval = 1.0f;
constexpr float kSlideWait = 0.4f;
constexpr float kSlideSeconds = 0.5f;
constexpr float kSlideRate = 2.0f;
constexpr engine::Vec2 kSlide{40.0f, 0.0f};
constexpr float kFadeSeconds = 0.3f;
constexpr float kShakeStep = 0.1f;
constexpr float kShakeDegrees = 8.0f;
constexpr float kShakeRest = 0.3f;
constexpr float kShakeInterval = 1.5f;
constexpr float kPulseSeconds = 0.4f;
constexpr float kPulseScale = 1.2f;
constexpr float kPulseRate = 2.0f;
constexpr std::uint8_t kPulseOpacity = 160;
constexpr float kDialSeconds = 2.0f;

// When node i's timers first fire: spread over a second.
float stagger(int i) {
    return static_cast<float>(i % 60) / 60.0f + kDt;
}

// --- the engine -------------------------------------------------------------------------------

class Dial : public engine::Node, public engine::Percentage {
  public:
    static Dial* create() { return engine::makeAutoreleased<Dial>(); }
    void setPercentage(float percentage) override { percentage_ = percentage; }
    float getPercentage() const override { return percentage_; }

  private:
    float percentage_ = 100.0f;
};

struct Counters {
    std::int64_t calls = 0;
    std::int64_t seconds = 0;
};

void fadeAgain(engine::Node* node, std::uint8_t opacity, Counters* counters) {
    node->runAction(engine::Sequence::create(engine::FadeTo::create(kFadeSeconds, opacity),
                                             engine::CallFunc::create([=] {
                                                 ++counters->calls;
                                                 fadeAgain(node, opacity == 0 ? 255 : 0, counters);
                                             })));
}

void dialAgain(Dial* dial, Counters* counters) {
    dial->runAction(engine::Sequence::create(
        engine::ProgressFromTo::create(kDialSeconds, 100.0f, 0.0f), engine::CallFunc::create([=] {
            ++counters->calls;
            dialAgain(dial, counters);
        })));
}

engine::Node* makeShape(int i, Counters* counters) {
    using namespace engine;
    const int shape = i % kShapes;
    Node* node = shape == 5 ? Dial::create() : Node::create();
    node->setPosition(bench::spotOf(i));
    const auto call = [counters] { return CallFunc::create([counters] { ++counters->calls; }); };
    switch (shape) {
        case 0:
            node->schedule(
                [node](float) { node->runAction(RotateBy::create(kNeedleSeconds, kNeedleTurn)); },
                "idle", kNeedleInterval, kRepeatForever, stagger(i));
            break;
        case 1:
            node->runAction(RepeatForever::create(Sequence::create(
                DelayTime::create(kSlideWait),
                EaseInOut::create(MoveBy::create(kSlideSeconds, kSlide), kSlideRate), call(),
                EaseInOut::create(MoveBy::create(kSlideSeconds, -kSlide), kSlideRate), call())));
            break;
        case 2:
            fadeAgain(node, 0, counters);
            break;
        case 3:
            node->schedule(
                [node](float) {
                    node->runAction(Sequence::create(RotateTo::create(kShakeStep, -kShakeDegrees),
                                                     RotateTo::create(kShakeStep, kShakeDegrees),
                                                     RotateTo::create(kShakeStep, -kShakeDegrees),
                                                     RotateTo::create(kShakeStep, 0.0f),
                                                     DelayTime::create(kShakeRest)));
                },
                "shake", kShakeInterval, kRepeatForever, stagger(i));
            break;
        case 4:
            node->runAction(RepeatForever::create(Sequence::create(
                Spawn::create(
                    EaseOut::create(ScaleTo::create(kPulseSeconds, kPulseScale), kPulseRate),
                    FadeTo::create(kPulseSeconds, kPulseOpacity)),
                Spawn::create(EaseIn::create(ScaleTo::create(kPulseSeconds, 1.0f), kPulseRate),
                              FadeTo::create(kPulseSeconds, 255)))));
            break;
        default:
            dialAgain(static_cast<Dial*>(node), counters);
            break;
    }
    node->schedule([counters](float) { ++counters->seconds; }, "second", 1.0f, kRepeatForever,
                   stagger(i));
    return node;
}

void BM_EngineTickMixed(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bench::TickScene tickScene;
    engine::Director* director = tickScene.director();
    engine::Scene* scene = tickScene.scene();
    Counters counters;
    for (int i = 0; i < count; ++i) {
        scene->addChild(makeShape(i, &counters));
    }
    // The scene goes on stage; then a second so that every timer and shape is under way.
    for (int i = 0; i < 61; ++i) {
        director->tick(kDt);
    }
    for (auto _ : state) {
        director->tick(kDt);
    }
    benchmark::DoNotOptimize(counters.calls);
    benchmark::DoNotOptimize(counters.seconds);
    state.SetItemsProcessed(state.iterations() * count);
}

// --- the flat structs -------------------------------------------------------------------------

enum class Op : std::uint8_t { Wait, MoveBy, RotateBy, RotateTo, ScaleTo, FadeTo, Progress };
enum class Ease : std::uint8_t { None, In, Out, InOut };

struct FlatOp {
    Op op = Op::Wait;
    Ease ease = Ease::None;
    float a = 0.0f, b = 0.0f;  // the target or the offset; for Progress from and to
    // The easing's rate, read at run time as the engine reads its own: with a constant the
    // compiler would turn pow(t, 2) into t * t, other arithmetic than the engine's.
    float rate = 0.0f;
};

struct FlatPhase {
    float seconds;
    std::array<FlatOp, 2> ops;  // side by side (a spawn); a Wait does nothing
    bool callAfter;             // a CallFunc follows the phase
};

// How a shape goes on after its last phase.
enum class Then : std::uint8_t {
    Repeat,  // at once, carrying the overshoot (RepeatForever)
    Again,   // from the next tick, by a call in the last phase (a new action)
    Timer    // when the shape's timer fires
};

struct FlatShape {
    std::vector<FlatPhase> phases;
    Then then;
    float interval = 0.0f;  // Then::Timer
};

std::vector<FlatShape> flatShapes() {
    const auto op = [](Op o, float a, float b = 0.0f, Ease e = Ease::None, float rate = 0.0f) {
        return FlatOp{o, e, a, b, rate};
    };
    const FlatOp none{};
    std::vector<FlatShape> shapes(kShapes);
    shapes[0] = {{{kNeedleSeconds, {op(Op::RotateBy, kNeedleTurn), none}, false}},
                 Then::Timer,
                 kNeedleInterval};
    shapes[1] = {
        {{kSlideWait, {none, none}, false},
         {kSlideSeconds, {op(Op::MoveBy, kSlide.x, kSlide.y, Ease::InOut, kSlideRate), none}, true},
         {kSlideSeconds,
          {op(Op::MoveBy, -kSlide.x, -kSlide.y, Ease::InOut, kSlideRate), none},
          true}},
        Then::Repeat};
    // The call starts the opposite fade: two phases, each a new action.
    shapes[2] = {{{kFadeSeconds, {op(Op::FadeTo, 0.0f), none}, true},
                  {kFadeSeconds, {op(Op::FadeTo, 255.0f), none}, true}},
                 Then::Again};
    shapes[3] = {{{kShakeStep, {op(Op::RotateTo, -kShakeDegrees), none}, false},
                  {kShakeStep, {op(Op::RotateTo, kShakeDegrees), none}, false},
                  {kShakeStep, {op(Op::RotateTo, -kShakeDegrees), none}, false},
                  {kShakeStep, {op(Op::RotateTo, 0.0f), none}, false},
                  {kShakeRest, {none, none}, false}},
                 Then::Timer,
                 kShakeInterval};
    shapes[4] = {{{kPulseSeconds,
                   {op(Op::ScaleTo, kPulseScale, 0.0f, Ease::Out, kPulseRate),
                    op(Op::FadeTo, kPulseOpacity)},
                   false},
                  {kPulseSeconds,
                   {op(Op::ScaleTo, 1.0f, 0.0f, Ease::In, kPulseRate), op(Op::FadeTo, 255.0f)},
                   false}},
                 Then::Repeat};
    shapes[5] = {{{kDialSeconds, {op(Op::Progress, 100.0f, 0.0f), none}, true}}, Then::Again};
    return shapes;
}

struct FlatNode {
    float x, y, rotation, scaleX, scaleY, percentage;
    std::uint8_t opacity;
    std::uint8_t shape;
    std::uint8_t phase;
    bool running;    // a phase is under way
    bool restart;    // Then::Again: the next phase starts with the next tick
    double elapsed;  // within the phase
    // What each op read when its phase started.
    std::array<float, 4> start0, start1;
    double timerElapsed, timerDue;  // the shape's own timer
    double secondElapsed, secondDue;
};

float eased(const FlatOp& op, float t) {
    switch (op.ease) {
        case Ease::In:
            return std::pow(t, op.rate);
        case Ease::Out:
            return std::pow(t, 1.0f / op.rate);
        case Ease::InOut: {
            const float doubled = t * 2.0f;
            return doubled < 1.0f ? 0.5f * std::pow(doubled, op.rate)
                                  : 1.0f - 0.5f * std::pow(2.0f - doubled, op.rate);
        }
        case Ease::None:
            break;
    }
    return t;
}

void startOp(FlatNode& n, const FlatOp& op, std::array<float, 4>& s) {
    switch (op.op) {
        case Op::MoveBy:
            s = {n.x, n.y, n.x, n.y};  // start, previous
            break;
        case Op::RotateBy:
            s[0] = n.rotation;
            break;
        case Op::RotateTo:
            s[0] = std::fmod(n.rotation, 360.0f);
            s[1] = std::remainder(op.a - s[0], 360.0f);
            break;
        case Op::ScaleTo:
            s[0] = n.scaleX;
            s[1] = n.scaleY;
            break;
        case Op::FadeTo:
            s[0] = n.opacity;
            break;
        case Op::Wait:
        case Op::Progress:
            break;
    }
}

void applyOp(FlatNode& n, const FlatOp& op, std::array<float, 4>& s, float t) {
    t = eased(op, t);
    switch (op.op) {
        case Op::MoveBy:
            s[0] += n.x - s[2];
            s[1] += n.y - s[3];
            n.x = s[2] = s[0] + op.a * t;
            n.y = s[3] = s[1] + op.b * t;
            break;
        case Op::RotateBy:
            n.rotation = s[0] + op.a * t;
            break;
        case Op::RotateTo:
            n.rotation = s[0] + s[1] * t;
            break;
        case Op::ScaleTo:
            n.scaleX = s[0] + (op.a - s[0]) * t;
            n.scaleY = s[1] + (op.a - s[1]) * t;
            break;
        case Op::FadeTo: {
            const float value = s[0] + (op.a - s[0]) * t;
            n.opacity = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
            break;
        }
        case Op::Progress:
            n.percentage = op.a + (op.b - op.a) * t;
            break;
        case Op::Wait:
            break;
    }
}

void startPhase(FlatNode& n, const FlatPhase& phase) {
    startOp(n, phase.ops[0], n.start0);
    startOp(n, phase.ops[1], n.start1);
}

void applyPhase(FlatNode& n, const FlatPhase& phase, float t) {
    applyOp(n, phase.ops[0], n.start0, t);
    applyOp(n, phase.ops[1], n.start1, t);
}

void stepFlat(FlatNode& n, const FlatShape& shape, std::int64_t& calls) {
    if (!n.running) {
        return;
    }
    if (n.restart) {  // started by last tick's call: starts now
        n.restart = false;
        startPhase(n, shape.phases[n.phase]);
    }
    n.elapsed += kDt;
    const auto count = static_cast<std::uint8_t>(shape.phases.size());
    while (true) {
        const FlatPhase& phase = shape.phases[n.phase];
        if (n.elapsed + 1e-6 < phase.seconds) {
            applyPhase(n, phase, static_cast<float>(n.elapsed / phase.seconds));
            return;
        }
        applyPhase(n, phase, 1.0f);
        calls += phase.callAfter ? 1 : 0;
        const double overshoot = n.elapsed - phase.seconds;
        const bool last = n.phase + 1 == count;
        n.phase = last ? 0 : static_cast<std::uint8_t>(n.phase + 1);
        if (shape.then == Then::Again) {
            n.elapsed = 0.0;
            n.restart = true;
            return;
        }
        if (last && shape.then == Then::Timer) {
            n.running = false;
            return;
        }
        n.elapsed = std::max(0.0, overshoot);
        startPhase(n, shape.phases[n.phase]);
    }
}

bool fireTimer(double& elapsed, double due) {
    elapsed += kDt;
    if (elapsed + 1e-6 < due) {
        return false;
    }
    elapsed = std::max(0.0, elapsed - due);
    return true;
}

void BM_FlatTickMixed(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<FlatShape> shapes = flatShapes();
    std::vector<FlatNode> nodes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        FlatNode& n = nodes[static_cast<std::size_t>(i)];
        n = FlatNode{};
        n.x = bench::spotOf(i).x;
        n.y = bench::spotOf(i).y;
        n.scaleX = n.scaleY = 1.0f;
        n.percentage = 100.0f;
        n.opacity = 255;
        n.shape = static_cast<std::uint8_t>(i % kShapes);
        const FlatShape& shape = shapes[n.shape];
        n.running = shape.then != Then::Timer;
        if (n.running) {
            startPhase(n, shape.phases[0]);
        }
        // A timer with a delay first fires after the delay, then every interval.
        n.timerDue = shape.interval;
        n.secondDue = 1.0;
        n.timerElapsed = n.timerDue - static_cast<double>(stagger(i));
        n.secondElapsed = n.secondDue - static_cast<double>(stagger(i));
    }
    std::int64_t calls = 0;
    std::int64_t seconds = 0;
    const auto tick = [&] {
        for (FlatNode& n : nodes) {
            stepFlat(n, shapes[n.shape], calls);
        }
        for (FlatNode& n : nodes) {
            const FlatShape& shape = shapes[n.shape];
            if (shape.then == Then::Timer && fireTimer(n.timerElapsed, n.timerDue)) {
                n.running = true;
                n.restart = true;
                n.phase = 0;
                n.elapsed = 0.0;
            }
            seconds += fireTimer(n.secondElapsed, n.secondDue) ? 1 : 0;
        }
        benchmark::ClobberMemory();
    };
    for (int i = 0; i < 61; ++i) {
        tick();
    }
    for (auto _ : state) {
        tick();
    }
    benchmark::DoNotOptimize(calls);
    benchmark::DoNotOptimize(seconds);
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_EngineTickMixed)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FlatTickMixed)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

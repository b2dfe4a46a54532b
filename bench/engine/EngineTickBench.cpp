// One engine tick against the same work done on a flat array of structs.
//
// Each of N nodes runs RepeatForever(Sequence(MoveBy, FadeTo, RotateBy)) and one timer that
// repeats every second. BM_EngineTick/N times Director::tick(1/60) for that scene;
// BM_FlatTick/N does the same arithmetic (sequence phases, the stacking move, the fade, the
// rotation, the timer with its surplus kept) on plain structs: the physical limit for the work.
#include "bench/engine/TickScene.h"
#include "engine/core/Actions.h"
#include "engine/core/Node.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kStepSeconds = 0.5f;  // each of the three steps of the sequence
constexpr engine::Vec2 kMove{12.0f, -4.0f};
constexpr float kTurn = 90.0f;
constexpr std::uint8_t kFadeTarget = 80;

void BM_EngineTick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bench::TickScene tickScene;
    engine::Director* director = tickScene.director();
    engine::Scene* scene = tickScene.scene();
    std::int64_t fired = 0;
    for (int i = 0; i < count; ++i) {
        engine::Node* node = engine::Node::create();
        node->setPosition(bench::spotOf(i));
        scene->addChild(node);
        node->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::MoveBy::create(kStepSeconds, kMove),
                                     engine::FadeTo::create(kStepSeconds, kFadeTarget),
                                     engine::RotateBy::create(kStepSeconds, kTurn))));
        node->schedule([&fired](float) { ++fired; }, "second", 1.0f, engine::kRepeatForever, 0.0f);
    }
    director->tick(kDt);  // the scene goes on stage; the pool is drained
    for (auto _ : state) {
        director->tick(kDt);
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * count);
}

// The same state a node's three actions and its timer hold, side by side in memory.
struct FlatNode {
    float x, y, rotation;
    std::uint8_t opacity;
    int phase;       // 0 move, 1 fade, 2 rotate
    double elapsed;  // within the sequence
    float startX, startY, previousX, previousY;
    std::uint8_t startOpacity;
    float startRotation;
    double timerElapsed;
};

void startPhase(FlatNode& n) {
    switch (n.phase) {
        case 0:
            n.startX = n.previousX = n.x;
            n.startY = n.previousY = n.y;
            break;
        case 1:
            n.startOpacity = n.opacity;
            break;
        default:
            n.startRotation = n.rotation;
            break;
    }
}

void applyPhase(FlatNode& n, float t) {
    switch (n.phase) {
        case 0: {
            n.startX += n.x - n.previousX;
            n.startY += n.y - n.previousY;
            n.x = n.previousX = n.startX + kMove.x * t;
            n.y = n.previousY = n.startY + kMove.y * t;
            break;
        }
        case 1: {
            const float from = n.startOpacity;
            // Rounded as FadeTo rounds: clamped, plus a half, truncated.
            const float value = from + (kFadeTarget - from) * t;
            n.opacity = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
            break;
        }
        default:
            n.rotation = n.startRotation + kTurn * t;
            break;
    }
}

void stepFlat(FlatNode& n, float dt) {
    constexpr double kTotal = 3.0 * kStepSeconds;
    n.elapsed += dt;
    double time = n.elapsed;
    // Finish every phase whose end has been reached, then place the current one.
    while (n.phase < 3 && time + 1e-6 >= (n.phase + 1) * kStepSeconds) {
        applyPhase(n, 1.0f);
        if (++n.phase < 3) {
            startPhase(n);
        }
    }
    if (n.phase == 3) {  // the round is over: start again, carrying the overshoot
        time = std::fmod(std::max(0.0, time - kTotal), kTotal);
        n.phase = 0;
        n.elapsed = time;
        startPhase(n);
    }
    const double phaseStart = n.phase * kStepSeconds;
    applyPhase(n, static_cast<float>((time - phaseStart) / kStepSeconds));
}

void BM_FlatTick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<FlatNode> nodes(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        FlatNode& n = nodes[static_cast<std::size_t>(i)];
        n = FlatNode{};
        n.x = bench::spotOf(i).x;
        n.y = bench::spotOf(i).y;
        n.opacity = 255;
        startPhase(n);
    }
    std::int64_t fired = 0;
    for (auto _ : state) {
        for (FlatNode& n : nodes) {
            stepFlat(n, kDt);
        }
        for (FlatNode& n : nodes) {
            n.timerElapsed += kDt;
            if (n.timerElapsed + 1e-6 >= 1.0) {
                n.timerElapsed = std::max(0.0, n.timerElapsed - 1.0);
                ++fired;
            }
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_EngineTick)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FlatTick)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

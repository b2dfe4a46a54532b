/*
 * Carries a change of scene through a fixed order of calls: begin, advance until reachedEnd, then
 * finishOut and finishIn. The incoming scene is entered at the start, while the outgoing one exits
 * only at the end. Elapsed time gives a progress up to 1, from which the two effects derive how
 * opaque each tile of the outgoing picture still is.
 */
#include "engine/core/Transition.h"

#include "engine/core/Director.h"
#include "engine/core/ProgrammingError.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

TransitionScene::TransitionScene(float duration, Scene* inScene)
    : inScene_(inScene), duration_(std::max(0.0f, duration)) {}

float TransitionScene::getProgress() const {
    // A zero duration counts as complete, which also keeps the division below from dividing by
    // zero.
    if (finished_ || duration_ <= 0.0f) {
        return 1.0f;
    }
    return static_cast<float>(std::min(1.0, elapsed_ / duration_));
}

void TransitionScene::begin(Scene* out) {
    outScene_ = out;
    Node::onEnter();
    if (out != nullptr && out->isRunning()) {
        out->onExitTransitionDidStart();
    }
    // The incoming scene is entered already here, but hears that the transition is over only in
    // finishIn().
    inScene_->onEnter();
}

void TransitionScene::advance(float dt) {
    elapsed_ += dt;
}

bool TransitionScene::reachedEnd() const {
    return elapsed_ + kTimeEpsilon >= duration_;
}

void TransitionScene::finishOut() {
    // Set first, so progress reads 1 from here on, even inside onExit() or when the elapsed time
    // falls slightly short.
    finished_ = true;
    if (outScene_ != nullptr && outScene_->isRunning()) {
        outScene_->onExit();
    }
}

void TransitionScene::finishIn() {
    if (inScene_->isRunning()) {
        inScene_->onEnterTransitionDidFinish();
    }
    Node::onExit();
}

// --- TransitionFadeTR -------------------------------------------------------------------------

namespace {

template <class T>
T* createTransition(float duration, Scene* inScene) {
    if (inScene == nullptr) {
        programmingError("transition: the scene to show is null");
        return nullptr;
    }
    return makeAutoreleased<T>(duration, inScene);
}

}  // namespace

TransitionFadeTR* TransitionFadeTR::create(float duration, Scene* inScene) {
    return createTransition<TransitionFadeTR>(duration, inScene);
}

TransitionFadeTR::TransitionFadeTR(float duration, Scene* inScene)
    : TransitionScene(duration, inScene) {
    const Size visible = Director::getInstance()->getVisibleSize();
    columns_ = columnsForAspect(visible.height > 0.0f ? visible.width / visible.height : 1.0f);
}

int TransitionFadeTR::columnsForAspect(float aspect) {
    // Written as a negation so that NaN is caught too, before it could reach lround.
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) {
        return kRows;
    }
    return std::max(1, static_cast<int>(std::lround(kRows * aspect)));
}

float TransitionFadeTR::getOutTileOpacity(int column, int row) const {
    return outTileOpacity(column, row, columns_, kRows, getProgress());
}

float TransitionFadeTR::outTileOpacity(int column, int row, int columns, int rows, float progress) {
    // Tiles go whole, one diagonal after the other from the top-right corner, at even steps
    // of the transition: diagonal k of 0..span at (k + 1) / (span + 2), so the first and the
    // last picture each stand whole for one step.
    const int span = std::max(columns - 1, 0) + std::max(rows - 1, 0);
    // In a grid of 4 columns and 3 rows the span is 5: the tile at column 3, row 2 is diagonal 0
    // and goes at 1/7, the one at column 0, row 0 is diagonal 5 and goes at 6/7.
    const int diagonal = std::clamp((columns - 1 - column) + (rows - 1 - row), 0, span);
    const float goes = static_cast<float>(diagonal + 1) / static_cast<float>(span + 2);
    return progress >= goes ? 0.0f : 1.0f;
}

// --- TransitionCrossFade ----------------------------------------------------------------------

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* inScene) {
    return createTransition<TransitionCrossFade>(duration, inScene);
}

std::uint8_t TransitionCrossFade::getOutOpacity() const {
    // Progress 0.25 gives 191.25, rounded to 191.
    return static_cast<std::uint8_t>(std::lround(255.0f * (1.0f - getProgress())));
}

float TransitionCrossFade::getOutTileOpacity(int /*column*/, int /*row*/) const {
    return 1.0f - getProgress();
}

}  // namespace engine

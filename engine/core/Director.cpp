/*
 * Stack calls edit stack_ at once and leave two requests behind: next_, the scene to show, and
 * popped_, the scenes taken off. The following tick hands both to applySceneChange(), the main
 * place where running_ moves on; finishTransition() does so when a transition ends. A transition
 * occupies running_ and next_ but never stack_, which holds the scene it leads to. Queued input
 * goes out after that change, so handlers meet a settled stage and whatever they request waits for
 * the tick after.
 */
#include "engine/core/Director.h"

#include "engine/core/Context.h"
#include "engine/core/ProgrammingError.h"
#include "engine/core/Renderer.h"
#include "engine/core/Transition.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Unwraps a transition to its incoming scene. A null scene fails the cast and comes back as null,
// so callers may pass an empty next_.
Scene* shownScene(Scene* scene) {
    auto* transition = dynamic_cast<TransitionScene*>(scene);
    return transition != nullptr ? transition->getInScene() : scene;
}

}  // namespace

std::unique_ptr<Service> Director::makeDefault() {
    // std::make_unique could not reach the private constructor. Destruction works through
    // Service's public virtual destructor.
    return std::unique_ptr<Service>(new Director());
}

Director* Director::getInstance() {
    return &Context::current().get<Director>();
}

Director* Director::peekInstance() {
    return Context::current().peek<Director>();
}

void Director::resetInstance() {
    Context::current().reset<Director>();
}

Director::Director() = default;

Director::~Director() = default;

void Director::teardown() {
    eventDispatcher_.cancelAllTouches();
    input_.clear();
    renderer_ = nullptr;

    // Everything on stage leaves it, then every scene we know of is cleaned up.
    std::vector<RefPtr<Scene>> scenes;
    // Skips null and duplicates, since one scene may be on the stack, on stage and requested
    // together, and must be cleaned up once. The references gathered here also keep each scene
    // alive through the exit and cleanup calls.
    const auto remember = [&scenes](Scene* scene) {
        if (scene != nullptr && std::find(scenes.begin(), scenes.end(), scene) == scenes.end()) {
            scenes.emplace_back(scene);
        }
    };
    // During a transition running_ is the transition itself, and an outgoing scene that was popped
    // is in neither stack_ nor popped_ any more; only the transition still leads to it.
    if (transition_ != nullptr) {
        remember(transition_->getOutScene());
        remember(transition_->getInScene());
    }
    remember(running_.get());
    for (const RefPtr<Scene>& scene : stack_) {
        remember(scene.get());
    }
    for (const RefPtr<Scene>& scene : popped_) {
        remember(scene.get());
    }
    remember(next_.get());
    remember(shownScene(next_.get()));
    for (const RefPtr<Scene>& scene : scenes) {
        if (scene->isRunning()) {
            scene->onExitTransitionDidStart();
            scene->onExit();
        }
    }
    // A second pass, so that no scene is cleaned up while another has yet to exit.
    for (const RefPtr<Scene>& scene : scenes) {
        scene->cleanup();
    }
    transition_ = nullptr;
    running_.reset();
    next_.reset();
    stack_.clear();
    popped_.clear();
    scenes.clear();
    view_.reset();
    PoolManager::drain();
}

// --- view -------------------------------------------------------------------------------------

void Director::setView(View* view) {
    view_.reset(view);
}

Size Director::getVisibleSize() const {
    return view_ != nullptr ? view_->getVisibleSize() : Size{};
}

Vec2 Director::getVisibleOrigin() const {
    return view_ != nullptr ? view_->getVisibleOrigin() : Vec2{};
}

void Director::setContentScaleFactor(float factor) {
    // Written as !(factor > 0) so that NaN is refused along with zero and negatives; infinity
    // needs the second test.
    if (!(factor > 0.0f) || !std::isfinite(factor)) {
        programmingError("setContentScaleFactor: the factor must be positive");
        return;
    }
    contentScaleFactor_ = factor;
}

void Director::setAnimationInterval(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        programmingError("setAnimationInterval: the interval must be positive");
        return;
    }
    animationInterval_ = seconds;
}

// --- scene stack ------------------------------------------------------------------------------

bool Director::isOnStack(const Scene* scene) const {
    return std::any_of(stack_.begin(), stack_.end(),
                       [scene](const RefPtr<Scene>& s) { return s == scene; });
}

bool Director::isInTransition() const {
    return transition_ != nullptr;
}

Scene* Director::getPreviousScene() const {
    // The size test comes first because size() is unsigned: with one scene, size() - 2 would wrap
    // to a huge index.
    return stack_.size() >= 2 ? stack_[stack_.size() - 2].get() : nullptr;
}

bool Director::canShow(Scene* scene, const char* who) const {
    if (scene == nullptr || shownScene(scene) == nullptr) {
        programmingError(std::string(who) + ": the scene is null");
        return false;
    }
    // A transition serves once: one that is running, finished or already waiting in next_ is
    // refused.
    if (auto* transition = dynamic_cast<TransitionScene*>(scene);
        transition != nullptr &&
        (transition->isRunning() || transition->isFinished() || transition == next_)) {
        programmingError(std::string(who) + ": the transition has already been used");
        return false;
    }
    return true;
}

void Director::runWithScene(Scene* scene) {
    // The stack alone does not tell: after the last pop it is empty while running_ still holds the
    // scene.
    if (!stack_.empty() || running_ != nullptr || next_ != nullptr) {
        programmingError("runWithScene: a scene is already running; push instead");
        return;
    }
    pushScene(scene);
}

void Director::pushScene(Scene* scene) {
    if (!canShow(scene, "pushScene")) {
        return;
    }
    if (isOnStack(shownScene(scene))) {
        programmingError("pushScene: the scene is already on the stack");
        return;
    }
    // With A on the stack, pushing a transition to B gives the stack A, B and puts the transition
    // in next_. A second push before the tick replaces next_, so B stays on the stack without
    // having entered.
    stack_.emplace_back(shownScene(scene));
    next_ = scene;
}

void Director::popScene() {
    if (stack_.empty()) {
        return;
    }
    // Keeps a reference until the change is applied, as the scene may still be on stage.
    popped_.push_back(stack_.back());
    stack_.pop_back();
    if (stack_.empty()) {
        next_.reset();
        end();
        return;
    }
    next_ = stack_.back();
}

void Director::popSceneShowing(Scene* scene) {
    if (!canShow(scene, "popSceneShowing")) {
        return;
    }
    popScene();
    if (stack_.empty()) {
        return;
    }
    if (shownScene(scene) != stack_.back()) {
        // Showing anything but the new top would leave the stack and the stage disagreeing.
        programmingError("popSceneShowing: the scene shown is not the one beneath");
        return;  // the plain pop stands
    }
    // Replaces the plain scene popScene() has just put in next_ with the transition that leads to
    // it.
    next_ = scene;
}

void Director::applySceneChange() {
    // Both requests move to locals before any scene callback runs, so a push or pop made in
    // onEnter or onExit is kept for the next tick and cannot disturb the loops below.
    RefPtr<Scene> next = std::move(next_);
    std::vector<RefPtr<Scene>> popped;
    popped.swap(popped_);
    // Ending a transition early puts its incoming scene in running_, so the new change starts from
    // a real scene.
    if (transition_ != nullptr) {
        finishTransition();
    }
    const auto wasPopped = [&popped](Scene* scene) {
        return std::any_of(popped.begin(), popped.end(),
                           [scene](const RefPtr<Scene>& s) { return s == scene; });
    };
    RefPtr<Scene> out = running_;
    // Push B over A and pop it within one tick: next is A again, the stage stays untouched, and B
    // is only cleaned up in the last loop.
    if (next != nullptr && next != out) {
        eventDispatcher_.cancelAllTouches();
        const bool outPopped = out != nullptr && wasPopped(out.get());
        if (auto* transition = dynamic_cast<TransitionScene*>(next.get())) {
            running_ = next;
            transition_ = transition;
            // The outgoing scene is still being shown, so its cleanup is left to
            // finishTransition().
            transitionOutPopped_ = outPopped;
            transition->begin(out.get());
        } else {
            if (out != nullptr && out->isRunning()) {
                out->onExitTransitionDidStart();
                out->onExit();
            }
            if (outPopped) {
                out->cleanup();
            }
            running_ = next;
            next->onEnter();
            next->onEnterTransitionDidFinish();
        }
    }
    // Popped scenes that are not on stage any more are done with.
    for (const RefPtr<Scene>& scene : popped) {
        // The outgoing scene is skipped: it was dealt with above, or its cleanup waits for the
        // transition's end.
        if (scene != running_ && scene != out && !scene->isRunning()) {
            scene->cleanup();
        }
    }
}

void Director::finishTransition() {
    // Holds the transition, since assigning running_ below drops the Director's own reference
    // while its methods are still needed.
    RefPtr<TransitionScene> transition(transition_);
    transition_ = nullptr;
    eventDispatcher_.cancelAllTouches();
    running_ = transition->getInScene();
    transition->finishOut();
    if (transitionOutPopped_ && transition->getOutScene() != nullptr) {
        transition->getOutScene()->cleanup();
    }
    transitionOutPopped_ = false;
    transition->finishIn();
}

// --- frame loop -------------------------------------------------------------------------------

void Director::tick(float dt) {
    // inTick_ turns away a tick called from inside a handler, which would otherwise re-enter the
    // steps below.
    if (!animating_ || ended_ || inTick_) {
        return;
    }
    // A negative, NaN or infinite dt becomes 0: the frame still counts, delivers input and draws,
    // but no time passes.
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        dt = 0.0f;
    }
    inTick_ = true;
    if (transition_ != nullptr) {
        transition_->advance(dt);
        if (transition_->reachedEnd()) {
            finishTransition();
        }
    }
    if (next_ != nullptr || !popped_.empty()) {
        applySceneChange();
    }
    ++frame_;
    actionManager_.setFrame(frame_);
    // update() further down takes no time, so the scheduler gets dt here, before input and actions
    // run.
    scheduler_.beginTick(dt);
    dispatchInput();
    actionManager_.update(dt);
    scheduler_.update();
    PoolManager::drain();
    if (renderer_ != nullptr) {
        renderer_->render(running_.get());
    }
    inTick_ = false;
}

void Director::queueTouch(TouchPhase phase, int id, Vec2 location) {
    // The kind stays at its default, Touch. All kinds share one queue, which keeps their order of
    // arrival.
    QueuedInput input;
    input.phase = phase;
    input.id = id;
    input.location = location;
    input_.push_back(input);
}

void Director::queueKey(KeyCode code, bool released) {
    QueuedInput input;
    input.kind = QueuedInput::Kind::Key;
    input.key = code;
    input.released = released;
    input_.push_back(input);
}

void Director::queueScroll(Vec2 location, Vec2 steps) {
    QueuedInput input;
    input.kind = QueuedInput::Kind::Scroll;
    input.location = location;
    input.steps = steps;
    input_.push_back(input);
}

void Director::dispatchInput() {
    if (input_.empty()) {
        return;
    }
    std::vector<QueuedInput> events;
    // Input queued by a handler lands in the emptied input_ and waits for the next tick, instead
    // of growing the vector being looped over.
    events.swap(input_);
    for (const QueuedInput& input : events) {
        // Nothing is on stage for input while a transition runs, nor once a handler has
        // changed the stack: the scene it left must not act on the rest of the tick's input.
        const bool leaving = next_ != nullptr || !popped_.empty() || ended_;
        // Worked out anew for each event: if the first of three handlers pushes a scene, the other
        // two events are still dispatched, but with a null scene.
        Scene* scene = transition_ != nullptr || leaving ? nullptr : running_.get();
        switch (input.kind) {
            case QueuedInput::Kind::Key:
                eventDispatcher_.dispatchKey(scene, input.key, input.released);
                break;
            case QueuedInput::Kind::Scroll:
                eventDispatcher_.dispatchScroll(scene, input.location, input.steps);
                break;
            case QueuedInput::Kind::Touch:
                eventDispatcher_.dispatchTouch(scene, input.phase, input.id, input.location);
                break;
        }
    }
}

}  // namespace engine

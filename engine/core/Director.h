// The Director: the process-wide owner of the scene stack, the frame loop state, the view,
// and the per-tick machinery (actions, timers, input, the autorelease pool).
//
// tick(dt) runs one frame, in this order:
//   1. a running transition advances, and ends if its time is up;
//   2. the scene-stack change requested since the last tick is applied;
//   3. input queued since the last tick is delivered (queueTouch, queueKey); once a handler
//      has changed the stack or ended the application, the rest of it goes nowhere;
//   4. every action steps; 5. timers fire; 6. the autorelease pool is drained;
//   7. the renderer, if one is attached, draws the running scene.
// While the frame loop is stopped (stopAnimation) or after end() a tick does nothing.
//
// Scene stack. push/pop/popSceneShowing change the stack at once (getPreviousScene and
// getSceneCount see it), but the running scene changes at the start of the next tick, so a
// handler never sees a half-changed stage. Without a transition the scene being left gets
// onExitTransitionDidStart then onExit, then the scene shown gets onEnter then
// onEnterTransitionDidFinish (Transition.h has the order with a transition). A scene that is
// left by a pop is cleaned up and released; a covered scene stays on the stack, frozen.
// Popping the last scene ends the application (hasEnded()).
#pragma once

#include "engine/core/Action.h"
#include "engine/core/Context.h"
#include "engine/core/Events.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Types.h"
#include "engine/core/View.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Renderer;
class TransitionScene;

class Director final : public Service {
  public:
    static constexpr ServiceSlot kSlot = ServiceSlot::Director;
    static std::unique_ptr<Service> makeDefault();

    // The current context's director.
    static Director* getInstance();
    // Tears everything down (stage exit events for the running scene, cleanup of every scene,
    // the pool drained) so that the next getInstance() starts afresh. For tests and shutdown.
    static void resetInstance();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // --- view and display -----------------------------------------------------------------
    View* getView() const { return view_.get(); }
    void setView(View* view);
    // Shorthands for the view's; zero without a view.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // The factor between a picture's pixels and design units (a picture's size is its pixel
    // size divided by it). 1 by default.
    float getContentScaleFactor() const { return contentScaleFactor_; }
    void setContentScaleFactor(float factor);
    // Not owned; nullptr detaches.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }

    // --- scene stack ----------------------------------------------------------------------
    // The first scene. Calling it when the stack is not empty is a programming error.
    void runWithScene(Scene* scene);
    // A scene (or a transition wrapping it) over the running one. Pushing a scene that is
    // already on the stack is a programming error and is refused.
    void pushScene(Scene* scene);
    void popScene();
    // Removes the top scene and shows `scene` instead of the new top; `scene` is normally a
    // transition wrapping getPreviousScene(). Ends the application when the stack empties.
    void popSceneShowing(Scene* scene);
    // The scene beneath the top of the stack, or nullptr with fewer than two scenes.
    Scene* getPreviousScene() const;
    // The scene on stage: the top of the stack, or a transition while one runs.
    Scene* getRunningScene() const { return running_.get(); }
    std::size_t getSceneCount() const { return stack_.size(); }
    bool isInTransition() const;

    // --- frame loop -----------------------------------------------------------------------
    void tick(float dt);
    void end() { ended_ = true; }
    bool hasEnded() const { return ended_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool display) { displayStats_ = display; }
    bool isDisplayStats() const { return displayStats_; }
    // Ticks run so far.
    std::uint64_t getTotalFrames() const { return frame_; }
    bool isInTick() const { return inTick_; }

    // --- input (delivered at the next tick) -----------------------------------------------
    // `location` in design coordinates.
    void queueTouch(TouchPhase phase, int id, Vec2 location);
    void queueKey(KeyCode code, bool released);
    // Scrolling at `location` by `steps` wheel notches (fractions from touchpads): y > 0
    // turned away from the player (towards the top of a list), x > 0 to the right.
    void queueScroll(Vec2 location, Vec2 steps);

    EventDispatcher* getEventDispatcher() { return &eventDispatcher_; }
    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actionManager_; }

    // The instance if one exists, without creating it (engine objects being destroyed use
    // it so that they never create a Director at exit).
    static Director* peekInstance();

  private:
    Director();
    ~Director() override;

    // The context's shutdown: the same teardown as resetInstance's.
    void shutDown() override { teardown(); }

    struct QueuedInput {
        enum class Kind { Touch, Key, Scroll };
        Kind kind = Kind::Touch;
        TouchPhase phase = TouchPhase::Began;
        int id = 0;
        Vec2 location;
        KeyCode key = KeyCode::Unknown;
        bool released = false;
        Vec2 steps;
    };

    bool isOnStack(const Scene* scene) const;
    bool canShow(Scene* scene, const char* who) const;
    void applySceneChange();
    void finishTransition();
    void dispatchInput();
    void teardown();

    std::vector<RefPtr<Scene>> stack_;
    RefPtr<Scene> running_;
    RefPtr<Scene> next_;
    TransitionScene* transition_ = nullptr;  // running_ while a transition runs
    bool transitionOutPopped_ = false;       // its outgoing scene leaves by a pop
    // Scenes popped since the last change; the one on stage among them leaves with cleanup.
    std::vector<RefPtr<Scene>> popped_;
    RefPtr<View> view_;
    Renderer* renderer_ = nullptr;
    std::vector<QueuedInput> input_;
    EventDispatcher eventDispatcher_;
    Scheduler scheduler_;
    ActionManager actionManager_;
    double animationInterval_ = 1.0 / 60.0;
    float contentScaleFactor_ = 1.0f;
    std::uint64_t frame_ = 0;
    bool animating_ = true;
    bool ended_ = false;
    bool displayStats_ = false;
    bool inTick_ = false;
};

}  // namespace engine

// The scene-graph node: geometry, colour, children, and the node's own actions and timers.
//
// Coordinates: a node's position is where its anchor point sits in its parent's space (y up,
// origin at the parent's bottom-left corner); rotation is in degrees clockwise; the anchor is a
// fraction of the content size, (0,0) bottom-left. Children are kept in draw order: ascending
// z-order, equal z in insertion order.
//
// Pausing. A node's actions, timers and touch handling run unless one of two things holds:
//  - game code paused it (pause()/resume()), or
//  - it left the stage: onExit freezes it, onEnter thaws it. A scene that gets covered by a
//    pushed scene is therefore frozen as a whole and thaws when it is shown again.
// The two are independent: a node that game code paused stays paused when its scene is
// covered and shown again, and resume() does not thaw a node whose scene is covered.
// Children are not affected by pause()/resume() of their parent.
//
// Nodes that never entered the stage (built but not yet shown, or never shown) are not frozen:
// their actions and timers run as soon as they are started. A node added to a frozen parent
// is frozen with it.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Action;
class ActionManager;
class DrawList;
class EventDispatcher;
class EventListener;
class Scheduler;
struct DrawTint;
struct Timer;

// Repeat count of a timer that repeats until it is unscheduled.
inline constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max() - 1;

class Node : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    Node();
    ~Node() override;

    // Subclasses add their own init(...) and call their base's; createInitialized<T>() uses it.
    bool init() { return true; }

    // A short name of the node's kind for dumps and tests: "Node", "Scene", "Panel", ...
    virtual const char* kindName() const { return "Node"; }

    // --- identity -------------------------------------------------------------------------
    const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // One retained object attached by game code (the layout's custom-property string).
    Ref* getUserObject() const { return userObject_.get(); }
    void setUserObject(Ref* object) { userObject_.reset(object); }

    // --- geometry -------------------------------------------------------------------------
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Vec2 anchor) { anchorPoint_ = anchor; }
    const Vec2& getPosition() const { return position_; }
    void setPosition(Vec2 position) { position_ = position; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    const Size& getContentSize() const { return contentSize_; }
    virtual void setContentSize(const Size& size);
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The x scale; meant for nodes scaled uniformly.
    float getScale() const { return scaleX_; }
    void setScaleX(float sx) { scaleX_ = sx; }
    void setScaleY(float sy) { scaleY_ = sy; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    // Degrees, clockwise.
    float getRotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }

    // The content rectangle (0, 0, width, height) transformed into the parent's space.
    Rect getBoundingBox() const;
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // Whether a world point lies in the content rectangle (edges included).
    bool containsWorldPoint(Vec2 worldPoint) const;

    // --- colour and opacity ---------------------------------------------------------------
    // The displayed colour/opacity multiplies in the parent's displayed value when the parent
    // cascades; plain nodes do not cascade, widgets do.
    const Color3B& getColor() const { return color_; }
    // Not virtual: actions set these every tick.
    void setColor(const Color3B& color) { color_ = color; }
    Color3B getDisplayedColor() const;
    std::uint8_t getOpacity() const { return opacity_; }
    void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    std::uint8_t getDisplayedOpacity() const;
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void setCascadeColorEnabled(bool enabled) { cascadeColor_ = enabled; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeOpacityEnabled(bool enabled) { cascadeOpacity_ = enabled; }

    // Invisible nodes are neither drawn nor touched, and neither are their descendants.
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    // --- the tree -------------------------------------------------------------------------
    int getLocalZOrder() const { return localZOrder_; }
    // A node whose z-order changes goes after its new equals in draw order.
    void setLocalZOrder(int z);

    // Adding nullptr, a node that already has a parent, the node itself or one of its
    // ancestors is a programming error and is refused. A child added to a running node
    // enters the stage at once.
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getParent() const { return parent_; }
    // In draw order.
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    // Direct children only; the first in draw order.
    Node* getChildByName(std::string_view name) const;
    Node* getChildByTag(int tag) const;

    // Removal with cleanup stops the actions and timers of the removed subtree. A removed
    // child that nothing else retains is destroyed.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(std::string_view name, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);

    // Panels and scroll views that clip override this: touches outside such a node do not
    // reach its descendants, and the renderer clips them.
    virtual bool isClippingChildren() const { return false; }

    // --- drawing --------------------------------------------------------------------------
    // Adds what the node shows of itself, not of its children, to `list` (DrawList.h), in its
    // local space, in `tint`: its displayed colour and opacity. Renderers walk the tree and
    // draw the lists. A plain node shows nothing.
    virtual void draw(DrawList& /*list*/, const DrawTint& /*tint*/) const {}

  protected:
    // Where addChild puts a new child: this node. A scroll view answers its inner container,
    // so that content added to it scrolls with it.
    virtual Node* childContainer() { return this; }

  public:
    // --- stage events ---------------------------------------------------------------------
    // Called on the whole subtree when its scene is shown / hidden (see Director.h for the
    // order). Overrides call the base version first (onEnter*) or last (onExit*).
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Between onEnter and onExit.
    bool isRunning() const { return running_; }
    // Stops the actions and timers of this node and of every descendant.
    virtual void cleanup();

    // --- actions --------------------------------------------------------------------------
    // The node retains the action while it runs. Running an action that already runs is a
    // programming error and is refused (nullptr is returned).
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- timers ---------------------------------------------------------------------------
    // A callback under a text key. It first fires `delay` seconds after scheduling when delay
    // is above zero, otherwise after `interval`; then every `interval` seconds. It fires
    // repeat + 1 times, or until unscheduled with kRepeatForever; interval 0 means every tick.
    // The argument is the time since the previous firing (or since scheduling).
    // Scheduling a key that is already scheduled on this node replaces that timer: the time
    // starts again and the timer takes a new place in the firing order.
    void schedule(std::function<void(float)> callback, const std::string& key, float interval,
                  unsigned repeat, float delay);
    // Repeats forever every `interval` seconds (0: every tick).
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Seconds the timer of that key has counted since it was scheduled or last fired, the
    // time it was held (paused or frozen) left out; -1 when no timer has that key.
    double getTimerElapsed(const std::string& key) const;

    // --- pausing (see the top of this file) -----------------------------------------------
    void pause();
    void resume();
    // True while the node's actions, timers and touches are held, by pause() or because
    // the node left the stage.
    bool isPaused() const { return held_; }

    EventDispatcher* getEventDispatcher() const;
    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;

  private:
    friend class ActionManager;
    friend class Scheduler;
    friend class EventDispatcher;

    void insertChild(Node* child, int localZOrder);
    void detachChild(std::size_t index, bool cleanup);
    bool canTakeChild(const Node* child) const;
    void freeze();
    // Called after paused_ or frozen_ changed: updates held_ and tells the scheduler.
    void holdTimers();
    void sortChildren();

    // Hot data first: the per-tick loops touch these.
    Vec2 position_;
    float rotation_ = 0.0f;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    std::uint8_t opacity_ = 255;
    bool paused_ = false;
    bool frozen_ = false;
    bool held_ = false;  // paused_ || frozen_, for the per-tick loops
    bool running_ = false;
    bool visible_ = true;
    bool cascadeColor_ = false;
    bool cascadeOpacity_ = false;
    bool transitionFinished_ = false;
    bool actionsDirty_ = false;
    std::vector<Action*> actions_;  // retained; empty places are compacted by the manager

    Vec2 anchorPoint_;
    Size contentSize_;
    Color3B color_ = Color3B::WHITE;
    int localZOrder_ = 0;
    int tag_ = kInvalidTag;
    std::uint64_t orderOfArrival_ = 0;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;  // retained
    std::vector<Timer*> timers_;   // owned by the Scheduler
    std::vector<RefPtr<EventListener>> listeners_;
    RefPtr<Ref> userObject_;
    std::string name_;
};

}  // namespace engine

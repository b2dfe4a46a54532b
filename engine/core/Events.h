// Touches and keys: the event types, the listeners game code attaches to nodes, and the
// dispatcher that the Director feeds with queued input once per tick.
//
// Touches go to the running scene only (none while a transition runs), to the top-most
// candidate first: the reverse of draw order, so children drawn over their parent come before
// it. Candidates are touch-enabled, enabled widgets under the point (Widget.h) and one-by-one
// listeners attached to nodes. Invisible nodes and their subtrees take no touches; a node that
// clips its children (Node::isClippingChildren) passes on only touches inside it; a paused
// node's own widget and listeners take none (its children still may).
// A candidate that claims a touch gets its moved, ended and cancelled phases. A claim that
// swallows ends the search for more candidates. When the running scene changes every claimed
// touch is cancelled.
//
// Keys go to the running scene's layers that enabled keys (Layer::setKeyboardEnabled) and to
// keyboard listeners, top-most first, and not while a transition runs or a scene change is
// waiting for the next tick (the Director's). Every key code is passed on; screens react to the
// ones they want (Escape is the back key).
//
// Scrolling (a mouse wheel, a touchpad's two fingers) at a point goes to the widget a touch
// there would begin on (the top-most touchable widget under it), then to its ancestors, until
// one takes it (Widget::onScroll): a list scrolls under the pointer, and a popup's backdrop
// over a list keeps the list still. None while a transition runs.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Node;
class Scene;
class Widget;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Locations are in world (design) coordinates.
struct Touch {
    int id = 0;
    Vec2 location;
    Vec2 startLocation;
    Vec2 previousLocation;

    Vec2 getLocation() const { return location; }
    Vec2 getStartLocation() const { return startLocation; }
    Vec2 getPreviousLocation() const { return previousLocation; }
    Vec2 getDelta() const { return location - previousLocation; }
};

enum class KeyCode {
    Unknown,
    Escape,  // also the back key of phones
    Backspace,
    Enter,
    Space,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    BackTab,  // Shift+Tab
    Pause,    // the pause key, and a gamepad's Start
};

class Event {
  public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type type) : type_(type) {}
    Type getType() const { return type_; }
    // Keeps the event from the remaining candidates.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

  private:
    Type type_;
    bool stopped_ = false;
};

class EventListener : public Ref {
  public:
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // The node the listener is attached to; nullptr once removed.
    Node* getNode() const { return node_; }

  private:
    friend class EventDispatcher;
    friend class Node;
    bool enabled_ = true;
    Node* node_ = nullptr;
};

class EventListenerTouchOneByOne : public EventListener {
  public:
    static EventListenerTouchOneByOne* create();

    // Returning true claims the touch: the listener then gets its later phases.
    // An empty onTouchBegan claims nothing.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // Off by default: a claimed touch still reaches the candidates beneath.
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

  private:
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
  public:
    static EventListenerKeyboard* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

// Told when the window loses the player's attention (focus lost, minimised) and when it has it
// again (Director::notifyFocus).
class EventListenerFocus : public EventListener {
  public:
    static EventListenerFocus* create();

    std::function<void()> onFocusLost;
    std::function<void()> onFocusGained;
};

class EventDispatcher {
  public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The node keeps the listener (retained) until it is removed or the node is destroyed.
    // A listener can be attached to one node only; attaching it again is refused.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);

    // Input, called by the Director during its tick.
    void dispatchTouch(Scene* scene, TouchPhase phase, int id, Vec2 location);
    void dispatchKey(Scene* scene, KeyCode code, bool released);
    // To every focus listener of the running nodes of `scene`.
    void dispatchFocus(Scene* scene, bool gained);
    // `steps` as Director::queueScroll takes them. True when a widget took them.
    bool dispatchScroll(Scene* scene, Vec2 location, Vec2 steps);
    // Sends the cancelled phase to every claimant of every touch still down.
    void cancelAllTouches();
    // What a touch beginning at `point` in `scene` would be offered to, top-most first, up to
    // and including the first candidate that swallows it: touchable widgets under the point
    // and the nodes of enabled listeners with a begin handler (taken to claim), judged without
    // calling any handler. Keyboard focus uses it to tell what a finger could reach.
    static std::vector<Node*> receiversAt(Scene* scene, Vec2 point);
    // Touches currently down (claimed or not).
    std::size_t getActiveTouchCount() const { return touches_.size(); }

  private:
    struct Claim {
        RefPtr<Node> node;                            // the widget, or the listener's node
        RefPtr<EventListenerTouchOneByOne> listener;  // null for a widget claim
    };
    struct ActiveTouch {
        Touch touch;
        std::vector<Claim> claims;
    };

    // Touches are looked up by id after every handler call: handlers run arbitrary code.
    ActiveTouch* findTouch(int id);
    void eraseTouch(int id);
    void began(Scene* scene, int id);
    void deliver(int id, TouchPhase phase);
    // Asks the intercepting ancestors of `child`; true when one took the touch over.
    bool askAncestors(int id, Widget* child, TouchPhase phase);

    std::vector<ActiveTouch> touches_;
};

}  // namespace engine

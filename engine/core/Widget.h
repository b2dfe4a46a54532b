// The base of every touchable widget. Concrete widgets (panels, images, labels, scroll views,
// buttons) live in engine/ui; this base carries what the event dispatcher needs.
//
// A widget takes a touch that begins on it (hitTest) while it is touch-enabled, enabled,
// visible (with every ancestor) and not paused, and the point lies inside every clipping
// ancestor. Its handler then gets BEGAN, MOVED for each move, and ENDED if the touch is
// released inside it (and it is still touchable), CANCELED otherwise. Widgets swallow touches
// by default, so nothing beneath gets them; setSwallowTouches(false) lets them through.
//
// Take-over hook (scroll views): a widget that sets setInterceptsChildTouches(true) is asked,
// through interceptTouchFromChild(), about every phase of every touch that one of its
// descendant widgets owns, before that descendant gets the phase (nearest ancestor first).
// Returning true from a Moved phase takes the touch over: the descendant gets CANCELED at
// once, and this move and the rest of the touch go to this widget's own onTouchMoved /
// onTouchEnded / onTouchCancelled. A scroll view does so once the finger has moved far
// enough. For the other phases the answer is ignored (they only keep the container informed).
#pragma once

#include "engine/core/Events.h"
#include "engine/core/Node.h"

#include <functional>

namespace engine {

class Widget : public Node {
  public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using TouchEventCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static Widget* create();
    Widget();

    const char* kindName() const override { return "Widget"; }

    // Off for a new widget; adding a touch event listener switches it on.
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    // A disabled widget is drawn but takes no touches.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }

    // One handler; a new one replaces the previous one.
    void addTouchEventListener(TouchEventCallback callback);
    bool hasTouchEventListener() const { return static_cast<bool>(touchCallback_); }

    // Whether a world point lies on the widget: by default inside its content rectangle.
    virtual bool hitTest(Vec2 worldPoint) const;
    // Touchable now: touch-enabled, enabled, running, not paused, visible up to the root.
    bool isTouchable() const;
    // While a touch that began on it is inside it.
    bool isHighlighted() const { return highlighted_; }

    Vec2 getTouchBeganPosition() const { return touchBeganPosition_; }
    Vec2 getTouchMovePosition() const { return touchMovePosition_; }
    Vec2 getTouchEndPosition() const { return touchEndPosition_; }

    void setInterceptsChildTouches(bool intercepts) { interceptsChildTouches_ = intercepts; }
    bool isInterceptingChildTouches() const { return interceptsChildTouches_; }

  protected:
    // The dispatcher calls these for touches the widget owns. Subclasses that override them
    // call the base version to keep the positions, the highlight and the handler right.
    // onTouchBegan is only called when hitTest passed; returning true claims the touch.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // See the take-over hook above. The default takes nothing.
    virtual bool interceptTouchFromChild(TouchPhase phase, Widget* child, Touch* touch);
    // Scrolling over the widget or a descendant (Events.h); true takes it. The default takes
    // nothing, so it goes on to the ancestors.
    virtual bool onScroll(Vec2 steps);

    // Calls the handler, keeping the widget alive while it runs.
    void fireTouchEvent(TouchEventType type);
    // Inside the widget and inside every clipping ancestor.
    bool isPointInside(Vec2 worldPoint) const;

  private:
    friend class EventDispatcher;

    TouchEventCallback touchCallback_;
    Vec2 touchBeganPosition_;
    Vec2 touchMovePosition_;
    Vec2 touchEndPosition_;
    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool swallowTouches_ = true;
    bool highlighted_ = false;
    bool interceptsChildTouches_ = false;
};

}  // namespace engine

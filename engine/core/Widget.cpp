/*
 * Decides whether a widget can take a touch and turns touch phases into handler calls. Each phase
 * stores the position and the highlight before fireTouchEvent runs, so a handler that queries the
 * widget sees the current state. Touchability and position are tested again on moves and at the
 * end, so hiding or disabling a widget in mid-touch changes the outcome.
 */
#include "engine/core/Widget.h"

namespace engine {

Widget* Widget::create() {
    return makeAutoreleased<Widget>();
}

Widget::Widget() {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

void Widget::addTouchEventListener(TouchEventCallback callback) {
    touchCallback_ = std::move(callback);
    // Set even for an empty callback; fireTouchEvent then returns without calling anything.
    touchEnabled_ = true;
}

bool Widget::hitTest(Vec2 worldPoint) const {
    return containsWorldPoint(worldPoint);
}

bool Widget::isTouchable() const {
    if (!touchEnabled_ || !enabled_ || !isRunning() || isPaused()) {
        return false;
    }
    for (const Node* node = this; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

bool Widget::isPointInside(Vec2 worldPoint) const {
    if (!hitTest(worldPoint)) {
        return false;
    }
    // Starts at the parent, so the widget's own clipping never limits its hitTest.
    for (const Node* node = getParent(); node != nullptr; node = node->getParent()) {
        if (node->isClippingChildren() && !node->containsWorldPoint(worldPoint)) {
            return false;
        }
    }
    return true;
}

void Widget::fireTouchEvent(TouchEventType type) {
    if (!touchCallback_) {
        return;
    }
    // The handler may drop the last other reference to this widget, for example by removing it
    // from its parent.
    RefPtr<Widget> keep(this);
    // A copy: the handler may replace itself.
    const TouchEventCallback callback = touchCallback_;
    callback(this, type);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    touchBeganPosition_ = touch->location;
    touchMovePosition_ = touch->location;
    highlighted_ = true;
    fireTouchEvent(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    touchMovePosition_ = touch->location;
    highlighted_ = isTouchable() && isPointInside(touch->location);
    fireTouchEvent(TouchEventType::MOVED);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    touchEndPosition_ = touch->location;
    // Settled before the handler runs, so nothing the handler does can change which event it gets.
    const bool inside = isTouchable() && isPointInside(touch->location);
    highlighted_ = false;
    fireTouchEvent(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    touchEndPosition_ = touch->location;
    highlighted_ = false;
    fireTouchEvent(TouchEventType::CANCELED);
}

bool Widget::interceptTouchFromChild(TouchPhase, Widget*, Touch*) {
    return false;
}

bool Widget::onScroll(Vec2) {
    return false;
}

}  // namespace engine

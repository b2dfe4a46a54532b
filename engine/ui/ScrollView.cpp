#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

namespace engine {

ScrollView* ScrollView::create() {
    return makeAutoreleased<ScrollView>();
}

ScrollView::ScrollView() {
    setClippingEnabled(true);
    setTouchEnabled(true);
    setInterceptsChildTouches(true);
    Panel* inner = Panel::create();
    addChild(inner);  // before inner_ is set, so it becomes a real child
    inner_ = inner;
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size view = getContentSize();
    const Size inner(std::max(size.width, view.width), std::max(size.height, view.height));
    inner_->setContentSize(inner);
    inner_->setPosition(0.0f, view.height - inner.height);
}

const Size& ScrollView::getInnerContainerSize() const {
    return inner_->getContentSize();
}

void ScrollView::setInnerContainerPosition(Vec2 position) {
    inner_->setPosition(position);
}

Vec2 ScrollView::getInnerContainerPosition() const {
    return inner_->getPosition();
}

void ScrollView::jumpToTop() {
    inner_->setPositionY(getContentSize().height - inner_->getContentSize().height);
}

void ScrollView::jumpToBottom() {
    inner_->setPositionY(0.0f);
}

void ScrollView::jumpToLeft() {
    inner_->setPositionX(0.0f);
}

void ScrollView::jumpToRight() {
    inner_->setPositionX(getContentSize().width - inner_->getContentSize().width);
}

void ScrollView::setContentSize(const Size& size) {
    Panel::setContentSize(size);
    if (inner_) {
        setInnerContainerSize(inner_->getContentSize());
    }
}

Vec2 ScrollView::clamped(Vec2 p) const {
    const Size view = getContentSize();
    const Size inner = inner_->getContentSize();
    const float minX = std::min(0.0f, view.width - inner.width);
    const float minY = std::min(0.0f, view.height - inner.height);
    return {std::clamp(p.x, minX, 0.0f), std::clamp(p.y, minY, 0.0f)};
}

void ScrollView::dragBy(Vec2 delta) {
    const bool horizontal = direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH;
    const bool vertical = direction_ == Direction::VERTICAL || direction_ == Direction::BOTH;
    Vec2 target = inner_->getPosition();
    if (horizontal) {
        target.x = clamped(target + delta).x;
    }
    if (vertical) {
        target.y = clamped(target + delta).y;
    }
    inner_->setPosition(target);
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Panel::onTouchBegan(touch, event);
    if (claimed) {
        dragTouchId_ = touch->id;
        lastDragLocation_ = touch->location;
        scrolling_ = false;
    }
    return claimed;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Panel::onTouchMoved(touch, event);
    // A taken-over touch may reach us both as our own claim and through the take-over; the
    // location tells a phase already applied.
    if (touch->id != dragTouchId_ || touch->location == lastDragLocation_ ||
        direction_ == Direction::NONE) {
        return;
    }
    dragBy(touch->location - lastDragLocation_);
    lastDragLocation_ = touch->location;
    scrolling_ = true;
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Panel::onTouchEnded(touch, event);
    if (touch->id == dragTouchId_) {
        dragTouchId_ = -1;
        scrolling_ = false;
    }
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Panel::onTouchCancelled(touch, event);
    if (touch->id == dragTouchId_) {
        dragTouchId_ = -1;
        scrolling_ = false;
    }
}

bool ScrollView::onScroll(Vec2 steps) {
    const bool horizontal = direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH;
    const bool vertical = direction_ == Direction::VERTICAL || direction_ == Direction::BOTH;
    const bool along = (horizontal && steps.x != 0.0f) || (vertical && steps.y != 0.0f);
    if (!along || dragTouchId_ >= 0) {
        return along;  // a finger dragging the content keeps it
    }
    // Turned away from the player shows what is above: the content moves down; to the right
    // shows what is on the right: the content moves left.
    dragBy({-steps.x * scrollStep_, -steps.y * scrollStep_});
    return true;
}

bool ScrollView::interceptTouchFromChild(TouchPhase phase, Widget*, Touch* touch) {
    if (phase != TouchPhase::Moved || direction_ == Direction::NONE || !isTouchable()) {
        return false;
    }
    const Vec2 moved = touch->location - touch->startLocation;
    const float along = direction_ == Direction::VERTICAL     ? std::abs(moved.y)
                        : direction_ == Direction::HORIZONTAL ? std::abs(moved.x)
                                                              : moved.length();
    if (along < takeOverDistance_) {
        return false;
    }
    if (dragTouchId_ != touch->id) {
        // Not yet dragging with it (the list has no claim of its own): scroll from here on.
        dragTouchId_ = touch->id;
        lastDragLocation_ = touch->previousLocation;
    }
    return true;
}

Node* ScrollView::newCopy() const {
    ScrollView* copy = create();
    copy->copyPanelProperties(*this);
    copy->direction_ = direction_;
    copy->takeOverDistance_ = takeOverDistance_;
    copy->scrollStep_ = scrollStep_;
    return copy;
}

}  // namespace engine

/*
 * Scrolls by moving one inner panel inside a clipping panel, so the scroll offset is simply that
 * panel's position, with y pointing up. A touch comes in through onTouchBegan or is taken from a
 * child by interceptTouchFromChild; both call beginDrag, after which onTouchMoved feeds dragBy.
 * Release and cancel pass through endDrag to dragEnded, which may glide to a child. dragTouchId_
 * names the finger in charge and is -1 between drags.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Actions.h"

namespace engine {
namespace {

constexpr int kGlideTag = 0x5c011;
constexpr float kGlideEaseRate = 2.0f;

}  // namespace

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
    // For a view of 300 by 400, a requested 200 by 1000 becomes 300 by 1000, and y = 400 - 1000 =
    // -600 puts the content's top edge at the view's top.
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
    // inner_ is null until the constructor has set it. A later resize also sends the content back
    // to its top-left corner.
    if (inner_) {
        setInnerContainerSize(inner_->getContentSize());
    }
}

Vec2 ScrollView::clamped(Vec2 p) const {
    const Size view = getContentSize();
    const Size inner = inner_->getContentSize();
    // A view 300 wide over content 1000 wide gives the range [-700, 0]. The min with 0 keeps the
    // bounds in the order std::clamp requires, should the content be the smaller.
    const float minX = std::min(0.0f, view.width - inner.width);
    const float minY = std::min(0.0f, view.height - inner.height);
    return {std::clamp(p.x, minX, 0.0f), std::clamp(p.y, minY, 0.0f)};
}

void ScrollView::dragBy(Vec2 delta) {
    const bool horizontal = direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH;
    const bool vertical = direction_ == Direction::VERTICAL || direction_ == Direction::BOTH;
    Vec2 target = inner_->getPosition();
    if (horizontal) {
        // Only this axis is taken from the clamped result; an axis that does not scroll keeps its
        // position, even one set out of bounds.
        target.x = clamped(target + delta).x;
    }
    if (vertical) {
        target.y = clamped(target + delta).y;
    }
    inner_->setPosition(target);
}

Vec2 ScrollView::offsetCentring(const Node* child) const {
    Vec2 offset = inner_->getPosition();
    if (child == nullptr || child->getParent() != inner_.get()) {
        return offset;
    }
    const Rect box = child->getBoundingBox();
    const Size view = getContentSize();
    // The box is in the inner container's space: a child centred at x 450 in a view 300 wide needs
    // the offset 150 - 450 = -300.
    const Vec2 centred{view.width * 0.5f - box.midX(), view.height * 0.5f - box.midY()};
    if (direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH) {
        offset.x = centred.x;
    }
    if (direction_ == Direction::VERTICAL || direction_ == Direction::BOTH) {
        offset.y = centred.y;
    }
    return clamped(offset);
}

Node* ScrollView::getCentredChild() const {
    Node* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    const Vec2 now = inner_->getPosition();
    for (Node* child : inner_->getChildren()) {
        // Compares clamped offsets, not raw centres: children near an edge can share one offset,
        // and the strict comparison then keeps the first in child order.
        const float distance = offsetCentring(child).distance(now);
        if (distance < best) {
            best = distance;
            nearest = child;
        }
    }
    return nearest;
}

void ScrollView::scrollToChild(const Node* child, float seconds) {
    glideTo(offsetCentring(child), seconds);
}

void ScrollView::glideTo(Vec2 offset, float seconds) {
    // An earlier glide must stop first, or it would go on moving the content after a jump or
    // against the new glide.
    inner_->stopActionByTag(kGlideTag);
    if (seconds <= 0.0f) {
        inner_->setPosition(offset);
        return;
    }
    Action* glide = EaseOut::create(MoveTo::create(seconds, offset), kGlideEaseRate);
    glide->setTag(kGlideTag);
    inner_->runAction(glide);
}

// Where a drag that let go settles: on the child nearest the centre, or, after a swipe that
// would fall back on the child it began on, on the next one in its direction.
void ScrollView::dragEnded() {
    if (!snapToChildren_ || direction_ == Direction::NONE || inner_->getChildren().empty()) {
        return;
    }
    const Vec2 now = inner_->getPosition();
    const Vec2 moved = now - dragStartOffset_;
    Vec2 target = offsetCentring(getCentredChild());
    const float along = moved.length();
    constexpr float kSame = 0.5f;
    // With pages 300 wide, a swipe of -60 from the first page still has offset 0 nearest. The
    // direction is (-1, 0), the next pages centre at -300 and -600, so they lie 300 and 600 ahead
    // and the first of them wins.
    if (along >= snapFlickDistance_ && (target - dragStartSnap_).length() < kSame) {
        const Vec2 direction{moved.x / along, moved.y / along};
        float nearest = std::numeric_limits<float>::max();
        for (const Node* child : inner_->getChildren()) {
            const Vec2 centring = offsetCentring(child);
            const Vec2 ahead = centring - dragStartSnap_;
            const float step = ahead.x * direction.x + ahead.y * direction.y;
            // Passes over children behind the swipe and those sharing the starting offset. With
            // none ahead, as on the last page, target stays and the content glides back.
            if (step > kSame && step < nearest) {
                nearest = step;
                target = centring;
            }
        }
    }
    glideTo(target, kSnapSeconds);
}

void ScrollView::beginDrag(const Touch& touch, Vec2 from) {
    dragTouchId_ = touch.id;
    lastDragLocation_ = from;
    // The finger takes the content where it is, gliding or not.
    inner_->stopActionByTag(kGlideTag);
    // Read only once the glide has stopped; dragEnded measures the swipe against both values.
    dragStartOffset_ = inner_->getPosition();
    dragStartSnap_ = offsetCentring(getCentredChild());
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Panel::onTouchBegan(touch, event);
    if (claimed) {
        beginDrag(*touch, touch->location);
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
    endDrag(*touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Panel::onTouchCancelled(touch, event);
    endDrag(*touch);
}

void ScrollView::endDrag(const Touch& touch) {
    if (touch.id != dragTouchId_) {
        return;
    }
    // Cleared before settling, so a repeated end or cancel of this touch is ignored. A touch that
    // never scrolled does not settle.
    dragTouchId_ = -1;
    const bool dragged = scrolling_;
    scrolling_ = false;
    if (dragged) {
        dragEnded();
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
    // In a vertical view a move of (20, 5) counts as 5 and stays with the child; with BOTH it
    // counts as about 20.6 and passes the default 12.
    const float along = direction_ == Direction::VERTICAL     ? std::abs(moved.y)
                        : direction_ == Direction::HORIZONTAL ? std::abs(moved.x)
                                                              : moved.length();
    if (along < takeOverDistance_) {
        return false;
    }
    // A touch already dragging keeps its start values. Starting from the previous location leaves
    // the latest movement for onTouchMoved to apply.
    if (dragTouchId_ != touch->id) {
        // Not yet dragging with it (the list has no claim of its own): scroll from here on.
        beginDrag(*touch, touch->previousLocation);
    }
    return true;
}

// The drag fields keep a new view's defaults, so a copy made in mid-drag has no finger attached.
Node* ScrollView::newCopy() const {
    ScrollView* copy = create();
    copy->copyPanelProperties(*this);
    copy->direction_ = direction_;
    copy->takeOverDistance_ = takeOverDistance_;
    copy->snapToChildren_ = snapToChildren_;
    copy->snapFlickDistance_ = snapFlickDistance_;
    copy->scrollStep_ = scrollStep_;
    return copy;
}

}  // namespace engine

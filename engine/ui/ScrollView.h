// A clipping panel whose content lies on an inner container that the finger drags along the
// scroll direction. Children added to the scroll view go to the inner container, so a
// content node's parent is the inner container and its grandparent the scroll view.
//
// Touches: a drag that begins on the scroll view itself scrolls at once. A drag that begins on
// a touch-enabled widget inside it belongs to that widget until the finger has moved
// getTakeOverDistance() design units along the scroll direction; then the scroll view takes
// the touch over (the widget gets CANCELED) and scrolls. A mouse wheel over the view or its
// content scrolls it by getScrollStep() design units a notch. The content stays within its
// bounds: no inertia and no bounce.
//
// Snapping (off by default): when a drag ends, the content glides to the offset that centres
// the child of the inner container nearest the view's centre, as far as the bounds allow. A
// drag of at least getSnapFlickDistance() that would settle back on the child it began on
// goes on to the next one in its direction instead, so a short swipe turns one page.
#pragma once

#include "engine/ui/Panel.h"

namespace engine {

class ScrollView : public Panel {
  public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };

    static constexpr float kDefaultTakeOverDistance = 12.0f;
    // About a row of a list: three notches move most of a phone's screen.
    static constexpr float kDefaultScrollStep = 96.0f;

    static ScrollView* create();
    ScrollView();

    const char* kindName() const override { return "ScrollView"; }

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }

    Panel* getInnerContainer() const { return inner_.get(); }
    // Never smaller than the view; the top-left corner of the content comes into view.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // The content offset: the inner container's position (its bottom-left corner) in the
    // view. Set as given; drags keep it within [view - inner, 0] on each scrolled axis.
    void setInnerContainerPosition(Vec2 position);
    Vec2 getInnerContainerPosition() const;
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();

    void setContentSize(const Size& size) override;

    void setTakeOverDistance(float distance) { takeOverDistance_ = distance; }
    float getTakeOverDistance() const { return takeOverDistance_; }
    void setScrollStep(float units) { scrollStep_ = units; }
    float getScrollStep() const { return scrollStep_; }
    // While a drag scrolls the content.
    bool isScrolling() const { return scrolling_; }

    static constexpr float kDefaultSnapFlickDistance = 48.0f;
    static constexpr float kSnapSeconds = 0.25f;

    void setSnapToChildren(bool snap) { snapToChildren_ = snap; }
    bool isSnappingToChildren() const { return snapToChildren_; }
    void setSnapFlickDistance(float distance) { snapFlickDistance_ = distance; }
    float getSnapFlickDistance() const { return snapFlickDistance_; }
    // The offset that centres child (of the inner container) on the scrolled axes, within
    // the bounds.
    Vec2 offsetCentring(const Node* child) const;
    // Moves the content to centre child: at once when seconds is 0, else gliding (ease out).
    void scrollToChild(const Node* child, float seconds);
    // The child whose centre is nearest the view's centre along the scrolled axes.
    Node* getCentredChild() const;

  protected:
    Node* childContainer() override { return inner_ ? inner_.get() : this; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    bool interceptTouchFromChild(TouchPhase phase, Widget* child, Touch* touch) override;
    // Takes the steps along its scroll direction, even at its bounds.
    bool onScroll(Vec2 steps) override;

    Node* newCopy() const override;

  private:
    void dragBy(Vec2 delta);
    Vec2 clamped(Vec2 position) const;
    void beginDrag(const Touch& touch, Vec2 from);
    void endDrag(const Touch& touch);
    void dragEnded();
    void glideTo(Vec2 offset, float seconds);

    RefPtr<Panel> inner_;
    Direction direction_ = Direction::VERTICAL;
    float takeOverDistance_ = kDefaultTakeOverDistance;
    float scrollStep_ = kDefaultScrollStep;
    bool scrolling_ = false;
    int dragTouchId_ = -1;
    Vec2 lastDragLocation_;
    bool snapToChildren_ = false;
    float snapFlickDistance_ = kDefaultSnapFlickDistance;
    Vec2 dragStartOffset_;
    Vec2 dragStartSnap_;  // where the drag would have settled had it not moved
};

}  // namespace engine

/*
 * Converts between frame pixels and design units with one scale, frame width over design width,
 * used on both axes. The setters store the two sizes and everything else is derived from them on
 * each call, so a later resize takes effect at once.
 */
#include "engine/core/View.h"

#include "engine/core/ProgrammingError.h"

namespace engine {

View* View::create() {
    return makeAutoreleased<View>();
}

View* View::create(float frameWidth, float frameHeight) {
    View* view = create();
    view->setFrameSize(frameWidth, frameHeight);
    return view;
}

void View::setFrameSize(float width, float height) {
    if (!(width > 0.0f && height > 0.0f)) {
        programmingError("View::setFrameSize: the size must be positive");
        return;
    }
    frameSize_ = {width, height};
    // The first frame size doubles as the design size unless one was set before; later resizes
    // leave it alone.
    if (designSize_.width <= 0.0f) {
        designSize_ = frameSize_;
    }
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    if (!(width > 0.0f && height > 0.0f)) {
        programmingError("View::setDesignResolutionSize: the size must be positive");
        return;
    }
    designSize_ = {width, height};
}

float View::getScaleX() const {
    if (frameSize_.width <= 0.0f || designSize_.width <= 0.0f) {
        return 1.0f;
    }
    return frameSize_.width / designSize_.width;
}

Size View::getVisibleSize() const {
    if (frameSize_.width <= 0.0f) {
        return designSize_;
    }
    // A 1000 x 2000 frame with design width 500 has scale 2, so 500 x 1000 is visible.
    return {designSize_.width, frameSize_.height / getScaleX()};
}

Vec2 View::frameToDesign(Vec2 framePoint) const {
    const float scale = getScaleX();
    // y is flipped in pixels before scaling; designToFrame undoes the steps in reverse.
    return {framePoint.x / scale, (frameSize_.height - framePoint.y) / scale};
}

Vec2 View::designToFrame(Vec2 designPoint) const {
    const float scale = getScaleX();
    return {designPoint.x * scale, frameSize_.height - designPoint.y * scale};
}

bool View::setContentScaleFactor(float) {
    return false;
}

}  // namespace engine

/*
 * Keeps the factors that turn design points into drawable pixels and window points back into
 * design points. Each setter stores its sizes and calls update(), which rebuilds the letterbox and
 * the factors together, so the setters may come in any order and the two conversions only read the
 * result.
 */
#include "engine/backend/sdl/ScreenMapping.h"

#include <cmath>

namespace engine {

void ScreenMapping::setFrame(Size frame) {
    frame_ = frame;
    update();
}

void ScreenMapping::setView(Size design, float scaleX, float scaleY) {
    design_ = design;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    update();
}

void ScreenMapping::setOutput(Size drawable, Size window) {
    drawable_ = drawable;
    window_ = window;
    update();
}

void ScreenMapping::update() {
    // Without an area there is no aspect to keep: the box is empty, and scales of 1 keep
    // windowToDesign() from dividing by zero.
    if (frame_.width <= 0 || frame_.height <= 0 || drawable_.width <= 0 || drawable_.height <= 0) {
        box_ = {};
        ax_ = ay_ = 1;
        bx_ = by_ = 0;
        return;
    }
    const float aspect = frame_.width / frame_.height;
    float w = drawable_.width;
    float h = drawable_.height;
    // A 400x800 frame (aspect 0.5) in a 1000x1000 drawable gives w = 500, h = 1000 and box_.x =
    // 250.
    if (w / h > aspect) {
        w = std::round(h * aspect);
    } else {
        h = std::round(w / aspect);
    }
    box_.w = static_cast<int>(w);
    box_.h = static_cast<int>(h);
    box_.x = static_cast<int>((drawable_.width - w) / 2);
    box_.y = static_cast<int>((drawable_.height - h) / 2);

    // The View's own viewport inside the frame (non-zero only for policies that do not fill
    // the frame), then the frame scaled into the letterbox.
    const float k = w / frame_.width;
    const float vpX = (frame_.width - design_.width * scaleX_) / 2;
    const float vpY = (frame_.height - design_.height * scaleY_) / 2;
    ax_ = scaleX_ * k;
    ay_ = scaleY_ * k;
    bx_ = box_.x + vpX * k;
    // Design y = 0 lies on the viewport's bottom edge, hence the offset from the frame's height.
    by_ = box_.y + (frame_.height - vpY) * k;
}

Vec2 ScreenMapping::designToPixel(Vec2 design) const {
    return Vec2{ax_ * design.x + bx_, by_ - ay_ * design.y};
}

Vec2 ScreenMapping::windowToDesign(Vec2 window) const {
    const float sx = window_.width > 0 ? drawable_.width / window_.width : 1;
    const float sy = window_.height > 0 ? drawable_.height / window_.height : 1;
    const float px = window.x * sx;
    const float py = window.y * sy;
    return Vec2{(px - bx_) / ax_, (by_ - py) / ay_};
}

}  // namespace engine

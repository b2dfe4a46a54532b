// Design units <-> drawable pixels <-> window coordinates, through the View's scale and the
// letterbox that keeps the launch aspect when the window is resized. No SDL here, so the
// arithmetic is tested on its own.
#pragma once

#include "engine/core/Types.h"

namespace engine {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;  // drawable pixels, origin top-left
};

class ScreenMapping {
  public:
    // The frame the View was set up with (the drawable size at launch, pixels).
    void setFrame(Size frame);
    // The design resolution and the View's pixels per design unit.
    void setView(Size design, float scaleX, float scaleY);
    // The current drawable size (pixels) and window size (window coordinates; differs from
    // the drawable on high-DPI screens).
    void setOutput(Size drawable, Size window);

    // The largest rectangle of the frame's aspect centred in the drawable.
    PixelRect letterbox() const { return box_; }
    // Drawable pixels (y down) of a design point (y up).
    Vec2 designToPixel(Vec2 design) const;
    // Design point (y up) of a window point (y down), letterbox bars included: points on the
    // bars land outside the visible design area.
    Vec2 windowToDesign(Vec2 window) const;
    Size windowSize() const { return window_; }
    Size drawableSize() const { return drawable_; }
    // Drawable pixels per design unit.
    float pixelsPerUnitX() const { return ax_; }
    float pixelsPerUnitY() const { return ay_; }

  private:
    void update();

    // One unit, one pixel, until the session sets the real sizes at open.
    Size frame_{1, 1};
    Size design_{1, 1};
    float scaleX_ = 1, scaleY_ = 1;
    Size drawable_{1, 1};
    Size window_{1, 1};
    PixelRect box_{0, 0, 1, 1};
    // px = ax * dx + bx, py = by - ay * dy
    float ax_ = 1, bx_ = 0, ay_ = 1, by_ = 1;
};

}  // namespace engine

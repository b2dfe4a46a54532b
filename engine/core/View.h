// The view: the frame in pixels and the design resolution mapped onto it.
//
// Fixed-width policy: the visible width is always the design width; the visible height
// follows the frame's aspect ratio (frame height * design width / frame width). The visible
// rectangle starts at the design origin, so design point (0, 0) is the frame's bottom-left
// corner. This base class is the headless view: nothing is drawn, tests set the frame size.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

enum class ResolutionPolicy { FIXED_WIDTH };

class View : public Ref {
  public:
    static View* create();
    // A view whose frame is width x height pixels, designed at the same size.
    static View* create(float frameWidth, float frameHeight);
    View() = default;

    virtual void setFrameSize(float width, float height);
    Size getFrameSize() const { return frameSize_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // As set; the visible size may be taller or shorter.
    Size getDesignResolutionSize() const { return designSize_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const { return {0.0f, 0.0f}; }
    // Pixels per design unit.
    float getScaleX() const;
    float getScaleY() const { return getScaleX(); }

    // A frame point in pixels (origin top-left, y down) to design coordinates, and back.
    Vec2 frameToDesign(Vec2 framePoint) const;
    Vec2 designToFrame(Vec2 designPoint) const;

    // Views that render at their own content scale (a high-density window) override this and
    // return true; the headless view has none and returns false.
    virtual bool setContentScaleFactor(float factor);

  private:
    Size frameSize_;
    Size designSize_;
};

}  // namespace engine

// A layout container: an optional background with its own colour and opacity (a solid
// rectangle, or a picture nine-sliced over the panel's size), optional clipping of its
// children, and touches when enabled (panels double as buttons).
#pragma once

#include <string_view>

#include "engine/core/DrawList.h"
#include "engine/core/Widget.h"
#include "engine/ui/Clone.h"
#include "engine/ui/NineSlice.h"
#include "engine/ui/Picture.h"

namespace engine {

class Panel : public Widget, public Cloneable {
  public:
    enum class BackGroundColorType { NONE, SOLID };

    static Panel* create();
    Panel();

    const char* kindName() const override { return "Panel"; }

    // The background is drawn only with SOLID; setting a colour does not switch it on.
    void setBackGroundColorType(BackGroundColorType type) { backGroundType_ = type; }
    BackGroundColorType getBackGroundColorType() const { return backGroundType_; }
    void setBackGroundColor(const Color3B& color) { backGroundColor_ = color; }
    const Color3B& getBackGroundColor() const { return backGroundColor_; }
    // The background's own opacity, multiplied with the panel's displayed opacity.
    void setBackGroundColorOpacity(std::uint8_t opacity) { backGroundOpacity_ = opacity; }
    std::uint8_t getBackGroundColorOpacity() const { return backGroundOpacity_; }

    // A picture drawn as the background instead of the solid rectangle, tinted and faded as
    // the colour would be, and nine-sliced by the cap insets (zero insets stretch it whole).
    // A missing picture leaves the solid rectangle. Like the colour, it does not switch the
    // background on. An empty name removes it.
    void setBackGroundImage(std::string_view file);
    const Picture& getBackGroundImage() const { return backGroundImage_; }
    void setBackGroundImageCapInsets(const CapInsets& insets) { capInsets_ = insets; }
    const CapInsets& getBackGroundImageCapInsets() const { return capInsets_; }
    // The background picture's quads over the panel's size; none without a picture.
    NineSlice backGroundSlices() const;

    // Drawn colour of the background: its colour tinted by the displayed colour, with the
    // background opacity times the displayed opacity. Alpha 0 when there is no background.
    Color4B getDisplayedBackGroundColor() const;

    void draw(DrawList& list, const DrawTint& tint) const override;

    // A clipping panel hides what lies outside it and passes on only touches inside it.
    void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const { return clipping_; }
    bool isClippingChildren() const override { return clipping_; }

  protected:
    Node* newCopy() const override;
    void copyPanelProperties(const Panel& from);

  private:
    // The background's colour in a tint (alpha 0 when there is no background).
    Color4B backGroundColorIn(const DrawTint& tint) const;

    BackGroundColorType backGroundType_ = BackGroundColorType::NONE;
    Color3B backGroundColor_ = Color3B::WHITE;
    std::uint8_t backGroundOpacity_ = 255;
    Picture backGroundImage_;
    CapInsets capInsets_;
    bool clipping_ = false;
};

}  // namespace engine

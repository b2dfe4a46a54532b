// A layout container: an optional solid background with its own colour and opacity, optional
// clipping of its children, and touches when enabled (panels double as buttons).
#pragma once

#include "engine/core/Widget.h"
#include "engine/ui/Clone.h"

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

    // Drawn colour of the background: its colour tinted by the displayed colour, with the
    // background opacity times the displayed opacity. Alpha 0 when there is no background.
    Color4B getDisplayedBackGroundColor() const;

    // A clipping panel hides what lies outside it and passes on only touches inside it.
    void setClippingEnabled(bool enabled) { clipping_ = enabled; }
    bool isClippingEnabled() const { return clipping_; }
    bool isClippingChildren() const override { return clipping_; }

  protected:
    Node* newCopy() const override;
    void copyPanelProperties(const Panel& from);

  private:
    BackGroundColorType backGroundType_ = BackGroundColorType::NONE;
    Color3B backGroundColor_ = Color3B::WHITE;
    std::uint8_t backGroundOpacity_ = 255;
    bool clipping_ = false;
};

// Multiplies two 0..255 channels as the renderer does (255 is the identity).
inline std::uint8_t multiplyChannel(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(a) * b + 127u) / 255u);
}

}  // namespace engine

// A button of up to three pictures: normal, pressed (shown while a touch that began on it is
// inside it) and disabled. Touch-enabled from the start; its size is the normal picture's.
#pragma once

#include <string_view>

#include "engine/core/Widget.h"
#include "engine/ui/Clone.h"
#include "engine/ui/Picture.h"

namespace engine {

class Button : public Widget, public Cloneable {
  public:
    static Button* create(std::string_view normal = {}, std::string_view pressed = {},
                          std::string_view disabled = {});
    Button();

    const char* kindName() const override { return "Button"; }

    // An empty name leaves that state without a picture (the normal one is shown instead).
    void loadTextures(std::string_view normal, std::string_view pressed, std::string_view disabled);
    const Picture& getNormalPicture() const { return normal_; }
    const Picture& getPressedPicture() const { return pressed_; }
    const Picture& getDisabledPicture() const { return disabled_; }

    // The picture of the current state, the one drawn.
    const Picture& getCurrentPicture() const;

    void draw(DrawList& list, const DrawTint& tint) const override;

  protected:
    Node* newCopy() const override;

  private:
    Picture normal_;
    Picture pressed_;
    Picture disabled_;
};

}  // namespace engine

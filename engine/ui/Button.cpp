/*
 * Shows one of three pictures depending on the button's state. Loading sets the content size from
 * the normal picture, and drawing passes that same size to whichever picture is current.
 */
#include "engine/ui/Button.h"

namespace engine {

Button* Button::create(std::string_view normal, std::string_view pressed,
                       std::string_view disabled) {
    Button* button = makeAutoreleased<Button>();
    button->loadTextures(normal, pressed, disabled);
    return button;
}

Button::Button() {
    setTouchEnabled(true);
}

void Button::loadTextures(std::string_view normal, std::string_view pressed,
                          std::string_view disabled) {
    normal_ = Picture::load(normal);
    pressed_ = Picture::load(pressed);
    disabled_ = Picture::load(disabled);
    setContentSize(normal_.designSize());
}

const Picture& Button::getCurrentPicture() const {
    // Disabled is tested before highlighted, so it wins when both hold. Without a disabled picture
    // the choice falls through to the pressed test, then to the normal picture.
    if (!isEnabled() && !disabled_.empty()) {
        return disabled_;
    }
    if (isHighlighted() && !pressed_.empty()) {
        return pressed_;
    }
    return normal_;
}

void Button::draw(DrawList& list, const DrawTint& tint) const {
    getCurrentPicture().draw(list, getContentSize(), tint);
}

Node* Button::newCopy() const {
    Button* copy = makeAutoreleased<Button>();
    // The content size is not set here; cloneNode() copies it afterwards.
    copy->normal_ = normal_;
    copy->pressed_ = pressed_;
    copy->disabled_ = disabled_;
    return copy;
}

}  // namespace engine

/*
 * Implements two picture nodes that both take their size from the loaded picture. Image draws
 * through nine-slice quads computed from its current content size and cap insets, while Sprite
 * hands its picture the content size and no insets.
 */
#include "engine/ui/Image.h"

#include "engine/core/DrawList.h"

namespace engine {

Image* Image::create(std::string_view file) {
    Image* image = makeAutoreleased<Image>();
    image->loadTexture(file);
    return image;
}

void Image::loadTexture(std::string_view file) {
    picture_ = Picture::load(file);
    // Replaces any size set earlier, so a custom size must be set after loading. The cap insets
    // stay as they are.
    setContentSize(picture_.designSize());
}

NineSlice Image::slices() const {
    if (picture_.empty()) {
        return {};
    }
    // Computed on each call, so later changes of size or insets need no refresh.
    return nineSlice(getContentSize(), picture_.designSize(), capInsets_);
}

void Image::draw(DrawList& list, const DrawTint& tint) const {
    if (tint.opacity == 0 || picture_.empty()) {
        return;
    }
    slices().draw(list, picture_.path, Color4B{tint.color, tint.opacity});
}

Node* Image::newCopy() const {
    Image* copy = makeAutoreleased<Image>();
    // Takes over the loaded picture without another load; cloneNode() then restores the content
    // size, which may differ from the picture's.
    copy->picture_ = picture_;
    copy->capInsets_ = capInsets_;
    return copy;
}

Sprite* Sprite::create(std::string_view file) {
    Sprite* sprite = makeAutoreleased<Sprite>();
    sprite->setTexture(file);
    return sprite;
}

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

void Sprite::setTexture(std::string_view file) {
    picture_ = Picture::load(file);
    setContentSize(picture_.designSize());
}

void Sprite::draw(DrawList& list, const DrawTint& tint) const {
    picture_.draw(list, getContentSize(), tint);
}

Node* Sprite::newCopy() const {
    Sprite* copy = makeAutoreleased<Sprite>();
    copy->picture_ = picture_;
    return copy;
}

}  // namespace engine

/*
 * Works out a panel's background and adds it to the draw list. Drawing and the public colour
 * getter both go through backGroundColorIn, where alpha 0 stands for no background. With a
 * picture, draw() adds its nine-slice quads and then a solid fallback in the same colour; without
 * one it adds a plain rectangle.
 */
#include "engine/ui/Panel.h"

namespace engine {

Panel* Panel::create() {
    return makeAutoreleased<Panel>();
}

Panel::Panel() {
    setAnchorPoint({0.0f, 0.0f});  // containers are placed by their bottom-left corner
}

Color4B Panel::getDisplayedBackGroundColor() const {
    return backGroundColorIn(DrawTint{getDisplayedColor(), getDisplayedOpacity()});
}

Color4B Panel::backGroundColorIn(const DrawTint& tint) const {
    if (backGroundType_ == BackGroundColorType::NONE) {
        return {backGroundColor_, 0};
    }
    return {tintColor(backGroundColor_, tint.color),
            multiplyChannel(backGroundOpacity_, tint.opacity)};
}

void Panel::draw(DrawList& list, const DrawTint& tint) const {
    const Color4B color = backGroundColorIn(tint);
    // Covers type NONE as well as an opacity that multiplies down to 0, and skips the picture too.
    if (color.a == 0) {
        return;
    }
    // An opaque fill needs no blending, which the software rasteriser does a good deal faster.
    const DrawBlend fill = color.a == 255 ? DrawBlend::Opaque : DrawBlend::Alpha;
    const Rect whole{0, 0, getContentSize().width, getContentSize().height};
    if (backGroundImage_.empty()) {
        list.solid(whole, color, fill);
        return;
    }
    backGroundSlices().draw(list, backGroundImage_.path, color);
    // A picture that cannot be read leaves the solid rectangle.
    list.solidInstead(backGroundImage_.path, whole, color, fill);
}

void Panel::setBackGroundImage(std::string_view file) {
    backGroundImage_ = Picture::load(file);
}

NineSlice Panel::backGroundSlices() const {
    if (backGroundImage_.empty()) {
        return {};
    }
    // Computed on each call, so a new size or new insets need no update step.
    return nineSlice(getContentSize(), backGroundImage_.designSize(), capInsets_);
}

// A property added to Panel must be copied here too, or clones lose it.
void Panel::copyPanelProperties(const Panel& from) {
    backGroundType_ = from.backGroundType_;
    backGroundColor_ = from.backGroundColor_;
    backGroundOpacity_ = from.backGroundOpacity_;
    backGroundImage_ = from.backGroundImage_;
    capInsets_ = from.capInsets_;
    clipping_ = from.clipping_;
}

Node* Panel::newCopy() const {
    Panel* copy = create();
    copy->copyPanelProperties(*this);
    return copy;
}

}  // namespace engine

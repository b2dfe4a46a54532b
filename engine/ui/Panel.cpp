#include "engine/ui/Panel.h"

namespace engine {

Panel* Panel::create() {
    return makeAutoreleased<Panel>();
}

Panel::Panel() {
    setAnchorPoint({0.0f, 0.0f});  // containers are placed by their bottom-left corner
}

Color4B Panel::getDisplayedBackGroundColor() const {
    if (backGroundType_ == BackGroundColorType::NONE) {
        return {backGroundColor_, 0};
    }
    const Color3B tint = getDisplayedColor();
    return {multiplyChannel(backGroundColor_.r, tint.r),
            multiplyChannel(backGroundColor_.g, tint.g),
            multiplyChannel(backGroundColor_.b, tint.b),
            multiplyChannel(backGroundOpacity_, getDisplayedOpacity())};
}

void Panel::setBackGroundImage(std::string_view file) {
    backGroundImage_ = Picture::load(file);
}

NineSlice Panel::backGroundSlices() const {
    if (backGroundImage_.empty()) {
        return {};
    }
    return nineSlice(getContentSize(), backGroundImage_.designSize(), capInsets_);
}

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

#include "engine/ui/FocusRing.h"

#include <utility>

#include "engine/core/DrawList.h"

namespace engine {

namespace {
FocusRing::Style& currentStyle() {
    static FocusRing::Style style;
    return style;
}

bool& showing() {
    static bool value = false;
    return value;
}

// A frame of `stroke` inside `outer`: four solid strips.
void frame(DrawList& list, const Rect& outer, float stroke, Color4B color) {
    const float x = outer.origin.x;
    const float y = outer.origin.y;
    const float w = outer.size.width;
    const float h = outer.size.height;
    if (w <= 2 * stroke || h <= 2 * stroke) {
        list.solid(outer, color);
        return;
    }
    list.solid({{x, y}, {w, stroke}}, color);
    list.solid({{x, y + h - stroke}, {w, stroke}}, color);
    list.solid({{x, y + stroke}, {stroke, h - 2 * stroke}}, color);
    list.solid({{x + w - stroke, y + stroke}, {stroke, h - 2 * stroke}}, color);
}

}  // namespace

void FocusRing::setShowing(bool value) {
    showing() = value;
}

bool FocusRing::isShowing() {
    return showing();
}

FocusRing* FocusRing::create() {
    FocusRing* ring = makeAutoreleased<FocusRing>();
    ring->setName(kName);
    return ring;
}

void FocusRing::setStyle(Style style) {
    currentStyle() = std::move(style);
}

const FocusRing::Style& FocusRing::style() {
    return currentStyle();
}

void FocusRing::fitParent() {
    const Node* parent = getParent();
    if (parent == nullptr) {
        return;
    }
    const Style& s = style();
    const float out = s.gap + s.stroke;
    const Size size = parent->getContentSize();
    setAnchorPoint({0.0f, 0.0f});
    setPosition({-out, -out});
    setContentSize({size.width + 2 * out, size.height + 2 * out});
    if (picture_.file != s.picture) {
        picture_ = s.picture.empty() ? Picture{} : Picture::load(s.picture);
    }
}

void FocusRing::draw(DrawList& list, const DrawTint& tint) const {
    const Node* widget = getParent();
    if (!isShowing() || widget == nullptr) {
        return;
    }
    const Style& s = style();
    const Color3B colour = s.colour ? s.colour(*widget) : widget->getDisplayedColor();
    const Rect whole{{0.0f, 0.0f}, getContentSize()};
    if (!picture_.empty()) {
        nineSlice(whole.size, picture_.designSize(), s.insets)
            .draw(list, picture_.path, Color4B{colour, tint.opacity});
        return;
    }
    frame(list, whole, s.stroke, Color4B{colour, tint.opacity});
}

}  // namespace engine

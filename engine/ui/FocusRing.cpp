/*
 * Keeps one style and one visibility switch for all rings, and places and draws each ring from
 * them. A ring must be a child of its widget before fitParent() is called, since the geometry
 * comes from the parent. That call stores the size and picture, which draw() reuses, so a later
 * change of widget size or style picture needs another fitParent(). Colour, stroke and insets are
 * read at each draw.
 */
#include "engine/ui/FocusRing.h"

#include <algorithm>
#include <utility>

#include "engine/core/Director.h"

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
    // Too small for a hole: at stroke 4, a box 8 wide would leave nothing between its side strips,
    // so it is filled whole.
    if (w <= 2 * stroke || h <= 2 * stroke) {
        list.solid(outer, color);
        return;
    }
    list.solid({{x, y}, {w, stroke}}, color);
    list.solid({{x, y + h - stroke}, {w, stroke}}, color);
    // The side strips stop short of the top and bottom ones, so a translucent colour is not
    // blended twice at the corners.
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
    // With gap 4 and stroke 4, a 100 x 40 widget gets a ring from (-8, -8) to (108, 48).
    const float out = s.gap + s.stroke;
    const Size size = parent->getContentSize();
    Vec2 low{-out, -out};
    Vec2 high{size.width + out, size.height + out};
    // The ring of a backdrop as large as the visible area (or larger) is kept inside it, so
    // that it is seen; any other ring keeps its place around its widget.
    Director* director = Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    const Vec2 a = parent->convertToNodeSpace(origin);
    const Vec2 b =
        parent->convertToNodeSpace({origin.x + visible.width, origin.y + visible.height});
    // A flipped or rotated parent can swap the converted corners, so they are sorted again.
    const Vec2 vLow{std::min(a.x, b.x), std::min(a.y, b.y)};
    const Vec2 vHigh{std::max(a.x, b.x), std::max(a.y, b.y)};
    // Each axis is decided alone, and a visible area without extent clamps nothing.
    if (size.width >= vHigh.x - vLow.x && vHigh.x > vLow.x) {
        low.x = std::max(low.x, vLow.x);
        high.x = std::min(high.x, vHigh.x);
    }
    if (size.height >= vHigh.y - vLow.y && vHigh.y > vLow.y) {
        low.y = std::max(low.y, vLow.y);
        high.y = std::min(high.y, vHigh.y);
    }
    setAnchorPoint({0.0f, 0.0f});
    setPosition(low);
    setContentSize({high.x - low.x, high.y - low.y});
    // Loads only when the name changes, so refitting is cheap.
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
    // A picture that did not resolve also falls through to the strips.
    if (!picture_.empty()) {
        nineSlice(whole.size, picture_.designSize(), s.insets)
            .draw(list, picture_.path, Color4B{colour, tint.opacity});
        return;
    }
    frame(list, whole, s.stroke, Color4B{colour, tint.opacity});
}

}  // namespace engine

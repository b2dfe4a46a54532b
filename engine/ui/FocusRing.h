// The ring that shows which button the keyboard or a gamepad would press. It is a child of
// the focused widget, so it follows the widget as it moves, scrolls, fades or hides; it takes
// no touches.
//
// A frame `stroke` wide, a `gap` away from the widget, drawn over it in a colour the game gives
// (its look) through setStyle: a white nine-slice picture of a rounded frame, so the corners
// follow the widget's, or four solid strips without one.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Types.h"
#include "engine/ui/NineSlice.h"
#include "engine/ui/Picture.h"

namespace engine {

class FocusRing : public Node {
  public:
    struct Style {
        // Asked at every draw, so that a change of theme shows at once. Default: the widget's
        // displayed colour.
        std::function<Color3B(const Node& widget)> colour;
        float stroke = 4.0f;  // in design units; with a picture, the picture's own
        float gap = 4.0f;     // between the widget and the frame
        std::string picture;  // empty: strips with square corners
        CapInsets insets;
    };

    static FocusRing* create();
    const char* kindName() const override { return "FocusRing"; }

    static void setStyle(Style style);
    static const Style& style();

    // Rings are drawn only while the player plays by keys: mouse or touch input hides them
    // all, and rings left on covered screens come back with them.
    static void setShowing(bool showing);
    static bool isShowing();

    // Sized and placed around the parent's content rectangle.
    void fitParent();
    // Where in the widget's children a ring goes: over them all.
    static constexpr int kZOrder = 10000;

    void draw(DrawList& list, const DrawTint& tint) const override;

    // The name every ring carries, so lookups and tree dumps can tell it apart.
    static constexpr const char* kName = "FocusRing";

  private:
    Picture picture_;  // the style's, loaded when the ring is fitted
};

}  // namespace engine

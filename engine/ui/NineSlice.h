// Nine-slice stretching: four cap insets cut a picture into corners that keep their size,
// edges that stretch along one axis and a centre that stretches along both, laid over a
// node's content size. Rounded cards and buttons keep their corners at any size this way.
// The geometry lives here, so it is the same with or without a window; the renderer only
// draws the quads.
#pragma once

#include <array>
#include <string>

#include "engine/core/Types.h"

namespace engine {

class DrawList;

// The widths of the picture's borders, in design units.
struct CapInsets {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;

    bool isZero() const { return left == 0.0f && bottom == 0.0f && right == 0.0f && top == 0.0f; }
    bool operator==(const CapInsets&) const = default;
};

struct SliceQuad {
    Rect rect;  // in the node's local space, y up
    Rect uv;    // in the picture, 0..1, v down (v 0 is the picture's top row)
};

// At most nine quads, bottom row first, left to right in each row.
struct NineSlice {
    std::array<SliceQuad, 9> quads{};
    int count = 0;

    const SliceQuad* begin() const { return quads.data(); }
    const SliceQuad* end() const { return quads.data() + count; }

    // Adds the quads of `picture` (a full path) in `color` to a node's draw list.
    void draw(DrawList& list, const std::string& picture, Color4B color) const;
};

// The quads of a picture of design size `picture` stretched over `size`. Zero insets, or a
// picture of unknown size, give one quad of the whole picture. Insets are cut to the picture
// (both borders of an axis proportionally when they add up to more than it); borders that add
// up to more than `size` shrink proportionally, so no quad is ever negative. Quads without
// area are left out; a size without area gives none.
NineSlice nineSlice(Size size, Size picture, const CapInsets& insets);

}  // namespace engine

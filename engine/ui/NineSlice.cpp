#include "engine/ui/NineSlice.h"

#include <algorithm>
#include <cmath>

#include "engine/core/DrawList.h"

namespace engine {
namespace {

// The four edges of one axis in the node (0, low border, high border, length) and the same
// edges as fractions of the picture from its low side.
struct Axis {
    float at[4] = {};
    float fraction[4] = {};
};

// Keeps lo + hi within limit, shrinking both by the same factor.
void fit(float& lo, float& hi, float limit) {
    const float sum = lo + hi;
    if (sum > limit && sum > 0.0f) {
        const float k = limit / sum;
        lo *= k;
        hi *= k;
    }
}

Axis axis(float length, float pictureLength, float lo, float hi) {
    // max(0, x) also turns NaN into 0.
    lo = std::max(0.0f, lo);
    hi = std::max(0.0f, hi);
    if (!(pictureLength > 0.0f) || !std::isfinite(pictureLength)) {
        lo = hi = 0.0f;  // nothing to cut by: the whole picture
        pictureLength = 1.0f;
    }
    fit(lo, hi, pictureLength);
    const float fromLo = lo / pictureLength;
    const float fromHi = hi / pictureLength;
    // The borders are drawn at the picture's own size unless the node is too small for them.
    fit(lo, hi, length);
    Axis a;
    a.at[0] = 0.0f;
    a.at[1] = lo;
    a.at[2] = std::max(lo, length - hi);
    a.at[3] = length;
    a.fraction[0] = 0.0f;
    a.fraction[1] = fromLo;
    a.fraction[2] = std::max(fromLo, 1.0f - fromHi);
    a.fraction[3] = 1.0f;
    return a;
}

}  // namespace

NineSlice nineSlice(Size size, Size picture, const CapInsets& insets) {
    NineSlice out;
    if (!(size.width > 0.0f) || !(size.height > 0.0f)) {
        return out;
    }
    const Axis x = axis(size.width, picture.width, insets.left, insets.right);
    const Axis y = axis(size.height, picture.height, insets.bottom, insets.top);
    for (int row = 0; row < 3; ++row) {
        const float h = y.at[row + 1] - y.at[row];
        if (!(h > 0.0f)) {
            continue;
        }
        // Rows go up in the node and down in the picture.
        const float v0 = 1.0f - y.fraction[row + 1];
        const float v1 = 1.0f - y.fraction[row];
        for (int column = 0; column < 3; ++column) {
            const float w = x.at[column + 1] - x.at[column];
            if (!(w > 0.0f)) {
                continue;
            }
            SliceQuad& q = out.quads[static_cast<std::size_t>(out.count++)];
            q.rect = Rect{x.at[column], y.at[row], w, h};
            q.uv =
                Rect{x.fraction[column], v0, x.fraction[column + 1] - x.fraction[column], v1 - v0};
        }
    }
    return out;
}

void NineSlice::draw(DrawList& list, const std::string& picture, Color4B color) const {
    for (const SliceQuad& part : *this) {
        list.picture(picture, part.rect, color, part.uv);
    }
}

}  // namespace engine

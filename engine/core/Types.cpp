/*
 * Inverts affine transforms and finds the upright box that holds a transformed rectangle.
 */
#include "engine/core/Types.h"

#include <algorithm>

namespace engine {

AffineTransform AffineTransform::inverse() const {
    const float det = a * d - b * c;
    // A scale of 0 on one axis makes det 0; identity is returned rather than dividing by it.
    if (det == 0.0f || !std::isfinite(det)) {
        return IDENTITY;
    }
    const float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

Rect AffineTransform::applyToRect(const Rect& r) const {
    const Vec2 corners[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                             apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    // Any corner can become an extreme: a 2 x 1 rectangle turned 90 degrees yields a 1 x 2 box.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace engine

/*
 * Collects rectangles and lines as one list of shapes and draws them in the order added, each line
 * being a thin rectangle with a transform that turns it into place.
 */
#include "engine/ui/Shapes.h"

#include <cmath>
#include <string>

#include "engine/core/DrawList.h"
#include "engine/core/Ref.h"

namespace engine {

Shapes* Shapes::create() {
    return makeAutoreleased<Shapes>();
}

void Shapes::addRect(const Rect& rect, std::uint8_t opacity) {
    shapes_.push_back({rect, {}, false, opacity});
}

void Shapes::addLine(Vec2 a, Vec2 b, float width, std::uint8_t opacity) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Also keeps the divisions by length below from dividing by zero.
    if (length <= 0.0f || width <= 0.0f) {
        return;
    }
    // Along x from 0 to length, centred on y 0, then turned onto the segment.
    const float cos = dx / length;
    const float sin = dy / length;
    // From (10, 20) to (13, 24) the length is 5, cos 0.6 and sin 0.8, so the local end (5, 0)
    // lands on (10 + 3, 20 + 4).
    AffineTransform along{cos, sin, -sin, cos, a.x, a.y};
    shapes_.push_back({Rect{0.0f, -0.5f * width, length, width}, along, true, opacity});
}

void Shapes::draw(DrawList& list, const DrawTint& tint) const {
    static const std::string kSolid;
    for (const Shape& shape : shapes_) {
        const Color4B color{tint.color.r, tint.color.g, tint.color.b,
                            multiplyChannel(tint.opacity, shape.opacity)};
        if (color.a == 0) {
            continue;
        }
        if (shape.transformed) {
            list.transformedQuad(kSolid, shape.transform, shape.rect, color, DrawBlend::Alpha);
        } else {
            list.solid(shape.rect, color);
        }
    }
}

}  // namespace engine

// Straight lines and filled rectangles in the node's own space (design units, y up), drawn in
// the node's displayed colour with an opacity of their own: what a chart is made of. The
// node's colour and opacity are its tint, so the theme colours it like any other node.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class Shapes : public Node {
  public:
    static Shapes* create();
    const char* kindName() const override { return "Shapes"; }

    void clear() { shapes_.clear(); }
    // A filled rectangle.
    void addRect(const Rect& rect, std::uint8_t opacity = 255);
    // A line of the given width centred on the segment from a to b; a segment of no length
    // draws nothing.
    void addLine(Vec2 a, Vec2 b, float width, std::uint8_t opacity = 255);
    std::size_t getShapeCount() const { return shapes_.size(); }

    void draw(DrawList& list, const DrawTint& tint) const override;

  private:
    struct Shape {
        Rect rect;                  // in the shape's own space
        AffineTransform transform;  // its own space to the node's
        bool transformed = false;
        std::uint8_t opacity = 255;
    };
    std::vector<Shape> shapes_;
};

}  // namespace engine

#include "engine/ui/Shapes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/DrawList.h"

namespace engine {
namespace {

// A rectangle is a solid quad; a line is a quad of its length and width turned onto the
// segment; both in the node's colour, their own opacity times the node's; a segment of no
// length draws nothing.
TEST(ShapesTest, RectanglesAndLinesAreQuadsInTheNodesColour) {
    Shapes* shapes = Shapes::create();
    shapes->addRect({10, 20, 30, 40}, 128);
    shapes->addLine({0, 0}, {30, 40}, 4);
    shapes->addLine({5, 5}, {5, 5}, 4);
    EXPECT_EQ(shapes->getShapeCount(), 2u);

    DrawList list;
    shapes->draw(list, DrawTint{{200, 100, 50}, 255});
    ASSERT_EQ(list.commands().size(), 2u);
    const DrawCommand& rect = list.commands()[0];
    EXPECT_FALSE(rect.hasTransform);
    EXPECT_EQ(rect.picture, nullptr);
    EXPECT_EQ(rect.rect.origin.x, 10);
    EXPECT_EQ(rect.rect.size.height, 40);
    EXPECT_EQ(rect.color.r, 200);
    EXPECT_EQ(rect.color.a, 128);

    const DrawCommand& line = list.commands()[1];
    EXPECT_TRUE(line.hasTransform);
    EXPECT_FLOAT_EQ(line.rect.size.width, 50.0f);
    EXPECT_FLOAT_EQ(line.rect.size.height, 4.0f);
    const Vec2 end = line.transform.apply({50, 0});
    EXPECT_NEAR(end.x, 30.0f, 1e-4);
    EXPECT_NEAR(end.y, 40.0f, 1e-4);
    // The width lies across the segment.
    const Vec2 side = line.transform.apply({0, 2});
    EXPECT_NEAR(side.x * 30 + side.y * 40, 0.0f, 1e-3);

    list.clear();
    shapes->draw(list, DrawTint{{255, 255, 255}, 0});
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace engine

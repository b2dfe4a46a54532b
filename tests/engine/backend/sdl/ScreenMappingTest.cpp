#include "engine/backend/sdl/ScreenMapping.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A 540x960 launch frame with the fixed-width design of 640 units: 640 x 1137.8 visible.
ScreenMapping launchedAt540x960() {
    ScreenMapping m;
    m.setFrame({540, 960});
    const float scale = 540.0f / 640.0f;
    m.setView({640, 960 / scale}, scale, scale);
    m.setOutput({540, 960}, {540, 960});
    return m;
}

TEST(ScreenMappingTest, LaunchShapeFillsTheDrawableAndFlipsY) {
    const ScreenMapping m = launchedAt540x960();
    const PixelRect box = m.letterbox();
    EXPECT_EQ(box.x, 0);
    EXPECT_EQ(box.y, 0);
    EXPECT_EQ(box.w, 540);
    EXPECT_EQ(box.h, 960);
    const Vec2 bottomLeft = m.designToPixel({0, 0});
    EXPECT_FLOAT_EQ(bottomLeft.x, 0);
    EXPECT_FLOAT_EQ(bottomLeft.y, 960);
    const Vec2 topRight = m.designToPixel({640, 960 * 640.0f / 540.0f});
    EXPECT_NEAR(topRight.x, 540, 1e-3);
    EXPECT_NEAR(topRight.y, 0, 1e-3);
}

struct WindowShape {
    const char* name;
    Size drawable;
    Size window;
    PixelRect box;
};

// Two window shapes after a resize (wider and taller than the launch aspect) and a high-DPI
// window whose drawable has twice the pixels of its window coordinates.
class ScreenMappingShapes : public ::testing::TestWithParam<WindowShape> {};

TEST_P(ScreenMappingShapes, LetterboxKeepsAspectAndWindowPointsRoundTrip) {
    const WindowShape& shape = GetParam();
    ScreenMapping m = launchedAt540x960();
    m.setOutput(shape.drawable, shape.window);
    const PixelRect box = m.letterbox();
    EXPECT_EQ(box.x, shape.box.x);
    EXPECT_EQ(box.y, shape.box.y);
    EXPECT_EQ(box.w, shape.box.w);
    EXPECT_EQ(box.h, shape.box.h);

    const float toWindowX = shape.window.width / shape.drawable.width;
    const float toWindowY = shape.window.height / shape.drawable.height;
    // The letterbox corners are the corners of the visible design area.
    const Vec2 topLeft = m.windowToDesign({box.x * toWindowX, box.y * toWindowY});
    EXPECT_NEAR(topLeft.x, 0, 0.5);
    EXPECT_NEAR(topLeft.y, 960 * 640.0f / 540.0f, 0.5);
    const Vec2 bottomRight =
        m.windowToDesign({(box.x + box.w) * toWindowX, (box.y + box.h) * toWindowY});
    EXPECT_NEAR(bottomRight.x, 640, 0.5);
    EXPECT_NEAR(bottomRight.y, 0, 0.5);
    // A design point maps to a pixel and back to the same design point.
    const Vec2 design{123.0f, 456.0f};
    const Vec2 px = m.designToPixel(design);
    const Vec2 back = m.windowToDesign({px.x * toWindowX, px.y * toWindowY});
    EXPECT_NEAR(back.x, design.x, 1e-2);
    EXPECT_NEAR(back.y, design.y, 1e-2);
    // A point on a bar lies outside the visible design area.
    if (box.x > 0) {
        EXPECT_LT(m.windowToDesign({1, shape.window.height / 2}).x, 0);
    }
    if (box.y > 0) {
        EXPECT_GT(m.windowToDesign({shape.window.width / 2, 1}).y, 960 * 640.0f / 540.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ScreenMappingShapes,
    ::testing::Values(WindowShape{"wide", {1000, 960}, {1000, 960}, {230, 0, 540, 960}},
                      WindowShape{"tall", {540, 1400}, {540, 1400}, {0, 220, 540, 960}},
                      WindowShape{"hidpi", {1080, 1920}, {540, 960}, {0, 0, 1080, 1920}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenMappingTest, ViewportOfAPolicyThatDoesNotFillTheFrameIsCentred) {
    // A 640x1136 design shown at scale 0.5 in an 400x600 frame: 320x568 centred, so the
    // design origin sits at (40, 16) from the bottom-left, i.e. pixel (40, 584).
    ScreenMapping m;
    m.setFrame({400, 600});
    m.setView({640, 1136}, 0.5f, 0.5f);
    m.setOutput({400, 600}, {400, 600});
    const Vec2 origin = m.designToPixel({0, 0});
    EXPECT_FLOAT_EQ(origin.x, 40);
    EXPECT_FLOAT_EQ(origin.y, 584);
}

}  // namespace
}  // namespace engine

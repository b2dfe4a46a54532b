/*
 * Checks how a design resolution is fitted to a frame measured in pixels. The policy under test
 * takes one scale from the width and lets the visible height follow; the point conversions use
 * that scale and flip the y axis. The last test goes through the director's view to the size of
 * new scenes and layers.
 */
#include "engine/core/View.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ViewTest, FixedWidthKeepsTheWidthAndFollowsTheAspectRatio) {
    struct Case {
        float frameWidth, frameHeight;
        float visibleHeight;
    };
    // Visible height is frameHeight * 640 / frameWidth: 1536 by 2048 has scale 2.4 and shows 2048
    // / 2.4 = 853.33 points, less than the 1136 asked for.
    const Case cases[] = {
        {640, 1136, 1136},
        {1080, 1920, 1920.0f * 640.0f / 1080.0f},
        {1536, 2048, 2048.0f * 640.0f / 1536.0f},
        {320, 480, 960},
    };
    for (const Case& c : cases) {
        RefPtr<View> view(View::create(c.frameWidth, c.frameHeight));
        view->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_WIDTH);
        EXPECT_FLOAT_EQ(view->getVisibleSize().width, 640) << c.frameWidth;
        EXPECT_NEAR(view->getVisibleSize().height, c.visibleHeight, 1e-3f) << c.frameWidth;
        EXPECT_EQ(view->getDesignResolutionSize(), Size(640, 1136));
        EXPECT_EQ(view->getVisibleOrigin(), Vec2(0, 0));
        EXPECT_FLOAT_EQ(view->getScaleX(), c.frameWidth / 640.0f);
        EXPECT_FLOAT_EQ(view->getScaleY(), view->getScaleX());
    }
}

TEST(ViewTest, FramePixelsMapToDesignPointsWithYUp) {
    // Scale 1280 / 640 = 2, so 640 by 1000 points are visible; frame y runs down, so design y 500
    // lands at 2000 - 500 * 2 = 1000.
    RefPtr<View> view(View::create(1280, 2000));
    view->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(view->frameToDesign({0, 2000}), Vec2(0, 0));
    EXPECT_EQ(view->frameToDesign({1280, 0}), Vec2(640, 1000));
    EXPECT_EQ(view->designToFrame({320, 500}), Vec2(640, 1000));
}

TEST(ViewTest, HeadlessViewHasNoContentScaleOfItsOwn) {
    RefPtr<View> view(View::create(640, 1136));
    EXPECT_FALSE(view->setContentScaleFactor(2.0f));
}

class SceneSizeTest : public test::EngineTest {};

TEST_F(SceneSizeTest, ScenesAndLayersTakeTheVisibleSize) {
    director()->getView()->setFrameSize(1080, 1920);
    const Size visible = director()->getVisibleSize();
    EXPECT_EQ(Scene::create()->getContentSize(), visible);
    EXPECT_EQ(Layer::create()->getContentSize(), visible);
}

}  // namespace
}  // namespace engine

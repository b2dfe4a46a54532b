/*
 * Checks the triangle fan a progress timer builds for its percentage, going clockwise from the
 * middle of the top edge. The fan holds the centre, the starting point, each corner the sweep has
 * passed and the point where it ends. It follows the current percentage and content size, and is
 * empty at zero or without a picture. The last test lets an action drive the percentage over
 * virtual time.
 */
#include "engine/ui/ProgressTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Actions.h"
#include "tests/engine/ui/UiTest.h"
#include "tests/support/VirtualTime.h"

namespace engine::test {
namespace {

class ProgressTimerTest : public UiTest {};

std::vector<Vec2> positions(const ProgressTimer* timer) {
    std::vector<Vec2> out;
    for (const auto& v : timer->fanVertices()) {
        out.push_back(v.position);
    }
    return out;
}

void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

// tiny.png is 64 x 64: centre (32, 32), twelve o'clock at (32, 64).
TEST_F(ProgressTimerTest, SweepsClockwiseFromTwelveOClock) {
    struct Case {
        float percentage;
        std::vector<Vec2> fan;
    };
    // 12.5% is 45 degrees, where the sweep ends exactly on the corner (64, 64); corner and end
    // point then count as one vertex. At 100% the fan closes by repeating its starting point,
    // which makes seven.
    const Case cases[] = {
        {0, {}},
        {12.5f, {{32, 32}, {32, 64}, {64, 64}}},
        {25, {{32, 32}, {32, 64}, {64, 64}, {64, 32}}},
        {50, {{32, 32}, {32, 64}, {64, 64}, {64, 0}, {32, 0}}},
        {75, {{32, 32}, {32, 64}, {64, 64}, {64, 0}, {0, 0}, {0, 32}}},
        {100, {{32, 32}, {32, 64}, {64, 64}, {64, 0}, {0, 0}, {0, 64}, {32, 64}}},
    };
    ProgressTimer* timer = ProgressTimer::create("tiny.png");
    EXPECT_EQ(timer->getContentSize(), Size(64, 64));
    for (const Case& c : cases) {
        timer->setPercentage(c.percentage);
        const std::vector<Vec2> fan = positions(timer);
        ASSERT_EQ(fan.size(), c.fan.size()) << c.percentage;
        for (std::size_t i = 0; i < fan.size(); ++i) {
            // expectNear() reports its own lines on failure, so the trace adds which percentage
            // and vertex were being compared.
            SCOPED_TRACE(testing::Message() << c.percentage << "% vertex " << i);
            expectNear(fan[i], c.fan[i]);
        }
    }
    // Texture coordinates follow the picture, v down: the right edge's middle is (1, 0.5).
    timer->setPercentage(25);
    expectNear(timer->fanVertices()[1].texCoord, {0.5f, 0.0f});
    expectNear(timer->fanVertices()[3].texCoord, {1.0f, 0.5f});
}

TEST_F(ProgressTimerTest, KeepsThePercentageInRangeAndFollowsTheContentSize) {
    ProgressTimer* timer = ProgressTimer::create("picture_40x20.png");
    // NaN becomes 0, as a negative value does, so it never reaches the geometry.
    for (auto [in, out] : {std::pair{-5.0f, 0.0f}, std::pair{150.0f, 100.0f}, std::pair{NAN, 0.0f},
                           std::pair{33.0f, 33.0f}}) {
        timer->setPercentage(in);
        EXPECT_FLOAT_EQ(timer->getPercentage(), out) << in;
    }
    timer->setPercentage(25);  // 40 x 20: a quarter ends at the middle of the right edge
    expectNear(timer->fanVertices().back().position, {40, 10});
    timer->setContentSize({80, 80});
    // The percentage is not set again, so the fan must follow the new size: the middle of the
    // right edge is now (80, 40).
    expectNear(timer->fanVertices().back().position, {80, 40});
    // Both calls still give a timer, not null; without a picture it just has nothing to draw.
    EXPECT_TRUE(ProgressTimer::create(static_cast<Sprite*>(nullptr))->fanVertices().empty());
    EXPECT_TRUE(ProgressTimer::create("missing.png")->fanVertices().empty());
}

TEST_F(ProgressTimerTest, ProgressActionsDriveIt) {
    Scene* scene = runScene();
    ProgressTimer* timer = ProgressTimer::create("tiny.png");
    scene->addChild(timer);
    timer->runAction(ProgressFromTo::create(1.0f, 100.0f, 0.0f));
    advance(0.5f);
    // The tolerance leaves room for whole frames: a step of 1/60 s moves the value by about 1.7.
    EXPECT_NEAR(timer->getPercentage(), 50.0f, 2.0f);
    // Runs past the action's end, so the value must stop at exactly 0.
    advance(1.0f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 0.0f);
    EXPECT_TRUE(timer->fanVertices().empty());
}

}  // namespace
}  // namespace engine::test

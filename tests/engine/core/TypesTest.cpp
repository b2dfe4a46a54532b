/*
 * Checks the transform and rectangle arithmetic with values small enough to work out by hand.
 */
#include "engine/core/Types.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(AffineTransformTest, InverseUndoesTheTransform) {
    // The determinant is 0.6 * 1.2 + 0.8 * 1.6 = 2, so an inverse exists; the all-zero matrix
    // below has none and gives IDENTITY, dropping its translation.
    const AffineTransform t{0.6f, -0.8f, 1.6f, 1.2f, 10.0f, -4.0f};
    const Vec2 p{3.0f, 7.0f};
    const Vec2 back = t.inverse().apply(t.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-4f);
    EXPECT_NEAR(back.y, p.y, 1e-4f);
    EXPECT_EQ(AffineTransform({0, 0, 0, 0, 1, 1}).inverse(), AffineTransform::IDENTITY);
}

TEST(AffineTransformTest, ConcatAppliesTheFirstThenTheSecond) {
    const AffineTransform scale{2, 0, 0, 2, 0, 0};
    const AffineTransform move{1, 0, 0, 1, 5, 0};
    // (1, 1) scales to (2, 2), then moves to (7, 2); in the other order it moves to (6, 1), then
    // doubles to (12, 2).
    EXPECT_EQ(scale.concat(move).apply({1, 1}), Vec2(7, 2));
    EXPECT_EQ(move.concat(scale).apply({1, 1}), Vec2(12, 2));
}

TEST(RectTest, ContainsItsEdgesAndTouchingRectsDoNotIntersect) {
    const Rect r{0, 0, 10, 5};
    EXPECT_TRUE(r.containsPoint({10, 5}));
    EXPECT_FALSE(r.containsPoint({10.01f, 2}));
    EXPECT_FALSE(r.intersectsRect({10, 0, 5, 5}));
    EXPECT_TRUE(r.intersectsRect({9, 4, 5, 5}));
    EXPECT_FLOAT_EQ(r.midX(), 5.0f);
    EXPECT_FLOAT_EQ(r.maxY(), 5.0f);
}

}  // namespace
}  // namespace engine

/*
 * Checks the transitions themselves: the fade's tile pattern as plain functions of column, row and
 * progress, then whole transitions run by the director on virtual time. The pattern needs no
 * engine, so its test stands outside the fixture. The rest push a transition, tick once to start
 * it at progress 0, and advance from there.
 */
#include "engine/core/Transition.h"

#include "engine/core/Director.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VirtualTime.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::advance;
using test::EngineTest;
using test::tickFrames;

TEST(TransitionFadeTRTest, TilesVanishFromTheTopRightToTheBottomLeft) {
    constexpr int kColumns = 7;
    constexpr int kRows = 12;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            EXPECT_FLOAT_EQ(TransitionFadeTR::outTileOpacity(c, r, kColumns, kRows, 0.0f), 1.0f);
            EXPECT_FLOAT_EQ(TransitionFadeTR::outTileOpacity(c, r, kColumns, kRows, 1.0f), 0.0f);
            // Never grows back as the transition goes on.
            float previous = 1.0f;
            // Adding 0.05 in floats may miss 1 exactly, which is why both ends are checked on
            // their own above.
            for (float p = 0.0f; p <= 1.0f; p += 0.05f) {
                const float opacity = TransitionFadeTR::outTileOpacity(c, r, kColumns, kRows, p);
                EXPECT_LE(opacity, previous) << c << "," << r << " at " << p;
                previous = opacity;
            }
        }
    }
    // Early on the top-right corner is gone while the bottom-left is whole.
    EXPECT_FALSE(
        TransitionFadeTR::isOutTileVisible(kColumns - 1, kRows - 1, kColumns, kRows, 0.3f));
    // Columns count from the left and rows from the bottom, so (0, 0) is the last tile to go:
    // still whole at 0.7, and gone at 1.
    EXPECT_TRUE(TransitionFadeTR::isOutTileVisible(0, 0, kColumns, kRows, 0.3f));
    EXPECT_FLOAT_EQ(TransitionFadeTR::outTileOpacity(0, 0, kColumns, kRows, 0.7f), 1.0f);
    // Moving towards the bottom-left never makes a tile go earlier.
    EXPECT_LE(TransitionFadeTR::outTileOpacity(3, 8, kColumns, kRows, 0.5f),
              TransitionFadeTR::outTileOpacity(2, 8, kColumns, kRows, 0.5f));
    // The same rule along the other axis: row 8 lies above row 7, so at half time it is at most as
    // opaque.
    EXPECT_LE(TransitionFadeTR::outTileOpacity(3, 8, kColumns, kRows, 0.5f),
              TransitionFadeTR::outTileOpacity(3, 7, kColumns, kRows, 0.5f));
}

class TransitionTest : public EngineTest {};

TEST_F(TransitionTest, GridFollowsTheViewAndProgressRunsFromZeroToOne) {
    auto* fade = TransitionFadeTR::create(0.7f, Scene::create());
    EXPECT_EQ(fade->getGridRows(), 12);
    EXPECT_EQ(fade->getGridColumns(), 7);  // 12 * 640 / 1136 rounded
    EXPECT_EQ(TransitionFadeTR::columnsForAspect(1.0f), 12);

    Scene* first = runScene();
    // Held here so that its progress and scenes can still be read once the director has finished
    // with it.
    RefPtr<TransitionCrossFade> cross(TransitionCrossFade::create(0.5f, Scene::create()));
    director()->pushScene(cross.get());
    tickFrames(1);
    EXPECT_EQ(cross->getOutScene(), first);
    EXPECT_FLOAT_EQ(cross->getProgress(), 0.0f);
    EXPECT_EQ(cross->getOutOpacity(), 255);
    advance(0.25f);
    EXPECT_NEAR(cross->getProgress(), 0.5f, 1e-4f);
    // Half of 255 is 127.5, so the margin of 1 accepts either rounding.
    EXPECT_NEAR(cross->getOutOpacity(), 128, 1);
    advance(0.25f);
    EXPECT_TRUE(cross->isFinished());
    EXPECT_EQ(director()->getRunningScene(), cross->getInScene());
}

TEST_F(TransitionTest, NullSceneAndReusedTransitionsAreRefused) {
    test::ProgrammingErrorRecorder errors;
    EXPECT_EQ(TransitionFadeTR::create(0.5f, nullptr), nullptr);
    runScene();
    RefPtr<TransitionCrossFade> cross(TransitionCrossFade::create(0.1f, Scene::create()));
    director()->pushScene(cross.get());
    // Well past the 0.1 s duration, so the transition is finished, not cut short, before it is
    // pushed again.
    advance(0.5f);
    director()->popScene();
    tickFrames(1);
    director()->pushScene(cross.get());
    // One error for the null scene and one for the reused transition. The refused push leaves only
    // the first scene on the stack.
    EXPECT_EQ(errors.count(), 2u);
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

TEST_F(TransitionTest, PushDuringATransitionEndsItFirst) {
    runScene();
    Scene* middle = Scene::create();
    director()->pushScene(TransitionFadeTR::create(0.7f, middle));
    // Two ticks into a transition of 42 frames, so the next push arrives while it is still
    // running.
    tickFrames(2);
    Scene* top = Scene::create();
    director()->pushScene(top);
    tickFrames(1);
    EXPECT_EQ(director()->getRunningScene(), top);
    EXPECT_FALSE(middle->isRunning());
    // Cutting the transition short does not drop its scene: middle stays on the stack, covered,
    // between the first scene and top.
    EXPECT_EQ(director()->getSceneCount(), 3u);
}

}  // namespace
}  // namespace engine

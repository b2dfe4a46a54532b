/*
 * Runs actions on nodes of a staged scene under virtual time and compares position, rotation,
 * scale, opacity and percentage with values worked out by hand. The usual path is to build an
 * action, hand it to runAction, move the clock with advance or tickFrames, and read the node back.
 * The expected numbers rest on 60 ticks a second, so half a second is 30 ticks. Easing curves are
 * also asked directly through ease(), without any clock.
 */
#include "engine/core/Actions.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VirtualTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

using test::advance;
using test::EngineTest;
using test::tickFrames;

class ActionsTest : public test::NodeOnStageTest {};

// ProgressFromTo needs a target that is also a Percentage; this node offers that interface and
// keeps the last value written to it.
class Gauge : public Node, public Percentage {
  public:
    void setPercentage(float p) override { percentage = p; }
    float getPercentage() const override { return percentage; }
    float percentage = 0.0f;
};

TEST_F(ActionsTest, SimpleActionsReachTheirTargetsAndPassHalfWay) {
    // Start is read before any tick, half after 0.5 s and end after 1 s, so the actions in the
    // table must last one second. The action comes from a factory because it is built inside the
    // loop, for the node of that row.
    struct Case {
        const char* what;
        std::function<Action*()> make;
        std::function<float(const Node*)> read;
        float start, half, end;
    };
    // RotateTo takes the short way from the rotation reduced by full turns: from 10 to -20 the
    // middle is -5, and 730 counts as 10, so the middle on the way to 0 is 5, not 365. RotateBy
    // keeps the full turn and ends at 10 + 360 = 370.
    const Case cases[] = {
        {"MoveTo",
         [] {
             return MoveTo::create(1.0f, {100, 40});
         },
         [](const Node* n) { return n->getPositionX(); }, 20, 60, 100},
        {"MoveBy",
         [] {
             return MoveBy::create(1.0f, {-40, 0});
         },
         [](const Node* n) { return n->getPositionX(); }, 20, 0, -20},
        {"RotateBy", [] { return RotateBy::create(1.0f, 360); },
         [](const Node* n) { return n->getRotation(); }, 10, 190, 370},
        {"RotateTo the short way", [] { return RotateTo::create(1.0f, -20); },
         [](const Node* n) { return n->getRotation(); }, 10, -5, -20},
        {"RotateTo after full turns", [] { return RotateTo::create(1.0f, 0); },
         [](const Node* n) { return n->getRotation(); }, 730, 5, 0},
        {"ScaleTo x", [] { return ScaleTo::create(1.0f, 0.05f, 1.0f); },
         [](const Node* n) { return n->getScaleX(); }, 1, 0.525f, 0.05f},
        {"ScaleTo y stays", [] { return ScaleTo::create(1.0f, 0.05f, 1.0f); },
         [](const Node* n) { return n->getScaleY(); }, 1, 1, 1},
        {"FadeTo", [] { return FadeTo::create(1.0f, 0); },
         [](const Node* n) { return static_cast<float>(n->getOpacity()); }, 200, 100, 0},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        scene->addChild(n);
        n->setPosition(20, 0);
        // Set for every row, even those that read something else. Position rows start at the fixed
        // x of 20 and scale rows at the default of 1, so their start value only has to agree with
        // that.
        n->setRotation(c.start);
        // A start of 200 occurs only in the FadeTo row, which makes it the mark for giving the
        // node that opacity; the other rows stay opaque.
        n->setOpacity(static_cast<std::uint8_t>(c.start == 200 ? 200 : 255));
        n->runAction(c.make());
        EXPECT_NEAR(c.read(n), c.start, 1e-3f) << c.what;
        advance(0.5f);
        // The tolerance is wider than at the ends, yet still tells the short rotation (-5) from
        // the long one (175).
        EXPECT_NEAR(c.read(n), c.half, 0.6f) << c.what;
        advance(0.5f);
        EXPECT_NEAR(c.read(n), c.end, 1e-3f) << c.what;
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << c.what;
    }
}

TEST_F(ActionsTest, ProgressFromToDrivesAPercentageTarget) {
    auto* gauge = makeAutoreleased<Gauge>();
    scene->addChild(gauge);
    // The range runs downwards, 100 to 0 over 2 s, so one second leaves 50.
    gauge->runAction(ProgressFromTo::create(2.0f, 100.0f, 0.0f));
    advance(1.0f);
    EXPECT_NEAR(gauge->getPercentage(), 50.0f, 1e-3f);
    advance(1.0f);
    EXPECT_FLOAT_EQ(gauge->getPercentage(), 0.0f);
    // On a node without a percentage it does nothing.
    node->runAction(ProgressFromTo::create(0.1f, 0.0f, 100.0f));
    // Twice the duration, so the action must have ended and left the node even though it had
    // nothing to drive.
    advance(0.2f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, DelayThenCallFiresWithinOneTickOfTheDelay) {
    int tick = 0;
    int firedAt = -1;
    node->runAction(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { firedAt = tick; })));
    // The loop counter is the variable the callback captured, so firedAt gets the number of the
    // frame being run: 0.5 s is 30 ticks. Running on to 40 lets a late call show up as a wrong
    // number instead of -1.
    for (tick = 1; tick <= 40; ++tick) {
        tickFrames(1);
    }
    EXPECT_EQ(firedAt, 30);
}

TEST_F(ActionsTest, SequenceRunsStepsBackToBackAndFiresInstantsOnTime) {
    std::vector<std::string> log;
    node->runAction(Sequence::create(
        {CallFunc::create([&] { log.push_back("first"); }), MoveBy::create(0.5f, {50, 0}),
         CallFunc::create([&] { log.push_back("mid " + std::to_string(node->getPositionX())); }),
         CallFunc::create([&] { log.push_back("same tick"); }), MoveBy::create(0.5f, {0, 50})}));
    tickFrames(1);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    // 31 ticks have run after this. The first move uses 30 and the two instants cost no time, so
    // the second move has had one tick: 50 / 30 of a unit step along y.
    advance(0.5f);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "mid 50.000000");
    EXPECT_EQ(log[2], "same tick");
    EXPECT_NEAR(node->getPositionY(), 50.0f / 30.0f, 1e-3f)
        << "the second move got the rest of the tick that ended the first";
    advance(0.5f);
    EXPECT_NEAR(node->getPositionY(), 50.0f, 1e-3f);
}

TEST_F(ActionsTest, SpawnRunsSideBySideAndLastsAsLongAsTheLongest) {
    auto* spawn = Spawn::create(MoveBy::create(1.0f, {60, 0}), FadeTo::create(0.5f, 0));
    // The longer child sets the duration. The fade is over at 0.5 s while the move is only at 30
    // of 60.
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    node->runAction(spawn);
    advance(0.5f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 60.0f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverRestartsAndCarriesTheOvershoot) {
    int rounds = 0;
    node->runAction(RepeatForever::create(Sequence::create(
        MoveBy::create(0.25f, {10, 0}), CallFunc::create([&rounds] { ++rounds; }))));
    // Four rounds of 0.25 s fit into one second, each adding 10 units.
    advance(1.0f);
    EXPECT_EQ(rounds, 4);
    EXPECT_NEAR(node->getPositionX(), 40.0f, 1e-3f);
    director()->tick(0.3f);  // one round and a fifth in one tick
    EXPECT_EQ(rounds, 5);
    // The 0.05 s left after the fifth round is a fifth of the next one, worth 2 units: 40 + 10 + 2
    // = 52. Dropping the overshoot would give 50.
    EXPECT_NEAR(node->getPositionX(), 52.0f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, MovesOfSeveralActionsAddUp) {
    node->runAction(MoveBy::create(1.0f, {100, 0}));
    // Both moves act on x during the second half. They have to add their steps to the current
    // position; if each wrote a position computed from its own start, one would wipe out the other
    // and the sum of 150 would not come out.
    node->runAction(Sequence::create(DelayTime::create(0.5f), MoveBy::create(0.5f, {50, 0})));
    advance(1.0f);
    EXPECT_NEAR(node->getPositionX(), 150.0f, 1e-3f);
}

TEST_F(ActionsTest, EaseInOutIsHalfWayAtHalfTimeAndSymmetric) {
    // The inner move covers one unit, so the node's x can be read as the eased fraction.
    auto* ease = EaseInOut::create(MoveBy::create(1.0f, {1, 0}), 5.0f);
    EXPECT_FLOAT_EQ(ease->ease(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(ease->ease(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(ease->ease(1.0f), 1.0f);
    // Only times below one half are listed, because the power formula holds for the first half and
    // the symmetry check covers the second. For 0.25 the curve gives 0.5 * 0.5^5 = 0.015625.
    for (float t : {0.05f, 0.1f, 0.25f, 0.4f, 0.45f}) {
        EXPECT_NEAR(ease->ease(1.0f - t), 1.0f - ease->ease(t), 1e-6f) << t;
        EXPECT_NEAR(ease->ease(t), 0.5f * std::pow(2.0f * t, 5.0f), 1e-6f) << t;
    }
    node->runAction(ease);
    advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 0.5f, 1e-4f);
}

TEST_F(ActionsTest, EasingCurvesTable) {
    struct Case {
        const char* what;
        ActionEase* ease;
        float t, expected;
    };
    // The delays only fill the place of the inner action. EaseOut uses the inverse exponent, 1 /
    // 2.5 = 0.4. For the elastic curve with period 0.3, the sine peaks at time 0.15, leaving 1 +
    // 2^-1.5, about 1.35, which is beyond the target.
    const Case cases[] = {
        {"EaseIn", EaseIn::create(DelayTime::create(1), 2.5f), 0.5f, std::pow(0.5f, 2.5f)},
        {"EaseOut", EaseOut::create(DelayTime::create(1), 2.5f), 0.5f, std::pow(0.5f, 0.4f)},
        {"EaseElasticOut start", EaseElasticOut::create(DelayTime::create(1), 0.2f), 0.0f, 0.0f},
        {"EaseElasticOut end", EaseElasticOut::create(DelayTime::create(1), 0.2f), 1.0f, 1.0f},
        {"EaseElasticOut overshoots", EaseElasticOut::create(DelayTime::create(1), 0.3f), 0.15f,
         1.0f + std::pow(2.0f, -1.5f)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.ease->ease(c.t), c.expected, 1e-5f) << c.what;
    }
}

TEST_F(ActionsTest, EasedActionEndsExactlyOnTarget) {
    node->setRotation(-20);
    node->runAction(EaseElasticOut::create(RotateTo::create(2.0f, 0.0f), 0.2f));
    advance(0.1f);
    EXPECT_GT(node->getRotation(), -20.0f);
    // 2.1 s have passed in all, more than the duration, so the last step must land on the target
    // with no remainder of the swing.
    advance(2.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 0.0f);
}

}  // namespace
}  // namespace engine

/*
 * Drives actions on nodes with virtual time and checks when they start, step, stop and let go of
 * what they hold. A node hands an action to the director's action manager, which steps it on each
 * tick until it is done or stopped. Actions made wholly of the engine's own classes are stepped
 * without keeping their node alive; calls, subclasses and progress are stepped with it held.
 * Paired tests run the same steps both ways on two nodes and demand identical values. In the
 * lifetime tests the scene owns the last reference to a node, so raw node pointers dangle once the
 * removing step is over.
 */
#include "engine/core/Action.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VirtualTime.h"

#include <gtest/gtest.h>

#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

using test::advance;
using test::EngineTest;
using test::ProgrammingErrorRecorder;
using test::tickFrames;

// Records its life cycle.
class Recorder : public ActionInterval {
  public:
    // The log is borrowed and written on each start and stop, so it must outlive the action. The
    // tests declare it before the RefPtr for that reason.
    Recorder(float duration, std::vector<std::string>* log) : ActionInterval(duration), log_(log) {}
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        log_->push_back("start");
    }
    void update(float t) override { lastT = t; }
    void stop() override {
        log_->push_back("stop");
        ActionInterval::stop();
    }
    // Progress runs from 0 to 1 here, so -1 marks an action that was never stepped.
    float lastT = -1.0f;

  private:
    std::vector<std::string>* log_;
};

// The base fixture supplies the scene, a node already on it and the director; the tests below use
// these without any set-up of their own.
class ActionTest : public test::NodeOnStageTest {};

TEST_F(ActionTest, StartsStepsAndStopsOnceWhenDone) {
    std::vector<std::string> log;
    // Held here because the manager drops the action when it ends, and lastT is still read after
    // that.
    RefPtr<Recorder> action(makeAutoreleased<Recorder>(0.5f, &log));
    node->runAction(action.get());
    EXPECT_EQ(log, std::vector<std::string>{"start"});
    EXPECT_EQ(action->getTarget(), node);
    advance(0.25f);
    // 0.25 s of a 0.5 s action is half way. The tolerance absorbs the rounding of summed frame
    // times, while the last step further down must land on 1.
    EXPECT_NEAR(action->lastT, 0.5f, 1e-4f);
    advance(0.25f);
    EXPECT_FLOAT_EQ(action->lastT, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "stop"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, StoppingCallsStopAndLetsGo) {
    std::vector<std::string> log;
    RefPtr<Recorder> action(makeAutoreleased<Recorder>(1.0f, &log));
    action->setTag(3);
    node->runAction(action.get());
    node->runAction(MoveBy::create(1.0f, {1, 0}));
    // Drops the references still owed to the autorelease pool. Without this the count of 1 checked
    // below could not show that the manager has released the action, leaving the test's RefPtr as
    // sole owner.
    PoolManager::drain();
    EXPECT_EQ(node->getActionByTag(3), action.get());
    node->stopActionByTag(3);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "stop"}));
    // The untagged move is still running, so stopping by tag took out one action and not the whole
    // node's list.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(action->getReferenceCount(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(director()->getActionManager()->getActionCount(), 0u);
}

TEST_F(ActionTest, ActionStartedDuringATickTakesItsFirstStepInTheNext) {
    Node* other = Node::create();
    scene->addChild(other);
    // No interval, no repeats and a delay of 0.5 s: the callback fires once, on the tick that
    // completes the advance below.
    node->schedule(
        [other](float) {
            other->runAction(MoveBy::create(1.0f, {60, 0}));
        },
        "go", 0.0f, 0, 0.5f);
    advance(0.5f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 0.0f);
    // One frame is 1/60 s, and a move of 60 units in 1 s covers 60 / 60 = 1 unit in it. A value of
    // 2 would mean the action had also been stepped in the tick that started it.
    tickFrames(1);
    EXPECT_NEAR(other->getPositionX(), 1.0f, 1e-4f);
}

TEST_F(ActionTest, SeveralActionsRunOnOneNodeAtOnce) {
    // Two relative moves of different length share one position. The second ends at 0.5 s while
    // the first goes on, and neither may overwrite what the other added.
    node->runAction(MoveBy::create(1.0f, {100, 0}));
    node->runAction(MoveBy::create(0.5f, {0, 50}));
    node->runAction(FadeTo::create(1.0f, 0));
    node->runAction(RotateBy::create(1.0f, 90));
    advance(1.0f);
    EXPECT_NEAR(node->getPositionX(), 100.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 50.0f, 1e-3f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_NEAR(node->getRotation(), 90.0f, 1e-3f);
}

TEST_F(ActionTest, StopAllActionsFromInsideASequenceIsSafe) {
    bool afterStop = false;
    // Calls take no time, so the second one falls due in the same step as the first. It must still
    // not run, because the first has just stopped the sequence that contains both.
    node->runAction(Sequence::create(DelayTime::create(0.1f),
                                     CallFunc::create([this] { node->stopAllActions(); }),
                                     CallFunc::create([&afterStop] { afterStop = true; })));
    node->runAction(RepeatForever::create(RotateBy::create(1.0f, 360)));
    advance(0.5f);
    EXPECT_FALSE(afterStop);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, NodeDestroyedMidSequenceIsSafe) {
    int calls = 0;
    // The first call removes the node at about 0.2 s, in the middle of the manager's pass over its
    // actions. The sequence must end there: a count of 2 would mean its later steps ran for a node
    // that has left the scene.
    node->runAction(
        Sequence::create(MoveBy::create(0.2f, {10, 0}), CallFunc::create([this, &calls] {
                             ++calls;
                             node->removeFromParent();  // the scene held the last reference
                         }),
                         MoveBy::create(0.2f, {10, 0}), CallFunc::create([&calls] { ++calls; })));
    // A bystander whose move must reach its full 60 units, which shows that losing a node during
    // the pass does not disturb the stepping of the others.
    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(MoveBy::create(1.0f, {60, 0}));
    advance(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NEAR(other->getPositionX(), 60.0f, 1e-3f);
}

// A move whose own update removes its node and then still reads it: outside code of this kind
// keeps its node alive for the rest of the step.
class RemovingMove : public MoveBy {
  public:
    // The node pointer is raw on purpose: if the action owned a reference, the node would outlive
    // its removal anyway and the test would prove nothing about the manager.
    RemovingMove(float duration, Vec2 delta, Node* node) : MoveBy(duration, delta), node_(node) {}
    // The read of the name comes after the removal, so it works only if the caller holds the node
    // through the whole step. The parent check keeps the removal from happening twice.
    void update(float t) override {
        MoveBy::update(t);
        if (t >= 0.5f && node_->getParent() != nullptr) {
            node_->removeFromParent();  // the scene held the last reference
            seenName = node_->getName();
        }
    }
    std::string seenName;

  private:
    Node* node_;
};

TEST_F(ActionTest, OnlyTheEnginesOwnActionsStepWithoutKeepingTheirNodeAlive) {
    const auto move = [] { return MoveBy::create(1.0f, {1, 0}); };
    const auto call = [] { return CallFunc::create([] {}); };
    struct Case {
        const char* what;
        Action* action;
        bool engineOnly;
    };
    // These actions are asked about but never run. A composite counts as engine code only when
    // everything inside it does, so one call or one subclass turns the whole tree false. Progress
    // is false although it is an engine class, because it calls a setter that a node class may
    // override, as Dial does further down.
    const Case cases[] = {
        {"repeat of move, fade, turn",
         RepeatForever::create(
             Sequence::create(move(), FadeTo::create(1.0f, 0), RotateBy::create(1.0f, 90.0f))),
         true},
        {"eased move and delay",
         Sequence::create(EaseInOut::create(move(), 2.0f), DelayTime::create(1.0f)), true},
        {"sequence with a call", Sequence::create(move(), call()), false},
        {"spawn with a call", Spawn::create(move(), call()), false},
        {"progress (a virtual setter)", ProgressFromTo::create(1.0f, 0.0f, 100.0f), false},
        {"subclass of a move", makeAutoreleased<RemovingMove>(1.0f, Vec2{1, 0}, node), false},
        {"repeat of a subclass",
         RepeatForever::create(makeAutoreleased<RemovingMove>(1.0f, Vec2{1, 0}, node)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.action->runsOnlyEngineCode(), c.engineOnly) << c.what;
    }
}

TEST_F(ActionTest, OutsideCodeThatRemovesItsNodeMayStillReadItInTheStep) {
    // Both shapes are tried, the move on its own and inside an endless repeat, since the holding
    // of the node must work for either.
    for (const bool endless : {false, true}) {
        node->setName("doomed");
        auto* move = makeAutoreleased<RemovingMove>(0.2f, Vec2{10, 0}, node);
        // The node's actions go away with it, so this reference is what keeps seenName readable
        // after the ticks.
        RefPtr<RemovingMove> keep(move);
        node->runAction(endless ? static_cast<Action*>(RepeatForever::create(move)) : move);
        std::string readInCall;
        Node* other = Node::create();
        other->setName("other");
        scene->addChild(other);
        // The same demand for a call: the lambda removes its own node at 0.3 s and then reads its
        // name. The captured locals live until after the advance.
        other->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([&] {
                                              other->removeFromParent();
                                              readInCall = other->getName();
                                          })));
        advance(0.5f);
        EXPECT_EQ(move->seenName, "doomed");
        EXPECT_EQ(readInCall, "other");
        EXPECT_EQ(scene->getChildrenCount(), 0u);
        // The old node is gone, so the fixture's pointer is given a new one before the next round
        // uses it.
        node = Node::create();
        scene->addChild(node);
    }
}

TEST_F(ActionTest, ActionRemovedFromAnotherNodeMidPassIsSafe) {
    Node* other = Node::create();
    scene->addChild(other);
    // A raw pointer is enough here, since the running action is held by the manager until the call
    // below stops it.
    Action* victim = other->runAction(MoveBy::create(1.0f, {60, 0}));
    // Stops an action of another node and then removes that node, all while the manager is walking
    // its list. Whichever of the two nodes it visits first, it must not go on to step the one that
    // has gone.
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([other, victim] {
                                         other->stopAction(victim);
                                         other->removeFromParent();
                                     })));
    advance(0.5f);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

// An endless repeat of a sequence of the engine's own steps is stepped without keeping its node
// alive; a twin whose sequence ends in a call is kept alive around every step. Both must agree
// exactly, across step ends, round restarts, long ticks, a move from another action, a pause, a
// stop and a restart, and the sequence's elapsed time.
TEST_F(ActionTest, EngineStepsMatchTheSameStepsRunWithTheirNodeKeptAlive) {
    using Steps = std::vector<FiniteTimeAction*> (*)();
    // Each entry is a function rather than a list, because the two nodes need separate action
    // objects: an action can run on only one node at a time.
    const std::vector<std::pair<const char*, Steps>> cases = {
        {"move by, fade, rotate by",
         [] {
             return std::vector<FiniteTimeAction*>{MoveBy::create(0.5f, {12, -4}),
                                                   FadeTo::create(0.5f, 80),
                                                   RotateBy::create(0.5f, 90)};
         }},
        {"move to, rotate to, scale, delay",
         [] {
             return std::vector<FiniteTimeAction*>{
                 MoveTo::create(0.3f, {50, 60}),     RotateTo::create(0.2f, 270),
                 ScaleTo::create(0.25f, 2.0f, 0.5f), DelayTime::create(0.1f),
                 MoveTo::create(0.3f, {-5, 5}),      ScaleTo::create(0.1f, 1.0f)};
         }},
        {"an eased step between plain ones",
         [] {
             return std::vector<FiniteTimeAction*>{
                 MoveBy::create(0.2f, {3, 3}), EaseIn::create(MoveBy::create(0.3f, {0, 9}), 2.0f),
                 FadeTo::create(0.2f, 10)};
         }},
    };
    // Uneven ticks used in a cycle. The 0.4 s one is longer than several steps: in the second case
    // it can pass the 0.25 s scale and the 0.1 s delay together, so one tick has to finish some
    // steps and begin another.
    const float dts[] = {1.0f / 60, 1.0f / 60, 1.0f / 30, 0.007f, 1.0f / 60, 0.4f, 1.0f / 60};
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        Node* twin = Node::create();
        node->getParent()->addChild(twin);
        for (Node* each : {node, twin}) {
            // The fixture's node is reused from case to case and still carries the values of the
            // previous one, so both nodes are set to the same start.
            each->setPosition(1, 2);
            each->setRotation(10);
            each->setScale(1.0f);
            each->setOpacity(255);
        }
        Sequence* direct = Sequence::create(steps());
        std::vector<FiniteTimeAction*> withCall = steps();
        // The empty call takes no time, so the timing stays the same, but it makes the sequence
        // count as outside code and sends the twin down the guarded path.
        withCall.push_back(CallFunc::create([] {}));
        Sequence* plain = Sequence::create(withCall);
        // The twin's sequence must survive stopAllActions at tick 200, where its first repeat is
        // dropped and a new one is built around it.
        RefPtr<Sequence> plainHeld(plain);
        RefPtr<Action> directRepeat(RepeatForever::create(direct));
        node->runAction(directRepeat.get());
        twin->runAction(RepeatForever::create(plain));
        for (int tick = 0; tick < 400; ++tick) {
            if (tick == 50) {
                // A second action now writes the same position as the repeat, so a step that
                // relied on a remembered position instead of the node's current one would drift
                // from the twin.
                node->runAction(MoveBy::create(0.5f, {7, 7}));
                twin->runAction(MoveBy::create(0.5f, {7, 7}));
            }
            if (tick == 120) {
                // Paused for ticks 120 to 129. Tick 124 is one of the 0.4 s ticks, so a large
                // slice of time passes that both nodes must treat alike.
                node->pause();
                twin->pause();
            }
            if (tick == 130) {
                node->resume();
                twin->resume();
            }
            if (tick == 200) {  // stopped inside a step and run again from the start
                // One side restarts the same repeat object, the other gets a new repeat around its
                // old sequence. Both must begin again at the first step with no time left over.
                node->stopAction(directRepeat.get());
                twin->stopAllActions();
                node->runAction(directRepeat.get());
                twin->runAction(RepeatForever::create(plain));
            }
            director()->tick(dts[tick % std::size(dts)]);
            ASSERT_EQ(node->getPositionX(), twin->getPositionX()) << "tick " << tick;
            ASSERT_EQ(node->getPositionY(), twin->getPositionY()) << "tick " << tick;
            ASSERT_EQ(node->getRotation(), twin->getRotation()) << "tick " << tick;
            ASSERT_EQ(node->getOpacity(), twin->getOpacity()) << "tick " << tick;
            ASSERT_EQ(node->getScaleX(), twin->getScaleX()) << "tick " << tick;
            ASSERT_EQ(node->getScaleY(), twin->getScaleY()) << "tick " << tick;
            // Elapsed time is compared as well because a fault in the bookkeeping may not show in
            // the node's values until a later step.
            ASSERT_EQ(direct->getElapsed(), plain->getElapsed()) << "tick " << tick;
        }
        node->stopAllActions();
        // Compared once more after the stop, without a tick in between: stopping must leave the
        // sequence with the same elapsed time as its twin's.
        EXPECT_EQ(direct->getElapsed(), plain->getElapsed());
        twin->removeFromParent();
    }
}

// Twins start alike and must stay alike, bit for bit.
void placeAlike(Node* node, Node* twin) {
    // The caller reuses one node for all its cases, so every property that sameState compares has
    // to be reset here.
    for (Node* each : {node, twin}) {
        each->setPosition(1, 2);
        each->setRotation(10);
        each->setScale(1.0f);
        each->setOpacity(255);
    }
}

::testing::AssertionResult sameState(const Node* node, const Node* twin) {
    // The order here, in the twin's array and in the names must match, since the index of a
    // mismatch picks its label. Opacity goes up to 255 here, which a float holds exactly.
    const float a[] = {node->getPositionX(), node->getPositionY(),
                       node->getRotation(),  static_cast<float>(node->getOpacity()),
                       node->getScaleX(),    node->getScaleY()};
    const float b[] = {twin->getPositionX(), twin->getPositionY(),
                       twin->getRotation(),  static_cast<float>(twin->getOpacity()),
                       twin->getScaleX(),    twin->getScaleY()};
    const char* names[] = {"x", "y", "rotation", "opacity", "scale x", "scale y"};
    for (std::size_t i = 0; i < std::size(a); ++i) {
        // Compared with no tolerance on purpose: both paths are meant to do the same arithmetic,
        // so even a difference in the last bit is a failure.
        if (a[i] != b[i]) {
            return ::testing::AssertionFailure() << names[i] << ": " << a[i] << " vs " << b[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// A spawn of a class of its own: not the engine's exact class, so it runs outside code as far
// as the manager knows, and whatever it wraps takes the guarded path.
class ObjectsSpawn : public Spawn {
  public:
    using Spawn::Spawn;
    static ActionInterval* around(ActionInterval* action) {
        // The span views this local array, so it is valid only during the constructor call below.
        FiniteTimeAction* const members[] = {action};
        return makeAutoreleased<ObjectsSpawn>(std::span<FiniteTimeAction* const>(members));
    }
};

// Finite sequences with calls, eased steps, spawns and single actions, on their own or
// repeated. Each twin runs the same steps wrapped in a one-action ObjectsSpawn, so its steps
// take the guarded path; both must agree exactly.
TEST_F(ActionTest, SingleActionsAndSequencesWithCallsMatchTheirWrappedTwins) {
    // `wrap` is the identity for the direct side and a Spawn around the step for the twin.
    using Wrap = ActionInterval* (*)(ActionInterval*);
    // The action is what the node runs. For an endless case that is the repeat, while the timed
    // member is the action inside it, whose elapsed time shows the position within a round.
    struct Made {
        Action* action;
        ActionInterval* timed;  // whose elapsed time is compared
    };
    struct Case {
        const char* what;
        // A plain function pointer cannot capture, so the counter comes in as an argument. The
        // calls built inside keep that pointer, and the counter must outlive them.
        Made (*make)(Wrap wrap, int* calls);
    };
    const Case cases[] = {
        {"a move on its own",
         [](Wrap wrap, int*) {
             ActionInterval* a = wrap(MoveBy::create(0.5f, {12, -4}));
             return Made{a, a};
         }},
        {"an eased move on its own",
         [](Wrap wrap, int*) {
             ActionInterval* a = wrap(EaseInOut::create(MoveTo::create(0.7f, {40, 9}), 2.0f));
             return Made{a, a};
         }},
        {"an endless turn",
         [](Wrap wrap, int*) {
             ActionInterval* a = wrap(RotateBy::create(0.3f, 45.0f));
             return Made{RepeatForever::create(a), a};
         }},
        {"a sequence with a call and eased steps",
         [](Wrap wrap, int* calls) {
             // Only the timed steps are wrapped; the call stays bare on both sides. It falls due
             // at 0.1 + 0.4 = 0.5 s and the sequence lasts 1.0 s.
             auto* s = Sequence::create(
                 wrap(DelayTime::create(0.1f)),
                 wrap(EaseElasticOut::create(RotateTo::create(0.4f, 200.0f), 0.3f)),
                 CallFunc::create([calls] { ++*calls; }), wrap(FadeTo::create(0.3f, 20)),
                 wrap(EaseOut::create(ScaleTo::create(0.2f, 0.5f, 2.0f), 2.5f)));
             return Made{s, s};
         }},
        {"an endless sequence with calls",
         [](Wrap wrap, int* calls) {
             // A round lasts 0.25 + 0.2 + 0.15 = 0.6 s and ends in a call, so a long tick may have
             // to run that call and begin the next round in one go.
             auto* s = Sequence::create(
                 wrap(EaseIn::create(MoveBy::create(0.25f, {5, 5}), 2.0f)),
                 CallFunc::create([calls] { ++*calls; }), wrap(DelayTime::create(0.2f)),
                 wrap(FadeTo::create(0.15f, 200)), CallFunc::create([calls] { ++*calls; }));
             return Made{RepeatForever::create(s), s};
         }},
        {"an endless sequence of spawns of an eased scale and a fade",
         [](Wrap wrap, int*) {
             auto* s = Sequence::create(
                 wrap(Spawn::create(EaseOut::create(ScaleTo::create(0.4f, 1.2f), 2.0f),
                                    FadeTo::create(0.4f, 160))),
                 wrap(Spawn::create(EaseIn::create(ScaleTo::create(0.4f, 1.0f), 2.0f),
                                    FadeTo::create(0.4f, 255))));
             return Made{RepeatForever::create(s), s};
         }},
        {"a spawn whose steps end apart, then a call",
         [](Wrap wrap, int* calls) {
             // The move ends at 0.15 s while the turn goes on to 0.45 s, so the spawn must keep
             // stepping one member after the other is done. The later spawn covers the smallest
             // case, a single member.
             auto* s = Sequence::create(
                 wrap(Spawn::create(MoveBy::create(0.15f, {9, 1}),
                                    EaseInOut::create(RotateTo::create(0.45f, 120.0f), 2.0f))),
                 CallFunc::create([calls] { ++*calls; }),
                 wrap(Spawn::create(FadeTo::create(0.3f, 40))));
             return Made{s, s};
         }},
        {"an endless spawn of two moves on its own",
         [](Wrap wrap, int*) {
             // Both members write the position and end at different times, so a difference in how
             // the two paths order or finish them can show in x and y.
             ActionInterval* a =
                 wrap(Spawn::create(MoveBy::create(0.2f, {3, 0}), MoveTo::create(0.35f, {20, 20})));
             return Made{RepeatForever::create(a), a};
         }},
        {"a spawn of three steps",
         [](Wrap wrap, int*) {
             ActionInterval* a =
                 wrap(Spawn::create(MoveBy::create(0.2f, {3, 0}), FadeTo::create(0.3f, 9),
                                    ScaleTo::create(0.25f, 3.0f)));
             return Made{a, a};
         }},
    };
    const Wrap same = [](ActionInterval* a) { return a; };
    const Wrap spawned = [](ActionInterval* a) { return ObjectsSpawn::around(a); };
    const float dts[] = {1.0f / 60, 1.0f / 60, 1.0f / 30, 0.007f, 1.0f / 60, 0.3f, 1.0f / 60};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* twin = Node::create();
        node->getParent()->addChild(twin);
        placeAlike(node, twin);
        int directCalls = 0;
        int plainCalls = 0;
        const Made direct = c.make(same, &directCalls);
        const Made plain = c.make(spawned, &plainCalls);
        // Finite actions end long before tick 120, where they are run again, and their elapsed
        // time is read throughout. These references keep them alive in between.
        RefPtr<Action> directHeld(direct.action);
        RefPtr<Action> plainHeld(plain.action);
        node->runAction(direct.action);
        twin->runAction(plain.action);
        for (int tick = 0; tick < 240; ++tick) {
            if (tick == 20) {
                node->runAction(MoveBy::create(0.5f, {7, 7}));
                twin->runAction(MoveBy::create(0.5f, {7, 7}));
            }
            if (tick == 30) {
                // Tick 33, one of the 0.3 s ticks, falls inside this pause of six ticks.
                node->pause();
                twin->pause();
            }
            if (tick == 36) {
                node->resume();
                twin->resume();
            }
            if (tick == 120) {  // stopped (or long done) and run again from the start
                // The ticks up to here add up to about 6.5 s outside the pause and the longest
                // finite case lasts 1.0 s, so those actions are stopped when no longer running and
                // must still start afresh.
                node->stopAction(direct.action);
                twin->stopAction(plain.action);
                node->runAction(direct.action);
                twin->runAction(plain.action);
            }
            director()->tick(dts[tick % std::size(dts)]);
            ASSERT_TRUE(sameState(node, twin)) << "tick " << tick;
            // Catches a side that finishes an action a tick early or late even when the node's
            // values already agree.
            ASSERT_EQ(node->getNumberOfRunningActions(), twin->getNumberOfRunningActions())
                << "tick " << tick;
            ASSERT_EQ(direct.timed->getElapsed(), plain.timed->getElapsed()) << "tick " << tick;
            ASSERT_EQ(directCalls, plainCalls) << "tick " << tick;
        }
        node->stopAllActions();
        twin->stopAllActions();
        EXPECT_EQ(direct.timed->getElapsed(), plain.timed->getElapsed());
        twin->removeFromParent();
    }
}

// A node with a percentage; below `removeBelow` it takes itself off its parent and goes on
// reading itself.
class Dial : public Node, public Percentage {
  public:
    void setPercentage(float p) override {
        // After the removal the node goes on to read its name and write its percentage, so whoever
        // steps it must hold it until this method returns. The parent check limits the removal to
        // once.
        if (p < removeBelow && getParent() != nullptr) {
            removeFromParent();
            *seenAfterRemoval = getName();
        }
        percentage_ = p;
    }
    float getPercentage() const override { return percentage_; }
    // The default lies below the 0 to 100 range used here, so an ordinary dial never removes
    // itself.
    float removeBelow = -1.0f;
    // Borrowed, and must be set whenever removeBelow is raised, because the setter writes through
    // it. The text lives outside the dial so that it can be read once the dial is gone.
    std::string* seenAfterRemoval = nullptr;

  private:
    float percentage_ = 0.0f;
};

// A progress restarted by its call against the same run wrapped in a spawn of its own class;
// and a dial whose own setPercentage removes it while it steps.
TEST_F(ActionTest, ProgressMatchesItsWrappedTwinAndKeepsItsNodeAliveInTheCall) {
    auto* direct = makeAutoreleased<Dial>();
    auto* twin = makeAutoreleased<Dial>();
    scene->addChild(direct);
    scene->addChild(twin);
    int directCalls = 0;
    int plainCalls = 0;
    auto* directSequence = Sequence::create(ProgressFromTo::create(0.5f, 100.0f, 0.0f),
                                            CallFunc::create([&] { ++directCalls; }));
    auto* plainSequence =
        Sequence::create(ObjectsSpawn::around(ProgressFromTo::create(0.5f, 100.0f, 0.0f)),
                         CallFunc::create([&] { ++plainCalls; }));
    direct->runAction(RepeatForever::create(directSequence));
    twin->runAction(RepeatForever::create(plainSequence));
    const float dts[] = {1.0f / 60, 1.0f / 60, 1.0f / 30, 0.007f, 1.0f / 60, 0.3f, 1.0f / 60};
    for (int tick = 0; tick < 200; ++tick) {
        director()->tick(dts[tick % std::size(dts)]);
        ASSERT_EQ(direct->getPercentage(), twin->getPercentage()) << "tick " << tick;
        ASSERT_EQ(directSequence->getElapsed(), plainSequence->getElapsed()) << "tick " << tick;
        ASSERT_EQ(directCalls, plainCalls) << "tick " << tick;
    }
    // Guards against two progresses that agree because neither restarts. The ticks add up to about
    // 11.5 s, or some 22 rounds of 0.5 s, so the bound leaves a wide margin.
    EXPECT_GT(directCalls, 10);

    for (const bool endless : {false, true}) {
        SCOPED_TRACE(endless ? "endless" : "on its own");
        std::string seen;
        auto* doomed = makeAutoreleased<Dial>();
        doomed->setName("doomed");
        doomed->removeBelow = 50.0f;
        doomed->seenAfterRemoval = &seen;
        scene->addChild(doomed);
        ActionInterval* progress = ProgressFromTo::create(1.0f, 100.0f, 0.0f);
        doomed->runAction(endless ? static_cast<Action*>(RepeatForever::create(progress))
                                  : progress);
        // Counted after the dial was added, since the two earlier dials are still in the scene;
        // the test needs only the drop by one.
        const std::size_t children = scene->getChildrenCount();
        // Halfway down the dial removes itself, and nothing else holds it.
        advance(1.0f);
        EXPECT_EQ(scene->getChildrenCount(), children - 1);
        EXPECT_EQ(seen, "doomed");
    }
}

TEST_F(ActionTest, RunningAnActionTwiceIsRefused) {
    // Must exist before the misuse below so that both reports, one for the busy action and one for
    // the null, are counted.
    ProgrammingErrorRecorder errors;
    Action* action = node->runAction(MoveBy::create(1.0f, {1, 0}));
    Node* other = Node::create();
    scene->addChild(other);
    EXPECT_EQ(other->runAction(action), nullptr);
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    EXPECT_EQ(errors.count(), 2u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    // The refused call must leave the first run as it was, still bound to its own node.
    EXPECT_EQ(action->getTarget(), node);
}

// Many nodes whose actions stop other actions and remove other nodes while the pass runs:
// the books must balance and nothing may touch freed memory (ASan).
TEST_F(ActionTest, RandomRemovalsDuringThePassKeepTheBooksStraight) {
    // A fixed seed makes a failing run repeatable, and it is printed with the failure.
    constexpr std::uint32_t kSeed = 20240601;
    seedRandom(kSeed);
    // These pointers own nothing. They are good until the first tick; after that the calls may
    // have removed any of the nodes, so the count at the end walks the scene's children instead.
    std::vector<Node*> nodes;
    for (int i = 0; i < 200; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        nodes.push_back(n);
    }
    for (Node* n : nodes) {
        // May be the node's own index, so some calls remove or stop the very node they run on.
        const int victim = random(0, 199);
        const bool removeNode = randomCoin() == 1;
        n->runAction(MoveBy::create(0.05f * random(1, 20), {1, 0}));
        n->runAction(Sequence::create(DelayTime::create(0.05f * random(0, 20)),
                                      CallFunc::create([this, victim, removeNode] {
                                          // Looked up by tag when the call runs, not captured as a
                                          // pointer, because an earlier call may already have
                                          // removed the victim. A null result is therefore normal.
                                          Node* other = scene->getChildByTag(victim);
                                          if (other == nullptr) {
                                              return;
                                          }
                                          if (removeNode) {
                                              other->removeFromParent();
                                          } else {
                                              other->stopAllActions();
                                          }
                                      })));
    }
    // Tags can be set after the actions are queued because no call runs before the first tick.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->setTag(static_cast<int>(i));
    }
    // Moves and delays last 1.0 s at most, so every action is over by now. An entry left behind
    // for a removed node would show in the manager's count but not in the sum over the remaining
    // children.
    test::advance(1.5f);
    std::size_t counted = 0;
    for (Node* n : scene->getChildren()) {
        counted += n->getNumberOfRunningActions();
    }
    EXPECT_EQ(director()->getActionManager()->getActionCount(), counted) << "seed " << kSeed;
    // The fixture's own node is a child too, so the scene began with 201. Fewer than 200 means at
    // least two removals took place and the test did exercise that branch.
    EXPECT_LT(scene->getChildrenCount(), 200u) << "seed " << kSeed;
}

}  // namespace
}  // namespace engine

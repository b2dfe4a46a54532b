/*
 * Checks how nodes behave as a tree: child order, lookup, geometry, inherited colour, life on and
 * off the stage, and which tree edits are refused. Tests that need a stage start with runScene()
 * and then move virtual time by tickFrames or advance, so actions and timers progress by known
 * amounts. A created node's first reference belongs to the autorelease pool, and its parent holds
 * another. Tests that read a node after removing it keep a RefPtr to it.
 */
#include "engine/core/Node.h"

#include "engine/core/Actions.h"
#include "engine/core/Scene.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VirtualTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using test::advance;
using test::EngineTest;
using test::ProgrammingErrorRecorder;
using test::tickFrames;

void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

class NodeTest : public EngineTest {};

TEST_F(NodeTest, ChildrenDrawInZOrderThenInsertionOrder) {
    Node* parent = Node::create();
    std::vector<Node*> made;
    for (int z : {5, 0, 5, -1, 0}) {
        Node* child = Node::create();
        parent->addChild(child, z);
        made.push_back(child);
    }
    // Equal z values keep insertion order: -1 is made[3], the two zeros are made[1] then made[4],
    // the two fives made[0] then made[2].
    EXPECT_EQ(parent->getChildren(),
              (std::vector<Node*>{made[3], made[1], made[4], made[0], made[2]}));
    // A child whose z changes goes after its new equals.
    made[0]->setLocalZOrder(0);
    // made[0] moves from first of the fives to last of the zeros, which is the same place in the
    // list, so the expected order is unchanged.
    EXPECT_EQ(parent->getChildren(),
              (std::vector<Node*>{made[3], made[1], made[4], made[0], made[2]}));
    made[1]->setLocalZOrder(5);
    EXPECT_EQ(parent->getChildren(),
              (std::vector<Node*>{made[3], made[4], made[0], made[2], made[1]}));
}

TEST_F(NodeTest, LookupByNameAndTagSearchesDirectChildrenOnly) {
    Node* root = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    root->addChild(child, 0, "child");
    child->addChild(grandchild, 0, "deep");
    child->setTag(7);
    EXPECT_EQ(root->getChildByName("child"), child);
    EXPECT_EQ(root->getChildByName("deep"), nullptr);
    EXPECT_EQ(root->getChildByTag(7), child);
    EXPECT_EQ(root->getChildByTag(-1), nullptr);
    EXPECT_EQ(grandchild->getTag(), Node::kInvalidTag);
}

TEST_F(NodeTest, UserObjectIsRetainedAndReplaced) {
    Node* node = Node::create();
    Node* first = Node::create();
    node->setUserObject(first);
    // One reference is from creation and one is taken by the node; clearing the user object gives
    // back only the second.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    node->setUserObject(nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(node->getUserObject(), nullptr);
}

TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndClockwiseRotation) {
    Node* node = Node::create();
    node->setContentSize({100, 50});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(200, 300);
    Rect box = node->getBoundingBox();
    // The anchor sits at half the size, (50, 25), so the lower-left corner is (200 - 50, 300 - 25)
    // = (150, 275).
    EXPECT_EQ(box, Rect(150, 275, 100, 50));

    node->setScale(2.0f, 0.5f);
    box = node->getBoundingBox();
    EXPECT_NEAR(box.size.width, 200, 1e-3f);
    EXPECT_NEAR(box.size.height, 25, 1e-3f);

    // 90 degrees clockwise: the right-pointing x axis now points down.
    node->setScale(1.0f);
    node->setRotation(90);
    box = node->getBoundingBox();
    EXPECT_NEAR(box.size.width, 50, 1e-3f);
    EXPECT_NEAR(box.size.height, 100, 1e-3f);
    // Local (100, 25) lies 50 to the right of the anchor point (50, 25). Turned clockwise it lies
    // 50 below the position, at (200, 300 - 50).
    const Vec2 rightMiddle = node->getNodeToParentTransform().apply({100, 25});
    expectNear(rightMiddle, {200, 250});
}

TEST_F(NodeTest, WorldTransformsChainThroughParentsAndInvert) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2.0f);
    Node* child = Node::create();
    child->setPosition(10, 20);
    child->setRotation(30);
    parent->addChild(child);

    // The child's origin is scaled by the parent, then moved: 100 + 2 * 10 = 120 and 100 + 2 * 20
    // = 140. The child's own rotation turns about this point and leaves it in place.
    expectNear(child->convertToWorldSpace({0, 0}), {120, 140});
    const Vec2 world{155.0f, 177.0f};
    expectNear(child->convertToWorldSpace(child->convertToNodeSpace(world)), world);
    expectNear(parent->convertToNodeSpace({120, 140}), {10, 20});
    // The child has no content size yet, so even a point beside its origin is outside.
    EXPECT_FALSE(child->containsWorldPoint({120.5f, 140.5f}));
    child->setContentSize({10, 10});
    child->setRotation(0);
    // With size 10 and the parent's scale of 2, the box runs from (120, 140) to (140, 160) in
    // world space; x = 121 is inside it and x = 119 is left of it.
    EXPECT_TRUE(child->containsWorldPoint({121, 141}));
    EXPECT_FALSE(child->containsWorldPoint({119, 141}));
}

TEST_F(NodeTest, ColourAndOpacityCascadeOnlyFromCascadingParents) {
    Node* grandparent = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    grandparent->addChild(parent);
    parent->addChild(child);
    grandparent->setOpacity(128);
    grandparent->setColor({255, 0, 128});
    parent->setOpacity(255);
    child->setOpacity(255);

    // Plain nodes do not cascade.
    EXPECT_EQ(parent->getDisplayedOpacity(), 255);
    EXPECT_EQ(parent->getDisplayedColor(), Color3B::WHITE);

    // Switching the cascade on after the values were set must update the parent at once: 128 * 255
    // / 255 stays 128, and white takes on the grandparent's colour.
    grandparent->setCascadeOpacityEnabled(true);
    grandparent->setCascadeColorEnabled(true);
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);
    EXPECT_EQ(parent->getDisplayedColor(), Color3B({255, 0, 128}));
    // The parent does not cascade, so the child shows its own values.
    EXPECT_EQ(child->getDisplayedOpacity(), 255);

    parent->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    // The parent itself displays 128, so the child gets 128 * 128 / 255 = 64.25, stored as 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndTimersOfTheWholeSubtree) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    // Removal drops the scene's reference to the parent, so these handles keep both nodes readable
    // afterwards.
    RefPtr<Node> keepParent(parent);
    RefPtr<Node> keepChild(child);
    int fired = 0;
    child->runAction(MoveBy::create(1.0f, {100, 0}));
    child->schedule([&fired](float) { ++fired; }, "tick", 0.0f, kRepeatForever, 0.0f);
    parent->runAction(RotateBy::create(1.0f, 90));
    tickFrames(1);
    ASSERT_EQ(fired, 1);

    parent->removeFromParent();
    EXPECT_EQ(parent->getParent(), nullptr);
    EXPECT_EQ(parent->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("tick"));
    // Taken after the removal, since the first tick may already have moved the child; later ticks
    // must not change it.
    const Vec2 where = child->getPosition();
    tickFrames(5);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(child->getPosition(), where);
}

TEST_F(NodeTest, RemovalWithoutCleanupKeepsActionsForReuse) {
    Scene* scene = runScene();
    Node* node = Node::create();
    scene->addChild(node);
    RefPtr<Node> keep(node);
    node->runAction(MoveBy::create(1.0f, {60, 0}));
    node->removeFromParentAndCleanup(false);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_FALSE(node->isRunning());
    // Off stage it is frozen; back on stage it goes on.
    tickFrames(10);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f);
    scene->addChild(node);
    tickFrames(10);
    // 60 units in one second over 10 ticks of 1/60 s gives 10; the ten ticks off stage add
    // nothing.
    EXPECT_NEAR(node->getPositionX(), 10.0f, 1e-3f);
}

TEST_F(NodeTest, RemoveAllChildrenReleasesThemAndRunsTheirExitEvents) {
    Scene* scene = runScene();
    std::vector<RefPtr<Node>> kept;
    for (int i = 0; i < 3; ++i) {
        Node* child = Node::create();
        scene->addChild(child);
        kept.emplace_back(child);
        EXPECT_TRUE(child->isRunning());
    }
    // Drops the creation references, leaving one held by the scene and one by kept, so a count of
    // 1 after removal shows that the scene let go.
    PoolManager::drain();
    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    for (const RefPtr<Node>& child : kept) {
        EXPECT_FALSE(child->isRunning());
        EXPECT_EQ(child->getParent(), nullptr);
        EXPECT_EQ(child->getReferenceCount(), 1u);
    }
}

TEST_F(NodeTest, ChildAddedToARunningNodeEntersTheStage) {
    Scene* scene = runScene();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    child->addChild(grandchild);
    EXPECT_FALSE(grandchild->isRunning());
    // Entering the stage runs down the subtree, so the grandchild starts running although only its
    // parent is added here.
    scene->addChild(child);
    EXPECT_TRUE(child->isRunning());
    EXPECT_TRUE(grandchild->isRunning());
}

TEST_F(NodeTest, ProgrammingErrorsInTheTreeAreRefused) {
    ProgrammingErrorRecorder errors;
    Node* root = Node::create();
    Node* child = Node::create();
    Node* other = Node::create();
    root->addChild(child);

    struct Case {
        const char* what;
        Node* parent;
        Node* child;
    };
    // The second and fourth cases rely on child already being under root.
    const Case cases[] = {
        {"null child", root, nullptr},
        {"child that already has a parent", other, child},
        {"node to itself", root, root},
        {"ancestor to its descendant", child, root},
    };
    for (const Case& c : cases) {
        errors.clear();
        c.parent->addChild(c.child);
        EXPECT_EQ(errors.count(), 1u) << c.what;
    }
    // A refused call must leave the tree as it was, with child under root and nothing else linked.
    EXPECT_EQ(child->getParent(), root);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(root->getChildrenCount(), 1u);
}

TEST_F(NodeTest, PauseHoldsOnlyTheNodesOwnActionsAndTimers) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    parent->runAction(MoveBy::create(1.0f, {60, 0}));
    child->runAction(MoveBy::create(1.0f, {60, 0}));
    parent->pause();
    EXPECT_TRUE(parent->isPaused());
    EXPECT_FALSE(child->isPaused());
    advance(0.5f);
    EXPECT_FLOAT_EQ(parent->getPositionX(), 0.0f);
    EXPECT_NEAR(child->getPositionX(), 30.0f, 1e-3f);
    parent->resume();
    advance(0.5f);
    // The half second spent paused is not made up: only the time after resume counts, 60 * 0.5 =
    // 30.
    EXPECT_NEAR(parent->getPositionX(), 30.0f, 1e-3f);
}

TEST_F(NodeTest, NodesThatNeverEnteredTheStageRunTheirActions) {
    // Never having been on stage differs from having left it: this action runs, while a node
    // removed without cleanup stays frozen.
    RefPtr<Node> loose(Node::create());
    loose->runAction(MoveTo::create(0.5f, {10, 0}));
    advance(0.5f);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 10.0f);
}

TEST_F(NodeTest, KindNames) {
    EXPECT_STREQ(Node::create()->kindName(), "Node");
    EXPECT_STREQ(Scene::create()->kindName(), "Scene");
    EXPECT_STREQ(Layer::create()->kindName(), "Layer");
}

}  // namespace
}  // namespace engine

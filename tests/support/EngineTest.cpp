/*
 * Builds and dismantles the engine state the fixtures run on. SetUp must attach the view before a
 * scene runs, and NodeOnStageTest relies on the base SetUp for that.
 */
#include "tests/support/EngineTest.h"

#include "engine/core/Random.h"
#include "engine/core/View.h"
#include "engine/core/WallClock.h"
#include "tests/support/VirtualTime.h"

namespace engine::test {

// The handler keeps a pointer to this recorder, hence no copying. Nested recorders must end in
// reverse order, since each one puts back the handler it found.
ProgrammingErrorRecorder::ProgrammingErrorRecorder()
    : previous_(setProgrammingErrorHandler(
          [this](std::string_view what) { messages_.emplace_back(what); })) {}

ProgrammingErrorRecorder::~ProgrammingErrorRecorder() {
    setProgrammingErrorHandler(std::move(previous_));
}

void EngineTest::SetUp() {
    Director::resetInstance();
    View* view = View::create(kFrameWidth, kFrameHeight);
    view->setDesignResolutionSize(kFrameWidth, kFrameHeight, ResolutionPolicy::FIXED_WIDTH);
    Director::getInstance()->setView(view);
    seedRandom(kSeed);
}

void EngineTest::TearDown() {
    Director::resetInstance();
    PoolManager::drain();
    setWallClock(nullptr);
}

Scene* EngineTest::runScene(Scene* scene) {
    if (scene == nullptr) {
        scene = Scene::create();
    }
    director()->runWithScene(scene);
    tickFrames(1);
    return scene;
}

void NodeOnStageTest::SetUp() {
    EngineTest::SetUp();
    scene = runScene();
    node = Node::create();
    scene->addChild(node);
}

}  // namespace engine::test

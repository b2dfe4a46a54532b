/*
 * Starts a headless game for each test, puts screens on its stage and finds nodes on them. A test
 * may launch again, which replaces the engine, so screens and nodes taken before must not be used
 * afterwards. Opening or showing a screen ticks two frames before the running screen is read.
 * Lookups go to whichever screen is running at that moment.
 */
#include "tests/screens/ScreenFixture.h"

#include "engine/core/Director.h"
#include "engine/core/WallClock.h"
#include "screens/Navigation.h"
#include "tests/support/VirtualTime.h"

void ScreenFixture::SetUp() {
    launch(640.0f, 1136.0f, "en");
}

void ScreenFixture::TearDown() {
    game_.reset();
    // A test's clock outlives its relaunches, and goes with the test.
    engine::setWallClock(nullptr);
}

void ScreenFixture::launch(float width, float height, const std::string& language) {
    game_.reset();  // the previous engine goes first: one engine at a time
    game_ = std::make_unique<HeadlessGame>(width, height, language);
    // The recorders belong to the engine just built, so the pointers are fetched anew on each
    // launch.
    ads_ = game_->ads();
    audio_ = game_->audio();
    urls_ = game_->urls();
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
    // failure.
    ASSERT_TRUE(game_->launched());
}

Screen* ScreenFixture::show(engine::Scene* scene) {
    if (scene == nullptr) {
        return nullptr;
    }
    Screen::pushWithoutTransition(scene);
    engine::test::tickFrames(2);
    return runningScreen();
}

Screen* ScreenFixture::open(const std::string& name) {
    const bool opened = Navigation::openScreen(name);
    EXPECT_TRUE(opened) << "no screen " << name;
    if (!opened) {
        return nullptr;
    }
    engine::test::tickFrames(2);
    return runningScreen();
}

Screen* ScreenFixture::runningScreen() {
    return ::runningScreenOnStack();
}

Screen* runningScreenOnStack() {
    return HeadlessGame::runningScreen();
}

std::size_t ScreenFixture::stackDepth() {
    return engine::Director::getInstance()->getSceneCount();
}

void ScreenFixture::settle() {
    engine::test::advance(1.0f);
}

engine::Node* ScreenFixture::node(const std::string& name) const {
    engine::Node* found = screenNode(name);
    EXPECT_NE(found, nullptr) << "no node " << name << " on the running screen";
    return found;
}

bool ScreenFixture::seen(const engine::Node* node) {
    for (const engine::Node* n = node; n != nullptr; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    // For a null node the loop does not run, and this check gives false.
    return node != nullptr && node->getDisplayedOpacity() > 0;
}

engine::Node* screenNode(const std::string& name) {
    return HeadlessGame::node(name);
}

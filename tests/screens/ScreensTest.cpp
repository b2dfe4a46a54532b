// Every screen the navigation unit opens, at the three shapes and in both languages: it builds
// from its layout, and in each of its resting states shows nothing a player would frown at.
#include <string>

#include "screens/Navigation.h"
#include "tests/screens/ScreenFixture.h"
#include "ui/Screen.h"

namespace {

class ScreensTest : public ScreenFixture {};

TEST_F(ScreensTest, EveryScreenBuildsFromItsLayoutAtEveryShape) {
    for (const ScreenShape& shape : kScreenShapes) {
        for (const std::string& name : Navigation::screenNames()) {
            launch(shape, "en");
            Screen* screen = show(Navigation::createScreenScene(name));
            ASSERT_NE(screen, nullptr) << name << " at " << shape.name;
            EXPECT_NE(screen->getRoot(), nullptr) << name << " at " << shape.name;
        }
    }
}

TEST_F(ScreensTest, EveryRestingStateLooksRightToAPlayer) {
    for (const ScreenStates& screen : restingStates()) {
        for (const RestingState& state : screen.states) {
            for (const ScreenShape& shape : kScreenShapes) {
                for (const char* language : kLanguages) {
                    launch(shape, language);
                    Screen* shown = open(screen.screen);
                    ASSERT_NE(shown, nullptr) << screen.screen;
                    if (state.reach) {
                        state.reach();
                    }
                    Screen* running = runningScreen();
                    ASSERT_NE(running, nullptr) << screen.screen << "/" << state.name;
                    for (const std::string& problem : playerViewProblems(running->getRoot())) {
                        ADD_FAILURE() << screen.screen << "/" << state.name << " at " << shape.name
                                      << " in " << language << ": " << problem;
                    }
                }
            }
        }
    }
}

}  // namespace

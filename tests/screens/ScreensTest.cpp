// Every screen the navigation unit opens, at the three shapes and in both languages: it builds
// from its layout, and in each of its resting states shows nothing a player would frown at.
// One test per screen and shape, so they run side by side.
#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "screens/Navigation.h"
#include "tests/screens/ScreenFixture.h"
#include "ui/Screen.h"
#include "ui/Utilities.h"

namespace {

// Each case is a pair: the screen's name and an index into kScreenShapes.
class ScreensTest : public ScreenFixture,
                    public ::testing::WithParamInterface<std::tuple<std::string, int>> {
  protected:
    const std::string& screen() const { return std::get<0>(GetParam()); }
    const ScreenShape& shape() const { return kScreenShapes[std::get<1>(GetParam())]; }
};

// Builds the scene directly and pushes it, without going through openScreen, and relaunches for
// each language so that nothing carries over.
TEST_P(ScreensTest, BuildsFromItsLayout) {
    for (const char* language : kLanguages) {
        launch(shape(), language);
        Screen* shown = show(Navigation::createScreenScene(screen()));
        ASSERT_NE(shown, nullptr) << screen() << " at " << shape().name << " in " << language;
        EXPECT_NE(shown->getRoot(), nullptr);
    }
}

// Relaunches for every state and language, because reach() expects a screen just opened. Problems
// are added as failures without stopping, so one run lists them all, whereas a screen that does
// not open ends the test.
TEST_P(ScreensTest, EveryRestingStateLooksRightToAPlayer) {
    int states = 0;
    for (const ScreenStates& registered : restingStates()) {
        if (registered.screen != screen()) {
            continue;
        }
        for (const RestingState& state : registered.states) {
            ++states;
            for (const char* language : kLanguages) {
                launch(shape(), language);
                ASSERT_NE(open(screen()), nullptr) << screen();
                if (state.reach) {
                    state.reach();
                }
                // Asked again after reach(), which may have left the screen and opened it anew.
                Screen* running = runningScreen();
                ASSERT_NE(running, nullptr) << screen() << "/" << state.name;
                for (const std::string& problem : playerViewProblems(running->getRoot())) {
                    ADD_FAILURE() << screen() << "/" << state.name << " at " << shape().name
                                  << " in " << language << ": " << problem;
                }
            }
        }
    }
    // Fails when a screen is known to the navigation unit but no test file has registered states
    // for it.
    EXPECT_GT(states, 0) << screen() << " registers no resting states (registerRestingStates)";
}

// With high contrast on, every text of every resting state reads against what is drawn behind
// it: the first state in each of the fourteen themes, the others with the themes taking turns.
TEST_P(ScreensTest, EveryTextReadsInHighContrast) {
    // The three shapes start at themes 0, 5 and 10, so the same state is seen in different themes
    // at different shapes.
    std::size_t turn = static_cast<std::size_t>(std::get<1>(GetParam())) * 5;
    int states = 0;
    for (const ScreenStates& registered : restingStates()) {
        if (registered.screen != screen()) {
            continue;
        }
        for (const RestingState& state : registered.states) {
            std::vector<std::size_t> themes;
            // states counts across all entries for this screen, so only the very first state goes
            // through every theme.
            if (states == 0) {
                for (std::size_t theme = 0; theme < GUIColorTheme::kCombinationCount; ++theme) {
                    themes.push_back(theme);
                }
            } else {
                // The turn moves on once per later state. At the second shape the second state
                // gets theme 5 and the third theme 6; the remainder wraps past the last theme.
                themes.push_back(turn++ % GUIColorTheme::kCombinationCount);
            }
            ++states;
            for (const std::size_t theme : themes) {
                for (const char* language : kLanguages) {
                    launch(shape(), language);
                    // These settings must follow launch, which starts the store and theme anew,
                    // and precede open, so that the screen is built with them.
                    prefs_.setHighContrast(true);
                    prefs_.setColor(static_cast<int>(theme));
                    Utilities::currentColors = GUIColorTheme::validGUIColorCombinations[theme];
                    ASSERT_NE(open(screen()), nullptr) << screen();
                    if (state.reach) {
                        state.reach();
                    }
                    Screen* running = runningScreen();
                    ASSERT_NE(running, nullptr) << screen() << "/" << state.name;
                    for (const std::string& problem : contrastProblems(running->getRoot())) {
                        ADD_FAILURE()
                            << screen() << "/" << state.name << " at " << shape().name << " in "
                            << language << ", theme " << theme << ": " << problem;
                    }
                }
            }
        }
    }
    // Without this, a screen with no registered states would pass with no text looked at.
    EXPECT_GT(states, 0);
}

// Test names may hold only letters, digits and underscores, so other characters are replaced:
// "stats" at the first shape becomes "stats_540x960".
std::string caseName(const ::testing::TestParamInfo<std::tuple<std::string, int>>& info) {
    std::string name = std::get<0>(info.param) + "_" + kScreenShapes[std::get<1>(info.param)].name;
    for (char& c : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

// Range leaves out its end, so the indices are 0, 1 and 2. The end must change along with the
// number of entries in kScreenShapes.
INSTANTIATE_TEST_SUITE_P(Screens, ScreensTest,
                         ::testing::Combine(::testing::ValuesIn(Navigation::screenNames()),
                                            ::testing::Range(0, 3)),
                         caseName);

}  // namespace

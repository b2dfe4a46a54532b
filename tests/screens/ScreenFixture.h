// The fixture of the screen tests: a fresh engine launched exactly as the game launches
// (AppDelegate: search paths, resolution set, screen ratio, first run) on a frame of a chosen
// shape and language, with an in-memory store and recorders for sound, adverts and URLs.
// Screens are then opened through the navigation unit and driven by real touches
// (tests/support/Input.h) and virtual time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backend/headless/RecordingAds.h"
#include "engine/backend/headless/RecordingAudioPlayer.h"
#include "engine/backend/headless/RecordingUrlOpener.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "progress/GUIColor.h"
#include "progress/PlayerPrefs.h"
#include "tests/screens/HeadlessGame.h"
#include "ui/Screen.h"

// The three shapes every screen is looked at in: a small phone, a tall phone, a tablet.
struct ScreenShape {
    const char* name;
    float width;
    float height;
};
inline constexpr ScreenShape kScreenShapes[] = {
    {"540x960", 540.0f, 960.0f},
    {"720x1560", 720.0f, 1560.0f},
    {"1536x2048", 1536.0f, 2048.0f},
};
inline constexpr const char* kLanguages[] = {"en", "es"};

class ScreenFixture : public ::testing::Test {
  protected:
    // Launches at 640 x 1136 in English.
    void SetUp() override;
    void TearDown() override;

    // A fresh engine launched like the game on a frame of that size and language; the first
    // scene is an empty one. The store, the recorders and the theme start anew.
    void launch(float width, float height, const std::string& language = "en");
    void launch(const ScreenShape& shape, const std::string& language) {
        launch(shape.width, shape.height, language);
    }

    // Pushes scene with no transition and ticks until it is on stage; the screen it holds,
    // nullptr when scene is nullptr.
    Screen* show(engine::Scene* scene);
    // The navigation unit's screen of that name as --open shows it (Navigation::openScreen).
    Screen* open(const std::string& name);
    // The screen of the running scene (the first Screen child), nullptr when there is none.
    static Screen* runningScreen();
    // How many scenes are on the stack.
    static std::size_t stackDepth();
    // Lets a scene move (transition) finish: 1 s of virtual time.
    static void settle();

    // A node of the running screen by name; fails the test when missing.
    engine::Node* node(const std::string& name) const;
    template <class T>
    T* node(const std::string& name) const {
        auto* found = dynamic_cast<T*>(node(name));
        EXPECT_NE(found, nullptr) << name << " is not of the asked kind";
        return found;
    }

    // Whether a node and all its ancestors are visible and its displayed opacity is above 0.
    static bool seen(const engine::Node* node);

    PlayerPrefs prefs_;
    engine::headless::RecordingAudioPlayer* audio_ = nullptr;  // owned by the engine
    engine::headless::RecordingAds* ads_ = nullptr;            // owned by the engine
    engine::headless::RecordingUrlOpener* urls_ = nullptr;     // owned by the engine

  private:
    std::unique_ptr<HeadlessGame> game_;
};

// The screen of the running scene, nullptr when there is none.
Screen* runningScreenOnStack();
// A node of the running screen by name, nullptr when there is none (for code outside a
// fixture, such as the resting states below).
engine::Node* screenNode(const std::string& name);

// --- what a player would see ----------------------------------------------------------------
// The height a label's letters are drawn at, in design units (0 for a node that is no label).
float drawnTextSize(const engine::Node* label);
// The problems a player would frown at on the running screen, one line each: a visible label
// outside its parent or outside the visible window, two reachable buttons that overlap, a
// reachable button smaller than 88 x 88 design units (the height scaled by the screen ratio
// where the layout is squeezed to a short screen), a label not under a blocker whose letters
// are drawn less than 24 design units high. Empty when all is well.
std::vector<std::string> playerViewProblems(engine::Node* root);
// The labels of the running screen whose letters, as drawn, fall short of the contrast a
// reader needs against what is drawn behind them: 4.5:1, or 3:1 for letters drawn 24 design
// units high or more. The screen is drawn twice, with and without its labels; a label's
// letters are its pixels that differ, and each colour behind a tenth of them or more counts.
std::vector<std::string> contrastProblems(engine::Node* root);

// The resting states of one screen that the player-view test goes over: each reach() starts
// from the screen just opened (launched fresh, the screen shown) and brings it to that state.
struct RestingState {
    std::string name;
    std::function<void()> reach;  // empty: the state right after opening
};
struct ScreenStates {
    std::string screen;  // a name of Navigation::screenNames()
    std::vector<RestingState> states;
};
// Screen test files register their screen's resting states at static initialisation:
//   const bool kRegistered = registerRestingStates({"shop", {{"offers", {}}, ...}});
bool registerRestingStates(ScreenStates states);
const std::vector<ScreenStates>& restingStates();

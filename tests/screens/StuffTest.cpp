// The your-stuff screen on its real layout: the records and amounts it shows, the battery
// countdown, the shop button held until the screen enters the stage again, and the ranking,
// missions and medal buttons that open the statistics, the daily challenge and the achievements.
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "screens/Navigation.h"
#include "tests/progress/FakeWallClock.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/Input.h"
#include "tests/support/VirtualTime.h"
#include "ui/EnergyCountdown.h"
#include "ui/Utilities.h"

namespace {

using engine::headless::RecordingAudioPlayer;
using engine::test::advance;
using engine::test::pressBack;
using engine::test::tapNode;

// Fits a 32-bit int (below 2,147,483,647), so the cast in openStuff() keeps the value whole.
constexpr std::int64_t kNow = 1'800'000'000;

class StuffTest : public ScreenFixture {
  protected:
    // The player's progress, then the screen pushed over a stand-in of the main menu.
    Screen* openStuff(int energy, int purchased, int secondsSinceLastBattery = 0) {
        // Progress is written before the screen opens, because the labels are filled from it on
        // entry.
        prefs_.setEnergy(energy);
        // addPurchasedEnergy() takes a change, not a total, so the difference sets the wanted
        // amount: with 3 held and 0 wanted it adds -3.
        prefs_.addPurchasedEnergy(purchased - prefs_.getPurchasedEnergy());
        // Moves the reference back instead of the clock forward: 100 here leaves 800 s of a 900 s
        // period.
        prefs_.setTime(static_cast<int>(kNow - secondsSinceLastBattery));
        menu_ = engine::Scene::create();
        // The menu has to be on the stack first, so that leaving the screen has a scene to return
        // to.
        Screen::pushWithoutTransition(menu_);
        engine::test::tickFrames(2);
        Navigation::openStuff();
        // The push's fade is over; the countdown's first tick after the one on entry is not.
        advance(0.75f);
        Screen* screen = runningScreen();
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    // Looks the label up on each call, so no pointer is kept across a rebuild of the layout.
    std::string text(const std::string& name) const {
        return node<engine::BitmapText>(name)->getString();
    }

    // The countdown's tick is scheduled on the root of the layout. The running screen is
    // dereferenced directly, so call this only while a Screen is on stage.
    bool ticking() const {
        return runningScreen()->getRoot()->isScheduled(EnergyCountdown::kTimerKey);
    }

    // Counts from the last clear() of the recorder; a test that wants only its own sounds clears
    // it first.
    int effectCount() const {
        return static_cast<int>(audio_->callsOf(RecordingAudioPlayer::Op::PlayEffect).size());
    }

    // Gives the file name without folders, or an empty string when nothing was played. With no
    // slash in the path, npos + 1 wraps to 0 and the whole path is kept.
    std::string lastEffect() const {
        const auto calls = audio_->callsOf(RecordingAudioPlayer::Op::PlayEffect);
        return calls.empty() ? std::string()
                             : calls.back().path.substr(calls.back().path.find_last_of('/') + 1);
    }

    // Ticking the Director does not move this clock, so a test that lets time pass advances both.
    FakeWallClock clock_{kNow};
    engine::Scene* menu_ = nullptr;  // on the stack
};

TEST_F(StuffTest, LabelsShowRecordsAndAmounts) {
    struct Case {
        const char* name;
        int energy, purchased, neurons, score, maxLevel;
        const char* energyText;
        bool countdownShown;
    };
    // The battery label shows regular plus purchased energy, and the countdown shows only below
    // five in total. So 4 + 3 gives "x 7" without a countdown although the regular part is not
    // full, while 1 + 3 gives "x 4" with one.
    const Case cases[] = {
        {"never played", 2, 0, 10, 0, 0, "x 2", true},
        {"four and three purchased", 4, 3, 120, 1250, 12, "x 7", false},
        {"full", 5, 0, 9999, 31337, 48, "x 5", false},
        {"four in total", 1, 3, 0, 7, 1, "x 4", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch(640.0f, 1136.0f, "en");
        prefs_.setNeurons(c.neurons);
        prefs_.setGeneralScore(c.score);
        prefs_.setMaxLevel(c.maxLevel);
        openStuff(c.energy, c.purchased);

        EXPECT_EQ(text("Text_Stuff"), "Your Stuff");
        EXPECT_EQ(text("Text_Atras"), "Back");
        EXPECT_EQ(text("Text_Store"), "Store");
        EXPECT_EQ(text("Text_Marca1"), "Best quick game");
        EXPECT_EQ(text("Text_Marca3"), std::to_string(c.score));
        EXPECT_EQ(text("Text_Marca2"), "Highest level: " + std::to_string(c.maxLevel));
        EXPECT_EQ(text("Texto_Tienes_Energia"), c.energyText);
        EXPECT_EQ(text("Texto_Tienes_Neuronas"), "x " + std::to_string(c.neurons));
        EXPECT_EQ(seen(node("Texto_Tiempo")), c.countdownShown);
        EXPECT_EQ(ticking(), c.countdownShown);
        // A hidden countdown must also be empty, so no old time can appear when it is shown again.
        if (!c.countdownShown) {
            EXPECT_EQ(text("Texto_Tiempo"), "");
        }
        // The amounts grow to the right from their places beside the icons.
        EXPECT_EQ(node("Texto_Tienes_Energia")->getAnchorPoint(), engine::Vec2(0.0f, 0.5f));
    }
}

TEST_F(StuffTest, FullRegularEnergyStopsTheClock) {
    // The reference starts 300 s back, so the 0 expected below proves that it was cleared on the
    // way in.
    openStuff(5, 0, 300);
    EXPECT_EQ(prefs_.getTime(), 0);
    EXPECT_FALSE(node<engine::Widget>("Texto_Tiempo")->isEnabled());
    EXPECT_EQ(node("Texto_Tiempo")->getOpacity(), 0);
    EXPECT_FALSE(ticking());
}

TEST_F(StuffTest, CountdownTicksAndABatteryArrives) {
    // Three batteries, 100 s into the period: 13 m : 20 s to go.
    openStuff(3, 0, 100);
    EXPECT_EQ(text("Texto_Tiempo"), "13 m : 20 s");
    EXPECT_TRUE(seen(node("Texto_Proxima_Pila"))) << "the countdown says what it counts";
    EXPECT_TRUE(ticking());

    clock_.advance(1);
    // These 15 ticks complete, with the 45 in openStuff(), one second of virtual time, so one
    // countdown step falls due.
    advance(0.25f);
    EXPECT_EQ(text("Texto_Tiempo"), "13 m : 19 s");

    // The rest of the period passes while the screen is shown.
    clock_.advance(799);
    // 100 + 1 + 799 s make the full 900 s period. The wall clock alone changes nothing on screen;
    // the countdown has to tick to notice the battery.
    advance(1.0f);
    advance(1.0f);
    EXPECT_EQ(prefs_.getEnergy(), 4);
    EXPECT_EQ(text("Texto_Tienes_Energia"), "x 4");
    // Four is still below five, so the next period is counted at once.
    EXPECT_TRUE(ticking());
}

TEST_F(StuffTest, ShopButtonOpensOneShopAndWaitsForTheReturn) {
    // Two batteries keep the countdown running, so its stop on the way to the shop can be seen.
    Screen* stuff = openStuff(2, 0, 60);
    const std::size_t depth = stackDepth();
    auto* shopButton = node<engine::Widget>("Panel_Tienda");

    tapNode(shopButton);
    EXPECT_FALSE(shopButton->isEnabled());
    // Checked before settle(), while the running screen is still this one.
    EXPECT_FALSE(ticking());
    tapNode(shopButton);  // a second touch before the shop is on stage
    settle();
    EXPECT_EQ(stackDepth(), depth + 1) << "one shop";
    EXPECT_NE(runningScreen(), stuff);
    EXPECT_EQ(effectCount(), 1);

    // Bought in the shop: three batteries and some Rodude.
    prefs_.addPurchasedEnergy(3);
    prefs_.setNeurons(42);
    Screen::back();
    settle();

    // Stops the test here on failure, since the lookups below read from the running screen.
    ASSERT_EQ(runningScreen(), stuff);
    // Looked up again instead of reusing shopButton, because the screen builds its layout anew on
    // entry and the old node may be gone.
    EXPECT_TRUE(node<engine::Widget>("Panel_Tienda")->isEnabled());
    EXPECT_EQ(text("Texto_Tienes_Energia"), "x 5");
    EXPECT_EQ(text("Texto_Tienes_Neuronas"), "x 42");
    EXPECT_FALSE(ticking()) << "five in total: no countdown";
    int roots = 0;
    // A rebuild that kept the former layout would leave two children named "root" under the
    // screen.
    for (engine::Node* child : stuff->getChildren()) {
        roots += child->getName() == "root" ? 1 : 0;
    }
    EXPECT_EQ(roots, 1) << "one copy of the layout";
}

TEST_F(StuffTest, MissionsAndMedalOpenTheDailyChallengeAndTheAchievements) {
    Screen* stuff = openStuff(5, 15);
    const std::size_t depth = stackDepth();
    // Both buttons are tried on one screen, so the second pass also shows that the buttons work
    // again after a return.
    for (const auto& [button, title] : {std::pair{"Panel_Mission", "Daily challenge"},
                                        std::pair{"Panel_Achivment", "Achievements"}}) {
        SCOPED_TRACE(button);
        tapNode(node(button));
        settle();
        EXPECT_EQ(lastEffect(), "ButtonMono.wav");
        EXPECT_EQ(stackDepth(), depth + 1);
        EXPECT_EQ(text("Text_Titulo"), title);
        pressBack();
        settle();
        EXPECT_EQ(runningScreen(), stuff);
    }
}

TEST_F(StuffTest, TheRankingButtonOpensTheStatistics) {
    Screen* stuff = openStuff(5, 15);
    const std::size_t depth = stackDepth();
    tapNode(node("Panel_Ranking"));
    // Sixty ticks carry the transition through, so the new screen is the running one when it is
    // checked.
    advance(1.0f);
    EXPECT_EQ(lastEffect(), "ButtonMono.wav");
    EXPECT_NE(runningScreen(), stuff);
    EXPECT_EQ(stackDepth(), depth + 1);
    EXPECT_EQ(text("Text_Stats"), "Statistics");
    pressBack();
    advance(1.0f);
    EXPECT_EQ(runningScreen(), stuff);
}

TEST_F(StuffTest, BackButtonAndBackKeyReturnToTheMenu) {
    // Both ways out must reach the same menu; they differ only in the sound, which the key does
    // not play.
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "back button");
        launch(640.0f, 1136.0f, "en");
        openStuff(3, 0);
        // Drops the sounds made so far, so effectCount() below covers only the leaving.
        audio_->clear();
        const std::size_t depth = stackDepth();
        const std::uint8_t layoutOpacity =
            node<engine::Panel>("Panel_Info")->getBackGroundColorOpacity();
        EXPECT_LT(layoutOpacity, 255);
        // Fetched while the screen is running, since its opacity is read again once leaving has
        // begun.
        engine::Panel* info = node<engine::Panel>("Panel_Info");
        if (byKey) {
            pressBack();
        } else {
            tapNode(node("Panel_Atras"));
        }
        // Leaving: the info card turns opaque as the transition starts.
        engine::test::tickFrames(1);
        // Has to be read before settle(), as the screen leaves the stack during the transition.
        EXPECT_EQ(info->getBackGroundColorOpacity(), 255);
        settle();
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), menu_);
        EXPECT_EQ(stackDepth(), depth - 1);
        EXPECT_EQ(effectCount(), byKey ? 0 : 1);
        if (!byKey) {
            EXPECT_EQ(lastEffect(), "backButtonMono.wav");
        }
    }
}

TEST_F(StuffTest, SpanishCaptions) {
    // A second launch switches the language and also uses a smaller view than the other tests.
    launch(540.0f, 960.0f, "es");
    prefs_.setMaxLevel(9);
    openStuff(5, 15);
    EXPECT_EQ(text("Text_Stuff"), "Tus cosas");
    EXPECT_EQ(text("Text_Marca1"), "Mejor partida rápida");
    EXPECT_EQ(text("Text_Marca2"), "Nivel máximo: 9");
    EXPECT_EQ(text("Text_Atras"), "Atrás");
}

// Back from a screen pushed over it: the screen builds itself again from the progress.
void reenter() {
    // Writing progress does not refresh a shown screen, so a scene is pushed and popped to make it
    // enter again. Each transition gets 60 ticks to finish before the next step.
    Screen::pushWithTransition(engine::Scene::create());
    advance(1.0f);
    Screen::back();
    advance(1.0f);
}

// The initialiser runs during static initialisation, before main(), so the states are registered
// without a test calling for it. The constant only gives the call a place to run.
const bool kRegistered = registerRestingStates(
    {"stuff", {{"full energy", {}}, {"counting down", [] {
                                         // The lambda runs outside the fixture and has no prefs_,
                                         // so it makes its own access to the progress.
                                         PlayerPrefs prefs;
                                         prefs.setEnergy(1);
                                         // Taking away exactly what is held leaves 0 purchased, so
                                         // the total is 1 and below five.
                                         prefs.addPurchasedEnergy(-prefs.getPurchasedEnergy());
                                         prefs.setTime(1);
                                         reenter();
                                     }}}});

}  // namespace

// The main menu on the headless backend: the splash, the idle animations, the quick-game panel
// with its energy display, the help overlay, playing, the other screens and leaving the game.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Transition.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Panel.h"
#include "progress/Energy.h"
#include "progress/GUIColor.h"
#include "screens/Navigation.h"
#include "screens/game/Game.h"
#include "screens/gameover/GameOver.h"
#include "screens/menu/MenuPrincipal.h"
#include "tests/progress/FakeWallClock.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/Input.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualTime.h"
#include "ui/Utilities.h"

namespace {

using engine::test::advance;
using engine::test::tapNode;
using Op = engine::headless::RecordingAudioPlayer::Op;

// The wall clock's fixed start. Tests store energy times as offsets from it, such as kNow - 100,
// so the countdown texts come out exact.
constexpr std::int64_t kNow = 1'800'000'000;
// The splash ends between 1.7 s, when the cover is still enabled in the first test, and 2.35 s,
// when it is disabled.
constexpr float kSplashSeconds = 2.3f;
// Both touchability checks below go over this list, so a button left out of it is tested by
// neither.
const char* const kMenuButtons[] = {"Panel_QuickGame", "Panel_Adventure", "Panel_Cosas",
                                    "Panel_Opciones"};

// Runs virtual time 0.1 s past the end of the splash. A tap before that lands on the cover and the
// button beneath never hears it.
void skipSplash() {
    advance(kSplashSeconds + 0.1f);
}

// Has to run before the first tap on the quick-game button. Otherwise the help overlay opens over
// the panel and takes the next tap, for instance one meant for play.
void markHelpSeen() {
    PlayerPrefs().setBoolTutorialDone(MenuPrincipal::kTutorialKey, true);
}

// Keeps the menu itself at hand, because many checks look at it while the game, the shop or
// another screen is running on top.
class MenuPrincipalTest : public ScreenFixture {
  protected:
    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. The prefs a
    // test wants the menu to open with are set before this call.
    MenuPrincipal* openMenu() {
        auto* menu = dynamic_cast<MenuPrincipal*>(open("menu"));
        EXPECT_NE(menu, nullptr);
        menu_ = menu;
        return menu;
    }
    // A node of the menu, whatever screen runs.
    engine::Node* menuNode(const std::string& name) const {
        // The search starts at the menu's own root instead of the running scene, so it still finds
        // the node when the menu is covered.
        engine::Node* found = Utilities::getChildByNameRecursive(menu_->getRoot(), name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Gives null when the node is missing or is no widget, so callers pass names of widgets.
    engine::Widget* menuWidget(const std::string& name) const {
        return dynamic_cast<engine::Widget*>(menuNode(name));
    }
    // Reads BitmapText labels. Another kind of node gives a text that no expectation matches, so
    // the comparison fails with a readable message.
    std::string text(const std::string& name) const {
        auto* label = dynamic_cast<engine::BitmapText*>(menuNode(name));
        return label == nullptr ? "(not a label)" : label->getString();
    }
    // The effects in the order played, without their folders, since the path depends on where the
    // resources lie. A path with no slash stays whole, because npos + 1 is 0.
    std::vector<std::string> effects() const {
        std::vector<std::string> names;
        for (const auto& call : audio_->callsOf(Op::PlayEffect)) {
            names.push_back(call.path.substr(call.path.find_last_of('/') + 1));
        }
        return names;
    }
    // The countdown ticks on a timer of the menu's root. Opening the panel starts it when energy
    // is short, and closing the panel or playing stops it.
    bool getRootScheduled() const {
        return menu_->getRoot()->isScheduled(EnergyCountdown::kTimerKey);
    }
    // True when all four buttons take touches. It is not the opposite of menuButtonsUntouchable:
    // with two buttons on and two off both return false, so tests expect the one they mean to be
    // true and never negate the other.
    bool menuButtonsTouchable() const {
        for (const char* name : kMenuButtons) {
            if (!menuWidget(name)->isTouchEnabled()) {
                return false;
            }
        }
        return true;
    }
    bool menuButtonsUntouchable() const {
        for (const char* name : kMenuButtons) {
            if (menuWidget(name)->isTouchEnabled()) {
                return false;
            }
        }
        return true;
    }
    // The colour a panel's background shows: the theme's primary for tag 1 when not pressed.
    static engine::Color3B background(engine::Node* node) {
        return dynamic_cast<engine::Panel*>(node)->getBackGroundColor();
    }

    FakeWallClock clock_{kNow};
    // Set by openMenu, so menuNode, menuWidget, text and the touchability checks can be used after
    // that call.
    MenuPrincipal* menu_ = nullptr;
};

// --- start-up ---------------------------------------------------------------------------------

TEST_F(MenuPrincipalTest, TheSplashFadesTheCoverLiftsTheCurtainAndLandsTheLogoOnTheTitle) {
    openMenu();
    engine::Node* cover = node("PanelSplash");
    engine::Node* curtain = node("PanelAnimation");
    engine::Node* splashLogo = node("TextLogoSplash");
    engine::Node* logo = node("Text_Logo");
    const float height = engine::Director::getInstance()->getVisibleSize().height;

    // A bound instead of 255 leaves room for a fade that has already begun.
    EXPECT_GT(cover->getOpacity(), 200);
    EXPECT_EQ(splashLogo->getOpacity(), 0);
    EXPECT_EQ(logo->getOpacity(), 255);
    // The cover takes the touches meant for the buttons beneath it.
    tapNode(node("Panel_QuickGame"));
    EXPECT_FALSE(seen(node("Panel_InfoLevel")));
    EXPECT_TRUE(effects().empty());

    // The steps add up: 0.3, 0.6, 1.7, 2.1, 2.35 and 2.55 s after the opening. Changing one moves
    // every later check.
    advance(0.3f);
    EXPECT_EQ(cover->getOpacity(), 0);
    advance(0.3f);
    EXPECT_EQ(splashLogo->getOpacity(), 255);
    const engine::Vec2 centre = engine::test::centreOf(splashLogo);
    EXPECT_NEAR(centre.y, height / 2, 1.0f) << "the splash logo starts in the middle";

    advance(1.1f);  // 1.7 s: the logo rises, the curtain has not moved yet
    EXPECT_GT(engine::test::centreOf(splashLogo).y, centre.y);
    EXPECT_FLOAT_EQ(curtain->getPositionY(), 0.0f);
    // The cover has been invisible since 0.3 s but stays enabled, and that is what keeps taps off
    // the buttons until the splash is over.
    EXPECT_TRUE(dynamic_cast<engine::Widget*>(cover)->isEnabled());

    advance(0.4f);  // 2.1 s: the curtain is on its way up
    // Strictly between both ends, so a curtain that jumps to its final place in one step fails
    // here.
    EXPECT_GT(curtain->getPositionY(), 0.0f);
    EXPECT_LT(curtain->getPositionY(), height);

    advance(0.25f);  // 2.35 s: the end of the splash
    EXPECT_FLOAT_EQ(curtain->getPositionY(), node("Background")->getPositionY());
    EXPECT_FLOAT_EQ(curtain->getPositionY(), height) << "the curtain leaves by the top";
    EXPECT_FALSE(dynamic_cast<engine::Widget*>(cover)->isEnabled());
    EXPECT_FALSE(dynamic_cast<engine::Widget*>(curtain)->isEnabled());
    EXPECT_EQ(curtain->getOpacity(), 0);
    EXPECT_EQ(splashLogo->getOpacity(), 0);
    EXPECT_EQ(logo->getOpacity(), 255);

    advance(0.2f);  // the hidden splash logo ends its move on the title
    // A position is relative to the parent, hence the middle of the box. The check of the centres
    // after it compares both logos where they appear on the screen.
    const engine::Size box = node("infoBox")->getContentSize();
    EXPECT_FLOAT_EQ(splashLogo->getPositionX(), box.width / 2);
    EXPECT_FLOAT_EQ(splashLogo->getPositionY(), box.height / 2);
    EXPECT_NEAR(engine::test::centreOf(splashLogo).y, engine::test::centreOf(logo).y, 1.0f);

    // The same tap that did nothing at the start of the test.
    tapNode(node("Panel_QuickGame"));
    EXPECT_TRUE(seen(node("Panel_InfoLevel"))) << "after the splash the buttons answer";
}

TEST_F(MenuPrincipalTest, MusicLoopsWithSoundOnIsOnlyPreloadedWithSoundOffAndFadesTo14) {
    for (const bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        // A fresh launch for each pass, so the second menu does not inherit the music or volume of
        // the first.
        launch(640.0f, 1136.0f, "en");
        // Set before the menu opens, because the choice between playing and preloading is made on
        // opening.
        prefs_.sound(sound);
        audio_->clear();
        openMenu();
        const auto plays = audio_->callsOf(Op::PlayMusic);
        const auto preloads = audio_->callsOf(Op::PreloadMusic);
        // Exactly one music call of either kind. If it is the wrong kind, at(0) below throws and
        // the test fails there too.
        ASSERT_EQ(plays.size() + preloads.size(), 1u);
        const auto& call = sound ? plays.at(0) : preloads.at(0);
        EXPECT_NE(call.path.find(MenuPrincipal::kMusic), std::string::npos) << call.path;
        EXPECT_EQ(call.path.front(), '/') << "the full path";
        if (sound) {
            EXPECT_TRUE(call.loop);
        }
        const float start = audio_->getBackgroundMusicVolume();
        advance(0.5f);
        // Half of a one-second linear fade: from a start of 1.0 the volume would be 1.0 + 0.4 *
        // 0.5 = 1.2. The tolerance allows for the size of a frame.
        EXPECT_NEAR(audio_->getBackgroundMusicVolume(), start + (1.4f - start) * 0.5f, 0.05f);
        // Brings the total to 1.1 s, past the end of the fade, so the final volume can be compared
        // exactly.
        advance(0.6f);
        EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 1.4f);
        EXPECT_EQ(audio_->isBackgroundMusicPlaying(), sound);
    }
}

// The four idle animations, each under its key, replayed against the coin flips the shared
// random engine gives for a fixed seed: the flips come in timer order (stuff at 1 s, adventure
// at 3 s, options at 4 s, then every 4 s); the stopwatch needle turns without a flip.
TEST_F(MenuPrincipalTest, IdleAnimationsRunUnderTheirKeysWhenTheirCoinSaysSo) {
    // The node that moves, the key of its timer, and the seconds from the opening to its first
    // coin flip.
    struct Idle {
        const char* node;
        const char* key;
        float firstAt;
    };
    const Idle idles[] = {{"Cosas", "animationStuff", 1.0f},
                          {"Aventura", "animationAdventure", 3.0f},
                          {"Engranaje", "animationOptions", 4.0f}};
    // Six periods of three flips make 18 flips, over 24 s of virtual time.
    constexpr int kPeriods = 6;
    constexpr std::uint32_t kSeed = 99;
    // The flips in the order the timers draw them, and so the moments each animation starts.
    std::vector<float> expected[3];
    // First pass: draws the flips without a menu, to learn what this seed gives. The same seed is
    // set again once the menu is open.
    engine::seedRandom(kSeed);
    int heads = 0;
    for (int period = 0; period < kPeriods; ++period) {
        // Going through the three in this order matches the order in time: flips at 1, 3 and 4 s,
        // then 5, 7 and 8 s. Another order would hand the coins to the wrong animations.
        for (int i = 0; i < 3; ++i) {
            if (engine::randomCoin() == 1) {
                // A heads for the adventure in the third period, for example, gives 3 + 4 * 2 = 11
                // s.
                expected[i].push_back(idles[i].firstAt + 4.0f * static_cast<float>(period));
                ++heads;
            }
        }
    }
    // With all tails nothing would have to move, and with all heads an animation that ignores its
    // coin would pass. Another seed has to satisfy both asserts.
    ASSERT_GT(heads, 0) << "the seed should give both faces";
    ASSERT_LT(heads, 3 * kPeriods) << "the seed should give both faces";

    openMenu();
    for (const Idle& idle : idles) {
        EXPECT_TRUE(node(idle.node)->isScheduled(idle.key)) << idle.key;
    }
    EXPECT_TRUE(node("Aguja")->isScheduled("animationQuick"));
    // Seeded after the opening, so that any numbers drawn while the menu is built do not shift the
    // sequence, and before the first flip at 1 s.
    engine::seedRandom(kSeed);

    // Frame by frame: when each animation starts, and its pose at fixed times after.
    std::vector<float> started[3];
    engine::Node* nodes[3] = {node("Cosas"), node("Aventura"), node("Engranaje")};
    engine::Node* needle = node("Aguja");
    // 24.5 s: just after the last possible start, 4 + 4 * 5 = 24 s, and before the next flip at 25
    // s, which has no expected entry.
    const float end = 4.0f * kPeriods + 0.5f;
    float now = 0.0f;
    for (int frame = 0; now < end; ++frame) {
        engine::test::tickFrames(1);
        now += engine::test::kTickSeconds;
        for (int i = 0; i < 3; ++i) {
            const bool running = nodes[i]->getNumberOfRunningActions() > 0;
            // An animation runs for many frames, so a running node counts as a new start only
            // after 3 s. That is longer than the trophy's swing of about 2.25 s and shorter than
            // the 4 s between flips.
            if (running && (started[i].empty() || now - started[i].back() > 3.0f)) {
                started[i].push_back(now);
            }
            if (started[i].empty()) {
                continue;
            }
            const float since = now - started[i].back();
            // A window 0.02 s wide around each moment, because no frame need fall exactly on it.
            if (i == 0 && std::abs(since - 0.25f) < 0.01f) {
                EXPECT_NEAR(nodes[i]->getRotation(), -20.0f, 0.5f) << "the trophy tilts";
            } else if (i == 0 && std::abs(since - 2.25f) < 0.01f) {
                EXPECT_NEAR(nodes[i]->getRotation(), 0.0f, 0.5f) << "and swings back";
            } else if (i == 1 && std::abs(since - 0.5f) < 0.01f) {
                EXPECT_NEAR(nodes[i]->getScaleX(), 0.05f, 0.01f) << "the flag folds";
                EXPECT_FLOAT_EQ(nodes[i]->getScaleY(), 1.0f);
            } else if (i == 1 && std::abs(since - 0.8f) < 0.01f) {
                EXPECT_NEAR(nodes[i]->getScaleX(), 1.0f, 0.001f) << "and opens again";
            } else if (i == 2 && std::abs(since - 1.0f) < 0.01f) {
                // The turns add up and the rotation is never reset, so after the third start the
                // gear stands at 1080 degrees.
                EXPECT_NEAR(nodes[i]->getRotation(), 360.0f * static_cast<float>(started[i].size()),
                            0.5f)
                    << "the gear turns once";
            }
        }
        // The needle starts at 1 s and turns 20 degrees a second, so at 11 s it stands at 200. It
        // is sampled every 30 frames, from a little after its start.
        if (frame % 30 == 0 && now > 1.1f) {
            EXPECT_NEAR(needle->getRotation(), 20.0f * (now - 1.0f), 1.5f) << "at " << now;
        }
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(idles[i].key);
        // Has to stop the test on a mismatch, because the loop below indexes both lists with the
        // same k.
        ASSERT_EQ(started[i].size(), expected[i].size());
        for (std::size_t k = 0; k < started[i].size(); ++k) {
            EXPECT_NEAR(started[i][k], expected[i][k], 0.25f);
        }
    }
}

// --- the quick-game panel ---------------------------------------------------------------------

TEST_F(MenuPrincipalTest, QuickGamePanelShowsEnergyScoreAndCountdownAndCloses) {
    markHelpSeen();
    // All prefs are written before openMenu, because the menu reads them as it opens.
    prefs_.setEnergy(3);
    // Purchased energy is changed by an amount, so adding the negative of what is there brings it
    // to zero.
    prefs_.addPurchasedEnergy(-prefs_.getPurchasedEnergy());
    prefs_.setTime(kNow - 100);  // 100 s into the period: 13 m : 20 s to go
    prefs_.setGeneralScore(1234);
    openMenu();
    skipSplash();
    for (const char* name : {"Titulo", "Panel_InfoLevel", "Panel_Atras", "Panel_Help"}) {
        EXPECT_FALSE(seen(node(name))) << name;
    }
    EXPECT_EQ(text("Texto_Puntuacion"), "1234");

    tapNode(node("Panel_QuickGame"));
    for (const char* name : {"Titulo", "Panel_InfoLevel", "Panel_Atras", "Panel_Help"}) {
        EXPECT_TRUE(seen(node(name))) << name;
        EXPECT_EQ(node(name)->getOpacity(), 255) << name;
    }
    EXPECT_FALSE(seen(node("Panel_Tutorial"))) << "the help was seen before";
    EXPECT_EQ(background(node("Panel_QuickGame")), Utilities::currentColors.primary)
        << "the quick-game button is not left pressed";
    EXPECT_EQ(text("Texto_Tienes_Energia"), "x 3");
    EXPECT_EQ(text("Texto_Energia_Necesaria"), "x 1");
    // A battery takes 900 s. With 100 s gone, 800 are left, which is 13 * 60 + 20.
    EXPECT_EQ(text("Texto_Tiempo"), "13 m : 20 s");
    EXPECT_TRUE(seen(node("Texto_Proxima_Pila"))) << "the countdown says what it counts";
    EXPECT_TRUE(getRootScheduled());
    advance(1.0f);
    EXPECT_EQ(text("Texto_Tiempo"), "13 m : 19 s");

    // The stopwatch of the panel, rebuilt on each opening.
    engine::Node* icon = node("Panel_Image_Icon");
    // Asserted because the next lines index both children. The count also shows that the panel put
    // in two images and no more.
    ASSERT_EQ(icon->getChildren().size(), 2u);
    const float ratio = Utilities::designToRealScaleRatio;
    EXPECT_FLOAT_EQ(icon->getChildren()[0]->getScaleX(), ratio * 0.5f);
    EXPECT_FLOAT_EQ(icon->getChildren()[1]->getScaleX(), ratio * 0.65f);
    EXPECT_EQ(icon->getChildren()[1]->getColor(), Utilities::currentColors.primary);

    // A battery earned while the panel is open: found at one tick, added at the next.
    clock_.advance(900);
    advance(2.0f);
    EXPECT_EQ(prefs_.getEnergy(), 4);
    EXPECT_EQ(text("Texto_Tienes_Energia"), "x 4");

    tapNode(node("Panel_Atras"));
    for (const char* name : {"Titulo", "Panel_InfoLevel", "Panel_Atras", "Panel_Help"}) {
        EXPECT_FALSE(seen(node(name))) << name;
        // Hidden panels must be disabled as well, or they would still take touches meant for the
        // menu beneath.
        EXPECT_FALSE(dynamic_cast<engine::Widget*>(node(name))->isEnabled()) << name;
    }
    // A timer left running would keep writing to the label that the next check expects empty.
    EXPECT_FALSE(getRootScheduled());
    EXPECT_EQ(text("Texto_Tiempo"), "");
    // The exact list also proves that neither the ticks nor the earned battery played a sound.
    EXPECT_EQ(effects(), (std::vector<std::string>{"ButtonMono.wav", "backButtonMono.wav"}));

    tapNode(node("Panel_QuickGame"));
    EXPECT_EQ(node("Panel_Image_Icon")->getChildren().size(), 2u) << "rebuilt, not added to";
}

TEST_F(MenuPrincipalTest, FullRegeneratingEnergyShowsNoCountdown) {
    markHelpSeen();
    prefs_.setEnergy(5);
    prefs_.addPurchasedEnergy(-prefs_.getPurchasedEnergy());
    // More than five periods back. A start time kept while the energy is full would hand out
    // batteries at once after the next game.
    prefs_.setTime(kNow - 5000);
    openMenu();
    skipSplash();
    tapNode(node("Panel_QuickGame"));
    auto* countdown = node<engine::BitmapText>("Texto_Tiempo");
    EXPECT_FALSE(countdown->isEnabled());
    EXPECT_EQ(countdown->getOpacity(), 0);
    EXPECT_FALSE(getRootScheduled());
    EXPECT_EQ(prefs_.getTime(), kNow) << "time spent full does not count";
    EXPECT_EQ(text("Texto_Tienes_Energia"), "x 5");
}

TEST_F(MenuPrincipalTest, HelpOverlayShowsOnTheFirstOpeningOnlyAndOnTheHelpButton) {
    openMenu();
    skipSplash();
    // Guards the test's premise: with the flag already set the overlay would stay away for the
    // wrong reason.
    ASSERT_FALSE(prefs_.getBoolTutorialDone(MenuPrincipal::kTutorialKey));
    tapNode(node("Panel_QuickGame"));
    EXPECT_TRUE(seen(node("Panel_Tutorial")));
    EXPECT_EQ(node("Panel_Tutorial")->getOpacity(), 170);
    EXPECT_EQ(node("Panel_Tutorial_Prueba")->getOpacity(), 255);
    // The displayed opacity takes in what is inherited from parents. If the overlay's 170 reached
    // the page, this would be below 255 although the page's own opacity is 255.
    EXPECT_EQ(node("Panel_Tutorial_Prueba")->getDisplayedOpacity(), 255) << "a solid page";
    EXPECT_TRUE(seen(node("Panel_InfoLevel"))) << "the overlay lies over the panel";
    // The automatic showing sets the flag by itself, without a touch on the help button.
    EXPECT_TRUE(prefs_.getBoolTutorialDone(MenuPrincipal::kTutorialKey));
    EXPECT_FALSE(node<engine::Text>("Text_Tutorial")->getString().empty());

    audio_->clear();
    tapNode(node("Panel_Tutorial_Prueba"));  // anywhere on the overlay closes it
    EXPECT_FALSE(seen(node("Panel_Tutorial")));
    EXPECT_FALSE(seen(node("Panel_Tutorial_Prueba")));
    EXPECT_EQ(effects(), std::vector<std::string>{"ButtonMono.wav"});

    tapNode(node("Panel_Atras"));
    tapNode(node("Panel_QuickGame"));
    EXPECT_FALSE(seen(node("Panel_Tutorial"))) << "only the first opening shows it";

    // The help button shows it again at a touch, records it only when the touch ends on it,
    // and keeps its own colours afterwards.
    prefs_.setBoolTutorialDone(MenuPrincipal::kTutorialKey, false);
    engine::Node* help = node("Panel_Help");
    // Began and Ended are sent apart so that the state between them can be checked. tapNode would
    // go through both at once.
    engine::test::touch(engine::TouchPhase::Began, engine::test::centreOf(help));
    EXPECT_TRUE(seen(node("Panel_Tutorial"))) << "shown as the touch begins";
    EXPECT_EQ(background(help), Utilities::currentColors.secondary) << "pressed";
    EXPECT_FALSE(prefs_.getBoolTutorialDone(MenuPrincipal::kTutorialKey));
    engine::test::touch(engine::TouchPhase::Ended, engine::test::centreOf(help));
    EXPECT_TRUE(seen(node("Panel_Tutorial")));
    EXPECT_EQ(background(help), Utilities::currentColors.primary);
    EXPECT_TRUE(prefs_.getBoolTutorialDone(MenuPrincipal::kTutorialKey));
}

// --- playing ----------------------------------------------------------------------------------

TEST_F(MenuPrincipalTest, PlaySpendsPurchasedBatteriesFirstAndOpensTheShopWhenNoneIsLeft) {
    struct Case {
        const char* name;
        // Energy is what regenerates with time and purchased is what was bought. The panel shows
        // their sum.
        int energy, purchased;
        int energyAfter, purchasedAfter;
        bool countdownStarts;  // a total of exactly five starts the regeneration clock
        bool shop;
    };
    // In the second case 3 + 2 makes exactly five, so playing takes a purchased battery and starts
    // the clock. With 2 + 10 the total is twelve, and the stored time stays as it was.
    const Case cases[] = {
        {"full", 5, 0, 4, 0, true, false},
        {"purchased first, leaving five", 3, 2, 3, 1, true, false},
        {"purchased first", 2, 2, 2, 1, false, false},
        {"regenerating when nothing is purchased", 2, 0, 1, 0, false, false},
        {"purchased above five", 2, 10, 2, 9, false, false},
        {"none left", 0, 0, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch(640.0f, 1136.0f, "en");
        markHelpSeen();
        prefs_.setEnergy(c.energy);
        prefs_.addPurchasedEnergy(c.purchased - prefs_.getPurchasedEnergy());
        // Less than one period of 900 s, so opening the menu adds no battery and the numbers in
        // the table hold.
        prefs_.setTime(kNow - 300);
        openMenu();
        skipSplash();
        tapNode(node("Panel_QuickGame"));
        const std::size_t depth = stackDepth();
        tapNode(node("Panel_Jugar"));
        engine::test::tickFrames(1);
        EXPECT_EQ(prefs_.getEnergy(), c.energyAfter);
        EXPECT_EQ(prefs_.getPurchasedEnergy(), c.purchasedAfter);
        // The stored time is the start of the current period. Moving it when the total was already
        // below five would take away the 300 s waited so far.
        EXPECT_EQ(prefs_.getTime(), c.countdownStarts ? kNow : kNow - 300);
        if (c.shop) {
            // With nothing to spend, one more screen on the stack is the shop, while the menu
            // keeps its panel open and does not slide.
            EXPECT_EQ(stackDepth(), depth + 1) << "the shop is pushed";
            EXPECT_TRUE(menuWidget("Panel_InfoLevel")->isEnabled()) << "the panel stays open";
            EXPECT_FLOAT_EQ(menu_->getRoot()->getPositionY(), 0.0f) << "the menu stays";
        } else {
            EXPECT_FALSE(menuWidget("Panel_InfoLevel")->isVisible());
        }
        EXPECT_EQ(effects(), (std::vector<std::string>{"ButtonMono.wav", "ButtonMono.wav"}));
    }
}

// The play sequence: the panel closes, the menu slides up by all but the title box, the game
// is pushed without a transition; back from the game the logo fades in as the menu slides
// down, and the buttons answer again.
TEST_F(MenuPrincipalTest, PlaySlidesTheMenuAwayIntoTheGameAndBackOnReturn) {
    markHelpSeen();
    openMenu();
    skipSplash();
    tapNode(node("Panel_QuickGame"));
    const std::size_t depth = stackDepth();
    engine::Node* root = menu_->getRoot();
    engine::Node* logo = menuNode("Text_Logo");
    tapNode(node("Panel_Jugar"));
    engine::test::tickFrames(1);
    EXPECT_TRUE(menuButtonsUntouchable());
    EXPECT_FALSE(menuWidget("Panel_Help")->isVisible());
    EXPECT_FALSE(root->isScheduled(EnergyCountdown::kTimerKey));
    // The play button rests in the secondary colour, as the end of this test shows. Its pressed
    // look is therefore the reverse of the menu buttons' look.
    EXPECT_NE(background(menuNode("Panel_Jugar")), Utilities::currentColors.secondary)
        << "play stays pressed";

    advance(0.5f);
    EXPECT_NEAR(root->getPositionY(), 0.0f, 1.0f) << "still for half a second";
    // The logo fades over one second, so halfway it is near 255 / 2, while the menu has not
    // started to slide.
    EXPECT_NEAR(logo->getOpacity(), 128, 10);
    // Where the slide ends: with a screen 1000 high and a box 200 high the menu would rise 800,
    // leaving just the title box in view.
    const float top = engine::Director::getInstance()->getVisibleSize().height -
                      menuNode("infoBox")->getContentSize().height;
    advance(1.0f);
    EXPECT_FLOAT_EQ(root->getPositionY(), top);
    EXPECT_EQ(logo->getOpacity(), 0);
    EXPECT_EQ(stackDepth(), depth + 1) << "the game is pushed";
    // One more frame lets the director make the pushed scene the running one.
    engine::test::tickFrames(1);
    engine::Scene* game = engine::Director::getInstance()->getRunningScene();
    // The menu is a child of its own scene, so its parent is the scene that must no longer be
    // running.
    EXPECT_NE(game, menu_->getParent());
    EXPECT_EQ(dynamic_cast<engine::TransitionScene*>(game), nullptr) << "pushed instantly";

    // Covered, the menu holds still.
    advance(3.0f);
    // The way back must begin with the return and not with time passing, or the player would find
    // the menu already down.
    EXPECT_FLOAT_EQ(root->getPositionY(), top);
    EXPECT_TRUE(menuButtonsUntouchable());

    Screen::back();
    advance(0.6f);  // the pop's transition is over, the half-second wait too
    EXPECT_EQ(runningScreen(), menu_);
    advance(0.5f);
    // About 1.1 s after going back, the half-second wait is over and both the fade and the slide
    // are under way.
    EXPECT_GT(logo->getOpacity(), 60);
    EXPECT_LT(root->getPositionY(), top);
    advance(0.6f);
    EXPECT_FLOAT_EQ(root->getPositionY(), 0.0f);
    EXPECT_EQ(logo->getOpacity(), 255);
    EXPECT_TRUE(menuButtonsTouchable());
    EXPECT_EQ(background(menuNode("Panel_QuickGame")), Utilities::currentColors.primary);
    EXPECT_EQ(background(menuNode("Panel_Jugar")), Utilities::currentColors.secondary);
}

// A second tap on play, landing before the panel has closed, starts nothing more: one battery,
// one game, and the way back from it is the menu.
TEST_F(MenuPrincipalTest, PlayTappedTwiceSpendsOneBatteryAndStartsOneGame) {
    markHelpSeen();
    prefs_.setEnergy(5);
    // Two purchased batteries let a double spend show: one tap leaves 1, while two would leave 0.
    prefs_.addPurchasedEnergy(2 - prefs_.getPurchasedEnergy());
    openMenu();
    skipSplash();
    tapNode(node("Panel_QuickGame"));
    const std::size_t depth = stackDepth();
    engine::Node* play = node("Panel_Jugar");
    // Taken before the taps, so the second one goes to the same spot even if the button has moved
    // or closed by then.
    const engine::Vec2 centre = engine::test::centreOf(play);
    // Two quick taps, each down and up within one frame, in two frames running.
    for (int i = 0; i < 2; ++i) {
        // Queued directly, so that both phases are handled in the same frame and the second tap
        // comes one frame after the first.
        engine::Director::getInstance()->queueTouch(engine::TouchPhase::Began, 0, centre);
        engine::Director::getInstance()->queueTouch(engine::TouchPhase::Ended, 0, centre);
        engine::test::tickFrames(1);
    }
    EXPECT_EQ(prefs_.getPurchasedEnergy(), 1);
    EXPECT_EQ(prefs_.getEnergy(), 5);
    // Just over the 1.5 s the play sequence takes until the game is pushed.
    advance(1.6f);
    EXPECT_EQ(stackDepth(), depth + 1) << "one game";
    // A touch of the play button from the game's way back is as dead.
    Screen::back();
    // Still within the half-second wait before the menu slides down, when its buttons are off.
    advance(0.3f);
    tapNode(play);
    advance(2.0f);
    EXPECT_EQ(stackDepth(), depth);
    EXPECT_EQ(runningScreen(), menu_);
    EXPECT_EQ(prefs_.getPurchasedEnergy(), 1);
    EXPECT_TRUE(menuButtonsTouchable());
    // Back on the menu, play starts the next game.
    tapNode(node("Panel_QuickGame"));
    tapNode(node("Panel_Jugar"));
    advance(1.6f);
    // The second game takes the last purchased battery, which shows that the guard against double
    // taps is lifted after the return.
    EXPECT_EQ(prefs_.getPurchasedEnergy(), 0);
    EXPECT_EQ(stackDepth(), depth + 1);
}

// With no battery left, two quick taps on play open one shop.
TEST_F(MenuPrincipalTest, PlayTappedTwiceWithNoBatteryOpensOneShop) {
    markHelpSeen();
    prefs_.setEnergy(0);
    prefs_.addPurchasedEnergy(-prefs_.getPurchasedEnergy());
    prefs_.setTime(kNow - 300);
    openMenu();
    skipSplash();
    tapNode(node("Panel_QuickGame"));
    const std::size_t depth = stackDepth();
    const engine::Vec2 centre = engine::test::centreOf(node("Panel_Jugar"));
    for (int i = 0; i < 2; ++i) {
        engine::Director::getInstance()->queueTouch(engine::TouchPhase::Began, 0, centre);
        engine::Director::getInstance()->queueTouch(engine::TouchPhase::Ended, 0, centre);
        engine::test::tickFrames(1);
    }
    settle();
    EXPECT_EQ(stackDepth(), depth + 1) << "one shop";
    // A single step back must reach the menu. With two shops on the stack it would land on the
    // other shop.
    Screen::back();
    settle();
    EXPECT_EQ(runningScreen(), menu_);
}

// --- other screens ----------------------------------------------------------------------------

TEST_F(MenuPrincipalTest, OtherScreensArePushedAndTheButtonsComeBackAfterAQuarterSecond) {
    for (const char* button : {"Panel_Adventure", "Panel_Opciones", "Panel_Cosas"}) {
        SCOPED_TRACE(button);
        // Each button gets a fresh launch, so the list of effects and the stack depth start anew.
        launch(640.0f, 1136.0f, "en");
        openMenu();
        skipSplash();
        const std::size_t depth = stackDepth();
        tapNode(node(button));
        EXPECT_EQ(effects(), std::vector<std::string>{"ButtonMono.wav"});
        // Looked up through the menu from here on, because the tap has already put another screen
        // on top.
        EXPECT_TRUE(menuButtonsUntouchable());
        EXPECT_EQ(background(menuNode(button)), Utilities::currentColors.secondary)
            << "left pressed";
        EXPECT_EQ(stackDepth(), depth + 1) << "its screen is pushed";
        // 0.2 s and then 0.3 s lie on either side of the quarter second, so coming back too early
        // fails as well as too late.
        advance(0.2f);
        EXPECT_TRUE(menuButtonsUntouchable());
        advance(0.1f);
        EXPECT_TRUE(menuButtonsTouchable());
        EXPECT_EQ(background(menuNode(button)), Utilities::currentColors.primary);
    }
}

TEST_F(MenuPrincipalTest, ATouchDraggedOffAButtonRestoresItAndDoesNothing) {
    openMenu();
    skipSplash();
    const std::size_t depth = stackDepth();
    engine::Node* options = node("Panel_Opciones");
    const engine::Vec2 centre = engine::test::centreOf(options);
    engine::test::touch(engine::TouchPhase::Began, centre);
    EXPECT_EQ(background(options), Utilities::currentColors.secondary) << "pressed";
    // Only the height changes, which takes the finger off the button before it lifts.
    engine::test::touch(engine::TouchPhase::Moved, engine::Vec2(centre.x, 1100.0f));
    engine::test::touch(engine::TouchPhase::Ended, engine::Vec2(centre.x, 1100.0f));
    EXPECT_EQ(background(options), Utilities::currentColors.primary);
    EXPECT_EQ(stackDepth(), depth);
    // The click sound belongs to a completed tap, not to the press.
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(menuButtonsTouchable());
}

TEST_F(MenuPrincipalTest, ComingBackRefreshesEnergyScoreAndTheme) {
    markHelpSeen();
    openMenu();
    skipSplash();
    // An empty scene stands in for any other screen: covering the menu and coming back is all that
    // matters here.
    Screen::pushWithoutTransition(engine::Scene::create());
    engine::test::tickFrames(2);
    EXPECT_TRUE(menuButtonsUntouchable()) << "covered";

    // Changed while the menu is covered, so the new values can reach the labels only through the
    // refresh on return.
    prefs_.setGeneralScore(777);
    prefs_.setEnergy(1);
    // Removes what is there and adds two, so the label must read 1 + 2 = 3.
    prefs_.addPurchasedEnergy(-prefs_.getPurchasedEnergy() + 2);
    prefs_.setColor(4);
    Screen::back();
    settle();
    EXPECT_EQ(text("Texto_Puntuacion"), "777");
    EXPECT_EQ(text("Texto_Tienes_Energia"), "x 3");
    // A total of three is below five, so the countdown has to be visible.
    EXPECT_EQ(node("Texto_Tiempo")->getOpacity(), 255);
    EXPECT_EQ(Utilities::currentColors, Utilities::validGUIColorCombinations[4]);
    EXPECT_EQ(background(node("Panel_QuickGame")), Utilities::validGUIColorCombinations[4].primary);
    EXPECT_TRUE(menuButtonsTouchable());
}

// A real quick game from the menu's play button: two right answers, then the clock runs out
// on every life; the game-over screen's menu button comes back to the menu, whose labels show
// the new best score and the battery spent.
TEST_F(MenuPrincipalTest, BackFromAPlayedQuickGameTheLabelsShowItsScoreAndTheBatterySpent) {
    markHelpSeen();
    // The game has a help flag of its own. Unset, its tutorial could stand in the way of the
    // answers typed below.
    prefs_.setBoolTutorialDone("GameScene", true);
    prefs_.setEnergy(5);
    prefs_.addPurchasedEnergy(-prefs_.getPurchasedEnergy());
    openMenu();
    skipSplash();
    ASSERT_EQ(text("Texto_Puntuacion"), "0");
    tapNode(node("Panel_QuickGame"));
    tapNode(node("Panel_Jugar"));
    advance(1.6f);
    auto* game = dynamic_cast<Game*>(runningScreen());
    ASSERT_NE(game, nullptr) << "the game is on the stage";

    int right = 0;
    // The limit of 36000 frames keeps the test from hanging when the game never ends. Without it a
    // broken clock would loop for ever.
    for (int frame = 0; frame < 60 * 600 && dynamic_cast<GameOver*>(runningScreen()) == nullptr;
         ++frame) {
        // Fetched anew each frame, because the state and the mini-game change as the game goes on.
        const Gameplay& play = game->getGameplay();
        // Answers are typed when a mini-game is running and waiting for one. After two right ones
        // nothing more is typed, and the clock takes the lives.
        if (right < 2 && runningScreen() == game && play.miniGame && play.miniGame->running &&
            play.state == ANSWER_RESPONSE::WAITING) {
            // One tap per character: an answer of "42" taps Panel_4 and then Panel_2.
            for (const char digit : play.miniGame->correctAnswer) {
                tapNode(node(std::string("Panel_") + digit));
            }
            EXPECT_EQ(game->getGameplay().state, ANSWER_RESPONSE::CORRECT);
            ++right;
        }
        engine::test::tickFrames(1);
    }
    ASSERT_NE(dynamic_cast<GameOver*>(runningScreen()), nullptr) << "the game ended";
    ASSERT_EQ(right, 2);
    const int best = prefs_.getGeneralScore();
    EXPECT_GT(best, 0) << "two right answers score";
    EXPECT_EQ(node<engine::BitmapText>("Text_Score")->getString(), std::to_string(best));

    tapNode(node("Panel_Menu"));
    settle();
    advance(1.2f);  // the menu slides back down
    ASSERT_EQ(runningScreen(), menu_);
    EXPECT_EQ(text("Texto_Puntuacion"), std::to_string(best));
    // Five regenerating batteries less the one that playing took, since none was purchased.
    EXPECT_EQ(text("Texto_Tienes_Energia"), "x 4");
    EXPECT_EQ(node("Texto_Tiempo")->getOpacity(), 255) << "four regenerate: the countdown shows";
    EXPECT_FLOAT_EQ(menu_->getRoot()->getPositionY(), 0.0f);
    EXPECT_TRUE(menuButtonsTouchable());
    tapNode(node("Panel_QuickGame"));
    EXPECT_TRUE(seen(node("Panel_InfoLevel")));
    EXPECT_EQ(text("Texto_Puntuacion"), std::to_string(best));
}

// --- the back key -----------------------------------------------------------------------------

TEST_F(MenuPrincipalTest, BackKeyClosesTheHelpFirstThenFadesOutAndEndsWithTheSettingsFlushed) {
    openMenu();
    skipSplash();
    // The help has not been marked as seen, so this tap opens the overlay along with the panel.
    tapNode(node("Panel_QuickGame"));
    ASSERT_TRUE(seen(node("Panel_Tutorial")));
    engine::test::pressBack();
    EXPECT_FALSE(seen(node("Panel_Tutorial")));
    EXPECT_FALSE(seen(node("Panel_Tutorial_Prueba")));
    EXPECT_TRUE(seen(node("Panel_InfoLevel"))) << "only the overlay closes";
    // Longer than the 1.1 s that leaving takes, so a press that also began to leave would have
    // ended the game by now.
    advance(2.0f);
    EXPECT_FALSE(engine::Director::getInstance()->hasEnded());
    EXPECT_EQ(menu_->getRoot()->getOpacity(), 255);

    // Leaving: a value set without a flush reaches the file only through the flush at the end.
    engine::test::TempDir dir;
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    // A store in a folder of its own starts without the probe key, and the file goes away with the
    // test.
    ASSERT_TRUE(store->open(dir.str()));
    store->setIntegerForKey("probe", 7);
    // Reads the file through a second, read-only connection, which sees what has been written to
    // it and not what the store still holds in memory. A file that cannot be opened or has no such
    // row gives "(none)".
    const auto onDisk = [&store] {
        sqlite3* db = nullptr;
        std::string value = "(none)";
        if (sqlite3_open_v2(store->path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = 'probe'", -1, &stmt,
                               nullptr);
            // If the statement could not be prepared it is null. Stepping it then returns an error
            // and no row, and finalizing null does nothing.
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                // Copied into the string at once, because SQLite's pointer is no longer valid
                // after the finalize.
                value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            }
            sqlite3_finalize(stmt);
        }
        // Called even when the open failed, since SQLite usually hands out a handle then too, and
        // it has to be closed.
        sqlite3_close(db);
        return value;
    };
    ASSERT_EQ(onDisk(), "(none)");

    audio_->setBackgroundMusicVolume(1.4f);
    engine::test::pressBack();
    engine::test::pressBack();  // a second press changes nothing
    EXPECT_TRUE(menuButtonsUntouchable());
    advance(0.5f);
    EXPECT_NEAR(menu_->getRoot()->getOpacity(), 128, 10);
    // Half of 1.4, so the music fades at the same pace as the screen.
    EXPECT_NEAR(audio_->getBackgroundMusicVolume(), 0.7f, 0.08f);
    advance(0.5f);
    EXPECT_EQ(menu_->getRoot()->getOpacity(), 0);
    EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 0.0f);
    EXPECT_FALSE(audio_->isBackgroundMusicPaused()) << "faded, not paused";
    EXPECT_FALSE(engine::Director::getInstance()->hasEnded());
    // The fade is complete but the flush has not happened yet. The value must appear in the file
    // together with the end, 0.1 s later.
    EXPECT_EQ(onDisk(), "(none)");
    advance(0.1f);
    EXPECT_TRUE(engine::Director::getInstance()->hasEnded());
    EXPECT_EQ(onDisk(), "7");
}

TEST_F(MenuPrincipalTest, OtherKeysDoNothing) {
    openMenu();
    skipSplash();
    for (const engine::KeyCode key : {engine::KeyCode::Enter, engine::KeyCode::Space}) {
        engine::test::pressKey(key);
    }
    // Long enough for the whole way out, had one of these keys started it.
    advance(1.5f);
    EXPECT_FALSE(engine::Director::getInstance()->hasEnded());
    EXPECT_EQ(menu_->getRoot()->getOpacity(), 255);
}

// --- resting states for the player-view check -------------------------------------------------

const bool kRegistered =
    registerRestingStates({"menu",
                           {
                               {"menu", [] { skipSplash(); }},
                               {"quick-game panel",
                                [] {
                                    markHelpSeen();
                                    skipSplash();
                                    // These steps run outside the fixture, so they find nodes with
                                    // screenNode and make their own PlayerPrefs.
                                    tapNode(screenNode("Panel_QuickGame"));
                                }},
                               {"quick-game panel counting down",
                                [] {
                                    markHelpSeen();
                                    PlayerPrefs prefs;
                                    // Two regenerating batteries and none purchased stay below
                                    // five, which is what brings up the countdown. The prefs are
                                    // written before the tap that opens the panel.
                                    prefs.setEnergy(2);
                                    prefs.addPurchasedEnergy(-prefs.getPurchasedEnergy());
                                    prefs.setTime(1);
                                    skipSplash();
                                    tapNode(screenNode("Panel_QuickGame"));
                                }},
                               {"help overlay",
                                [] {
                                    // The help is deliberately not marked as seen, because the
                                    // first opening is what shows the overlay.
                                    skipSplash();
                                    tapNode(screenNode("Panel_QuickGame"));
                                }},
                           }});

}  // namespace

// The back key on every screen. In each resting state of each screen, opened over the main
// menu, a real press and release does what that screen gives the key, and the program ends
// only through the menu's own leaving. A screen on its way out takes no back key and no touch,
// so nothing can cover the menu while it leaves and hold its ending for later.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "engine/core/Director.h"
#include "engine/ui/BitmapText.h"
#include "screens/menu/MenuPrincipal.h"
#include "tests/progress/FakeWallClock.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/Input.h"
#include "tests/support/VirtualTime.h"

namespace {

using engine::test::advance;
using engine::test::pressBack;
using engine::test::tapNode;

// The splash, and the menu's leaving: a 1-s fade, the end 1.1 s after the key.
constexpr float kSplashSeconds = 2.5f;
constexpr float kLeavingSeconds = 1.1f;
// Long after any leaving that might have been held.
constexpr float kLater = 5.0f;
// The first mini-game takes answers this long after the game comes in.
constexpr float kPlayStart = 4.5f;
constexpr std::int64_t kNow = 1'800'000'000;

bool ended() {
    return engine::Director::getInstance()->hasEnded();
}

bool enabled(const std::string& name) {
    auto* widget = dynamic_cast<engine::Widget*>(screenNode(name));
    return widget != nullptr && widget->isEnabled();
}

bool visible(const std::string& name) {
    engine::Node* node = screenNode(name);
    return node != nullptr && node->isVisible();
}

// What the back key does in one resting state.
struct Expected {
    enum class Kind {
        EndsTheProgram,  // the menu fades out and the program ends 1.1 s later
        Leaves,          // `removed` screens go, the one beneath is shown
        Stays,           // the screen stays, and `check` holds afterwards
    };
    Kind kind = Kind::Stays;
    int removed = 0;
    std::function<bool()> check;
};

Expected endsTheProgram() {
    return {Expected::Kind::EndsTheProgram, 0, {}};
}
Expected leaves(int removed) {
    return {Expected::Kind::Leaves, removed, {}};
}
Expected stays(std::function<bool()> check) {
    return {Expected::Kind::Stays, 0, std::move(check)};
}

// Every registered resting state, by "screen/state".
const std::map<std::string, Expected>& expectations() {
    static const std::map<std::string, Expected> table = {
        {"menu/menu", endsTheProgram()},
        {"menu/quick-game panel", endsTheProgram()},
        {"menu/quick-game panel counting down", endsTheProgram()},
        {"menu/help overlay",
         stays([] { return !visible("Panel_Tutorial") && visible("Panel_InfoLevel"); })},

        {"levels/help", leaves(1)},
        {"levels/page", leaves(1)},
        {"levels/panel", stays([] { return !enabled("Panel_InfoLevel"); })},
        {"levels/panel counting down", stays([] { return !enabled("Panel_InfoLevel"); })},
        // The key closes no help, and the panel under the help stays with it.
        {"levels/panel help", stays([] {
             return enabled("Panel_InfoLevel") && visible("Panel_Tutorial") &&
                    visible("Panel_Tutorial_Prueba");
         })},
        {"levels/locked world", leaves(1)},

        {"game/countdown", stays([] { return !enabled("PanelMenuPause"); })},
        {"game/tutorial",
         stays([] { return visible("Panel_Tutorial_2") && !visible("Panel_Tutorial_1"); })},
        {"game/tutorial-page-2", stays([] { return !visible("Panel_Tutorial"); })},
        {"game/playing", stays([] { return enabled("PanelMenuPause"); })},
        {"game/paused", stays([] { return !enabled("PanelMenuPause"); })},
        {"game/message", stays([] { return !enabled("PanelMenuPause"); })},

        // The game-over screen removes the game beneath it as well.
        {"gameover/quick game", leaves(2)},
        {"gameover/adventure won", leaves(2)},
        {"gameover/adventure lost with the popup", stays([] { return !visible("Panel_Popup"); })},
        {"gameover/level won, next level asked", stays([] { return !visible("Panel_Popup"); })},

        {"options/rows", leaves(1)},
        {"options/question open", stays([] { return !enabled("Panel_Bloqueo"); })},

        {"shop/tutorial", leaves(1)},
        {"shop/offers", leaves(1)},
        {"shop/videos at the end of the list", leaves(1)},
        {"shop/offer popup", leaves(1)},
        {"shop/not enough Rodude", leaves(1)},
        {"shop/loading panel", leaves(1)},
        {"shop/reward card", leaves(1)},

        {"bonus/running", leaves(1)},
        {"bonus/prize", leaves(1)},
        {"bonus/loser", leaves(1)},

        {"stuff/full energy", leaves(1)},
        {"stuff/counting down", leaves(1)},

        {"stats/empty", leaves(1)},
        {"stats/played", leaves(1)},

        {"daily/not played", leaves(1)},
        {"daily/played", leaves(1)},
        {"achievements/list", leaves(1)},
        {"achievements/scrolled to the end", leaves(1)},
    };
    return table;
}

class BackKeyTest : public ScreenFixture {
  protected:
    // The main menu after its splash, as the first screen of the game.
    MenuPrincipal* menuFirst() {
        auto* menu = dynamic_cast<MenuPrincipal*>(open("menu"));
        EXPECT_NE(menu, nullptr);
        advance(kSplashSeconds);
        return menu;
    }

    // The menu is on stage, whole, and still running long after.
    void menuStaysOn(MenuPrincipal* menu) {
        ASSERT_EQ(runningScreen(), menu);
        advance(kLater);
        EXPECT_FALSE(ended());
        ASSERT_EQ(runningScreen(), menu);
        EXPECT_EQ(menu->getRoot()->getOpacity(), 255);
    }

    // Its own back key still ends the program, on time.
    void menuLeavesByItsKey(MenuPrincipal* menu) {
        ASSERT_EQ(runningScreen(), menu);
        pressBack();
        advance(kLeavingSeconds - 0.1f);
        EXPECT_FALSE(ended());
        advance(0.2f);
        EXPECT_TRUE(ended());
    }

    // The touch of a node ends in the same tick as a back key is released.
    static void tapWithBackInOneTick(const engine::Node* node) {
        engine::Director* director = engine::Director::getInstance();
        const engine::Vec2 at = engine::test::centreOf(node);
        engine::test::touch(engine::TouchPhase::Began, at);
        director->queueKey(engine::KeyCode::Escape, false);
        director->queueTouch(engine::TouchPhase::Ended, 0, at);
        director->queueKey(engine::KeyCode::Escape, true);
        engine::test::tickFrames(1);
    }

    // Energy that stays as it is for the test: the last battery came 5 minutes ago.
    void setEnergy(int energy, int purchased) {
        prefs_.setEnergy(energy);
        prefs_.addPurchasedEnergy(purchased - prefs_.getPurchasedEnergy());
        prefs_.setTime(static_cast<int>(kNow - 300));
    }

    FakeWallClock clock_{kNow};
};

TEST_F(BackKeyTest, EveryScreenInEveryStateDoesWhatItsKeyIsFor) {
    std::set<std::string> seenStates;
    for (const ScreenStates& registered : restingStates()) {
        for (const RestingState& state : registered.states) {
            const std::string name = registered.screen + "/" + state.name;
            SCOPED_TRACE(name);
            seenStates.insert(name);
            const auto found = expectations().find(name);
            if (found == expectations().end()) {
                ADD_FAILURE() << "no expectation for the back key in " << name;
                continue;
            }
            const Expected& expected = found->second;
            launch(640.0f, 1136.0f);
            Screen* menu = nullptr;
            if (registered.screen != "menu") {
                menu = menuFirst();
            }
            Screen* screen = open(registered.screen);
            ASSERT_NE(screen, nullptr);
            if (state.reach) {
                state.reach();
            }
            screen = runningScreen();
            ASSERT_NE(screen, nullptr);
            const std::size_t depth = stackDepth();

            pressBack();
            switch (expected.kind) {
                case Expected::Kind::EndsTheProgram:
                    advance(kLeavingSeconds - 0.1f);
                    EXPECT_FALSE(ended());
                    EXPECT_EQ(screen->getRoot()->getOpacity(), 0) << "faded out";
                    advance(0.2f);
                    EXPECT_TRUE(ended());
                    continue;
                case Expected::Kind::Leaves:
                    settle();
                    EXPECT_EQ(stackDepth(), depth - static_cast<std::size_t>(expected.removed));
                    if (stackDepth() == 2) {
                        EXPECT_EQ(runningScreen(), menu) << "back on the menu";
                    }
                    break;
                case Expected::Kind::Stays:
                    advance(0.5f);
                    EXPECT_EQ(stackDepth(), depth);
                    EXPECT_EQ(runningScreen(), screen);
                    EXPECT_TRUE(expected.check()) << "what the key does";
                    break;
            }
            advance(kLater);
            EXPECT_FALSE(ended()) << "only the menu's own leaving ends the program";
            if (menu != nullptr && runningScreen() == menu) {
                EXPECT_EQ(menu->getRoot()->getOpacity(), 255);
            }
        }
    }
    for (const auto& [name, expected] : expectations()) {
        EXPECT_EQ(seenStates.count(name), 1u) << name << " is no registered resting state";
    }
}

TEST_F(BackKeyTest, OtherKeysDoNothingAnywhere) {
    for (const std::string name : {"menu", "levels", "gameover", "options", "shop", "stuff"}) {
        SCOPED_TRACE(name);
        launch(640.0f, 1136.0f);
        MenuPrincipal* menu = menuFirst();
        if (name != "menu") {
            ASSERT_NE(open(name), nullptr);
        }
        Screen* screen = runningScreen();
        const std::size_t depth = stackDepth();
        for (const engine::KeyCode key :
             {engine::KeyCode::Enter, engine::KeyCode::Space, engine::KeyCode::A}) {
            engine::test::pressKey(key);
        }
        advance(kLater);
        EXPECT_FALSE(ended());
        EXPECT_EQ(stackDepth(), depth);
        EXPECT_EQ(runningScreen(), screen);
        EXPECT_EQ(menu->getRoot()->getOpacity(), 255);
    }
}

// --- the menu's leaving, and the screens that can come over the menu ------------------------

TEST_F(BackKeyTest, TheKeyWhileTheMenuSlidesIntoAGameIsIgnoredAndTheMenuStaysAfterIt) {
    // From the tap on play the menu slides for 1.5 s before the game covers it.
    for (const float into : {0.1f, 1.2f, 1.45f}) {
        SCOPED_TRACE(into);
        launch(640.0f, 1136.0f);
        MenuPrincipal* menu = menuFirst();
        tapNode(node("Panel_QuickGame"));
        tapNode(node("Panel_Tutorial"));  // the first opening shows the help
        tapNode(node("Panel_Jugar"));
        advance(into);
        pressBack();
        advance(1.6f - into);
        ASSERT_NE(runningScreen(), menu) << "the game came in";
        EXPECT_FALSE(ended());
        // The game's two help pages, then paused by the key and left by its menu button.
        advance(kPlayStart);
        tapNode(node("Panel_Tutorial"));
        tapNode(node("Panel_Tutorial"));
        pressBack();
        ASSERT_TRUE(enabled("PanelMenuPause"));
        tapNode(node("Panel_Menu"));
        settle();
        menuStaysOn(menu);
        EXPECT_TRUE(menu->getRoot()->getPosition() == engine::Vec2(0.0f, 0.0f)) << "slid back";
        menuLeavesByItsKey(menu);
    }
}

TEST_F(BackKeyTest, AScreenOpenedInTheTickOfTheKeyLeavesTheMenuWhole) {
    // Each way off the menu, with the key released in the very tick the touch ends: the key
    // reaches nothing, and coming back finds the menu as it was.
    struct Case {
        const char* name;
        const char* button;
        int energy;  // total: 0 opens the shop from play
    };
    const Case cases[] = {
        {"adventure", "Panel_Adventure", 5},
        {"options", "Panel_Opciones", 5},
        {"your stuff", "Panel_Cosas", 5},
        {"the shop from play", "Panel_Jugar", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch(640.0f, 1136.0f);
        PlayerPrefs().setBoolTutorialDone(MenuPrincipal::kTutorialKey, true);
        setEnergy(c.energy, 0);
        MenuPrincipal* menu = menuFirst();
        if (std::string(c.button) == "Panel_Jugar") {
            tapNode(node("Panel_QuickGame"));
        }
        tapWithBackInOneTick(node(c.button));
        settle();
        ASSERT_NE(runningScreen(), menu) << "the screen came in";
        EXPECT_EQ(stackDepth(), 3u);
        Screen::back();
        settle();
        menuStaysOn(menu);
        menuLeavesByItsKey(menu);
    }
}

TEST_F(BackKeyTest, OnceTheMenuIsLeavingNothingOpensOverIt) {
    // Every button the menu can show, tapped while it fades out: none of them acts, and the
    // program ends on time.
    struct Case {
        const char* button;
        bool panelOpen;
        int energy;
    };
    const Case cases[] = {
        {"Panel_QuickGame", false, 5}, {"Panel_Adventure", false, 5}, {"Panel_Opciones", false, 5},
        {"Panel_Cosas", false, 5},     {"Panel_Jugar", true, 5},      {"Panel_Jugar", true, 0},
        {"Panel_Help", true, 5},       {"Panel_Atras", true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " with energy " + std::to_string(c.energy));
        launch(640.0f, 1136.0f);
        PlayerPrefs().setBoolTutorialDone(MenuPrincipal::kTutorialKey, true);
        setEnergy(c.energy, 0);
        MenuPrincipal* menu = menuFirst();
        if (c.panelOpen) {
            tapNode(node("Panel_QuickGame"));
        }
        pressBack();
        tapNode(node(c.button));
        advance(0.5f);
        EXPECT_EQ(runningScreen(), menu);
        EXPECT_EQ(stackDepth(), 2u) << "nothing pushed";
        EXPECT_FALSE(visible("Panel_Tutorial")) << "no help over the fade";
        EXPECT_EQ(prefs_.getEnergy(), c.energy) << "nothing spent";
        advance(kLeavingSeconds - 0.5f + 0.1f);
        EXPECT_TRUE(ended());
    }
}

TEST_F(BackKeyTest, ARestartWithoutEnergyOpensTheShopAndTheMenuStaysAfterIt) {
    launch(640.0f, 1136.0f);
    PlayerPrefs prefs;
    prefs.setBoolTutorialDone(MenuPrincipal::kTutorialKey, true);
    prefs.setBoolTutorialDone("GameScene", true);
    setEnergy(1, 0);
    MenuPrincipal* menu = menuFirst();
    tapNode(node("Panel_QuickGame"));
    tapNode(node("Panel_Jugar"));  // the last battery
    advance(1.6f + kPlayStart);
    pressBack();
    ASSERT_TRUE(enabled("PanelMenuPause"));
    tapNode(node("Panel_Reiniciar"));
    settle();
    ASSERT_NE(screenNode("Panel_Contenedor_Energia"), nullptr) << "the shop";
    pressBack();
    settle();
    ASSERT_TRUE(enabled("PanelMenuPause")) << "the game, paused";
    tapNode(node("Panel_Menu"));
    settle();
    menuStaysOn(menu);
    menuLeavesByItsKey(menu);
}

// --- screens opened for design work ---------------------------------------------------------

TEST_F(BackKeyTest, TheGameOverScreenOpenedAloneLeavesToTheMenuByButtonAndKey) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "menu button");
        launch(640.0f, 1136.0f);
        MenuPrincipal* menu = menuFirst();
        ASSERT_NE(open("gameover"), nullptr);
        EXPECT_EQ(stackDepth(), 4u) << "the game lies beneath it";
        if (byKey) {
            pressBack();
        } else {
            tapNode(node("Panel_Menu"));
        }
        settle();
        EXPECT_EQ(stackDepth(), 2u);
        menuStaysOn(menu);
    }
}

TEST_F(BackKeyTest, TheGameOverScreenOpenedAloneTriesAgainOnTheGameBeneath) {
    launch(640.0f, 1136.0f);
    menuFirst();
    ASSERT_NE(open("gameover"), nullptr);
    tapNode(node("Panel_Reintentar"));
    tapNode(node("Btn_Si"));
    settle();
    EXPECT_EQ(stackDepth(), 3u);
    advance(2.0f);
    auto* countdown = dynamic_cast<engine::BitmapText*>(screenNode("Text_Countdown"));
    ASSERT_NE(countdown, nullptr) << "the game is on stage";
    EXPECT_FALSE(ended());
}

}  // namespace

// The game-over screen on its real layout, over a stand-in of the screen that started the
// game and of the game screen: the labels by mode and result, try again and its energy cases,
// the menu and the back key, the interstitial rotation and the two share links.
#include <string>
#include <vector>

#include "app/Config.h"
#include "app/LanguageManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/SettingsStore.h"
#include "progress/Energy.h"
#include "screens/Navigation.h"
#include "screens/gameover/GameOver.h"
#include "tests/progress/FakeWallClock.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/Input.h"
#include "tests/support/VirtualTime.h"
#include "ui/Utilities.h"

namespace {

using engine::headless::RecordingAds;
using engine::headless::RecordingAudioPlayer;
using engine::test::pressBack;
using engine::test::tapNode;

// The fake clock starts at this instant and kLongAgo lies well before it, so a stored energy time
// tells the two cases apart: kNow after the energy clock was restarted, kLongAgo when it was left
// alone.
constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kLongAgo = 1'700'000'000;

// No level code and no adventure flag: whatever GameResult gives by default has to read as a quick
// game.
const GameResult kQuickGame{.finalScore = 1250, .levelReached = 7};
// The first two digits of a level code are the world and the last two the level, so "0103" is
// world 1, level 3. World 1 is where trying again is free.
const GameResult kWorld1Lost{
    .finalScore = 300, .levelReached = 3, .levelCode = "0103", .adventureMode = true};
// Won, but with neither stars nor a next level filled in; the tests that need those add them to a
// copy or build their own result.
const GameResult kWorld2Won{.finalScore = 950,
                            .levelReached = 5,
                            .levelCode = "0205",
                            .adventureMode = true,
                            .winner = true};
// The leading zeros of "0105" have to vanish in the share text, which reads "level 1 - 5".
const GameResult kWorld1Won{.finalScore = 950,
                            .levelReached = 4,
                            .levelCode = "0105",
                            .adventureMode = true,
                            .winner = true};
// A lost level outside world 1, so trying again asks for a battery.
const GameResult kWorld3Lost{
    .finalScore = 410, .levelReached = 2, .levelCode = "0301", .adventureMode = true};

// The file names of the effects played, in order.
std::vector<std::string> effects(const RecordingAudioPlayer& audio) {
    // Read from the recorder's whole log since it was last cleared. A test that expects an exact
    // list has to clear the log after any earlier sounds.
    std::vector<std::string> names;
    for (const RecordingAudioPlayer::Call& call :
         audio.callsOf(RecordingAudioPlayer::Op::PlayEffect)) {
        // For a path without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the
        // whole path is kept.
        names.push_back(call.path.substr(call.path.find_last_of('/') + 1));
    }
    return names;
}

// Keeps two plain scenes on the stack, starter_ below game_, and opens the real game-over screen
// over them. Leaving by the menu or the back key removes the game-over and the game, so a test
// that goes on afterwards calls nextGame first; a retry returns to the same game_, which can be
// used again at once.
class GameOverTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        beneath();
    }

    // A fresh launch with the screens beneath a game-over.
    void relaunch(float width, float height, const std::string& language) {
        launch(width, height, language);
        beneath();
    }

    // The screens beneath a game-over: the one that started the game, and the game. No
    // interstitial unless a test asks for the rotation.
    void beneath() {
        starter_ = engine::Scene::create();
        Screen::pushWithoutTransition(starter_);
        nextGame();
        prefs_.setResetNumber(100);
    }

    // A new game over the starting screen.
    void nextGame() {
        // The scene is pushed at once, and game_ is afterwards only compared with the running
        // scene, never followed.
        game_ = engine::Scene::create();
        Screen::pushWithoutTransition(game_);
        engine::test::tickFrames(2);
    }

    // The game ends: the game-over screen is pushed over it as the game pushes it.
    Screen* gameOver(const GameResult& result) {
        Navigation::openGameOver(result);
        settle();
        // EXPECT and not ASSERT, because a fatal googletest assertion cannot be used in a function
        // that returns a value. A missing screen is reported and the test runs on with a null
        // pointer.
        Screen* screen = runningScreen();
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    engine::Scene* runningScene() const {
        return engine::Director::getInstance()->getRunningScene();
    }

    // Sets both stores to exact amounts whatever an earlier case left. Purchased energy is changed
    // by adding, so the difference is added: going from 2 to 0 adds -2. The time goes back to
    // kLongAgo, which fits an int, so that a later restart of the clock shows.
    void setEnergy(int energy, int purchased) {
        prefs_.setEnergy(energy);
        prefs_.addPurchasedEnergy(purchased - prefs_.getPurchasedEnergy());
        prefs_.setTime(static_cast<int>(kLongAgo));
    }

    // Covers every call since ads_ was last cleared, so the rotation test clears it before each
    // entry.
    std::vector<RecordingAds::Call> interstitials() const {
        std::vector<RecordingAds::Call> shown;
        for (const RecordingAds::Call& call : ads_->calls()) {
            if (call.op == RecordingAds::Op::ShowInterstitial) {
                shown.push_back(call);
            }
        }
        return shown;
    }

    std::string text(const std::string& name) const {
        return node<engine::BitmapText>(name)->getString();
    }

    // No test uses the clock by name. As a member it exists before SetUp runs and lasts through
    // every relaunch within a test.
    FakeWallClock clock_{kNow};
    engine::Scene* starter_ = nullptr;  // on the stack
    engine::Scene* game_ = nullptr;     // on the stack
};

// --- labels ---------------------------------------------------------------------------------

TEST_F(GameOverTest, LabelsTellTheModeTheResultAndTheScore) {
    struct Case {
        const char* name;
        GameResult result;
        const char* mode;
        const char* title;
        const char* score;
        bool levelShown;
    };
    // The last case gives its fields by position and checks that zeros are printed, as "0" and
    // "Level: 0", instead of leaving a label empty.
    const Case cases[] = {
        {"quick game", kQuickGame, "Quick Game", "Game Over", "1250", true},
        {"adventure won", kWorld2Won, "Adventure", "Level passed!", "950", false},
        {"adventure lost", kWorld3Lost, "Adventure", "Game Over", "410", false},
        {"quick game without a score",
         {0, 0, "", false, false},
         "Quick Game",
         "Game Over",
         "0",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameOver(c.result);
        EXPECT_EQ(text("Text_Modo"), c.mode);
        EXPECT_EQ(text("Text_GameOver"), c.title);
        EXPECT_EQ(text("Text_TuPuntuacion"), "Your score");
        EXPECT_EQ(text("Text_Score"), c.score);
        EXPECT_EQ(seen(node("Text_Level")), c.levelShown);
        // An adventure result hides the level label, so its text is not looked at there.
        if (c.levelShown) {
            EXPECT_EQ(text("Text_Level"), "Level: " + std::to_string(c.result.levelReached));
        }
        EXPECT_EQ(text("Text_Reintentar"), "Try again");
        EXPECT_EQ(text("Text_Menu"), "Menu");
        EXPECT_FALSE(seen(node("Panel_Popup")));
        EXPECT_FALSE(seen(node("Panel_Bloqueo")));
        // Back to the starting screen, and the next game beneath the next game-over.
        pressBack();
        settle();
        nextGame();
    }
}

TEST_F(GameOverTest, SpanishLabels) {
    relaunch(720.0f, 1560.0f, "es");
    gameOver(kWorld2Won);
    EXPECT_EQ(text("Text_Modo"), "Aventura");
    EXPECT_EQ(text("Text_GameOver"), "¡Nivel superado!");
    EXPECT_EQ(text("Text_TuPuntuacion"), "Tu puntuación");
    // The popup is still closed here: the label's string can be read without being on show.
    EXPECT_EQ(text("Text_Description"), "¿Usar una pila para volver a intentarlo?");
}

// --- try again ------------------------------------------------------------------------------

TEST_F(GameOverTest, TryAgainInWorldOneReturnsToTheGameForFreeWithoutThePopup) {
    // With both stores empty, a retry that cost anything could not go through, so returning to the
    // game proves it was free.
    setEnergy(0, 0);
    // Set to true beforehand, or the check for false at the end would prove nothing.
    prefs_.setReturnPlace(true);
    gameOver(kWorld1Lost);
    const std::size_t depth = stackDepth();

    tapNode(node("Panel_Reintentar"));
    // Asked right after the tap, before settle, because a popup opens with the tap itself, as the
    // paid retries show.
    EXPECT_FALSE(seen(node("Panel_Popup")));
    settle();

    EXPECT_EQ(runningScene(), game_);
    EXPECT_EQ(stackDepth(), depth - 1);
    EXPECT_EQ(prefs_.getEnergy(), 0);
    EXPECT_EQ(prefs_.getPurchasedEnergy(), 0);
    EXPECT_EQ(effects(*audio_), std::vector<std::string>{"ButtonMono.wav"});
    // Left the stage: the game resumes instead of staying paused.
    EXPECT_FALSE(prefs_.getReturnPlace());
}

TEST_F(GameOverTest, TryAgainElsewhereAsksThenSpendsPurchasedEnergyFirst) {
    struct Case {
        const char* name;
        GameResult result;
        int energy, purchased;
        int energyAfter, purchasedAfter;
        bool clockRestarted;
    };
    // The clock restarts when regular and purchased energy together make five before the battery
    // is spent: 5 + 0 and 2 + 3 do, 1 + 2 does not. A purchased battery goes before a regular one,
    // so 2 and 3 become 2 and 2, with the regular store untouched although the clock restarts.
    const Case cases[] = {
        {"full store restarts the clock", kQuickGame, 5, 0, 4, 0, true},
        {"purchased goes first", kQuickGame, 1, 2, 1, 1, false},
        {"regular when none purchased", kWorld3Lost, 3, 0, 2, 0, false},
        {"a passed level of world 2", kWorld2Won, 0, 1, 0, 0, false},
        {"five in total, some purchased", kWorld3Lost, 2, 3, 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setEnergy(c.energy, c.purchased);
        // No new game is needed between cases: yes goes back to game_, and the next game-over
        // opens over it again.
        gameOver(c.result);
        // Cleared once the screen is up, so the list checked at the end holds the sounds of these
        // taps alone. A menu tap that got past the blocker would add its own sound there.
        audio_->clear();

        tapNode(node("Panel_Reintentar"));
        EXPECT_TRUE(seen(node("Panel_Popup")));
        EXPECT_TRUE(seen(node("Panel_Bloqueo")));
        EXPECT_EQ(prefs_.getEnergy(), c.energy) << "nothing spent before yes";
        // The blocker keeps the buttons behind the popup from the touch.
        tapNode(node("Panel_Menu"));
        EXPECT_TRUE(seen(node("Panel_Popup")));

        tapNode(node("Btn_Si"));
        EXPECT_FALSE(seen(node("Panel_Popup")));
        settle();

        EXPECT_EQ(runningScene(), game_);
        EXPECT_EQ(prefs_.getEnergy(), c.energyAfter);
        EXPECT_EQ(prefs_.getPurchasedEnergy(), c.purchasedAfter);
        EXPECT_EQ(prefs_.getTime(), c.clockRestarted ? kNow : kLongAgo);
        // The try-again sound only: yes plays none.
        EXPECT_EQ(effects(*audio_), std::vector<std::string>{"ButtonMono.wav"});
    }
}

TEST_F(GameOverTest, NoClosesThePopupAndSpendsNothing) {
    setEnergy(3, 0);
    Screen* screen = gameOver(kQuickGame);
    tapNode(node("Panel_Reintentar"));
    ASSERT_TRUE(seen(node("Panel_Popup")));

    tapNode(node("Btn_No"));
    settle();
    EXPECT_FALSE(seen(node("Panel_Popup")));
    // Hiding the popup is not enough: its yes button must be disabled too, so that it cannot take
    // a press while out of sight.
    EXPECT_FALSE(node<engine::Widget>("Btn_Si")->isEnabled());
    EXPECT_EQ(runningScreen(), screen);
    EXPECT_EQ(prefs_.getEnergy(), 3);
}

TEST_F(GameOverTest, WithoutEnergyYesOpensTheShopAndThePopupIsGoneOnReturn) {
    setEnergy(0, 0);
    Screen* screen = gameOver(kWorld3Lost);
    const std::size_t depth = stackDepth();
    tapNode(node("Panel_Reintentar"));
    tapNode(node("Btn_Si"));
    settle();

    // One deeper than before, so the shop is pushed over the game-over and does not replace it.
    // That is why the same screen object, score label included, is there again after going back.
    EXPECT_EQ(stackDepth(), depth + 1) << "the shop over the game-over screen";
    EXPECT_NE(runningScreen(), screen);
    EXPECT_EQ(prefs_.getEnergy(), 0);
    EXPECT_EQ(prefs_.getPurchasedEnergy(), 0);

    Screen::back();
    settle();
    ASSERT_EQ(runningScreen(), screen);
    EXPECT_FALSE(seen(node("Panel_Popup")));
    EXPECT_EQ(text("Text_Score"), "410");
}

// --- menu and the back key ------------------------------------------------------------------

TEST_F(GameOverTest, MenuAndBackKeyRemoveTheGameToo) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "menu button");
        // The recorder keeps its log between the two rounds, so without this the second would also
        // find the first one's sound.
        audio_->clear();
        gameOver(kQuickGame);
        const std::size_t depth = stackDepth();
        if (byKey) {
            engine::test::pressKey(engine::KeyCode::Space);  // no other key acts
            EXPECT_EQ(stackDepth(), depth);
            pressBack();
        } else {
            tapNode(node("Panel_Menu"));
        }
        settle();
        EXPECT_EQ(runningScene(), starter_);
        // Two scenes go at once, the game-over and the game under it, which leaves the starting
        // screen on top.
        EXPECT_EQ(stackDepth(), depth - 2);
        EXPECT_EQ(effects(*audio_), std::vector<std::string>{"backButtonMono.wav"});
        // The round has removed the game, so the next one needs a new one to end.
        nextGame();
    }
}

TEST_F(GameOverTest, BackKeyClosesThePopupFirst) {
    setEnergy(3, 0);
    Screen* screen = gameOver(kQuickGame);
    tapNode(node("Panel_Reintentar"));
    ASSERT_TRUE(seen(node("Panel_Popup")));
    pressBack();
    settle();
    EXPECT_EQ(runningScreen(), screen);
    EXPECT_FALSE(seen(node("Panel_Popup")));
    // The same key now leaves the screen, because no popup is left to close.
    pressBack();
    settle();
    EXPECT_EQ(runningScene(), starter_);
}

TEST_F(GameOverTest, ACancelledTouchDoesNothing) {
    setEnergy(3, 0);
    Screen* screen = gameOver(kQuickGame);
    const engine::Vec2 centre = engine::test::centreOf(node("Panel_Menu"));
    engine::test::touch(engine::TouchPhase::Began, centre);
    // The finger goes down on the button, slides off it and lifts elsewhere. The release must not
    // count as a tap, and the button must return to its resting colour.
    engine::test::touch(engine::TouchPhase::Moved, {centre.x, 10.0f});
    engine::test::touch(engine::TouchPhase::Ended, {centre.x, 10.0f});
    settle();
    EXPECT_EQ(runningScreen(), screen);
    EXPECT_TRUE(effects(*audio_).empty());
    EXPECT_EQ(node<engine::Panel>("Panel_Menu")->getBackGroundColor(),
              Utilities::currentColors.primary);
}

// Two quick taps, each down and up within one frame, in two frames running: the second lands
// before the first one's move has begun. Each button acts once: one screen (or two for the
// menu) removed, one battery spent.
TEST_F(GameOverTest, ButtonsTappedTwiceActOnce) {
    struct Case {
        const char* name;
        GameResult result;
        const char* button;
        bool confirm;
        std::size_t removed;
        int energyAfter;
    };
    // The menu removes two scenes and leaves the energy at 3. The free retry removes one and also
    // leaves 3. The paid one opens the popup, takes a double tap on yes as well, and must end at 2
    // and not 1.
    const Case cases[] = {
        {"menu", kQuickGame, "Panel_Menu", false, 2, 3},
        {"free try again", kWorld1Lost, "Panel_Reintentar", false, 1, 3},
        {"paid try again", kWorld3Lost, "Panel_Reintentar", true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own launch, so an extra scene removed or battery spent in one
        // cannot shift the numbers of the next.
        relaunch(640.0f, 1136.0f, "en");
        setEnergy(3, 0);
        gameOver(c.result);
        const std::size_t depth = stackDepth();
        const auto doubleTap = [this](const char* name) {
            // Measured once, before the first tap, so the second tap goes to the same point even
            // when a popup has opened over the button in between.
            const engine::Vec2 centre = engine::test::centreOf(node(name));
            for (int i = 0; i < 2; ++i) {
                engine::Director::getInstance()->queueTouch(engine::TouchPhase::Began, 0, centre);
                engine::Director::getInstance()->queueTouch(engine::TouchPhase::Ended, 0, centre);
                engine::test::tickFrames(1);
            }
        };
        doubleTap(c.button);
        if (c.confirm) {
            // The second tap on try again must have neither closed the popup nor answered it.
            ASSERT_TRUE(seen(node("Panel_Popup")));
            doubleTap("Btn_Si");
        }
        settle();
        EXPECT_EQ(stackDepth(), depth - c.removed);
        EXPECT_EQ(runningScene(), c.removed == 2 ? starter_ : game_);
        EXPECT_EQ(prefs_.getEnergy(), c.energyAfter);
    }
}

// --- interstitials --------------------------------------------------------------------------

TEST_F(GameOverTest, InterstitialRotationFromAFreshInstall) {
    // As after the first run.
    prefs_.setResetNumber(3);
    engine::SettingsStore::getInstance()->setIntegerForKey("admob", 0);
    setEnergy(0, 0);

    // Ten game-overs of world-1 levels, each left by a free retry; the sixth comes back from
    // a screen pushed over it, which is another entry.
    std::vector<std::string> seenAds;
    for (int entry = 1; entry <= 10; ++entry) {
        ads_->clear();
        // The sixth entry opens no new game-over: a plain scene covers the fifth one and is taken
        // away again.
        if (entry == 6) {
            Screen::pushWithTransition(engine::Scene::create());
            settle();
            Screen::back();
            settle();
        } else {
            gameOver(kWorld1Lost);
        }
        const std::vector<RecordingAds::Call> shown = interstitials();
        ASSERT_LE(shown.size(), 1u) << "entry " << entry;
        if (shown.empty()) {
            seenAds.push_back("-");
        } else {
            seenAds.push_back(
                (shown[0].network == engine::InterstitialNetwork::First ? "1:" : "2:") +
                shown[0].name);
        }
        // The fifth game-over has to stay, since the sixth entry returns to it. The others are
        // left by the free retry, which puts game_ back on top for the next one.
        if (entry != 5) {
            tapNode(node("Panel_Reintentar"));
            settle();
        }
    }
    // The list fits a countdown: 3, 2 and 1 pass without an ad, the fourth entry shows one and the
    // number starts again at 1, so from there every second entry shows one. The networks go first,
    // first, second, then first again, which fits a stored count going 0, 1, 2, 0, 1 and ending at
    // the 1 checked below.
    const std::vector<std::string> expected = {"-", "-",          "-", "1:GameOver",
                                               "-", "1:GameOver", "-", "2:VLM_GameOver_static",
                                               "-", "1:GameOver"};
    EXPECT_EQ(seenAds, expected);
    EXPECT_EQ(prefs_.getResetNumber(), 1);
    EXPECT_EQ(engine::SettingsStore::getInstance()->getIntegerForKey("admob"), 1);
}

// --- sharing --------------------------------------------------------------------------------

TEST_F(GameOverTest, ShareLinksCarryTheResultPhraseEncoded) {
    setEnergy(3, 1);
    const std::string message(Config::shareMessageUrl);
    const std::string feed = std::string(Config::shareFeedUrl) +
                             "?app_id=" + std::string(Config::socialAppId) +
                             "&display=popup&caption=";
    // The expected links use lower-case hex digits, so ":" is %3a and "/" is %2f. The comparison
    // is exact, and %3A would fail.
    const std::string tail =
        "&link=https%3a%2f%2fvelomind.example%2f"
        "&redirect_uri=https%3a%2f%2fvelomind.example%2fgames%2f";
    struct Case {
        const char* name;
        GameResult result;
        std::string tweet;
        std::string feed;
    };
    // A quick game tells the level and then the score in brackets, %28 and %29; an adventure tells
    // the score and then world and level. The tweet adds an invitation and the address to the
    // phrase, while the feed caption is the phrase alone.
    const Case cases[] = {
        {"quick game", kQuickGame,
         message + "?text=I%20reached%20level%207%20%281250%20points%29%20in%20Quick%20Game.%20"
                   "Train%20your%20mind%20with%20Velomind%21%20%23Velomind%20"
                   "https%3a%2f%2fvelomind.example%2f",
         feed + "I%20reached%20level%207%20%281250%20points%29%20in%20Quick%20Game" + tail},
        {"adventure without leading zeros", kWorld1Won,
         message + "?text=I%20scored%20950%20points%20in%20level%201%20-%205.%20"
                   "Train%20your%20mind%20with%20Velomind%21%20%23Velomind%20"
                   "https%3a%2f%2fvelomind.example%2f",
         feed + "I%20scored%20950%20points%20in%20level%201%20-%205" + tail},
        {"adventure world 2", kWorld2Won,
         message + "?text=I%20scored%20950%20points%20in%20level%202%20-%205.%20"
                   "Train%20your%20mind%20with%20Velomind%21%20%23Velomind%20"
                   "https%3a%2f%2fvelomind.example%2f",
         feed + "I%20scored%20950%20points%20in%20level%202%20-%205" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        urls_->clear();
        audio_->clear();
        Screen* screen = gameOver(c.result);
        // Read after the screen has opened, because entering it can change the number by itself,
        // as the rotation test shows.
        const int resetNumber = prefs_.getResetNumber();
        tapNode(node("Panel_Twitter"));
        tapNode(node("Panel_Facebook"));
        settle();
        // Both links are recorded in the order of the taps, so index 0 is the tweet and index 1
        // the feed.
        ASSERT_EQ(urls_->urls().size(), 2u);
        EXPECT_EQ(urls_->urls()[0], c.tweet);
        EXPECT_EQ(urls_->urls()[1], c.feed);
        // Sharing changes nothing here: no sound, no popup, no energy, no stored value.
        EXPECT_EQ(runningScreen(), screen);
        EXPECT_TRUE(effects(*audio_).empty());
        EXPECT_FALSE(seen(node("Panel_Popup")));
        EXPECT_EQ(prefs_.getEnergy(), 3);
        EXPECT_EQ(prefs_.getPurchasedEnergy(), 1);
        EXPECT_EQ(prefs_.getResetNumber(), resetNumber);
        pressBack();
        settle();
        nextGame();
    }
}

TEST_F(GameOverTest, SpanishShareTextIsPercentEncodedByteByByte) {
    relaunch(640.0f, 1136.0f, "es");
    gameOver(kQuickGame);
    tapNode(node("Panel_Facebook"));
    ASSERT_EQ(urls_->urls().size(), 1u);
    // The letter á is two bytes in UTF-8, C3 A1, and each is encoded by itself as %c3%a1. The link
    // also leads to the Spanish pages, under es.
    EXPECT_NE(urls_->urls()[0].find("&caption=He%20llegado%20al%20nivel%207%20%281250%20puntos%29"
                                    "%20en%20Partida%20r%c3%a1pida&link=https%3a%2f%2fvelomind."
                                    "example%2fes%2f&redirect_uri="),
              std::string::npos)
        << urls_->urls()[0];
}

TEST_F(GameOverTest, ShortLevelCodeReadsAsWorldZeroAndIsNotFree) {
    setEnergy(0, 0);
    // A code of one character is too short to hold a world and a level, and both read as 0. World
    // 0 is not the free world 1, so the retry asks for a battery, and the share text says "level 0
    // - 0".
    gameOver({.finalScore = 100, .levelReached = 1, .levelCode = "1", .adventureMode = true});
    tapNode(node("Panel_Reintentar"));
    EXPECT_TRUE(seen(node("Panel_Popup")));
    tapNode(node("Panel_Twitter"));  // behind the blocker: nothing
    EXPECT_TRUE(urls_->urls().empty());
    // No settle follows: the blocker must be gone as soon as no is tapped, or the next tap would
    // not reach the share button.
    tapNode(node("Btn_No"));
    tapNode(node("Panel_Twitter"));
    ASSERT_EQ(urls_->urls().size(), 1u);
    EXPECT_NE(urls_->urls()[0].find("level%200%20-%200."), std::string::npos) << urls_->urls()[0];
}

// The resting states the player-view test looks at, at every shape and in both languages.
// A won level of world 2 that earned two stars and opened the level after it.
GameResult wonWithNext(std::vector<GameStart>* played) {
    GameResult result{.finalScore = 950,
                      .levelReached = 5,
                      .levelCode = "0205",
                      .adventureMode = true,
                      .winner = true};
    result.stars = 2;
    result.nextUnlocked = true;
    result.hasNextLevel = true;
    result.nextLevel.adventure = true;
    result.nextLevel.levelCode = "0206";
    // Records the start instead of running a level. The callback holds a bare pointer, so the
    // vector must live as long as the callback may still be called.
    result.playNext = [played](const GameStart& start) { played->push_back(start); };
    return result;
}

TEST_F(GameOverTest, AWonLevelShowsItsStarsGrowingInAndWhatItOpened) {
    std::vector<GameStart> played;
    gameOver(wonWithNext(&played));
    EXPECT_TRUE(seen(node("Panel_Estrellas")));
    EXPECT_EQ(node<engine::BitmapText>("Text_Logro")->getString(),
              LanguageManager::getString("NextLevelUnlocked"));
    EXPECT_TRUE(seen(node("Text_Logro")));
    // The earned stars grow in one after another once the screen has arrived; the third
    // stays a faint place.
    engine::Node* first = node("Image_Estrella_1");
    engine::Node* second = node("Image_Estrella_2");
    // The third star is not earned and does not grow, so its scale serves as the full size for the
    // other two.
    const float full = node("Image_Estrella_3")->getScaleX();
    EXPECT_EQ(node("Image_Estrella_3")->getOpacity(), GameOver::kUnearnedStarOpacity);
    // Just after the screen has come to rest the second star is still growing; at full size
    // already, it would mean there was no animation to see.
    EXPECT_LT(second->getScaleX(), full);
    // The second star starts one interval after the first, so an interval plus one growing time
    // covers both, with 0.05 seconds to spare.
    engine::test::advance(GameOver::kStarInterval + GameOver::kStarGrowSeconds + 0.05f);
    EXPECT_NEAR(first->getScaleX(), full, 0.01f);
    EXPECT_NEAR(second->getScaleX(), full, 0.01f);
    EXPECT_EQ(second->getOpacity(), 255);
    EXPECT_TRUE(playerViewProblems(runningScreen()->getRoot()).empty());
}

TEST_F(GameOverTest, NextLevelStartsTheOpenedLevelBeneathAndGoesBackToIt) {
    prefs_.setEnergy(3);
    // The total before the tap is kept, so the check for one battery less holds whichever store
    // pays.
    const int total = Energy::totalEnergy(prefs_);
    std::vector<GameStart> played;
    gameOver(wonWithNext(&played));
    EXPECT_TRUE(seen(node("Panel_Siguiente")));
    // Try again gives half of its row to the next level.
    EXPECT_NEAR(node("Panel_Reintentar")->getContentSize().width,
                node("Panel_Siguiente")->getContentSize().width, 0.5f);
    // Outside the free world the battery is asked for first; no only closes the question.
    tapNode(node("Panel_Siguiente"));
    EXPECT_TRUE(seen(node("Panel_Popup")));
    EXPECT_EQ(node<engine::BitmapText>("Text_Description")->getString(),
              LanguageManager::getString("UseBatteryNextLevel"));
    EXPECT_TRUE(playerViewProblems(runningScreen()->getRoot()).empty());
    tapNode(node("Btn_No"));
    EXPECT_FALSE(seen(node("Panel_Popup")));
    EXPECT_TRUE(played.empty());
    // Try again asks its own question afterwards.
    tapNode(node("Panel_Reintentar"));
    // The same popup and label serve both questions, so each button has to set its own text every
    // time. A text left over from the next-level question would show here.
    EXPECT_EQ(node<engine::BitmapText>("Text_Description")->getString(),
              LanguageManager::getString("UseBatteryGameOver"));
    tapNode(node("Btn_No"));
    tapNode(node("Panel_Siguiente"));
    tapNode(node("Btn_Si"));
    settle();
    // Exactly one start, and for "0206", the level after the "0205" that was won.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].levelCode, "0206");
    EXPECT_EQ(Energy::totalEnergy(prefs_), total - 1) << "outside the free world: a battery";
    // The three are the scene the launch left, starter_ and game_: the game-over is gone and no
    // new game scene was added.
    EXPECT_EQ(stackDepth(), 3u) << "back on the game";
}

// Sharing a row, try again and the next level keep the look's button captions: English at
// their full 40 units, the longer Spanish ones shrunk by a few per cent at most.
TEST_F(GameOverTest, TheHalfWidthButtonsKeepTheirCaptionsAtButtonSize) {
    for (const ScreenShape& shape : kScreenShapes) {
        for (const char* language : kLanguages) {
            launch(shape, language);
            std::vector<GameStart> played;
            gameOver(wonWithNext(&played));
            // Half a unit below 40 is allowed in English. The 38 for Spanish allows a caption to
            // shrink by a twentieth of 40.
            const float least = std::string(language) == "en" ? 39.5f : 38.0f;
            for (const char* caption : {"Text_Reintentar", "Text_Siguiente"}) {
                EXPECT_GE(drawnTextSize(node(caption)), least)
                    << caption << " at " << shape.name << " in " << language;
            }
        }
    }
}

TEST_F(GameOverTest, WhatWasWonShowsOnlyWhenItWasWon) {
    struct Case {
        const char* name;
        GameResult result;
        bool stars;
        std::string note;  // key, "" for no line
        bool next;
    };
    GameResult best = kQuickGame;
    best.newBest = true;
    // Three stars but no next level set, as when a level is played again: the stars show, without
    // the note or the next button.
    GameResult replayed = kWorld2Won;
    replayed.stars = 3;
    const Case cases[] = {
        {"quick game", kQuickGame, false, "", false},
        {"quick game, new best", best, false, "NewBest", false},
        {"level lost", kWorld3Lost, false, "", false},
        {"level won, nothing newly opened", replayed, true, "", false},
    };
    for (const Case& c : cases) {
        relaunch(640.0f, 1136.0f, "en");
        gameOver(c.result);
        EXPECT_EQ(seen(node("Panel_Estrellas")), c.stars) << c.name;
        // An empty key means that the line must be hidden, and then its text is not compared.
        EXPECT_EQ(seen(node("Text_Logro")), !c.note.empty()) << c.name;
        if (!c.note.empty()) {
            EXPECT_EQ(node<engine::BitmapText>("Text_Logro")->getString(),
                      LanguageManager::getString(c.note))
                << c.name;
        }
        EXPECT_EQ(seen(node("Panel_Siguiente")), c.next) << c.name;
        EXPECT_TRUE(playerViewProblems(runningScreen()->getRoot()).empty()) << c.name;
    }
}

// The variable exists for the call that sets it: the states are registered while the program's
// globals are set up, before any test runs. The focus walk goes through the same list, so a state
// added here is also walked by Tab and Enter. The quick game has no function of its own, as the
// screen is at rest once opened.
const bool kRegistered =
    registerRestingStates({"gameover",
                           {{"quick game", {}},
                            {"adventure won",
                             [] {
                                 Navigation::openGameOver(kWorld2Won);
                                 engine::test::advance(1.0f);
                             }},
                            {"level won, next level asked",
                             [] {
                                 // Static, because the callback outlives this function: whoever
                                 // reaches the state may later press yes, which writes to the
                                 // vector. A local one would be gone by then.
                                 static std::vector<GameStart> played;
                                 Navigation::openGameOver(wonWithNext(&played));
                                 engine::test::advance(2.0f);
                                 // The tap comes after the screen has arrived and leaves the
                                 // question open, so the popup is part of the state.
                                 tapNode(screenNode("Panel_Siguiente"));
                             }},
                            {"adventure lost with the popup", [] {
                                 Navigation::openGameOver(kWorld3Lost);
                                 engine::test::advance(1.0f);
                                 tapNode(screenNode("Panel_Reintentar"));
                             }}}});

}  // namespace

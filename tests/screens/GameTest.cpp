// The game screen on the real layout, driven by real touches and virtual time: the countdown,
// the answers and their messages, the bonus bar, pause and the menu, the tutorial, the end of a
// game with its records and the game-over screen pushed over a game restarted beneath it.
#include "screens/game/Game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/LanguageManager.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ProgressTimer.h"
#include "progress/Energy.h"
#include "progress/History.h"
#include "progress/WorldData.h"
#include "puzzle/Gameplay.h"
#include "screens/Navigation.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/Input.h"
#include "tests/support/TempDir.h"
#include "tests/support/VirtualTime.h"
#include "ui/Utilities.h"

namespace {

using engine::test::pressBack;
using engine::test::tapNode;
using engine::test::tickFrames;

// The first mini-game takes answers after the 0.5-s delay, the 1-s fade-in and three 1-s steps.
constexpr float kPlayStart = 4.5f;

// Builds an adventure start by hand, so a test sets lives, number of tests and time without the
// real level data. The default of 6 s is raised to 10 s by the tests that need four taps.
GameStart level(const std::string& code, const std::string& command, const std::string& types,
                int lives, int tests, float time = 6.0f) {
    GameStart start;
    start.adventure = true;
    start.command = command;
    start.types = types;
    start.lives = lives;
    start.tests = tests;
    start.time = time;
    start.levelCode = code;
    return start;
}

// Holds one game and the frame it was started on. Tests call start() or quick() first, since the
// other helpers read game_, and then move along an absolute timeline with until(), now() and
// answer().
class GameTest : public ScreenFixture {
  protected:
    // A game started as its opener starts one, shown without a transition. The tutorial counts
    // as seen unless asked for.
    Game* start(const GameStart& start, bool tutorialSeen = true) {
        // Written before the game exists, so the game cannot pick up an older value of the flag.
        prefs_.setBoolTutorialDone("GameScene", tutorialSeen);
        game_ = Screen::createScreen<Game>();
        // EXPECT and not ASSERT, because the ASSERT macros work only in functions that return
        // void.
        EXPECT_NE(game_, nullptr);
        // Taken before startGame() and show(), so any frames those two run already count as time
        // of the game.
        startFrame_ = engine::Director::getInstance()->getTotalFrames();
        EXPECT_TRUE(game_->startGame(start));
        show(Screen::sceneFor(game_));
        return game_;
    }
    Game* quick(bool tutorialSeen = true) { return start(GameStart::quickGame(), tutorialSeen); }

    // Seconds of virtual time since the game was started.
    float now() const {
        // Virtual time runs at 60 frames a second: 270 frames after the start read as 4.5 s.
        return static_cast<float>(engine::Director::getInstance()->getTotalFrames() - startFrame_) /
               60.0f;
    }
    // Lets time run until `t` seconds after the start (never backwards).
    void until(float t) {
        // The target is counted from the start and not from the last call, so rounding errors do
        // not add up. For t = 4.55 it is frame 273, and after 270 frames 3 more are run.
        const int frames =
            static_cast<int>(t * 60.0f + 0.5f) -  // NOLINT(bugprone-incorrect-roundings): t >= 0
            static_cast<int>(engine::Director::getInstance()->getTotalFrames() - startFrame_);
        // A moment already reached gives zero or less and runs nothing; the checks after it then
        // see the current frame.
        if (frames > 0) {
            tickFrames(frames);
        }
    }

    // Needs a mini-game in place: the pointer is null after the game was left, and for a short
    // while between a finished game and its restart.
    const MiniGame& mini() const { return *game_->getGameplay().miniGame; }

    // The taps that answer the mini-game on show correctly, and a set that answers it wrongly.
    std::string correctTaps() const { return mini().correctAnswer; }
    // Finds a complete answer that is wrong. A one-digit answer is swapped for another panel;
    // otherwise the orders of 1234 are tried from the lowest up and the first that does not solve
    // the mini-game is taken.
    std::string wrongTaps() const {
        const MiniGame& m = mini();
        if (m.correctAnswer.size() == 1) {
            return m.correctAnswer == "1" ? "2" : "1";
        }
        std::string taps = "1234";
        do {
            // A PAIR can be solved in several orders, so it is judged by its matching answers and
            // not by the stored string. With panels 1 and 2 alike and 3 and 4 alike, 1234 and 1243
            // are both right, and 1324 is returned.
            const bool right = m.command == MINIGAME_COMMAND::PAIR
                                   ? m.answers[taps[0] - '1'] == m.answers[taps[1] - '1'] &&
                                         m.answers[taps[3] - '1'] == m.answers[taps[2] - '1']
                                   : taps == m.correctAnswer;
            if (!right) {
                return taps;
            }
        } while (std::next_permutation(taps.begin(), taps.end()));
        // Reached only if every order is right, as for a PAIR whose four answers are all equal;
        // the empty string then taps nothing.
        return {};
    }
    // Each digit is a panel's number, tapped from left to right: "31" taps Panel_3 and then
    // Panel_1.
    void tapPanels(const std::string& taps) {
        for (char digit : taps) {
            tapNode(node(std::string("Panel_") + digit));
        }
    }
    // Answers the mini-game on show and returns when the deciding tap ended.
    float answer(bool correct) {
        tapPanels(correct ? correctTaps() : wrongTaps());
        // Tests keep this as t0 and place their checks at offsets from it.
        return now();
    }
    // Waits for the next mini-game to take answers (after any message).
    void untilPlaying() {
        // Gives up after 1200 frames, which is 20 s. It returns almost at once if a mini-game is
        // already running, so after an answer it relies on the deciding tap having stopped the old
        // one. A mini-game that starts paused counts as running too.
        for (int i = 0;
             i < 1200 && !(game_->getGameplay().miniGame && game_->getGameplay().miniGame->running);
             ++i) {
            tickFrames(1);
        }
        // A failed ASSERT leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(game_->getGameplay().miniGame && game_->getGameplay().miniGame->running);
        tickFrames(1);
    }

    // The first child of a panel stands for its answer. Tests keep the pointer and compare it
    // later: the same node means the old answers are still up, another one that the next mini-game
    // was built. Null if the panel is empty.
    engine::Node* answerNode(int panel) {
        const auto& children = node("Panel_" + std::to_string(panel))->getChildren();
        return children.empty() ? nullptr : children.front();
    }
    engine::ProgressTimer* timer(const std::string& name) {
        return node<engine::ProgressTimer>(name);
    }
    bool touchable(const std::string& name) { return node<engine::Widget>(name)->isTouchable(); }
    // The bar shows its fill by sliding sideways in its container, so its x over the container's
    // width is the share: 0 is empty, 0.25 is one correct answer, 1 is full.
    float bonusShare() {
        return node("Panel_Timer_Bonus")->getPositionX() /
               node("Panel_Timer_Bonus_Container")->getContentSize().width;
    }
    std::string text(const std::string& name) {
        return node<engine::BitmapText>(name)->getString();
    }
    std::string localized(const std::string& key) { return LanguageManager::getString(key); }
    // Reads the pause menu on the screen; the rules keep their own flag in getGameplay().paused,
    // and some tests check both.
    bool paused() { return node<engine::Widget>("PanelMenuPause")->isEnabled(); }
    // Starts level and answers every one of its mini-games right, leaving the surprise boxes
    // of a full bonus bar shut; returns once the game-over screen is on stage.
    void winLevel(const LevelData& level) {
        start(GameStart::ofLevel(level));
        until(kPlayStart + 0.2f);
        // Each round answers once and then waits up to 10 s for the next mini-game or for a third
        // scene on the stack. The three are the fixture's first scene, the game and whatever was
        // pushed over it.
        for (int i = 0; i < level.tests; ++i) {
            answer(true);
            for (int frame = 0;
                 frame < 600 && stackDepth() < 3 &&
                 !(game_->getGameplay().miniGame && game_->getGameplay().miniGame->running);
                 ++frame) {
                tickFrames(1);
                // A third scene while tests are still left is the surprise box and not the game
                // over. It is closed after its transition has settled, the depth falls back to 2
                // and the wait for the next mini-game goes on.
                if (stackDepth() == 3 && game_->getTestsDone() < level.tests) {
                    settle();
                    pressBack();
                    settle();
                }
            }
            tickFrames(1);
        }
        for (int frame = 0; frame < 600 && stackDepth() < 3; ++frame) {
            tickFrames(1);
        }
        settle();
        // The last answer may fill the bar too: its box comes first.
        if (screenNode("Text_GameOver") == nullptr && stackDepth() == 3) {
            pressBack();
            // The depth is no help here, as it was 3 with the box and is 3 again with the
            // game-over screen; the screen's own text tells them apart.
            for (int frame = 0; frame < 600 && screenNode("Text_GameOver") == nullptr; ++frame) {
                tickFrames(1);
            }
            settle();
        }
    }

    // Set by start(). A test that builds a second game by hand must set this and startFrame_
    // together, or node checks and times refer to different games.
    Game* game_ = nullptr;
    // The director's frame count that now() and until() take as second zero. A restart inside the
    // game does not move it, so times after a restart are measured from a saved now().
    std::uint64_t startFrame_ = 0;
};

// --- countdown, lives, the first mini-game ---------------------------------------------------

TEST_F(GameTest, CountdownShowsThreeTwoOneASecondApartThenTheFirstMiniGameTakesAnswers) {
    quick();
    // The looks fall 0.05 s, or three frames, before and after each change. The digits change at
    // 1.5, 2.5 and 3.5 s and play begins at 4.5 s.
    until(0.45f);
    EXPECT_EQ(timer("RadialTimer")->getOpacity(), 0);  // hidden until the game fades in
    until(1.45f);
    EXPECT_EQ(timer("LifeTimer_1")->getPercentage(), 0.0f);
    until(1.55f);
    EXPECT_EQ(text("Text_Countdown"), "3");
    EXPECT_EQ(timer("LifeTimer_1")->getOpacity(), 255);
    until(2.45f);
    EXPECT_EQ(text("Text_Countdown"), "3");
    // The clock fills over the whole three-second countdown: 0.95 s into it, it stands at about
    // 31.7 percent.
    EXPECT_NEAR(timer("RadialTimer")->getPercentage(), 100.0f * 0.95f / 3.0f, 1.0f);
    // The life indicators fill one after another, a second each, so the first is at 95 percent
    // while the second is still empty.
    EXPECT_NEAR(timer("LifeTimer_1")->getPercentage(), 95.0f, 1.0f);
    EXPECT_EQ(timer("LifeTimer_2")->getPercentage(), 0.0f);
    until(2.55f);
    EXPECT_EQ(text("Text_Countdown"), "2");
    until(3.55f);
    EXPECT_EQ(text("Text_Countdown"), "1");
    EXPECT_GT(timer("LifeTimer_3")->getPercentage(), 0.0f);
    until(4.45f);
    for (const char* name :
         {"Panel_1", "Panel_2", "Panel_3", "Panel_4", "Panel_Pause", "Panel_ResetPanels"}) {
        EXPECT_FALSE(touchable(name)) << name << " during the countdown";
    }
    // 2.95 of the 3 s have passed, which is about 98.3 percent.
    EXPECT_NEAR(timer("RadialTimer")->getPercentage(), 100.0f * 2.95f / 3.0f, 1.0f);
    until(4.55f);
    for (const char* name :
         {"Panel_1", "Panel_2", "Panel_3", "Panel_4", "Panel_Pause", "Panel_ResetPanels"}) {
        EXPECT_TRUE(touchable(name)) << name << " in play";
    }
}

TEST_F(GameTest, ALifeIndicatorShowsForEachLifeOfTheGame) {
    struct Case {
        GameStart start;
        int shown;
    };
    const Case cases[] = {
        {GameStart::quickGame(), 3},
        {level("0203", "DIFFERENT", "NUMBERS", 2, 5), 2},
        {level("0203", "DIFFERENT", "NUMBERS", 1, 5), 1},
        {level("0203", "DIFFERENT", "NUMBERS", 5, 5), 5},
        {level("0103", "DIFFERENT", "NUMBERS", 6, 5), 6},
    };
    for (const Case& c : cases) {
        launch(640.0f, 1136.0f);
        start(c.start);
        until(kPlayStart + 0.1f);
        const engine::Rect row = node("Panel_Vidas")->getBoundingBox();
        float previousRight = row.origin.x;
        // Runs over all the indicators of the layout and not only those expected, so that one
        // shown too many is caught as well.
        for (int i = 1; i <= Game::kMaxHearts; ++i) {
            engine::Node* heart = node("LifeTimer_" + std::to_string(i));
            EXPECT_EQ(seen(heart), i <= c.shown) << "life " << i << " of " << c.start.lives;
            if (i > c.shown) {
                continue;
            }
            EXPECT_EQ(node<engine::ProgressTimer>(heart->getName())->getPercentage(), 100.0f);
            // Side by side within their row, none over another.
            const engine::Rect box = heart->getBoundingBox();
            // A heart's box is given relative to its row, so the row's origin is added before the
            // two are compared. The half unit in the checks below allows for rounding.
            const float left = row.origin.x + box.origin.x;
            EXPECT_GE(left + 0.5f, previousRight) << "life " << i << " of " << c.start.lives;
            EXPECT_LE(left + box.size.width, row.origin.x + row.size.width + 0.5f);
            previousRight = left + box.size.width;
        }
    }
}

TEST_F(GameTest, EveryLifeLostDrainsAHeartThePlayerSees) {
    // Without solutions the next mini-game follows a wrong answer sooner, and the waits stay
    // short.
    prefs_.setShowSolutions(false);
    start(level("0103", "DIFFERENT", "NUMBERS", 6, 8));
    until(kPlayStart + 0.2f);
    for (int lost = 1; lost <= 2; ++lost) {
        const float t0 = answer(false);
        until(t0 + 0.6f);
        for (int i = 1; i <= 6; ++i) {
            const float fill = timer("LifeTimer_" + std::to_string(i))->getPercentage();
            // Hearts empty from the right. After one loss heart 6 is at 0 and hearts 1 to 5 are
            // full; after two, hearts 5 and 6 are at 0. An empty heart stays visible.
            EXPECT_EQ(fill, i > 6 - lost ? 0.0f : 100.0f) << "heart " << i << ", lost " << lost;
            EXPECT_TRUE(seen(node("LifeTimer_" + std::to_string(i))));
        }
        untilPlaying();
    }
}

TEST_F(GameTest, ARestartedGameCountsDownFromThreeWithoutTheLastDigit) {
    prefs_.setShowSolutions(false);
    quick();
    until(kPlayStart + 0.2f);
    // This is the digit the old game leaves in the label, and what a restart that did not reset
    // the text would show.
    ASSERT_EQ(text("Text_Countdown"), "1");
    // Held from here: the game-over screen will be the running one.
    auto* label = node<engine::BitmapText>("Text_Countdown");
    for (int i = 0; i < 3; ++i) {
        answer(false);
        // After the third wrong answer the quick game has no life left, so the wait is for the
        // pushed screen instead.
        if (i < 2) {
            untilPlaying();
        }
    }
    // The game over pushes its screen and restarts the game beneath it; trying again shows
    // that game, whose countdown label may show nothing but 3 until its first step.
    for (int frame = 0; frame < 600 && stackDepth() < 3; ++frame) {
        tickFrames(1);
    }
    ASSERT_EQ(stackDepth(), 3u);
    settle();
    Screen::back();
    std::string firstShown;
    // Looks at every frame for up to 3 s, since a stale digit could be on show for only a few of
    // them.
    for (int frame = 0; frame < 180 && firstShown.empty(); ++frame) {
        tickFrames(1);
        // The displayed opacity takes in the fading of the nodes above the label, so the text is
        // read on the first frame on which the player can see any of it.
        if (label->getDisplayedOpacity() > 0) {
            firstShown = label->getString();
        }
    }
    EXPECT_EQ(firstShown, "3") << "the first digit the player sees";
}

TEST_F(GameTest, BatteryIconIsHiddenOnlyInTheFreeWorld) {
    struct Case {
        GameStart start;
        int opacity;
    };
    // Only the level whose code begins with 01 hides the icon. Level 1001 ends in 01 and still
    // shows it.
    const Case cases[] = {
        {GameStart::quickGame(), 255},
        {level("0104", "DIFFERENT", "NUMBERS", 3, 5), 0},
        {level("0203", "DIFFERENT", "NUMBERS", 3, 5), 255},
        {level("1001", "DIFFERENT", "NUMBERS", 3, 5), 255},
    };
    for (const Case& c : cases) {
        launch(640.0f, 1136.0f);
        start(c.start);
        EXPECT_EQ(node("Panel_ImgPila")->getOpacity(), c.opacity) << c.start.levelCode;
    }
}

TEST_F(GameTest, BadLevelDataStartsNoGame) {
    // Created directly and not through start(), which expects startGame() to succeed.
    Game* game = Screen::createScreen<Game>();
    ASSERT_NE(game, nullptr);
    // Capturing begins after the screen is built, so the text holds only what startGame() reports.
    testing::internal::CaptureStderr();
    // The command is not one the game knows; everything else in the start is ordinary.
    EXPECT_FALSE(game->startGame(level("0299", "JUGGLE", "NUMBERS", 3, 5)));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("level 0299"), std::string::npos) << said;
    // The first newline is also the last character, so there is exactly one line. The check above
    // has already ruled out empty text.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    EXPECT_EQ(game->getGameplay().miniGame, nullptr);
}

// A layout that lacks a node the screen needs fails the building with one line naming the
// layout and the node, and gives no screen, instead of a screen holding an empty handle.
TEST_F(GameTest, ALayoutWithoutAnAnswerPanelFailsTheBuildingWithOneLine) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::ifstream in(files->fullPathForFilename("Game.csb"));
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    std::string layout = text.str();
    const std::string name = "\"name\": \"Panel_4\"";
    const std::size_t at = layout.find(name);
    // Without this stop, replace() would throw for a position of npos.
    ASSERT_NE(at, std::string::npos);
    layout.replace(at, name.size(), "\"name\": \"Panel_Four\"");
    engine::test::TempDir dir;
    // The temporary stream closes at the end of the statement, so the whole layout is on disk
    // before the screen loads it.
    std::ofstream(dir.path() / "Game.csb") << layout;
    std::vector<std::string> paths = files->getSearchPaths();
    // The directory goes to the front of the search paths, so the changed Game.csb is found before
    // the real one. It has to stay in scope until the screen has been built.
    paths.insert(paths.begin(), dir.path().string());
    files->setSearchPaths(paths);

    testing::internal::CaptureStderr();
    Game* game = Screen::createScreen<Game>();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(game, nullptr);
    // An exact comparison: it fixes the wording and also that nothing else is reported.
    EXPECT_EQ(said, "Game.csb: no Panel \"Panel_4\"\n");
}

TEST_F(GameTest, MusicIsPausedWhileTheGameIsOnStage) {
    engine::audio().playBackgroundMusic("musica_vlm_tamu_Ok_02.wav", true);
    quick();
    EXPECT_TRUE(audio_->isBackgroundMusicPaused());
    // The pause button takes no touches during the countdown, so the test has to wait for play.
    until(kPlayStart + 0.1f);
    tapNode(node("Panel_Pause"));
    tapNode(node("Panel_Menu"));
    settle();
    EXPECT_EQ(stackDepth(), 1u);
    // The music is playing again without a new call to start it: it was paused for the game and
    // not stopped.
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
}

// --- pause, the menu and the back key --------------------------------------------------------

TEST_F(GameTest, BackKeyDoesNothingInTheCountdownPausesInPlayAndResumesWhenPaused) {
    quick();
    until(2.0f);
    pressBack();
    EXPECT_FALSE(paused());
    EXPECT_FALSE(node("PanelMenuPause")->isVisible());

    until(kPlayStart + 0.5f);
    pressBack();
    EXPECT_TRUE(paused());
    EXPECT_TRUE(seen(node("Panel_Continuar")));
    EXPECT_EQ(text("Text_Game"), localized("Pause"));
    EXPECT_TRUE(game_->getGameplay().paused);
    // The clock falls during play, so an unchanged reading later proves that the pause stopped it.
    const float clock = timer("RadialTimer")->getPercentage();
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(touchable("Panel_" + std::to_string(i)));
    }
    // Paused long past the mini-game's time: nothing runs out.
    until(now() + 3.0f * mini().time);
    EXPECT_EQ(timer("RadialTimer")->getPercentage(), clock);
    EXPECT_EQ(game_->getGameplay().lives, 3);
    EXPECT_EQ(game_->getGameplay().state, ANSWER_RESPONSE::WAITING);

    pressBack();
    EXPECT_FALSE(paused());
    EXPECT_FALSE(node("PanelMenuPause")->isVisible());
    EXPECT_NE(text("Text_Game"), localized("Pause"));
    EXPECT_TRUE(touchable("Panel_1"));
    until(now() + 0.5f);
    // Once resumed, the clock falls again from where it stood.
    EXPECT_LT(timer("RadialTimer")->getPercentage(), clock);

    // Keys other than the back keys do nothing.
    engine::test::pressKey(engine::KeyCode::Enter);
    EXPECT_FALSE(paused());
}

// A player who leaves the window finds the pause menu on return and lost no time: at once
// during a mini-game; left during the countdown, the first mini-game starts paused.
TEST_F(GameTest, LeavingTheWindowPausesTheGame) {
    auto* director = engine::Director::getInstance();
    quick();
    until(kPlayStart + 0.3f);
    // Losing the focus in play opens the pause menu in the same call; no frame has to pass.
    director->notifyFocus(false);
    EXPECT_TRUE(paused());
    const float clock = timer("RadialTimer")->getPercentage();
    until(now() + 2.0f * mini().time);
    director->notifyFocus(true);
    EXPECT_TRUE(paused());  // the menu stays up until the player resumes
    EXPECT_EQ(timer("RadialTimer")->getPercentage(), clock);
    EXPECT_EQ(game_->getGameplay().lives, 3);
    director->notifyFocus(false);  // left again while paused: nothing changes
    director->notifyFocus(true);
    pressBack();
    EXPECT_FALSE(paused());

    // The fixture is torn down and set up by hand to get a fresh app within one test. Pointers
    // from before must not be used afterwards, which is why the director is fetched again below.
    TearDown();
    SetUp();
    quick();
    until(1.0f);
    director = engine::Director::getInstance();
    director->notifyFocus(false);
    EXPECT_FALSE(paused());  // nothing to pause in the countdown
    // The mini-game counts as running although it starts paused, so this wait ends here too.
    untilPlaying();
    EXPECT_TRUE(paused());
    EXPECT_TRUE(game_->getGameplay().paused);

    // Back before the first mini-game: it starts as usual.
    TearDown();
    SetUp();
    quick();
    until(1.0f);
    director = engine::Director::getInstance();
    director->notifyFocus(false);
    // The focus is back before there was anything to pause, and that cancels the pause waiting for
    // the first mini-game.
    director->notifyFocus(true);
    untilPlaying();
    EXPECT_FALSE(paused());
}

TEST_F(GameTest, PauseButtonOpensTheMenuAndContinueResumes) {
    quick();
    until(kPlayStart + 0.2f);
    tapNode(node("Panel_Pause"));
    EXPECT_TRUE(paused());
    tapNode(node("Panel_Continuar"));
    EXPECT_FALSE(paused());
    EXPECT_FALSE(game_->getGameplay().paused);
    // The tap on Continue is the last thing that made a sound, so its effect is at the end of the
    // recorded calls.
    EXPECT_EQ(audio_->callsOf(engine::headless::RecordingAudioPlayer::Op::PlayEffect)
                      .back()
                      .path.find("backButtonMono.wav") != std::string::npos,
              true);
}

TEST_F(GameTest, HomeEndsTheGameAndGoesBackToTheScreenBeneath) {
    quick();
    until(kPlayStart + 0.2f);
    pressBack();
    tapNode(node("Panel_Menu"));
    // The mini-game is gone and the stack is down to one scene as soon as the tap ends, before the
    // transition has run.
    EXPECT_EQ(game_->getGameplay().miniGame, nullptr);
    EXPECT_EQ(stackDepth(), 1u);
    settle();
    EXPECT_EQ(runningScreen(), nullptr);  // the fixture's first scene holds no screen
}

// The history: a game left by the home button after one right answer is there as left, with
// that answer; the pause before it counts neither in its time nor in the game's.
TEST_F(GameTest, AGameLeftIsInTheHistoryWithItsAnswer) {
    quick();
    until(kPlayStart + 0.2f);
    // Play has run for 0.2 s here. The pause lasts from 4.7 to 9.7 s and another 0.5 s of play
    // follows, so the answer comes after about 0.7 s on the clock.
    pressBack();  // paused for 5 s
    until(kPlayStart + 5.2f);
    pressBack();
    until(kPlayStart + 5.7f);
    answer(true);
    untilPlaying();
    pressBack();
    const float leftAt = now();
    tapNode(node("Panel_Menu"));
    // A new History over the same store reads back what the game wrote, so this checks the stored
    // record and not the game's memory of it.
    const std::optional<HistoryGame> left = History(prefs_.store()).lastGame(PlayMode::Quick);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->result, GameEnd::Left);
    EXPECT_EQ(left->score, game_->getGameplay().score);
    ASSERT_EQ(left->answers.size(), 1u);
    EXPECT_EQ(left->answers[0].outcome, ANSWER_OUTCOME::CORRECT);
    // About 0.7 s on the clock; with the pause it would be over 5 s.
    EXPECT_NEAR(left->answers[0].reactionMs, 700, 200);
    // The time since the start less the 5 s pause, in milliseconds. The second pause is left at
    // once and adds next to nothing.
    EXPECT_NEAR(left->durationMs, (leftAt - 5.0f) * 1000.0f, 200.0f);
    // The restart the home button does not make records nothing more.
    EXPECT_EQ(History(prefs_.store()).totals().games, 1);
}

TEST_F(GameTest, RestartSpendsABatteryAndStartsTheCountdownAgain) {
    prefs_.setEnergy(5);
    // Adding the negative of the purchased amount brings it to zero, so that only the five regular
    // batteries can pay for the restart.
    prefs_.addPurchasedEnergy(-prefs_.getPurchasedEnergy());
    // A zero clock lets the check below tell that the restart set it.
    prefs_.setTime(0);
    quick();
    until(kPlayStart + 0.5f);
    answer(true);
    untilPlaying();
    pressBack();
    tapNode(node("Panel_Reiniciar"));
    EXPECT_EQ(prefs_.getEnergy(), 4);
    EXPECT_GT(prefs_.getTime(), 0) << "leaving five batteries starts the regeneration clock";
    EXPECT_FALSE(paused());
    EXPECT_EQ(game_->getGameplay().score, 0);
    EXPECT_FALSE(touchable("Panel_1"));
    // The countdown runs again from its start.
    const float restarted = now();
    until(restarted + 1.55f);
    EXPECT_EQ(text("Text_Countdown"), "3");
    until(restarted + kPlayStart + 0.1f);
    EXPECT_TRUE(touchable("Panel_1"));
}

TEST_F(GameTest, RestartWithoutEnergyOpensTheShopAndTheMenuShowsAgainOnReturn) {
    // Both kinds of energy are emptied; purchased batteries left over would pay for the restart
    // and the shop would not open.
    prefs_.setEnergy(0);
    prefs_.addPurchasedEnergy(-prefs_.getPurchasedEnergy());
    quick();
    until(kPlayStart + 0.5f);
    pressBack();
    tapNode(node("Panel_Reiniciar"));
    EXPECT_EQ(stackDepth(), 3u) << "the shop over the game";
    settle();
    EXPECT_NE(runningScreen(), game_);
    EXPECT_EQ(prefs_.getEnergy(), 0);
    // The shop asks the game to stay paused when it is shown again.
    EXPECT_TRUE(prefs_.getReturnPlace());
    Screen::back();
    settle();
    EXPECT_EQ(runningScreen(), game_);
    EXPECT_TRUE(paused());
    EXPECT_TRUE(game_->getGameplay().paused);
    // The request holds for one return only: showing the game again clears it.
    EXPECT_FALSE(prefs_.getReturnPlace());
}

TEST_F(GameTest, RestartInTheFreeWorldCostsNothing) {
    prefs_.setEnergy(0);
    prefs_.addPurchasedEnergy(-prefs_.getPurchasedEnergy());
    start(level("0102", "DIFFERENT", "NUMBERS", 3, 5));
    until(kPlayStart + 0.5f);
    pressBack();
    tapNode(node("Panel_Reiniciar"));
    // Still the first scene and the game: no shop was pushed, although there is no energy at all.
    EXPECT_EQ(stackDepth(), 2u);
    EXPECT_FALSE(paused());
    // A restart keeps the parameters the game was started with, so the same level is played again.
    EXPECT_EQ(game_->getStartParameters().levelCode, "0102");
    EXPECT_TRUE(game_->getStartParameters().adventure);
}

// --- the tutorial ----------------------------------------------------------------------------

TEST_F(GameTest, TutorialFreezesTheFirstMiniGameOnceAfterInstallation) {
    quick(/*tutorialSeen=*/false);
    until(kPlayStart + 0.1f);
    EXPECT_TRUE(seen(node("Panel_Tutorial_1")));
    EXPECT_EQ(node("Panel_Tutorial")->getOpacity(), 170);
    // The tutorial is marked as seen when its page appears and not when it is tapped away; a game
    // left at this point does not show it again. The second page has a flag of its own.
    EXPECT_TRUE(prefs_.getBoolTutorialDone("GameScene"));
    const float clock = timer("RadialTimer")->getPercentage();
    until(now() + 2.0f * mini().time);
    EXPECT_EQ(timer("RadialTimer")->getPercentage(), clock);
    EXPECT_EQ(game_->getGameplay().lives, 3);

    // The first tap turns to the second page and the mini-game stays frozen; the second tap closes
    // the tutorial and lets the clock run.
    tapNode(node("Panel_Tutorial"));
    EXPECT_FALSE(seen(node("Panel_Tutorial_1")));
    EXPECT_TRUE(seen(node("Panel_Tutorial_2")));
    EXPECT_TRUE(prefs_.getBoolTutorialDone("GameScene2"));
    until(now() + 1.0f);
    EXPECT_EQ(timer("RadialTimer")->getPercentage(), clock);

    tapNode(node("Panel_Tutorial"));
    EXPECT_FALSE(seen(node("Panel_Tutorial_2")));
    EXPECT_FALSE(node("Panel_Tutorial")->isVisible());
    until(now() + 0.5f);
    EXPECT_LT(timer("RadialTimer")->getPercentage(), clock);

    // The next game shows none.
    Game* again = Screen::createScreen<Game>();
    ASSERT_TRUE(again->startGame(GameStart::quickGame()));
    show(Screen::sceneFor(again));
    game_ = again;
    // The game was started before show() and not on this frame, so its start is put two frames
    // back.
    startFrame_ = engine::Director::getInstance()->getTotalFrames() - 2;
    until(kPlayStart + 0.2f);
    EXPECT_FALSE(node("Panel_Tutorial")->isVisible());
    EXPECT_TRUE(touchable("Panel_1"));
}

// --- answers ---------------------------------------------------------------------------------

TEST_F(GameTest, CorrectAnswerTimeline) {
    quick();
    until(kPlayStart + 0.3f);
    // Kept to tell the old answers from the new ones: they fade from 1.5 s after the answer and
    // are replaced at 2 s.
    engine::Node* before = answerNode(1);
    const float t0 = answer(true);
    EXPECT_EQ(game_->getGameplay().state, ANSWER_RESPONSE::CORRECT);
    // Neither pausing nor a further answer is possible while the message is up.
    EXPECT_FALSE(touchable("Panel_Pause"));
    EXPECT_FALSE(touchable("Panel_1"));
    until(t0 + 0.15f);
    EXPECT_EQ(node("TextCorrect")->getOpacity(), 0);
    until(t0 + 0.45f);
    EXPECT_EQ(node("TextCorrect")->getOpacity(), 255);
    EXPECT_EQ(text("TextCorrect"), localized("Correct"));
    EXPECT_TRUE(node("PanelMessageUp")->isVisible());
    until(t0 + 0.55f);
    EXPECT_NEAR(node("PanelMessageUp")->getPositionX(), 0.0f, 1.0f);
    EXPECT_NEAR(node("PanelMessageDown")->getPositionX(), 0.0f, 1.0f);
    EXPECT_NEAR(bonusShare(), 0.25f, 0.002f);
    until(t0 + 1.25f);
    EXPECT_EQ(node("TextCorrect")->getOpacity(), 255);
    // The rules have the new score already; the label takes it over only when the message ends, at
    // 1.5 s.
    EXPECT_EQ(text("Text_Puntuacion"), "0");
    until(t0 + 1.55f);
    EXPECT_EQ(node("TextCorrect")->getOpacity(), 0);
    EXPECT_EQ(text("Text_Puntuacion"), Utilities::to_string(game_->getGameplay().score));
    EXPECT_GT(game_->getGameplay().score, 0);
    // In a quick game this label counts the answers upwards; in an adventure level it counts down
    // the tests still to do.
    EXPECT_EQ(text("Text_Niveles"), "1");
    EXPECT_LT(before->getOpacity(), 255) << "the next step fades the answers out";
    until(t0 + 1.75f);
    EXPECT_NEAR(bonusShare(), 0.25f, 0.002f) << "the bar holds until the message ends";
    until(t0 + 1.95f);
    EXPECT_LT(bonusShare(), 0.25f);
    EXPECT_EQ(answerNode(1), before);
    until(t0 + 2.05f);
    EXPECT_NE(answerNode(1), before) << "the new mini-game is built after the clock's refill";
    EXPECT_TRUE(touchable("Panel_1"));
    EXPECT_TRUE(touchable("Panel_Pause"));
    EXPECT_FALSE(node("PanelMessageUp")->isVisible());
    EXPECT_EQ(game_->getTestsDone(), 1);
}

TEST_F(GameTest, WrongAnswerWithoutSolutionsTimeline) {
    prefs_.setShowSolutions(false);
    quick();
    until(kPlayStart + 0.3f);
    engine::Node* before = answerNode(1);
    const float t0 = answer(false);
    EXPECT_EQ(game_->getGameplay().state, ANSWER_RESPONSE::INCORRECT);
    until(t0 + 0.55f);
    EXPECT_EQ(text("TextMessage"), localized("Incorrect"));
    EXPECT_NEAR(node("PanelMessage")->getPositionX(), 0.0f, 1.0f);
    // The rightmost of the three hearts is lost first.
    EXPECT_EQ(timer("LifeTimer_3")->getPercentage(), 0.0f);
    EXPECT_EQ(timer("LifeTimer_2")->getPercentage(), 100.0f);
    until(t0 + 0.95f);
    EXPECT_EQ(before->getOpacity(), 255);
    until(t0 + 1.05f);
    // A wrong answer without its solution goes on after 1 s, where a correct one takes 1.5 s; the
    // new answers follow half a second later in both cases.
    EXPECT_LT(before->getOpacity(), 255) << "the next step begins 1 s after the outcome";
    until(t0 + 1.45f);
    EXPECT_EQ(answerNode(1), before);
    until(t0 + 1.55f);
    EXPECT_NE(answerNode(1), before);
    // The message has left to the right and waits one screen width, 640 units, from its place.
    EXPECT_NEAR(node("PanelMessage")->getPositionX(), 640.0f, 1.0f);
    EXPECT_EQ(node("PanelMessage")->getOpacity(), 0);
    EXPECT_EQ(text("Text_Niveles"), "1");
    EXPECT_EQ(game_->getTestsDone(), 1);
}

TEST_F(GameTest, WrongAnswerWithSolutionsShowsTheSolutionThenGoesOn) {
    // A one-tap level, so the solution is one panel and takes 1 s.
    start(level("0203", "DIFFERENT", "NUMBERS", 3, 5));
    until(kPlayStart + 0.3f);
    // Read before the wrong tap, while this mini-game is the one on show.
    const std::string solution = correctTaps();
    engine::Node* before = answerNode(1);
    const float t0 = answer(false);
    engine::Panel* right = node<engine::Panel>("Panel_" + solution);
    // A copy of the theme's plain panel colour; a chosen or highlighted panel has the secondary
    // colour instead.
    const engine::Color3B normal = Utilities::currentColors.primary;
    until(t0 + 1.45f);
    EXPECT_NEAR(node("TextMessage")->getPositionX(),
                node("PanelMessage")->getContentSize().width * 0.5f, 1.0f);
    // The text waits half a screen width beyond the left edge. At 2 s the message has moved out to
    // 960 and the solution stands in the middle, at 320.
    EXPECT_NEAR(node("TextSolution")->getPositionX(), -320.0f, 1.0f);
    until(t0 + 2.05f);
    EXPECT_NEAR(node("TextMessage")->getPositionX(), 1.5f * 640.0f, 1.0f);
    EXPECT_NEAR(node("TextSolution")->getPositionX(), 320.0f, 1.0f);
    EXPECT_EQ(text("TextSolution"), localized("Solution"));
    until(t0 + 2.95f);
    EXPECT_TRUE(game_->isShowingSolution());
    EXPECT_EQ(right->getBackGroundColor(), normal) << "highlighted from 3.0 s";
    until(t0 + 3.05f);
    EXPECT_NEAR(node("TextSolution")->getPositionX(), -320.0f, 1.0f) << "reset at 3.0 s";
    EXPECT_EQ(right->getBackGroundColor(), Utilities::currentColors.secondary);
    until(t0 + 3.45f);
    EXPECT_EQ(right->getBackGroundColor(), Utilities::currentColors.secondary);
    EXPECT_EQ(before->getOpacity(), 255);
    // The solution begins at 2.5 s and takes half a second for each of its taps and half a second
    // more. One tap gives 2.5 + 1.0 = 3.5 s.
    until(t0 + 3.55f);
    EXPECT_FALSE(game_->isShowingSolution());
    EXPECT_LT(before->getOpacity(), 255) << "next step at 2.5 s + 1 s";
    EXPECT_EQ(right->getBackGroundColor(), normal);
    until(t0 + 4.05f);
    EXPECT_NE(answerNode(1), before);
}

TEST_F(GameTest, TheSolutionsPanelsAreMarkedWhileTheOthersStepBack) {
    start(level("0203", "DIFFERENT", "NUMBERS", 3, 5));
    until(kPlayStart + 0.3f);
    const std::string solution = correctTaps();
    const float t0 = answer(false);
    // A panel counts as marked only when both its rim and its check sign are visible.
    auto marked = [this](int panel) {
        return seen(node("SolutionMark_" + std::to_string(panel))) &&
               seen(node("SolutionCheck_" + std::to_string(panel)));
    };
    // The message has given way to the solution, but no panel is lit yet: all four are dimmed
    // alike.
    until(t0 + 2.75f);
    for (int panel = 1; panel <= 4; ++panel) {
        EXPECT_FALSE(marked(panel)) << panel << " before it lights";
        EXPECT_LT(node("Panel_" + std::to_string(panel))->getDisplayedOpacity(), 255);
    }
    until(t0 + 3.05f);
    for (int panel = 1; panel <= 4; ++panel) {
        // Turns the digit into the panel's number: '3' becomes 3. The level has one-tap answers,
        // so the first character is the whole solution.
        const bool right = panel == solution[0] - '0';
        EXPECT_EQ(marked(panel), right) << panel;
        // Compared with the expected value and not just tested, so the right card must be at full
        // opacity and the other three must not.
        EXPECT_EQ(node("Panel_" + std::to_string(panel))->getDisplayedOpacity() == 255, right)
            << panel;
    }
    // The rim lies within the card's box, on the answer area's side of any clipping.
    const engine::Rect card = node("Panel_" + solution)->getBoundingBox();
    // The two boxes can be compared as they are only while the mark and the card have the same
    // parent.
    const engine::Rect rim = node("SolutionMark_" + solution)->getBoundingBox();
    EXPECT_TRUE(card.containsPoint(rim.origin));
    EXPECT_NEAR(rim.size.width, card.size.width, 0.5f);
    until(t0 + 3.55f);
    for (int panel = 1; panel <= 4; ++panel) {
        EXPECT_FALSE(marked(panel)) << panel << " in the next step";
        EXPECT_EQ(node("Panel_" + std::to_string(panel))->getDisplayedOpacity(), 255);
    }
}

TEST_F(GameTest, AFourTapSolutionLightsItsPanelsInOrderAndTheNextStepWaitsForIt) {
    start(level("0203", "ARRANGE", "NUMBERS", 3, 5, 10.0f));
    until(kPlayStart + 0.3f);
    const std::string solution = correctTaps();
    ASSERT_EQ(solution.size(), 4u);
    engine::Node* before = answerNode(1);
    const float t0 = answer(false);
    auto lit = [this](char panel) {
        return node<engine::Panel>(std::string("Panel_") + panel)->getBackGroundColor() ==
               Utilities::currentColors.secondary;
    };
    // The player's own four taps had coloured these panels. That colour must be gone first, or it
    // would pass for the solution.
    until(t0 + 2.95f);
    for (char panel : solution) {
        EXPECT_FALSE(lit(panel)) << "the taps' marks are gone before the solution";
    }
    for (std::size_t k = 0; k < 4; ++k) {
        // The panels light at 3.0, 3.5, 4.0 and 4.5 s and each is checked three frames later: for
        // k = 2 at 4.05 s. The next one must still be dark then, which proves the order.
        until(t0 + 3.0f + 0.5f * static_cast<float>(k) + 0.05f);
        EXPECT_TRUE(lit(solution[k])) << "step " << k;
        if (k + 1 < 4) {
            EXPECT_FALSE(lit(solution[k + 1])) << "step " << k;
        }
    }
    until(t0 + 4.95f);
    EXPECT_EQ(before->getOpacity(), 255);
    EXPECT_TRUE(game_->isShowingSolution());
    // Four taps make the solution 2.5 s long, so the next step comes at 2.5 + 2.5 = 5 s, against
    // 3.5 s for a single tap.
    until(t0 + 5.05f);
    EXPECT_FALSE(game_->isShowingSolution());
    EXPECT_LT(before->getOpacity(), 255) << "next step at 2.5 s + 2.5 s";
    until(t0 + 5.55f);
    EXPECT_NE(answerNode(1), before);
}

TEST_F(GameTest, TimeUpSaysSoAndTheNextWrongTapSaysWrong) {
    prefs_.setShowSolutions(false);
    quick();
    // The first mini-game exists as soon as the game is started, so its time can be read before
    // the countdown has run.
    const float time = mini().time;
    until(kPlayStart + time + 0.1f);
    EXPECT_EQ(game_->getGameplay().state, ANSWER_RESPONSE::INCORRECT);
    // Running out of time costs a life but adds nothing to the rules' count of answers, while the
    // screen's own count does go up.
    EXPECT_EQ(game_->getGameplay().answeredTests, 0);
    until(kPlayStart + time + 0.6f);
    EXPECT_EQ(text("TextMessage"), localized("TimeUp"));
    EXPECT_EQ(game_->getGameplay().lives, 2);
    untilPlaying();
    EXPECT_EQ(game_->getTestsDone(), 1) << "a time-up counts as an answer of the screen";
    EXPECT_EQ(text("Text_Niveles"), "0") << "but not for the rules";
    const float t0 = answer(false);
    until(t0 + 0.6f);
    EXPECT_EQ(text("TextMessage"), localized("Incorrect"));
}

TEST_F(GameTest, ResetSelectionClearsTheChosenPanelsAndTheClockRunsOn) {
    start(level("0203", "ARRANGE", "NUMBERS", 3, 5, 10.0f));
    until(kPlayStart + 0.3f);
    const std::string taps = correctTaps();
    ASSERT_EQ(taps.size(), 4u);
    tapPanels(taps.substr(0, 2));
    EXPECT_EQ(game_->getGameplay().state, ANSWER_RESPONSE::WAITING);
    engine::Panel* chosen = node<engine::Panel>(std::string("Panel_") + taps[0]);
    EXPECT_EQ(chosen->getBackGroundColor(), Utilities::currentColors.secondary);
    EXPECT_FALSE(chosen->isTouchable()) << "a chosen panel takes no second tap";
    // Taken before the reset: if the reset refilled the clock, the later reading would be above
    // this one.
    const float clock = timer("RadialTimer")->getPercentage();
    tapNode(node("Panel_ResetPanels"));
    EXPECT_EQ(game_->getGameplay().userAnswer, "");
    EXPECT_EQ(chosen->getBackGroundColor(), Utilities::currentColors.primary);
    EXPECT_TRUE(chosen->isTouchable());
    until(now() + 0.2f);
    EXPECT_LT(timer("RadialTimer")->getPercentage(), clock);
    // All four taps are accepted from the first on, so nothing of the two earlier ones is left in
    // the answer.
    tapPanels(taps);
    EXPECT_EQ(game_->getGameplay().state, ANSWER_RESPONSE::CORRECT);
}

TEST_F(GameTest, ATouchDraggedOffAPanelMarksNothingAndAnswersNothing) {
    start(level("0203", "ARRANGE", "NUMBERS", 3, 5, 10.0f));
    until(kPlayStart + 0.3f);
    engine::Panel* panel = node<engine::Panel>("Panel_1");
    const engine::Vec2 centre = engine::test::centreOf(panel);
    // The phases are sent one by one, because a whole tap would leave no moment to look at the
    // pressed panel or to move away.
    engine::test::touch(engine::TouchPhase::Began, centre);
    EXPECT_EQ(panel->getBackGroundColor(), Utilities::currentColors.secondary) << "pressed look";
    // Same x, but down near the edge of the screen, so the finger is off the panel when it lifts.
    engine::test::touch(engine::TouchPhase::Moved, {centre.x, 5.0f});
    engine::test::touch(engine::TouchPhase::Ended, {centre.x, 5.0f});
    EXPECT_EQ(panel->getBackGroundColor(), Utilities::currentColors.primary);
    EXPECT_EQ(game_->getGameplay().userAnswer, "");
    EXPECT_TRUE(panel->isTouchable());
}

TEST_F(GameTest, ChosenPanelsStayUntappableAfterAPause) {
    start(level("0203", "ARRANGE", "NUMBERS", 3, 5, 10.0f));
    until(kPlayStart + 0.3f);
    const std::string taps = correctTaps();
    tapPanels(taps.substr(0, 1));
    // Pausing makes all four panels untouchable. Resuming must give touches back only to those not
    // chosen yet, or one panel could be tapped twice in an answer.
    pressBack();
    pressBack();
    EXPECT_FALSE(node<engine::Widget>(std::string("Panel_") + taps[0])->isTouchable());
    EXPECT_TRUE(node<engine::Widget>(std::string("Panel_") + taps[1])->isTouchable());
}

// --- the bonus bar ---------------------------------------------------------------------------

TEST_F(GameTest, CorrectAnswersFillTheBonusBarUntilAFullBarOpensTheSurpriseBox) {
    quick();
    until(kPlayStart + 0.2f);
    // Each correct answer adds a quarter; the bar drains from the end of each message to the
    // next answer, so even quick answers leave the fourth a little short of full.
    for (int i = 0; i < 4; ++i) {
        const float t0 = answer(true);
        until(t0 + 0.55f);
        // The allowance of 0.04 is the drain of about 1.2 s at one thirtieth of the bar a second.
        // After the fourth answer the bar must be above 0.96 and at most 1.
        EXPECT_GT(bonusShare(), 0.25f * static_cast<float>(i + 1) - 0.04f) << "answer " << i + 1;
        EXPECT_LE(bonusShare(), 0.25f * static_cast<float>(i + 1));
        untilPlaying();
    }
    EXPECT_GT(bonusShare(), 0.75f) << "a correct answer from here fills the bar at once";
    const std::size_t depth = stackDepth();
    engine::Node* bar = node("Panel_Timer_Bonus");  // the box's transition hides the game's nodes
    const float t0 = answer(true);
    until(t0 + 0.55f);
    // More than three quarters plus a quarter would be over 1; the bar is held at exactly full.
    EXPECT_FLOAT_EQ(bonusShare(), 1.0f);
    until(t0 + 0.95f);
    EXPECT_EQ(stackDepth(), depth);
    // The box opens 1 s after the answer, so the player sees the full bar first.
    until(t0 + 1.05f);
    EXPECT_EQ(stackDepth(), depth + 1) << "the surprise box is pushed over the game";
    // The bar slides back while the box's transition runs.
    until(t0 + 1.55f);
    // Opening the box uses up the bar: the next one is filled from zero.
    EXPECT_NEAR(bar->getPositionX(), 0.0f, 0.01f);
    settle();
    EXPECT_NE(runningScreen(), game_);
    // Closing the box shows the game going on, not paused.
    Screen::back();
    settle();
    EXPECT_EQ(runningScreen(), game_);
    untilPlaying();
    EXPECT_FALSE(paused());
    EXPECT_TRUE(touchable("Panel_1"));
}

TEST_F(GameTest, ABarDrainsFromFullInThirtySeconds) {
    quick();
    until(kPlayStart + 0.2f);
    // Half a bar drains in 15 s at the constant speed of a full bar in 30 s.
    engine::Node* bar = node("Panel_Timer_Bonus");
    const float width = node("Panel_Timer_Bonus_Container")->getContentSize().width;
    pressBack();
    pressBack();
    bar->setPositionX(0.5f * width);
    game_->startMiniGame();
    pressBack();  // frozen while paused
    // Running, 5 s would take a sixth of the bar away and leave about 0.33; while paused it stays
    // at 0.5.
    until(now() + 5.0f);
    EXPECT_NEAR(bonusShare(), 0.5f, 0.002f);
}

// --- the end of a game -----------------------------------------------------------------------

TEST_F(GameTest, LosingTheLastLifeStoresTheRecordsAndPushesTheGameOverOverAFreshGame) {
    prefs_.setShowSolutions(false);
    quick();
    until(kPlayStart + 0.2f);
    answer(true);
    untilPlaying();
    answer(false);
    untilPlaying();
    answer(false);
    untilPlaying();
    // Read before the last answer, which is wrong and adds nothing. After the restart the game's
    // own score is back at 0.
    const int score = game_->getGameplay().score;
    const float t0 = answer(false);
    EXPECT_EQ(game_->getGameplay().state, ANSWER_RESPONSE::OUT_OF_LIVES);
    EXPECT_EQ(game_->getTestsDone(), 3) << "the last life does not count";
    // How long the game-over sequence waits after the tap: 1 s if the solution has one or four
    // digits, otherwise not at all. It is worked out now, as this mini-game is soon removed.
    const float d =
        mini().correctAnswer.size() == 4 || mini().correctAnswer.size() == 1 ? 1.0f : 0.0f;
    until(t0 + d + 1.45f);
    EXPECT_EQ(stackDepth(), 2u);
    // The records are written when the game-over screen is pushed and not at the deciding tap.
    EXPECT_EQ(prefs_.getGeneralScore(), 0);
    until(t0 + d + 1.55f);
    EXPECT_EQ(stackDepth(), 3u) << "the game-over screen 1.5 s after the game-over sequence began";
    EXPECT_EQ(prefs_.getGeneralScore(), score);
    // One right and three wrong answers make four, the last one included, although getTestsDone()
    // leaves it out.
    EXPECT_EQ(prefs_.getMaxLevel(), 4);
    until(t0 + d + 1.95f);
    EXPECT_EQ(game_->getGameplay().miniGame, nullptr);
    until(t0 + d + 2.05f);
    // Beneath the game-over screen a new game counts down.
    ASSERT_NE(game_->getGameplay().miniGame, nullptr);
    EXPECT_EQ(game_->getGameplay().lives, 3);
    EXPECT_EQ(game_->getGameplay().score, 0);
    settle();
    EXPECT_NE(runningScreen(), game_);
    // Trying again shows the new game, counting down, without the pause menu.
    Screen::back();
    settle();
    EXPECT_EQ(runningScreen(), game_);
    EXPECT_FALSE(paused());
}

TEST_F(GameTest, AnAdventureLevelEndsWonAfterItsTestsWithLivesLeft) {
    prefs_.setShowSolutions(false);
    start(level("0203", "DIFFERENT", "NUMBERS", 3, 5));
    until(kPlayStart + 0.2f);
    for (int i = 0; i < 4; ++i) {
        // The second answer is wrong, so the level is won with one of its three lives lost.
        answer(i != 1);
        untilPlaying();
        EXPECT_EQ(text("Text_Niveles"), Utilities::to_string(5 - (i + 1)));
    }
    const float t0 = answer(true);
    const int score = game_->getGameplay().score;
    // The message of a correct answer takes 1.5 s and the game-over sequence another 1.5 s, so the
    // screen comes 3 s after the tap.
    until(t0 + 1.5f + 1.45f);
    EXPECT_EQ(stackDepth(), 2u);
    until(t0 + 1.5f + 1.55f);
    EXPECT_EQ(stackDepth(), 3u);
    EXPECT_EQ(prefs_.getScoreByLevel("0203"), score);
    EXPECT_EQ(prefs_.getMaxLevel(), 0) << "quick-game records stay";
}

TEST_F(GameTest, AWeakerWinKeepsTheLevelsBestScore) {
    prefs_.setShowSolutions(false);
    prefs_.setScoreByLevel("0203", 99999);
    start(level("0203", "DIFFERENT", "NUMBERS", 3, 1));
    until(kPlayStart + 0.2f);
    const float t0 = answer(true);
    // One test makes one right answer enough. The 3.1 s are the 3 s to the game-over screen and a
    // small margin.
    until(t0 + 3.1f);
    EXPECT_EQ(stackDepth(), 3u);
    EXPECT_EQ(prefs_.getScoreByLevel("0203"), 99999);
}

TEST_F(GameTest, ALevelLostOnItsLastLifeRaisesTheUnlockedCount) {
    prefs_.setShowSolutions(false);
    prefs_.setUnlockLevel(0);
    start(level("0203", "DIFFERENT", "NUMBERS", 1, 5));
    until(kPlayStart + 0.2f);
    answer(false);
    EXPECT_EQ(game_->getGameplay().state, ANSWER_RESPONSE::OUT_OF_LIVES);
    // The count goes up with the deciding tap, before the game-over screen is there.
    EXPECT_EQ(prefs_.getUnlockLevel(), 1);
    until(now() + 3.0f);
    EXPECT_EQ(stackDepth(), 3u);
    EXPECT_EQ(prefs_.getScoreByLevel("0203"), 0) << "a lost level stores no score";
}

TEST_F(GameTest, AWonLevelSaysWhatItEarnedAndNextLevelPlaysTheLevelAfterIt) {
    prefs_.setShowSolutions(false);
    const WorldData worlds = WorldData::load();
    // Points into worlds, which therefore has to live until the end of the test.
    const LevelData* played = nullptr;
    for (const WorldInfo& world : worlds.getWorlds()) {
        for (const LevelData& level : world.levels) {
            if (level.id == "0103") {
                played = &level;
            }
        }
    }
    ASSERT_NE(played, nullptr);
    winLevel(*played);
    ASSERT_NE(runningScreen(), game_);
    const int score = prefs_.getScoreByLevel("0103");
    ASSERT_GE(score, 360) << "enough to open 0104";
    EXPECT_TRUE(seen(node("Panel_Estrellas")));
    EXPECT_EQ(node<engine::BitmapText>("Text_Logro")->getString(), localized("NextLevelUnlocked"));
    // The expected number comes from the same rule the data class offers, so this checks what the
    // screen shows and not the rule itself.
    const int stars = WorldData::litStars(score, WorldData::referenceScore(*played));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(node("Image_Estrella_" + std::to_string(i))->getOpacity() == 255, i <= stars)
            << "star " << i << " of " << stars;
    }
    // Taken after the win and just before the tap, so the comparison covers only what the next
    // level costs.
    const int energy = Energy::totalEnergy(prefs_);
    tapNode(node("Panel_Siguiente"));
    settle();
    EXPECT_EQ(runningScreen(), game_);
    EXPECT_EQ(game_->getStartParameters().levelCode, "0104");
    EXPECT_EQ(game_->getGameplay().lives, 6);
    EXPECT_EQ(Energy::totalEnergy(prefs_), energy) << "the first world is free";
    EXPECT_FALSE(paused());
}

// The next level of another world is played in that world's colours, as the level browser
// shows its page; the game-over screen after it takes them too.
TEST_F(GameTest, NextLevelInAnotherWorldTakesThatWorldsColours) {
    prefs_.setShowSolutions(false);
    const WorldData worlds = WorldData::load();
    ASSERT_GE(worlds.getWorlds().size(), 2u);
    const WorldInfo& first = worlds.getWorlds()[0];
    const WorldInfo& second = worlds.getWorlds()[1];
    ASSERT_NE(first.color, second.color);
    // The whole first world gets its reference scores, so opening the second does not depend on
    // what the one win earns.
    for (const LevelData& level : first.levels) {
        prefs_.setScoreByLevel(level.id, WorldData::referenceScore(level));
    }
    // The game starts in the first world's colours, so finding the second world's afterwards
    // proves a change. The check above makes sure the two differ.
    Utilities::currentColors = GUIColorTheme::validGUIColorCombinations[first.color];
    // The level after the last of one world is the first of the next.
    winLevel(first.levels.back());
    ASSERT_NE(runningScreen(), game_);
    tapNode(node("Panel_Siguiente"));
    tapNode(node("Btn_Si"));  // outside the free world, a battery
    settle();
    ASSERT_EQ(runningScreen(), game_);
    EXPECT_EQ(game_->getStartParameters().levelCode, second.levels.front().id);
    const GUIColor theme = GUIColorTheme::validGUIColorCombinations[second.color];
    EXPECT_EQ(Utilities::currentColors, theme);
    EXPECT_EQ(node<engine::Panel>("Panel_Fondo")->getBackGroundColor(),
              GUIColorTheme::colorsInForce().secondary)
        << "the screen is painted in them";
}

TEST_F(GameTest, AQuickGameAboveTheStoredBestSaysSo) {
    // With 0 stored any score is a new best; 99999 is out of reach, so the line must stay hidden.
    for (const int stored : {0, 99999}) {
        launch(640.0f, 1136.0f);
        prefs_.setShowSolutions(false);
        prefs_.setGeneralScore(stored);
        quick();
        until(kPlayStart + 0.2f);
        answer(true);
        for (int i = 0; i < 3; ++i) {
            // Waits before each wrong answer and not after it, because no mini-game of this game
            // follows the third.
            untilPlaying();
            answer(false);
        }
        for (int frame = 0; frame < 600 && stackDepth() < 3; ++frame) {
            tickFrames(1);
        }
        settle();
        EXPECT_EQ(seen(node("Text_Logro")), stored == 0) << "best before: " << stored;
        if (stored == 0) {
            EXPECT_EQ(node<engine::BitmapText>("Text_Logro")->getString(), localized("NewBest"));
        }
    }
}

TEST_F(GameTest, AQuickGameChangesItsThemeAtEveryTenthAnswerOnce) {
    prefs_.setShowSolutions(false);
    quick();
    until(kPlayStart + 0.2f);
    GUIColor theme = Utilities::currentColors;
    // Two themes count as the same if their primary and secondary colours agree.
    auto same = [](const GUIColor& a, const GUIColor& b) {
        return a.primary == b.primary && a.secondary == b.secondary;
    };
    for (int answered = 1; answered <= 20; ++answered) {
        answer(true);
        // The surprise box opened by a full bar is closed again at once.
        for (int i = 0;
             i < 240 && !(game_->getGameplay().miniGame && game_->getGameplay().miniGame->running &&
                          runningScreen() == game_);
             ++i) {
            tickFrames(1);
            // The box is closed only when its transition is over. The loop then runs on until the
            // game is on stage with a mini-game running, for at most 240 frames or 4 s.
            if (runningScreen() != game_ && runningScreen() != nullptr &&
                !engine::Director::getInstance()->isInTransition()) {
                Screen::back();
            }
        }
        ASSERT_EQ(runningScreen(), game_);
        // Holds in both directions: the colours change after answers 10 and 20 and stay as they
        // are after the other eighteen.
        EXPECT_EQ(!same(Utilities::currentColors, theme), answered % 10 == 0)
            << "after " << answered << " answers";
        theme = Utilities::currentColors;
        // The count is still divisible by ten after the time-up, so a change that looked only at
        // the remainder would come a second time here.
        if (answered == 10) {
            // A time-up keeps the count at 10: no second change.
            until(now() + mini().time + 0.1f);
            untilPlaying();
            EXPECT_TRUE(same(Utilities::currentColors, theme));
        }
    }
}

// --- the screen in the player-view check ----------------------------------------------------

void seeTutorial() {
    // The tutorial appears when the first mini-game would start, at 4.5 s. Nothing is tapped, so
    // its first page stays up.
    engine::test::advance(kPlayStart + 0.3f);
}
void playing() {
    // Stored before any time runs, so the flag is in place when the first mini-game begins and the
    // tutorial does not freeze it.
    PlayerPrefs().setBoolTutorialDone("GameScene", true);
    engine::test::advance(kPlayStart + 0.5f);
}

// Runs before main() while the file's globals are set up, which adds the states without any test
// calling for them. Each function takes a newly shown game to a state that can be looked at.
const bool kRegistered = registerRestingStates({"game",
                                                {{"countdown", [] { engine::test::advance(2.0f); }},
                                                 {"tutorial", seeTutorial},
                                                 {"tutorial-page-2",
                                                  [] {
                                                      seeTutorial();
                                                      tapNode(screenNode("Panel_Tutorial"));
                                                  }},
                                                 {"playing", playing},
                                                 {"paused",
                                                  [] {
                                                      playing();
                                                      pressBack();
                                                  }},
                                                 {"message", [] {
                                                      // Tapping all four panels completes an answer
                                                      // whatever the mini-game asks for. If one tap
                                                      // decides it, the others find their panels
                                                      // untouchable. After 0.6 s the message is in place.
                                                      playing();
                                                      tapNode(screenNode("Panel_1"));
                                                      tapNode(screenNode("Panel_2"));
                                                      tapNode(screenNode("Panel_3"));
                                                      tapNode(screenNode("Panel_4"));
                                                      engine::test::advance(0.6f);
                                                  }}}});

}  // namespace

/*
 * Runs the game screen from the countdown to the game-over screen; gameplay_ judges the answers,
 * and the code here turns its verdicts into timed animations. One round goes from startMiniGame
 * through a tapped card (panelButton) or the clock (timeUpCallback) to reactToAnswerResponse, and
 * then by way of winOrLooseMiniGameAnimation to nextMiniGame or gameOverAnimation. The timing
 * lives in action sequences on rootNode_ and the ring, beside the rules' own clock, so a pause has
 * to freeze them together. The enabled flags of the pause button and pause menu double as the
 * screen's state for the back key and a lost focus. start_ keeps the last request, from which
 * resetGame begins the next game.
 */
#include "screens/game/Game.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/LanguageManager.h"
#include "engine/core/Actions.h"
#include "engine/core/Context.h"
#include "engine/core/Director.h"
#include "engine/platform/Audio.h"
#include "engine/ui/Image.h"
#include "progress/Energy.h"
#include "progress/History.h"
#include "progress/LevelId.h"
#include "progress/WorldData.h"
#include "screens/Navigation.h"
#include "screens/game/FlowTimes.h"
#include "ui/StringObject.h"
#include "ui/Utilities.h"

namespace {

constexpr const char* kLayout = "Game.csb";
constexpr const char* kNumbersFont = "geosanslight_number_roman_164.fnt";
constexpr const char* kClockPicture = "CircleProgressTimer.png";
constexpr const char* kLifePicture = "timerVidas.png";
// Keys of the two tutorial pages; startMiniGame asks the preferences about the first one alone to
// decide whether the tutorial still has to be shown.
constexpr const char* kTutorialFirst = "GameScene";
constexpr const char* kTutorialSecond = "GameScene2";

// The countdown digits' font size, for the screen adaptation.
constexpr const char* kCountdownSize = "150";
// The inner disc over the clock ring, as a share of the ring's diameter: what is left shows
// the time as a ring around the command text.
constexpr float kInnerDiscShare = 0.84f;
// In percent of the track's width: on a track 400 wide one correct answer moves the bar by 100.
constexpr float kBonusPerCorrectAnswer = 25.0f;
// Marks the draining move, so that startTimerBonus can replace a running drain without stopping
// the bar's other actions.
constexpr int kBonusDrainTag = 71;

engine::FiniteTimeAction* call(std::function<void()> function) {
    return engine::CallFunc::create(std::move(function));
}

engine::FiniteTimeAction* wait(float seconds) {
    return engine::DelayTime::create(seconds);
}

// Nodes made here keep their own geometry through the layout's adaptation: adjustGUI places
// and sizes them in the adapted frame.
void keepGeometry(engine::Node* node) {
    node->setUserObject(StringObject::create("doNotAdapt"));
}

// A null node is skipped, which fadeGameOut relies on: it passes the answer nodes without checking
// for empty places.
void fadeTo(engine::Node* node, float seconds, std::uint8_t opacity) {
    if (node != nullptr) {
        node->runAction(engine::FadeTo::create(seconds, opacity));
    }
}

}  // namespace

// layOutHearts and fadeGameTo clamp the lives to kMaxHearts, so a level with more lives would show
// too few hearts; this stops the build instead.
static_assert(Game::kMaxHearts >= WorldData::kMaxLives, "a heart for every life a level may have");

Game::Game() : Screen(kLayout, LayoutLoad::AtCreation) {}

Game::~Game() = default;

// --- building -------------------------------------------------------------------------------

bool Game::setUpState() {
    rootNode_ = getRoot();
    timerNode_ = engine::Node::create();
    addChild(timerNode_.get());
    // The rules report that time is up through this callback. Its float is ignored: timeUpCallback
    // reads the verdict from gameplay_->state.
    gameplay_ = std::make_unique<Gameplay>([this](float) { timeUpCallback(); }, timerNode_.get());
    return true;
}

void Game::setGUIPointers() {
    // The layout and the rules number the cards from 1, the array from 0: "Panel_3" is panels_[2].
    for (int i = 0; i < 4; ++i) {
        panels_[i] = require<engine::Panel>("Panel_" + std::to_string(i + 1));
    }
    gameBox_ = require<engine::Panel>("GameBox_Quick");
    infoBox_ = require<engine::Panel>("infoBox");
    circleHolder_ = require<engine::Panel>("Panel_CircleTimer");
    livesHolder_ = require<engine::Panel>("Panel_Vidas");
    bonusBar_ = require<engine::Panel>("Panel_Timer_Bonus");
    bonusTrack_ = require<engine::Panel>("Panel_Timer_Bonus_Container");
    batteryIcon_ = require<engine::Panel>("Panel_ImgPila");
    textHolder_ = require<engine::Panel>("Panel_Text_Game");
    barHor_ = require<engine::Panel>("barra_hor");
    barVert_ = require<engine::Panel>("barra_vert");
    pauseMenu_ = require<engine::Panel>("PanelMenuPause");
    message_ = require<engine::Panel>("PanelMessage");
    messageUp_ = require<engine::Panel>("PanelMessageUp");
    messageDown_ = require<engine::Panel>("PanelMessageDown");
    tutorialBackdrop_ = require<engine::Panel>("Panel_Tutorial");
    tutorialPage1_ = require<engine::Panel>("Panel_Tutorial_1");
    tutorialPage2_ = require<engine::Panel>("Panel_Tutorial_2");
    scoreText_ = require<engine::BitmapText>("Text_Puntuacion");
    countText_ = require<engine::BitmapText>("Text_Niveles");
    gameText_ = require<engine::BitmapText>("Text_Game");
    messageText_ = require<engine::BitmapText>("TextMessage");
    correctText_ = require<engine::BitmapText>("TextCorrect");
    solutionText_ = require<engine::BitmapText>("TextSolution");
    pauseButton_ = require<engine::Panel>("Panel_Pause");
    resumeButton_ = require<engine::Panel>("Panel_Continuar");
    restartButton_ = require<engine::Panel>("Panel_Reiniciar");
    homeButton_ = require<engine::Panel>("Panel_Menu");
    resetPanelsButton_ = require<engine::Panel>("Panel_ResetPanels");
    scoreCard_ = require<engine::Panel>("Panel_Puntos");
    countCard_ = require<engine::Panel>("Panel_Nivel");
    countCaption_ = require<engine::BitmapText>("Text_Caption_Niveles");
    scoreCaption_ = require<engine::BitmapText>("Text_Caption_Puntuacion");
    // The results are dropped here. localizeGUI finds the same names again and uses them without a
    // check, so a caption added there belongs in these lists too.
    for (const char* caption : {"Text_Continuar", "Text_Reiniciar", "Text_Menu",
                                "Text_Remove_Selection", "Text_Pausa_Titulo"}) {
        require<engine::BitmapText>(caption);
    }
    for (const char* caption : {"Text_Tuto_Score", "Text_Tuto_Time", "Text_Tuto_Mision",
                                "Text_Tuto_Vidas", "Text_Tuto_Level"}) {
        require<engine::Text>(caption);
    }
    AnswerPanels::Nodes nodes;
    nodes.rootNode = rootNode_;
    nodes.answerArea = gameBox_;
    nodes.commandLabel = gameText_;
    std::copy(panels_.begin(), panels_.end(), nodes.panels.begin());
    answerPanels_.setNodes(nodes);
    connectFeedback();
}

void Game::connectFeedback() {
    feedback_.setNodes(AnswerFeedback::Nodes{
        .runner = rootNode_,
        .answerArea = gameBox_,
        .message = message_,
        .messageUp = messageUp_,
        .messageDown = messageDown_,
        .messageText = messageText_,
        .correctText = correctText_,
        .solutionText = solutionText_,
    });
    // feedback_ decides when these steps happen within its animation; what they do to the bonus
    // bar and the cards stays here, with the nodes they change.
    feedback_.setHooks(AnswerFeedback::Hooks{
        .stopBonus = [this] { bonusBar_->stopAllActions(); },
        .resumeBonus = [this] { startTimerBonus(); },
        .beginSolution =
            [this] {
                // The cards go back to their normal colours first, so that the inverted ones are
                // the solution's and not the player's choice.
                restorePanelColors();
                answerPanels_.beginSolution();
            },
        .markSolution =
            [this](int panel) {
                // Solution cards are numbered from 1: card 3 is panels_[2].
                invertThemeColors(panels_[static_cast<std::size_t>(panel - 1)]);
                answerPanels_.markSolution(panel);
            },
    });
}

void Game::addGUIElements() {
    radialTimer_ = engine::ProgressTimer::create(kClockPicture);
    radialTimer_->setName("RadialTimer");
    radialTimer_->setTag(1);
    radialTimer_->setPercentage(100.0f);
    radialTimer_->setOpacity(0);
    keepGeometry(radialTimer_);
    circleHolder_->addChild(radialTimer_, 1);
    barVert_->setOpacity(0);
    barHor_->setOpacity(0);

    // The ground-coloured disc over the clock turns the swept disc into a ring, so the
    // command text in its middle stays on one colour whatever the time left.
    auto* disc = engine::Sprite::create(kClockPicture);
    disc->setTag(2);
    disc->setAnchorPoint({0.5f, 0.5f});
    keepGeometry(disc);
    circleHolder_->addChild(disc, 2);
    innerDisc_ = disc;

    for (std::size_t i = 0; i < lifeTimers_.size(); ++i) {
        engine::ProgressTimer* life = engine::ProgressTimer::create(kLifePicture);
        life->setName("LifeTimer_" + std::to_string(i + 1));
        life->setTag(1);
        life->setPercentage(100.0f);
        life->setOpacity(0);
        keepGeometry(life);
        livesHolder_->addChild(life, 1);
        lifeTimers_[i] = life;
    }
    // Three places for now; startGame lays the hearts out again once it knows the number of lives.
    layOutHearts(3);

    countdownLabel_ = engine::BitmapText::create("3", kNumbersFont);
    countdownLabel_->setName("Text_Countdown");
    countdownLabel_->setAnchorPoint({0.5f, 0.5f});
    countdownLabel_->setUserObject(StringObject::create(kCountdownSize));
    countdownLabel_->setTag(1);
    countdownLabel_->setOpacity(0);
    textHolder_->addChild(countdownLabel_);
}

void Game::localizeGUI() {
    // Pairs of a node's name in the layout and the key of its text. The caption "Level" of the
    // counter is a default: startGame replaces it with "TestsLeft" in a level or the day's
    // challenge.
    const std::pair<const char*, const char*> captions[] = {
        {"Text_Continuar", "Continue"},
        {"Text_Reiniciar", "Reset"},
        {"Text_Menu", "Menu"},
        {"TextSolution", "Solution"},
        {"Text_Remove_Selection", "RemoveSelection"},
        {"Text_Pausa_Titulo", "Pause"},
        {"Text_Caption_Puntuacion", "Score"},
        {"Text_Caption_Niveles", "Level"},
    };
    for (const auto& [name, key] : captions) {
        find<engine::BitmapText>(name)->setString(LanguageManager::getString(key));
    }
    const std::pair<const char*, const char*> tutorial[] = {
        {"Text_Tuto_Score", "Score"},    {"Text_Tuto_Time", "TimeLeft"},
        {"Text_Tuto_Mision", "Mission"}, {"Text_Tuto_Vidas", "Lives"},
        {"Text_Tuto_Level", "Level"},
    };
    for (const auto& [name, key] : tutorial) {
        find<engine::Text>(name)->setString(LanguageManager::getString(key));
    }
}

void Game::adjustGUI() {
    Screen::adjustGUI();

    const engine::Size info = infoBox_->getContentSize();
    // The horizontal bar takes the vertical bar's width as its height, so both lines are equally
    // thick.
    barHor_->setContentSize({barHor_->getContentSize().width, barVert_->getContentSize().width});

    // The clock is a square standing on the bottom edge of the info box, centred: in a box 200
    // high its side is 190.
    const float side = 0.95f * info.height;
    circleHolder_->setScale(1.0f);
    circleHolder_->setAnchorPoint({0.5f, 0.0f});
    circleHolder_->setContentSize({side, side});
    circleHolder_->setPosition(info.width * 0.5f, 0.0f);
    radialTimer_->setAnchorPoint({0.5f, 0.0f});
    radialTimer_->setPosition(side * 0.5f, 0.0f);
    Utilities::stretchNodeToFitParent(radialTimer_, 0.0f, true);
    innerDisc_->setPosition(side * 0.5f, side * 0.5f);
    // The margin is what the disc leaves free, 100 * (1 - 0.84) = 16 percent. With a side of 190
    // the disc is about 160 across and the visible ring about 15 wide.
    Utilities::stretchNodeToFitParent(innerDisc_, 100.0f * (1.0f - kInnerDiscShare), true);

    textHolder_->setScale(1.0f);
    textHolder_->setContentSize({side, side});
    textHolder_->setAnchorPoint({0.5f, 0.0f});
    textHolder_->setPosition(side * 0.5f, 0.0f);
    gameText_->setPosition(side * 0.5f, side * 0.5f);
    countdownLabel_->setPosition(side * 0.5f, side * 0.5f * Utilities::designToRealScaleRatio);
    // On screens shorter than the design the ring shrinks, and its lines of text with it: they
    // wrap at a fixed width, so a narrower fit alone would leave them taller than the ring.
    const float shrink = std::min(1.0f, Utilities::designToRealScaleRatio);
    // A ratio of 0.8 scales the text by 0.8 and one of 1.2 leaves it alone; a ratio of zero is
    // kept out, as it would shrink the text to nothing for good.
    if (shrink > 0.0f) {
        gameText_->setScale(gameText_->getScaleX() * shrink, gameText_->getScaleY() * shrink);
    }
    Utilities::stretchNodeToFitParent(gameText_, 20.0f, false);
    // Kept so that pauseGame can fit the word "Pause" starting from this scale, rather than from
    // whatever the last command was shrunk to.
    gameTextScale_ = gameText_->getScaleX();

    layOutHearts(3);

    // placeCounters reckons with these anchors: both numbers by their right edge, the score by its
    // top and the count by its bottom. A change here needs the same change there.
    scoreText_->setAnchorPoint({1.0f, 1.0f});
    scoreText_->setOpacity(0);
    countText_->setAnchorPoint({1.0f, 0.0f});
    countText_->setOpacity(0);
    placeCounters();
    gameText_->setOpacity(0);
    // The cards of the two counters come and go with them.
    scoreCard_->setOpacity(0);
    countCard_->setOpacity(0);

    // Opacity alone is not enough: onBack and onFocusLost read the enabled flags of the pause
    // button and the pause menu to tell what the screen is doing.
    for (engine::Widget* node : {pauseButton_, pauseMenu_, resetPanelsButton_, message_}) {
        node->setOpacity(0);
        node->setEnabled(false);
    }
    // A hidden menu must not take touches through its buttons either.
    pauseMenu_->setVisible(false);
    messageText_->setOpacity(0);
    messageText_->setEnabled(false);
    solutionText_->setOpacity(0);
    correctText_->setOpacity(0);
    const engine::Size box = gameBox_->getContentSize();
    // Parked half a box width to the left of the box's edge, out of view until the feedback moves
    // it.
    solutionText_->setPosition(-0.5f * box.width, 0.5f * box.height);

    const engine::Size track = bonusTrack_->getContentSize();
    // The bar's x position is its fill level. Anchored at its right edge, it lies wholly left of
    // the track at x = 0 (empty) and reaches the track's end at x = track width (full); on a track
    // 400 wide, x = 100 is a quarter. startTimerBonus and addTimerBonus both read the level from
    // x, so no other count of it is kept.
    bonusBar_->setAnchorPoint({1.0f, 0.5f});
    bonusBar_->setPosition(0.0f, track.height * 0.5f);
    bonusTrack_->setOpacity(0);

    for (engine::Widget* node : {tutorialBackdrop_, tutorialPage1_, tutorialPage2_}) {
        hideNode(node);
    }
}

void Game::addListeners() {
    for (int i = 0; i < 4; ++i) {
        // The listener hands on the card's number counted from 1, as panelButton and the rules
        // expect it.
        panels_[i]->addTouchEventListener(
            [this, i](engine::Ref*, engine::Widget::TouchEventType type) {
                panelButton(i + 1, type);
            });
    }
    resetPanelsButton_->addTouchEventListener(
        [this](engine::Ref*, engine::Widget::TouchEventType type) { resetPanelsButton(type); });
    pauseButton_->addTouchEventListener(
        [this](engine::Ref*, engine::Widget::TouchEventType type) { pauseButton(type); });
    tutorialBackdrop_->addTouchEventListener(
        [this](engine::Ref*, engine::Widget::TouchEventType type) { tapButton(type); });
    bindButton(resumeButton_, Sound::Back, [this] { resumeButton(); });
    bindButton(restartButton_, [this] { resetGameButton(); });
    bindButton(homeButton_, [this] { homeButton(); });
    auto* away = engine::EventListenerFocus::create();
    away->onFocusLost = [this] { onFocusLost(); };
    // If the focus returns before the next mini-game starts, the mark is dropped and play goes on
    // without a pause. It takes effect when the mini-game starts while the window is still away.
    away->onFocusGained = [this] { pauseWhenPlayable_ = false; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(away, this);
}

// --- starting -------------------------------------------------------------------------------

bool Game::startGame(const GameStart& start) {
    // The longer overload has no parameter for the day's challenge, so the flag travels in daily_,
    // which that overload reads and clears.
    daily_ = start.daily;
    return startGame(start.adventure, start.answeredTests, start.difficulty, start.difficultyStep,
                     start.command, start.types, start.lives, start.tests, start.time,
                     start.levelCode);
}

bool Game::startGame(bool adventure, int answeredTests, int difficulty, int difficultyStep,
                     const std::string& command, const std::string& types, int lives, int tests,
                     float time, const std::string& levelCode) {
    levelCode_ = levelCode;
    tests_ = tests;
    testsDone_ = 0;
    timerRanOut_ = false;
    // The whole request is kept for a restart. Exchanging daily_ for false uses the flag up, so a
    // later direct call of this overload starts an ordinary game.
    start_ = GameStart{
        .adventure = adventure,
        .answeredTests = answeredTests,
        .difficulty = difficulty,
        .difficultyStep = difficultyStep,
        .command = command,
        .types = types,
        .lives = lives,
        .tests = tests,
        .time = time,
        .levelCode = levelCode,
        .daily = std::exchange(daily_, false),
    };
    // The rules may throw on a level they cannot build. The game is then closed before any
    // animation is queued, and false tells the caller that nothing was started; resetGame leaves
    // the screen on it.
    try {
        if (start_.daily) {
            startDailyRules();
        } else {
            gameplay_->newGame(adventure ? GAME_MODE::ADVENTURE : GAME_MODE::QUICK_GAME,
                               answeredTests, difficulty, difficultyStep, command, types, lives,
                               time);
        }
    } catch (const std::exception& error) {
        reportBadLevel(error);
        gameplay_->endGame();
        return false;
    }
    // Must follow the start of the rules, which sets the mode read here.
    achievements_.begin(gameplay_->mode);

    // The bar starts empty. Its actions are stopped first, or a fill or drain left from the last
    // game would move it away again.
    bonusBar_->stopAllActions();
    bonusBar_->setPosition(0.0f, bonusTrack_->getContentSize().height * 0.5f);
    // The count is of mini-games answered in a quick game, of those left in a level or the
    // day's challenge.
    Utilities::setFittedText(countCaption_, LanguageManager::getString(
                                                adventure || start_.daily ? "TestsLeft" : "Level"));

    // The first mini-game's cards are set up now but stay closed to touches until startMiniGame
    // opens them after the countdown.
    disableGamePanels();
    chosen_ = {};
    answerPanels_.initializateAnswerNodes(*gameplay_->miniGame);

    layOutHearts(lives);
    // The label fades in with the game before the first step writes it: a restart must not
    // show the last game's "1" first.
    countdownLabel_->setString("3");
    // The hearts are emptied because countdownStep fills them again, in time with the digits.
    for (engine::ProgressTimer* life : lifeTimers_) {
        life->setPercentage(0.0f);
    }
    fadeTo(gameText_, FlowTimes::kCommandFadeOut, 0);

    // With the present times the game fades in after 0.5 s, the "3" appears at 1.5 s, and the
    // first mini-game starts at 4.5 s. The pause button is enabled by startMiniGame, so it cannot
    // interrupt the countdown.
    rootNode_->runAction(engine::Sequence::create({
        wait(FlowTimes::kStartDelay),
        call([this] { fadeGameIn(FlowTimes::kGameFadeIn); }),
        wait(FlowTimes::kGameFadeIn),
        call([this] {
            countdown_ = 3;
            radialTimer_->stopAllActions();
            // The ring takes the three countdown steps together to fill, so it is full just as the
            // "1" ends.
            radialTimer_->runAction(
                engine::ProgressFromTo::create(FlowTimes::kCountdownRing, 0.0f, 100.0f));
            Utilities::playEffect("countdownMono.wav");
        }),
        call([this] { countdownStep(); }),
        wait(FlowTimes::kCountdownStep),
        call([this] { countdownStep(); }),
        wait(FlowTimes::kCountdownStep),
        call([this] { countdownStep(); }),
        wait(FlowTimes::kCountdownStep),
        call([this] {
            countdownLabel_->setOpacity(0);
            for (engine::Node* node :
                 {static_cast<engine::Node*>(gameText_), static_cast<engine::Node*>(pauseButton_),
                  static_cast<engine::Node*>(resetPanelsButton_)}) {
                fadeTo(node, FlowTimes::kControlsFadeIn, 255);
            }
            fadeInPanelButtons();
            startMiniGame();
        }),
    }));
    return true;
}

void Game::countdownStep() {
    // Writes the current number and lowers it at the end, so three calls after countdown_ = 3 show
    // 3, 2 and 1.
    countdownLabel_->setString(Utilities::to_string(countdown_));
    // Step 3 fills the first heart, 2 the second, 1 the third; a level of more lives fills
    // its further hearts along with them (the fourth with the first, ...).
    const int index = 3 - countdown_;
    if (index >= 0 && index < 3) {
        if (index == 0) {
            lifeTimers_[0]->setOpacity(255);
        }
        // Steps of three share the hearts among the digits: with five lives, "3" fills the first
        // and fourth, "2" the second and fifth, "1" the third.
        for (std::size_t i = static_cast<std::size_t>(index); i < lifeTimers_.size(); i += 3) {
            lifeTimers_[i]->runAction(
                engine::ProgressFromTo::create(FlowTimes::kHeartFill, 0.0f, 100.0f));
        }
    }
    // Held at 0, so a further call would show "0" and fill no heart.
    countdown_ = static_cast<std::int16_t>(std::max(0, countdown_ - 1));
}

void Game::layOutHearts(int lives) {
    // At least three places, even for one or two lives, which also keeps places - 1 below from
    // being zero.
    const int places = std::clamp(lives, 3, kMaxHearts);
    const engine::Size row = livesHolder_->getContentSize();
    // The design's three hearts take the screen ratio's scale; more share the same row.
    const float width = lifeTimers_[0]->getContentSize().width;
    float scale = Utilities::designToRealScaleRatio;
    if (places > 3 && width > 0.0f) {
        constexpr float kGap = 0.08f;  // of a heart's width, between two hearts
        // The largest scale at which all hearts and gaps fit the row: five hearts 60 wide in a row
        // of 200 give 200 / (5 * 60 * 1.08), about 0.62. The smaller of this and the screen's
        // ratio wins.
        const float fits = row.width / (static_cast<float>(places) * width * (1.0f + kGap));
        scale = std::min(scale, fits);
    }
    for (std::size_t i = 0; i < lifeTimers_.size(); ++i) {
        // The first on the row's left edge, the last on its right, the others evenly between.
        const float share = static_cast<float>(i) / static_cast<float>(places - 1);
        engine::ProgressTimer* life = lifeTimers_[i];
        life->setScale(scale);
        // Anchor and position use the same share, so the outer hearts touch the row's edges
        // without crossing them. With five places the shares are 0, 0.25, 0.5, 0.75 and 1; hearts
        // beyond the last place are capped at 1 and hidden.
        life->setAnchorPoint({std::min(share, 1.0f), 0.5f});
        life->setPosition(row.width * std::min(share, 1.0f), row.height * 0.5f);
        life->setVisible(static_cast<int>(i) < places);
    }
}

void Game::startMiniGame() {
    gameplay_->startMiniGame();
    enableGamePanels();
    pauseButton_->setEnabled(true);
    pauseButton_->setOpacity(255);
    resetPanelsButton_->setEnabled(true);

    radialTimer_->stopAllActions();
    // The ring only shows the time: when it is empty it sets timerRanOut_, which makes pauseGame
    // refuse. The miss itself is reported by the rules through timeUpCallback.
    radialTimer_->runAction(engine::Sequence::create({
        engine::ProgressFromTo::create(gameplay_->miniGame->time, 100.0f, 0.0f),
        call([this] { timerRanOut_ = true; }),
    }));
    startTimerBonus();

    // The first mini-game a player meets is frozen as soon as it has started, and the tutorial
    // opens over it; tapButton sets it going again after the second page.
    if (!prefs_.getBoolTutorialDone(kTutorialFirst)) {
        if (!timerRanOut_) {
            radialTimer_->pause();
            rootNode_->pause();
            gameplay_->pauseGame();
        }
        tutorial(true);
    } else if (pauseWhenPlayable_) {
        // Cleared before pausing, so that one loss of focus pauses one mini-game and not those
        // after it.
        pauseWhenPlayable_ = false;
        pauseGame();
    }
}

// Closes the current game and starts the next from start_. The restart button, the end of
// gameOverAnimation and the game-over screen's playNext all come through here, so it must cope
// with a paused game as well as a finished one.
void Game::resetGame() {
    endGame();
    pauseMenu_->setOpacity(0);
    pauseMenu_->setEnabled(false);
    pauseMenu_->setVisible(false);
    resume();
    // A restart from the pause menu finds the clocks and the countdown's node frozen.
    rootNode_->resume();
    radialTimer_->resume();
    bonusBar_->resume();
    // A level and the day's challenge start again from the same request; a quick game begins
    // afresh from the defaults of GameStart::quickGame.
    GameStart again = start_;
    if (!again.adventure && !again.daily) {
        again = GameStart::quickGame();
    }
    if (!startGame(again)) {
        Screen::back();
        return;
    }
    // onEnter then takes the next entry as a first one and lets the new countdown run, instead of
    // pausing the game. This matters when the game was set up beneath the game-over screen.
    firstEntry_ = true;
}

void Game::reportBadLevel(const std::exception& error) const {
    std::fprintf(stderr, "%s: level %s: %s\n", engine::logPrefix(), levelCode_.c_str(),
                 error.what());
}

// For a level that fails after it has begun. Unlike the failed start in startGame, a game is in
// progress here, so it goes through endGame, which also records it.
void Game::abandonLevel(const std::exception& error) {
    reportBadLevel(error);
    endGame();
    Screen::back();
}

// --- pause, tutorial, menu ------------------------------------------------------------------

void Game::pauseGame() {
    // The ring is empty and the miss is due: a pause now would come between the end of the time
    // and its verdict.
    if (timerRanOut_) {
        return;
    }
    // Four things keep time and must stop together: the ring, the bonus bar, the sequences on
    // rootNode_ and the rules' clock. resumeGame starts the same four again; one left out of
    // either method would drift from the others.
    radialTimer_->pause();
    bonusBar_->pause();
    rootNode_->pause();
    gameplay_->pauseGame();
    disableGamePanels();
    pauseMenu_->setVisible(true);
    pauseMenu_->setOpacity(255);
    pauseMenu_->setEnabled(true);
    gameText_->setString(LanguageManager::getString("Pause"));
    // Back to the base scale before fitting, or the word would inherit the size of the last
    // command.
    gameText_->setScale(gameTextScale_);
    Utilities::stretchNodeToFitParent(gameText_, 20.0f, false);
}

void Game::resumeGame() {
    rootNode_->resume();
    radialTimer_->resume();
    bonusBar_->resume();
    gameplay_->resumeGame();
    enableGamePanels();
    pauseMenu_->setOpacity(0);
    pauseMenu_->setEnabled(false);
    pauseMenu_->setVisible(false);
    // pauseGame wrote "Pause" over the command, so the text is built again from the current
    // mini-game.
    answerPanels_.setCommandString(gameplay_->miniGame.get());
}

void Game::enableGamePanels() {
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        // A card already chosen stays closed, also after a pause, so it cannot be given twice in
        // one answer. chosen_ is cleared by the reset button, a new mini-game and a new game.
        panels_[i]->setEnabled(!chosen_[i]);
    }
    resetPanelsButton_->setEnabled(true);
}

void Game::disableGamePanels() {
    for (engine::Widget* panel : panels_) {
        panel->setEnabled(false);
    }
    resetPanelsButton_->setEnabled(false);
}

void Game::tutorial(bool firstPage) {
    Screen::tutorial(tutorialBackdrop_, firstPage ? tutorialPage1_ : tutorialPage2_,
                     firstPage ? kTutorialFirst : kTutorialSecond);
}

void Game::tapButton(engine::Widget::TouchEventType type) {
    if (type != engine::Widget::TouchEventType::ENDED) {
        return;
    }
    hideNode(tutorialBackdrop_);
    // The enabled flag tells which page is open. A tap on the first leads to the second with the
    // game still frozen; a tap on the second closes the tutorial and resumes what startMiniGame
    // froze.
    if (tutorialPage1_->isEnabled()) {
        hideNode(tutorialPage1_);
        tutorial(false);
    } else if (tutorialPage2_->isEnabled()) {
        hideNode(tutorialPage2_);
        rootNode_->resume();
        radialTimer_->resume();
        gameplay_->resumeGame();
    }
}

void Game::timeUpCallback() {
    // Set before the verdict is handled: noteOutcome and the message both read it to tell a
    // time-up from a wrong card. panelMessageAnimation clears it afterwards.
    timeUp_ = true;
    reactToAnswerResponse(gameplay_->state);
}

void Game::pauseButton(engine::Widget::TouchEventType type) {
    if (type != engine::Widget::TouchEventType::ENDED) {
        return;
    }
    buttonSound();
    if (gameplay_->paused) {
        resumeGame();
    } else {
        pauseGame();
    }
}

void Game::resumeButton() {
    resumeGame();
}

bool Game::inFreeWorld() const {
    return start_.adventure && LevelId::isFree(levelCode_);
}

void Game::resetGameButton() {
    // The day's challenge costs no battery, nor does trying it again.
    if (inFreeWorld() || start_.daily) {
        resetPanelsButton_->setOpacity(0);
        colourChangeLevel_ = 0;
        resetGame();
    } else {
        useBatteryOrSendToStore();
    }
    // Undoes the mark resetGame has just set: this restart happens on the open screen, so the next
    // onEnter is a return to a game under way. The same holds when the shop was opened instead.
    firstEntry_ = false;
}

void Game::useBatteryOrSendToStore() {
    // When the shop has to open, the game stays as it is, paused, and the restart is not carried
    // out; coming back leads through onEnter.
    if (Energy::spendBatteryToStart(prefs_, false) == Energy::StartResult::OpenShop) {
        Navigation::openShop();
        return;
    }
    resetPanelsButton_->setOpacity(0);
    colourChangeLevel_ = 0;
    resetGame();
}

void Game::homeButton() {
    // Comes before the toasts are shown, because endGame queues the achievements earned by the
    // finished game.
    endGame();
    colourChangeLevel_ = 0;
    // What the game just unlocked shows on the screen it goes back to.
    Navigation::showAchievementToasts(engine::Director::getInstance()->getPreviousScene());
    Screen::home();
}

// Handles one layer per press, topmost first: tutorial, pause menu, running game. During the
// countdown and the answer animations the pause button is disabled, so the key does nothing.
void Game::onBack() {
    if (tutorialBackdrop_->isVisible()) {
        // The overlay is closed first, as a tap on it would.
        tapButton(engine::Widget::TouchEventType::ENDED);
    } else if (pauseMenu_->isEnabled()) {
        resumeGame();
    } else if (pauseButton_->isEnabled()) {
        pauseGame();
    }
}

void Game::onFocusLost() {
    // A player who left the window finds the pause menu on return, and no clock ran meanwhile;
    // left during the countdown or an answer's animation, the next mini-game starts paused.
    if (pauseMenu_->isEnabled() || tutorialBackdrop_->isVisible()) {
        return;
    }
    if (pauseButton_->isEnabled()) {
        pauseGame();
    } else {
        pauseWhenPlayable_ = true;
    }
}

// --- stage ----------------------------------------------------------------------------------

void Game::onEnter() {
    Screen::onEnter();
    timeUp_ = false;
    // Cleared ahead of the pause below, since pauseGame returns at once while it is set.
    timerRanOut_ = false;
    // Any entry but the first is a return to a game under way, from the shop or the bonus box for
    // instance.
    if (!firstEntry_ || gameplay_->paused) {
        if (gameplay_->paused) {
            gameplay_->resumeGame();
        }
        // The stored mark is used up here and leaves the player at the pause menu. Without it the
        // game is paused and resumed in one go, which brings the clocks, cards and command text
        // back to the playing state.
        if (prefs_.getReturnPlace()) {
            prefs_.setReturnPlace(false);
            pauseGame();
        } else {
            pauseGame();
            resumeGame();
        }
    }
    firstEntry_ = false;
    batteryIcon_->setOpacity(inFreeWorld() ? 0 : 255);
}

void Game::onEnterTransitionDidFinish() {
    Screen::onEnterTransitionDidFinish();
    engine::audio().pauseBackgroundMusic();
}

void Game::onExit() {
    // Undoes the pause made in onEnterTransitionDidFinish, but only when the sound setting is on.
    if (prefs_.getSound()) {
        engine::audio().resumeBackgroundMusic();
    }
    Screen::onExit();
}

// --- answers --------------------------------------------------------------------------------

void Game::panelButton(int panel, engine::Widget::TouchEventType type) {
    engine::Widget* node = panels_[panel - 1];
    using Type = engine::Widget::TouchEventType;
    switch (type) {
        case Type::BEGAN:
            // The inverted colours come with the touch and go if it is cancelled. After a valid
            // tap they stay, showing the card as chosen until restorePanelColors.
            invertThemeColors(node);
            return;
        case Type::MOVED:
            return;
        case Type::CANCELED:
            applyThemeColors(node);
            return;
        case Type::ENDED:
            break;
    }
    // Only a mini-game on the clock takes answers: a tap on a decided one would be judged
    // again by the rules.
    if (!gameplay_->miniGame || !gameplay_->miniGame->running) {
        applyThemeColors(node);
        return;
    }
    chosen_[panel - 1] = true;
    node->setEnabled(false);
    // While the rules answer WAITING, reactToAnswerResponse returns at once and the player can tap
    // the next card.
    reactToAnswerResponse(gameplay_->sendUserAnswer(static_cast<std::int16_t>(panel)));
}

void Game::resetPanelsButton(engine::Widget::TouchEventType type) {
    if (!pressedLook(resetPanelsButton_, type)) {
        return;
    }
    // Takes back a partly given answer in three places that have to agree: the cards' colours, the
    // rules' list and chosen_. enableGamePanels reads chosen_, so it comes last.
    restorePanelColors();
    gameplay_->resetAnswers();
    chosen_ = {};
    enableGamePanels();
}

// The wait between showing the solution, or the miss if it is not shown, and the next step. One
// expected card gives 1.0 s, four give 2.5 s when shown and 1.0 s when not; any other length gives
// no wait.
float Game::solutionSeconds(bool shown) const {
    if (!gameplay_->miniGame) {
        return 0.0f;
    }
    const std::size_t length = gameplay_->miniGame->correctAnswer.size();
    if (length == 1) {
        return FlowTimes::kAfterMissOne;
    }
    if (length == 4) {
        return shown ? FlowTimes::kAfterMissFour : FlowTimes::kAfterMissFourUnshown;
    }
    return 0.0f;
}

// Turns a verdict of the rules into the animation that follows it. Counters and records change at
// once, while what the player sees is queued as one sequence on rootNode_.
void Game::reactToAnswerResponse(ANSWER_RESPONSE response) {
    if (response == ANSWER_RESPONSE::WAITING) {
        return;
    }
    if (response == ANSWER_RESPONSE::CORRECT) {
        addTimerBonus(kBonusPerCorrectAnswer);
    }
    // Runs before the message clears timeUp_, and adds the day's outcome that the counters,
    // endGame and keepRecords later count.
    noteOutcome(response == ANSWER_RESPONSE::CORRECT);
    // Input closes right away. With the pause button disabled, neither the back key nor a lost
    // focus can freeze the sequence queued below; a lost focus is remembered for the next
    // mini-game.
    pauseButton_->setEnabled(false);
    pauseButton_->setOpacity(0);
    disableGamePanels();
    radialTimer_->stopAllActions();

    const bool solutions = prefs_.getShowSolutions();
    const float d = solutionSeconds(solutions);
    std::vector<engine::FiniteTimeAction*> steps;
    switch (response) {
        case ANSWER_RESPONSE::CORRECT:
            steps = {call([this] {
                         Utilities::playEffect("WinMono.wav");
                         panelMessageAnimation(1);
                     }),
                     wait(FlowTimes::kCorrectToNext),
                     call([this] { winOrLooseMiniGameAnimation(); })};
            // Raised now rather than in the sequence, so it is up to date when
            // winOrLooseMiniGameAnimation compares it with tests_ 1.5 s later.
            ++testsDone_;
            break;
        case ANSWER_RESPONSE::OUT_OF_LIVES:
            // The stored unlock level is only ever raised here, so a shorter run leaves it as it
            // was.
            if (gameplay_->mode == GAME_MODE::ADVENTURE &&
                gameplay_->answeredTests > prefs_.getUnlockLevel()) {
                prefs_.setUnlockLevel(gameplay_->answeredTests);
            }
            [[fallthrough]];
        case ANSWER_RESPONSE::INCORRECT: {
            looseLife();
            steps.push_back(call([this] {
                Utilities::playEffect("WrongMono.wav");
                panelMessageAnimation(0);
            }));
            if (solutions) {
                // For four expected cards the next step comes 2.5 + 2.5 = 5 s after the miss with
                // solutions on, and 1 s after it with solutions off.
                steps.push_back(wait(FlowTimes::kMissToSolution));
                steps.push_back(call([this] { showSolution(); }));
            }
            steps.push_back(wait(d));
            if (response == ANSWER_RESPONSE::INCORRECT) {
                steps.push_back(call([this] { winOrLooseMiniGameAnimation(); }));
                ++testsDone_;
            } else {
                // testsDone_ is not raised on the last life: losing it on the tenth of ten
                // mini-games leaves the count at 9, so the level does not pass for won.
                steps.push_back(call([this] { gameOverAnimation(); }));
            }
            break;
        }
        case ANSWER_RESPONSE::WAITING:
            return;
    }
    rootNode_->runAction(engine::Sequence::create(steps));
}

void Game::looseLife() {
    // The rules have already taken the life, so the number left is the index of the lost heart:
    // with 2 left, the third heart drains.
    const int index = gameplay_->lives;
    if (index >= 0 && index < static_cast<int>(lifeTimers_.size())) {
        lifeTimers_[index]->runAction(
            engine::ProgressFromTo::create(FlowTimes::kHeartDrain, 100.0f, 0.0f));
    }
}

void Game::restorePanelColors() {
    answerPanels_.clearSolution();
    for (engine::Widget* panel : panels_) {
        applyThemeColors(panel);
    }
}

void Game::panelMessageAnimation(int correct) {
    pauseButton_->setEnabled(false);
    pauseButton_->setOpacity(0);
    // The chosen cards lose their inverted colours before the message, so a solution shown later
    // starts from plain cards.
    restorePanelColors();
    feedback_.panelMessageAnimation(correct != 0, timeUp_, prefs_.getShowSolutions());
    if (correct == 0) {
        // The message has picked its word by now. Left set, the mark would turn a wrong card in
        // the next mini-game into a time-up.
        timeUp_ = false;
    }
}

void Game::showSolution() {
    if (!gameplay_->miniGame) {
        return;
    }
    feedback_.showSolution(gameplay_->miniGame->correctAnswer);
}

void Game::writeCounters() {
    // dailyOutcomes_ holds one character per decided mini-game, right or wrong: with 10 mini-games
    // and 3 decided, the counter shows 7.
    const int count = gameplay_->mode == GAME_MODE::QUICK_GAME ? gameplay_->answeredTests
                      : gameplay_->mode == GAME_MODE::DAILY
                          ? tests_ - static_cast<int>(dailyOutcomes_.size())
                          : tests_ - gameplay_->answeredTests;
    for (const auto& [label, value] :
         {std::pair{scoreText_, gameplay_->score}, std::pair{countText_, count}}) {
        Utilities::setFittedText(label, Utilities::to_string(value));
    }
    placeCounters();
}

void Game::placeCounters() {
    // Each number sits in the middle of its card beneath the caption, within the room left
    // there whatever the screen's height; right-anchored, yet centred whatever its digits.
    for (const auto& [label, caption] :
         {std::pair{scoreText_, scoreCaption_}, std::pair{countText_, countCaption_}}) {
        // The caption's lower edge, measured from the bottom of the card, is the height left for
        // the number. It is held at 0 or more, so the scale below cannot turn negative.
        const float room = std::max(0.0f, captionBottom(caption));
        const float tall = label->getBoundingBox().size.height;
        if (tall > room && tall > 0.0f) {
            label->setScale(label->getScaleX() * room / tall);
        }
        // Measured again, as the scale may just have changed. With a room of 40 and a height of 30
        // the score's top goes to 35 and the count's bottom to 5: either way the number fills 5 to
        // 35.
        const float height = label->getBoundingBox().size.height;
        // The score is anchored at its top, the count at its bottom.
        label->setPositionY(label == scoreText_ ? 0.5f * (room + height) : 0.5f * (room - height));
        // The right edge goes to half the sum of both widths: in a card 100 wide, a number 30 wide
        // ends at 65 and so begins at 35. Since the width counts, this has to run again after each
        // change of the text.
        label->setPositionX(0.5f * (label->getParent()->getContentSize().width +
                                    label->getBoundingBox().size.width));
    }
}

void Game::winOrLooseMiniGameAnimation() {
    radialTimer_->stopAllActions();
    fadeOutPanelButtons();
    restorePanelColors();
    writeCounters();

    // A level ends after its number of mini-games and the day's challenge when its plan is used
    // up. A quick game has no such end and goes on until the lives are gone.
    if ((gameplay_->mode == GAME_MODE::ADVENTURE && testsDone_ >= tests_) ||
        (gameplay_->mode == GAME_MODE::DAILY && gameplay_->plannedLeft() == 0)) {
        gameOverAnimation();
        return;
    }
    answerPanels_.newRandomColorsIfDue(gameplay_->mode, gameplay_->answeredTests,
                                       colourChangeLevel_);
    // The ring fills from wherever the last mini-game stopped it, and the next one is set up only
    // once it is full.
    radialTimer_->runAction(engine::Sequence::create({
        engine::ProgressFromTo::create(FlowTimes::kRingRefill, radialTimer_->getPercentage(),
                                       100.0f),
        call([this] { nextMiniGame(); }),
        call([this] { startTimerBonus(); }),
    }));
}

void Game::nextMiniGame() {
    chosen_ = {};
    enableGamePanels();
    try {
        // Creating a later mini-game can fail as the start can; the level is then given up and the
        // screen left.
        gameplay_->getNewMiniGame();
    } catch (const std::exception& error) {
        abandonLevel(error);
        return;
    }
    answerPanels_.initializateAnswerNodes(*gameplay_->miniGame);
    // Lets pauseGame work again for the new mini-game.
    timerRanOut_ = false;
    // startMiniGame is run as an action of the screen, not called directly: this method runs
    // inside the ring's own sequence, and startMiniGame stops all actions on the ring.
    runAction(engine::Sequence::create({
        call([this] { fadeInPanelButtons(); }),
        call([this] { startMiniGame(); }),
    }));
}

// --- the bonus bar --------------------------------------------------------------------------

void Game::startTimerBonus() {
    const float x = bonusBar_->getPositionX();
    const float t = bonusTrack_->getContentSize().width;
    // An empty bar has nothing to drain, and a track without width would mean dividing by zero.
    if (x <= 0.0f || t <= 0.0f) {
        return;
    }
    bonusBar_->stopActionByTag(kBonusDrainTag);
    engine::Action* drain =
        engine::MoveTo::create(x / t * FlowTimes::kBonusDrain,
                               engine::Vec2(0.0f, bonusTrack_->getContentSize().height * 0.5f));
    drain->setTag(kBonusDrainTag);
    bonusBar_->runAction(drain);
}

void Game::addTimerBonus(float percent) {
    // The drain has to stop before the level is read and the fill begins, or both would move the
    // bar. startTimerBonus starts it again from the new level.
    bonusBar_->stopAllActions();
    const float t = bonusTrack_->getContentSize().width;
    const float y = bonusTrack_->getContentSize().height * 0.5f;
    if (t <= 0.0f) {
        return;
    }
    // On a track 400 wide with the bar at x = 100, this is 25 + 25 = 50 percent, and the target is
    // x = 200. Whatever goes beyond 100 is lost, since a full bar stops at the track's width.
    const float filled = bonusBar_->getPositionX() * 100.0f / t + percent;
    // A bar within rounding of full is full: the box opens on the fourth answer from empty.
    const bool full = filled >= 100.0f - 0.01f;
    const float target = full ? t : t * filled / 100.0f;
    std::vector<engine::FiniteTimeAction*> steps = {
        engine::MoveTo::create(FlowTimes::kBonusFill, engine::Vec2(target, y)),
        wait(FlowTimes::kBonusFullHold)};
    if (full) {
        steps.push_back(call([] { Navigation::openBonus(Navigation::BoxOrigin::Game); }));
        steps.push_back(engine::MoveTo::create(FlowTimes::kBonusEmpty, engine::Vec2(0.0f, y)));
    }
    bonusBar_->runAction(engine::Sequence::create(steps));
}

// --- fades ----------------------------------------------------------------------------------

void Game::fadeGameTo(std::uint8_t opacity, float seconds) {
    // The parts that come and go with the game as a whole. The cards, the command and the two
    // buttons have their own fades, as they also change during play.
    std::vector<engine::Node*> nodes = {barHor_, barVert_, bonusTrack_, radialTimer_};
    // The first heart always, then one more for each further life.
    const int hearts = std::clamp(static_cast<int>(gameplay_->lives), 1, kMaxHearts);
    for (int i = 0; i < hearts; ++i) {
        nodes.push_back(lifeTimers_[static_cast<std::size_t>(i)]);
    }
    for (engine::Node* node :
         {static_cast<engine::Node*>(countText_), static_cast<engine::Node*>(scoreText_),
          static_cast<engine::Node*>(countdownLabel_), scoreCard_, countCard_}) {
        nodes.push_back(node);
    }
    for (engine::Node* node : nodes) {
        fadeTo(node, seconds, opacity);
    }
    writeCounters();
}

void Game::fadeGameIn(float seconds) {
    fadeGameTo(255, seconds);
}

void Game::fadeGameOut(float seconds) {
    fadeGameTo(0, seconds);
    fadeOutPanelButtons();
    fadeTo(pauseButton_, seconds, 0);
    fadeTo(resetPanelsButton_, FlowTimes::kClearButtonFadeOut, 0);
    fadeTo(gameText_, seconds, 0);
    radialTimer_->stopAllActions();
    // Starts from the ring's current value, so leaving in mid-game lets it run down without a
    // jump.
    radialTimer_->runAction(
        engine::ProgressFromTo::create(seconds, radialTimer_->getPercentage(), 0.0f));
    for (const engine::RefPtr<engine::Node>& node : answerPanels_.answerNodes) {
        fadeTo(node.get(), seconds, 0);
    }
}

void Game::fadeInPanelButtons() {
    for (const engine::RefPtr<engine::Node>& node : answerPanels_.answerNodes) {
        // Empty places are skipped here because the children are asked for next.
        if (!node) {
            continue;
        }
        fadeTo(node.get(), FlowTimes::kCardsFadeIn, 255);
        // The direct children get a fade of their own beside the card's; anything nested deeper is
        // not reached. fadeOutPanelButtons does the same in reverse.
        for (engine::Node* child : node->getChildren()) {
            fadeTo(child, FlowTimes::kCardsFadeIn, 255);
        }
    }
}

void Game::fadeOutPanelButtons() {
    for (const engine::RefPtr<engine::Node>& node : answerPanels_.answerNodes) {
        if (!node) {
            continue;
        }
        fadeTo(node.get(), FlowTimes::kCardsFadeOut, 0);
        for (engine::Node* child : node->getChildren()) {
            fadeTo(child, FlowTimes::kCardsFadeOut, 0);
        }
    }
}

// --- the end of a game ----------------------------------------------------------------------

void Game::endGame() {
    // A daily challenge played to its last mini-game is won; to its last life, over.
    const bool won =
        (gameplay_->mode == GAME_MODE::ADVENTURE && testsDone_ >= tests_) ||
        (start_.daily && static_cast<int>(dailyOutcomes_.size()) >= DailyChallenge::kMiniGames);
    // The result is taken first. Mode, score, lives and answeredTests are still read from
    // gameplay_ after this call, by recordGame, keepRecords and endResult, so Gameplay::endGame
    // has to leave them in place.
    gameplay_->endGame();
    History(prefs_.store())
        .recordGame(*gameplay_, levelCode_, won,
                    Gameplay::maxScoreForAdventureLevel(tests_, start_.difficulty,
                                                        start_.difficultyStep, start_.time));
    keepRecords();
    fadeGameOut(FlowTimes::kGameFadeOut);
    pauseMenu_->setOpacity(0);
    pauseMenu_->setEnabled(false);
    pauseMenu_->setVisible(false);
    pauseButton_->setEnabled(false);
    resetPanelsButton_->setEnabled(false);
}

void Game::gameOverAnimation() {
    radialTimer_->stopAllActions();
    writeCounters();
    colourChangeLevel_ = 0;
    // With the present times the command fades at 0.5 s, endGame runs at 1.0 s, the result screen
    // opens at 1.5 s and the new game is set up at 2.0 s. endGame must come before openGameOver,
    // so that the game is recorded when its result is shown.
    rootNode_->runAction(engine::Sequence::create({
        call([this] {
            radialTimer_->runAction(engine::ProgressFromTo::create(
                FlowTimes::kRingRunDown, radialTimer_->getPercentage(), 0.0f));
        }),
        wait(FlowTimes::kRingRunDown),
        call([this] { fadeTo(gameText_, FlowTimes::kCommandFadeEnd, 0); }),
        wait(FlowTimes::kEndStep),
        call([this] { endGame(); }),
        wait(FlowTimes::kEndStep),
        call([this] { start_.daily ? finishDaily() : openGameOver(); }),
        wait(FlowTimes::kEndStep),
        call([this] {
            // The day's challenge is not started again by itself: finishDaily has replaced this
            // screen.
            if (!start_.daily) {
                resetGame();
            }
        }),
    }));
}

GameResult Game::endResult() const {
    const bool adventure = gameplay_->mode == GAME_MODE::ADVENTURE;
    // The level code is empty outside a level, and only a level can have a winner. The score comes
    // from the rules and is final, as endGame has run.
    return GameResult{
        .finalScore = gameplay_->score,
        .levelReached = gameplay_->answeredTests,
        .levelCode = adventure ? levelCode_ : std::string(),
        .adventureMode = adventure,
        .winner = adventure && testsDone_ >= tests_,
    };
}

// Completes the result of a level: it stores the score, works out the stars and prepares the next
// level. The order matters, because storing the score can unlock that next level.
void Game::storeLevelResult(GameResult& result) {
    const LevelId id = LevelId::parseOrQuick(result.levelCode);
    // The worlds are loaded for a win alone. After a loss the list is empty, so no level is found
    // below and the result gets neither stars nor a next level.
    const WorldData worlds = result.winner ? WorldData::load() : WorldData();
    const LevelData* played = nullptr;
    const LevelData* next = nullptr;
    int nextColor = -1;
    for (const WorldInfo& world : worlds.getWorlds()) {
        for (const LevelData& level : world.levels) {
            // Tested before the match below, so the played level is not taken as its own
            // successor. As the search runs on across worlds, the last level of one world is
            // followed by the first of the next.
            if (played != nullptr && next == nullptr) {
                next = &level;
                nextColor = world.color;
            }
            if (level.id == result.levelCode) {
                played = &level;
            }
        }
    }
    const WorldData::ScoreLookup scoreOf = [this](const std::string& levelId) {
        return prefs_.getScoreByLevel(levelId);
    };
    // Asked before the new score is stored. Asking again afterwards shows whether this very win
    // opened the next level, which is what nextUnlocked reports.
    const bool nextWasOpen = next != nullptr && WorldData::isLevelUnlocked(*next, scoreOf);
    // The stored score is the level's best: a weaker replay keeps the record (and the
    // levels it unlocks).
    if (result.winner && !id.isQuickGame() &&
        result.finalScore > prefs_.getScoreByLevel(id.storeKey())) {
        prefs_.setScoreByLevel(id.storeKey(), result.finalScore);
    }
    if (played != nullptr) {
        // The stars belong to the score just played, even when a better one stays on record.
        result.stars = WorldData::litStars(result.finalScore, WorldData::referenceScore(*played));
    }
    if (next != nullptr && next->valid && WorldData::isLevelUnlocked(*next, scoreOf)) {
        result.nextUnlocked = !nextWasOpen;
        result.hasNextLevel = true;
        result.nextLevel = GameStart::ofLevel(*next);
        // Called from the game-over screen, and it works on this Game object: the callback must
        // not be used once the screen is gone. The colour is copied into it because worlds ends
        // with this method.
        result.playNext = [this, nextColor](const GameStart& start) {
            // A level is played in its world's colours, as the level browser shows it.
            if (GUIColorTheme::useCombination(nextColor)) {
                applyThemeColors(getRoot());
            }
            // resetGame starts whatever start_ holds, so the next level has to be put there first.
            start_ = start;
            colourChangeLevel_ = 0;
            resetGame();
        };
    }
}

void Game::openGameOver() {
    GameResult result = endResult();
    if (result.adventureMode) {
        storeLevelResult(result);
    } else {
        // Compared first, against the score stored before this game; an equal score is no new
        // best.
        result.newBest = result.finalScore > prefs_.getGeneralScore();
        prefs_.setMaxLevel(result.levelReached);
        prefs_.setGeneralScore(result.finalScore);
    }
    Navigation::openGameOver(result);
}

// --- the day's challenge --------------------------------------------------------------------

void Game::startDailyRules() {
    // The day the game starts on is the day it counts for, past midnight too.
    dailyDay_ = History::today();
    // Emptied for each attempt, because the length of this string is the count of mini-games
    // decided.
    dailyOutcomes_.clear();
    gameplay_->newPlannedGame(GAME_MODE::DAILY, DailyChallenge::miniGames(dailyDay_),
                              DailyChallenge::kLives);
}

void Game::noteOutcome(bool correct) {
    if (gameplay_->miniGame) {
        Achievements::queueToasts(
            achievements_.answer(gameplay_->miniGame->type, correct, timeUp_, gameplay_->score));
        Navigation::showAchievementToasts(this);
    }
    if (start_.daily) {
        // One character per mini-game in the order played. A miss is a time-up if timeUp_ is set
        // and a wrong answer otherwise, so this must run before panelMessageAnimation clears the
        // mark.
        dailyOutcomes_ += static_cast<char>(correct   ? DailyChallenge::Outcome::Correct
                                            : timeUp_ ? DailyChallenge::Outcome::TimeUp
                                                      : DailyChallenge::Outcome::Wrong);
    }
}

void Game::keepRecords() {
    const bool dailyFinished =
        start_.daily && (gameplay_->lives == 0 ||
                         static_cast<int>(dailyOutcomes_.size()) >= DailyChallenge::kMiniGames);
    AchievementGameEnd end;
    // Perfect means a full-length string of 'C', the character written for Outcome::Correct: one
    // miss or one mini-game fewer makes the strings differ.
    end.perfectDaily =
        dailyFinished && dailyOutcomes_ == std::string(DailyChallenge::kMiniGames, 'C');
    if (gameplay_->mode == GAME_MODE::ADVENTURE && testsDone_ >= tests_) {
        end.wonLevel = levelCode_;
        end.wonScore = gameplay_->score;
    }
    Achievements::queueToasts(achievements_.finish(end));
}

void Game::finishDaily() {
    Navigation::replaceWithDaily();
}

// --- helpers --------------------------------------------------------------------------------

float Game::captionBottom(const engine::Node* caption) {
    // Takes the caption to be anchored at its middle height: at y = 60 and 20 high, its lower edge
    // is at 50. The bounding box includes the scale, so a fitted caption is measured as it
    // appears.
    return caption->getPositionY() - 0.5f * caption->getBoundingBox().size.height;
}

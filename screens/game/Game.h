// The screen on which a game is played, in both modes: a quick game from the main menu and an
// adventure level from the level browser. It owns the rules of the game (Gameplay), counts down,
// draws each mini-game on the four answer panels, lets the player tap them, and animates each
// answer, the clocks, the bonus bar and the end of the game.
#pragma once

#include <array>
#include <exception>
#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/ProgressTimer.h"
#include "progress/Achievements.h"
#include "puzzle/DailyChallenge.h"
#include "puzzle/Gameplay.h"
#include "screens/GameTypes.h"
#include "screens/game/AnswerFeedback.h"
#include "screens/game/AnswerPanels.h"
#include "ui/Screen.h"

class Game : public Screen {
  public:
    // One heart per life: a level has at most this many lives (the world data's check holds
    // it), and the row of hearts has room for them all.
    static constexpr int kMaxHearts = 6;

    Game();
    ~Game() override;

    // Starts a game. Quick game: false, 0, 0, 1, "", "", 3, 5, 0, "0000". False when the level's
    // data cannot make a mini-game (one line naming the level is printed; no game runs).
    bool startGame(bool adventure, int answeredTests, int difficulty, int difficultyStep,
                   const std::string& command, const std::string& types, int lives, int tests,
                   float time, const std::string& levelCode);
    bool startGame(const GameStart& start);
    // Ends the running game and starts it again with the same parameters.
    void resetGame();
    // Starts the clocks of the mini-game on show.
    void startMiniGame();
    void pauseGame();
    void resumeGame();
    void enableGamePanels();
    void disableGamePanels();

    // For tests and tools: the rules of the running game, the start parameters kept for a
    // restart and the counters of the screen.
    const Gameplay& getGameplay() const { return *gameplay_; }
    const GameStart& getStartParameters() const { return start_; }
    int getTestsDone() const { return testsDone_; }
    bool isShowingSolution() const { return feedback_.isShowingSolution(); }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

  protected:
    bool setUpState() override;
    void setGUIPointers() override;
    void addGUIElements() override;
    void localizeGUI() override;
    void adjustGUI() override;
    void addListeners() override;
    void onBack() override;
    void onFocusLost();

  private:
    // --- lifecycle and menu ---------------------------------------------------------------
    // Hands the answer feedback its nodes and its hooks into the cards and the bonus bar.
    void connectFeedback();
    void tutorial(bool firstPage);
    void tapButton(engine::Widget::TouchEventType type);
    void timeUpCallback();
    void useBatteryOrSendToStore();
    void pauseButton(engine::Widget::TouchEventType type);
    void resumeButton();
    void resetGameButton();
    void homeButton();
    void countdownStep();
    // Spreads the hearts of a game of that many lives over their row: three places for up to
    // three lives, one per life above that, each heart shrunk as far as the row needs.
    void layOutHearts(int lives);
    // Whether the level belongs to the free first world (the rules of the battery icon and
    // the restart).
    bool inFreeWorld() const;
    // A mini-game could not be made from the level's data: the game ends and the screen
    // goes back.
    void abandonLevel(const std::exception& error);
    // One line naming the level and what its data lacks.
    void reportBadLevel(const std::exception& error) const;

    // --- answers and feedback -------------------------------------------------------------
    void panelButton(int panel, engine::Widget::TouchEventType type);
    void resetPanelsButton(engine::Widget::TouchEventType type);
    void reactToAnswerResponse(ANSWER_RESPONSE response);
    void looseLife();
    void panelMessageAnimation(int correct);
    void showSolution();
    void winOrLooseMiniGameAnimation();
    void nextMiniGame();
    void startTimerBonus();
    void addTimerBonus(float percent);
    void fadeGameTo(std::uint8_t opacity, float seconds);
    void fadeGameIn(float seconds);
    void fadeGameOut(float seconds);
    void fadeInPanelButtons();
    void fadeOutPanelButtons();
    void gameOverAnimation();
    void endGame();
    void openGameOver();
    // The result of the game that just ended, from the rules' state.
    GameResult endResult() const;
    // Stores a level's best score and adds what the level earned to its result: the stars,
    // and the level after it when that is open.
    void storeLevelResult(GameResult& result);
    // Seconds the solution takes to show for the current mini-game (0 when not shown).
    float solutionSeconds(bool shown) const;
    void writeCounters();
    void placeCounters();
    void restorePanelColors();
    // Where a counter's caption ends at the bottom, in its card.
    static float captionBottom(const engine::Node* caption);

    // The day's challenge: its rules, the letter of each mini-game's end, and its result.
    void startDailyRules();
    void noteOutcome(bool correct);
    // What an ended game leaves: the day's result, the achievements' tally.
    void keepRecords();
    void finishDaily();

    // Layout nodes, held by the tree.
    engine::Node* rootNode_ = nullptr;
    std::array<engine::Widget*, 4> panels_{};
    engine::Node* gameBox_ = nullptr;
    engine::Node* infoBox_ = nullptr;
    engine::Node* circleHolder_ = nullptr;
    engine::Node* livesHolder_ = nullptr;
    engine::Node* bonusBar_ = nullptr;
    engine::Node* bonusTrack_ = nullptr;
    engine::Node* batteryIcon_ = nullptr;
    engine::Node* textHolder_ = nullptr;
    engine::Node* barHor_ = nullptr;
    engine::Node* barVert_ = nullptr;
    engine::Widget* pauseMenu_ = nullptr;
    engine::Widget* message_ = nullptr;
    engine::Node* messageUp_ = nullptr;
    engine::Node* messageDown_ = nullptr;
    engine::Widget* tutorialBackdrop_ = nullptr;
    engine::Widget* tutorialPage1_ = nullptr;
    engine::Widget* tutorialPage2_ = nullptr;
    engine::BitmapText* scoreText_ = nullptr;
    engine::BitmapText* countText_ = nullptr;
    engine::BitmapText* gameText_ = nullptr;
    engine::BitmapText* messageText_ = nullptr;
    engine::BitmapText* correctText_ = nullptr;
    engine::BitmapText* solutionText_ = nullptr;
    engine::Widget* pauseButton_ = nullptr;
    // The window was left while no mini-game could be paused: the next one starts paused.
    bool pauseWhenPlayable_ = false;
    engine::Widget* resumeButton_ = nullptr;
    engine::Widget* restartButton_ = nullptr;
    engine::Widget* homeButton_ = nullptr;
    engine::Widget* resetPanelsButton_ = nullptr;
    engine::Node* scoreCard_ = nullptr;
    engine::Node* countCard_ = nullptr;
    engine::BitmapText* countCaption_ = nullptr;
    engine::BitmapText* scoreCaption_ = nullptr;

    // Elements added by the screen, held by the tree.
    engine::ProgressTimer* radialTimer_ = nullptr;
    std::array<engine::ProgressTimer*, kMaxHearts> lifeTimers_{};
    engine::BitmapText* countdownLabel_ = nullptr;
    engine::Node* innerDisc_ = nullptr;

    AnswerPanels answerPanels_;
    AnswerFeedback feedback_;
    engine::RefPtr<engine::Node> timerNode_;
    std::unique_ptr<Gameplay> gameplay_;

    // The command text's scale in this screen's ring, before any text shrinks it.
    float gameTextScale_ = 1.0f;
    std::int16_t countdown_ = 0;
    int colourChangeLevel_ = 0;
    int tests_ = 0;
    int testsDone_ = 0;
    std::string levelCode_ = "0000";
    bool timerRanOut_ = false;
    bool timeUp_ = false;
    bool firstEntry_ = true;
    GameStart start_;
    // Set by startGame(GameStart) for the overload it calls.
    bool daily_ = false;
    std::string dailyOutcomes_;
    int dailyDay_ = 0;
    Achievements::Tracker achievements_{prefs_.store()};
    // Panels tapped in the current mini-game: they take no second tap until the selection
    // is reset or the next mini-game is drawn.
    std::array<bool, 4> chosen_{};
};

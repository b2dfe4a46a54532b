// The results screen shown over the game screen when a game ends: the mode, won or over, the
// score and (quick game) the level reached; try again, back to the menu, and sharing the
// score. Each entry takes one step of the interstitial rotation.
#pragma once

#include <array>
#include <cstdint>

#include "progress/LevelId.h"
#include "screens/GameTypes.h"
#include "screens/gameover/ScoreSharing.h"
#include "ui/Screen.h"

class GameOver : public Screen {
  public:
    GameOver() : Screen("GameOver.csb", LayoutLoad::AtCreation) {}

    // A scene holding a new game-over screen for that result; nullptr when it cannot be built.
    static engine::Scene* createScene(const GameResult& result);

    // The inputs, written by the game before the screen enters the stage.
    void setResult(const GameResult& result);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // A star of a won level grows in over this long, each this long after the one before.
    static constexpr float kStarGrowSeconds = 0.35f;
    static constexpr float kStarInterval = 0.3f;
    // A star the level did not earn shows as a faint place.
    static constexpr std::uint8_t kUnearnedStarOpacity = 60;

    // The placements the start-up pre-loads, one per interstitial network.
    static constexpr const char* kFirstNetworkPlacement = "GameOver";
    static constexpr const char* kSecondNetworkPlacement = "VLM_GameOver_static";

  protected:
    void setGUIPointers() override;
    void localizeGUI() override;
    void adjustGUI() override;
    void addListeners() override;
    // The popup first; otherwise the same as the menu button, sound included.
    void onBack() override;

  private:
    void updateLabels();
    // One step of the rotation: skip, first network, skip, first network, skip, second...
    void showInterstitial();
    void enableDescription();
    void disableDescription();
    // World and level numbers from the level code ("0205": world 2, level 5). A code that
    // is not four digits reads as world 0, which is never free.
    void splitLevelAndWorld();
    bool isFreeRetry() const;

    // The stars, the line of what was won and the next-level button, after the labels.
    void updateWinnings();
    void animateStars();
    void nextLevelButton();
    // A battery unless the next level is free (the shop when there is none), then the game
    // beneath restarts with it.
    void playNextLevel();
    void tryAgainButton();
    void yesButton();
    void menuButton();
    void useBatteryOrSendToStore();
    void checkBatteryToRemove();
    void twitterButton();
    void facebookButton();
    ScoreSharing::SharedResult sharedResult() const;

    // What the game that ended gave this screen to show.
    GameResult result_;
    // World and level numbers of its level code.
    LevelId level_;
    // The battery popup is open for the next level rather than for try again.
    bool askingForNext_ = false;

    // Where the adaptation put the caption and the score: without the level line beneath
    // them (adventure) both move down by half a line, so the card stays balanced.
    float yourScoreY_ = 0.0f;
    float scoreY_ = 0.0f;
    float levelY_ = 0.0f;
    float resultHeight_ = 0.0f;
    float noteY_ = 0.0f;
    // Try again's full width and its caption's room, before a next-level button shares its row.
    float tryAgainWidth_ = 0.0f;
    float tryAgainTextWidth_ = 0.0f;

    // Handles into the layout, held by the tree.
    engine::BitmapText* gameOverLabel_ = nullptr;
    engine::BitmapText* modeLabel_ = nullptr;
    engine::BitmapText* yourScoreLabel_ = nullptr;
    engine::BitmapText* scoreLabel_ = nullptr;
    engine::BitmapText* levelLabel_ = nullptr;
    engine::Widget* tryAgain_ = nullptr;
    engine::BitmapText* tryAgainLabel_ = nullptr;
    engine::Widget* menu_ = nullptr;
    engine::BitmapText* menuLabel_ = nullptr;
    engine::Widget* facebook_ = nullptr;
    engine::Widget* twitter_ = nullptr;
    engine::Widget* blocker_ = nullptr;
    engine::Widget* popup_ = nullptr;
    engine::BitmapText* descriptionLabel_ = nullptr;
    engine::Widget* yes_ = nullptr;
    engine::BitmapText* yesLabel_ = nullptr;
    engine::Widget* no_ = nullptr;
    engine::BitmapText* noLabel_ = nullptr;
    engine::Node* resultPanel_ = nullptr;
    engine::Node* starsRow_ = nullptr;
    std::array<engine::Node*, 3> starNodes_{};
    engine::BitmapText* noteLabel_ = nullptr;
    engine::Widget* nextLevelButton_ = nullptr;
    engine::BitmapText* nextLevelLabel_ = nullptr;
    engine::Node* tryAgainText_ = nullptr;
};

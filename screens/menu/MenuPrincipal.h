// The main menu: the first screen and the hub every other screen returns to. A short splash,
// the menu music, four menu buttons with small idle animations, the quick-game panel drawn
// over the menu with its energy display, the help overlay, and leaving the game by the back
// key.
#pragma once

#include <string>

#include "ui/EnergyCountdown.h"
#include "ui/Screen.h"
#include "ui/Utilities.h"

class MenuPrincipal : public Screen {
  public:
    // The tutorial key of the help overlay.
    static constexpr const char* kTutorialKey = "MenuPrincipalScene";
    static constexpr const char* kMusic = Utilities::kMenuMusic;

    MenuPrincipal();

    static engine::Scene* createScene() { return Screen::createScene<MenuPrincipal>(); }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;

    // Touches of the four menu buttons on or off (visibility and opacity untouched).
    void enableMenuPanels();
    void disableMenuPanels();
    // Off now, on again after the delay with the buttons' theme colours restored.
    void disableMenuPanelsForSomeTime(float seconds);

  protected:
    bool setUpState() override;
    void setGUIPointers() override;
    void localizeGUI() override;
    void adjustGUI() override;
    void addListeners() override;
    void onBack() override;

  private:
    void splashAnimation();
    void startIdleAnimations();
    void startMusic();

    // The quick-game panel.
    void beforePanelShow();
    void beforePanelHide();
    void addImageIcon();
    void tutorial();

    // Touch-ended actions of the buttons.
    void quickGameButton();
    void backButton();
    void playButton();
    void helpButton(engine::Widget::TouchEventType type);
    void openOther(void (*open)());

    EnergyCountdown energy_;
    // From play until the menu is back: a second touch of play, which can end before the
    // panel closes, must not spend another battery and push another game.
    bool starting_ = false;

    // Handles into the layout, held by the tree.
    engine::Panel* panelSplash_ = nullptr;
    engine::Panel* panelAnimation_ = nullptr;
    engine::BitmapText* textLogoSplash_ = nullptr;
    engine::BitmapText* textLogo_ = nullptr;
    engine::Node* infoBox_ = nullptr;
    engine::Node* background_ = nullptr;

    engine::Panel* panelQuickGame_ = nullptr;
    engine::Panel* panelAdventure_ = nullptr;
    engine::Panel* stuffPanel_ = nullptr;
    engine::Panel* optionsPanel_ = nullptr;
    engine::BitmapText* textQuickGame_ = nullptr;
    engine::BitmapText* textAdventure_ = nullptr;
    engine::BitmapText* stuffText_ = nullptr;
    engine::BitmapText* optionsText_ = nullptr;
    engine::Node* aguja_ = nullptr;
    engine::Node* adventure_ = nullptr;
    engine::Node* stuff_ = nullptr;
    engine::Node* engranaje_ = nullptr;

    engine::Panel* title_ = nullptr;
    engine::Panel* panelInfoLevel_ = nullptr;
    engine::Panel* backPanel_ = nullptr;
    engine::Panel* playPanel_ = nullptr;
    engine::Panel* panelHelp_ = nullptr;
    engine::Node* panelImageIcon_ = nullptr;
    engine::BitmapText* textQuickGame2_ = nullptr;
    engine::BitmapText* bestScoreCaption_ = nullptr;
    engine::BitmapText* bestScoreText_ = nullptr;
    engine::BitmapText* playText_ = nullptr;
    engine::BitmapText* backText_ = nullptr;
    engine::BitmapText* textUseBattery_ = nullptr;
    engine::BitmapText* textYourEnergy_ = nullptr;
    engine::BitmapText* energyNeededText_ = nullptr;
    engine::BitmapText* energyOwnedText_ = nullptr;
    engine::BitmapText* countdownText_ = nullptr;

    engine::Panel* tutorialBackdrop_ = nullptr;
    engine::Panel* tutorialPage_ = nullptr;
    engine::Text* tutorialText_ = nullptr;

    engine::Node* lineaCruzHorizontal_ = nullptr;
    engine::Node* lineaCruzVertical_ = nullptr;
};

// The your-stuff screen: the quick-game records, the batteries and Rodude the player owns with
// the countdown to the next battery, and the way to the shop. Rebuilt every time it enters
// the stage, so coming back from the shop shows what was bought at once.
#pragma once

#include "ui/EnergyCountdown.h"
#include "ui/Screen.h"

class Stuff : public Screen {
  public:
    Stuff() : Screen("Stuff.csb", LayoutLoad::OnEnter) {}

    void onEnter() override;
    void onExitTransitionDidStart() override;

  protected:
    void setGUIPointers() override;
    void localizeGUI() override;
    void adjustGUI() override;
    void addListeners() override;

  private:
    // Catches up on the batteries earned meanwhile and starts the countdown.
    void beforeLevelShow();
    void storeButton();

    EnergyCountdown countdown_;

    // Handles into the current layout, held by the tree; renewed by every rebuild.
    engine::BitmapText* backLabel_ = nullptr;
    engine::BitmapText* titleLabel_ = nullptr;
    engine::BitmapText* storeLabel_ = nullptr;
    engine::BitmapText* bestScoreCaption_ = nullptr;
    engine::BitmapText* bestScoreLabel_ = nullptr;
    engine::BitmapText* maxLevelLabel_ = nullptr;
    engine::Node* podium_ = nullptr;
    engine::BitmapText* energyLabel_ = nullptr;
    engine::BitmapText* neuronsLabel_ = nullptr;
    engine::BitmapText* timeLabel_ = nullptr;
    engine::Widget* back_ = nullptr;
    engine::Widget* store_ = nullptr;
    engine::Widget* ranking_ = nullptr;
    engine::Widget* missions_ = nullptr;
    engine::Widget* achievements_ = nullptr;
    engine::Panel* info_ = nullptr;
};

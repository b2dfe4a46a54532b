// The achievements screen: every achievement with its picture, its caption and how far the
// player is from it, or the day it was unlocked. Rebuilt every time it enters the stage.
#pragma once

#include <vector>

#include "progress/Achievements.h"
#include "ui/Screen.h"

class AchievementsScreen : public Screen {
  public:
    AchievementsScreen() : Screen("Achievements.csb", LayoutLoad::OnEnter) {}

    static constexpr std::uint8_t kLockedOpacity = 90;

  protected:
    bool setUpState() override;
    void setGUIPointers() override;
    void addGUIElements() override;
    void localizeGUI() override;
    void addListeners() override;

  private:
    void fillRow(engine::Node* row, const Achievements::State& state) const;

    std::vector<Achievements::State> states_;

    // Handles into the current layout, held by the tree; renewed by every rebuild.
    engine::BitmapText* backLabel_ = nullptr;
    engine::BitmapText* titleLabel_ = nullptr;
    engine::BitmapText* summaryLabel_ = nullptr;
    engine::ScrollView* list_ = nullptr;
    engine::Node* rowTemplate_ = nullptr;
    engine::Widget* back_ = nullptr;
};

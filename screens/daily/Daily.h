// The daily-challenge screen: the day's date, its score and check code once played, the
// streak, the last fourteen days, the way into the day's game and the share links of the
// result. Rebuilt every time it enters the stage, so a new day or a new result shows at once.
#pragma once

#include <optional>

#include "progress/DailyResults.h"
#include "ui/Screen.h"

class Daily : public Screen {
  public:
    Daily() : Screen("Daily.csb", LayoutLoad::OnEnter) {}

    // The phrase the share links carry, e.g. "My daily challenge of 2027-01-02: 850 points,
    // check code 4KX9QZ".
    static std::string sharePhrase(int day, const DailyResults::Result& result);

  protected:
    bool setUpState() override;
    void setGUIPointers() override;
    void localizeGUI() override;
    void adjustGUI() override;
    void addListeners() override;

  private:
    void showRounds();
    void showCalendar();
    void share(bool feed) const;

    int today_ = 0;
    std::optional<DailyResults::Result> result_;

    // Handles into the current layout, held by the tree; renewed by every rebuild.
    engine::BitmapText* backLabel_ = nullptr;
    engine::BitmapText* titleLabel_ = nullptr;
    engine::BitmapText* dateLabel_ = nullptr;
    engine::BitmapText* stateLabel_ = nullptr;
    engine::BitmapText* scoreLabel_ = nullptr;
    engine::BitmapText* codeLabel_ = nullptr;
    engine::BitmapText* streakLabel_ = nullptr;
    engine::BitmapText* playLabel_ = nullptr;
    engine::Node* rounds_ = nullptr;
    engine::Node* calendar_ = nullptr;
    engine::Widget* back_ = nullptr;
    engine::Widget* play_ = nullptr;
    engine::Widget* shareMessage_ = nullptr;
    engine::Widget* shareFeed_ = nullptr;
};

// The statistics, opened by the your-stuff screen's ranking button: what the history says of
// the player. The totals, the ten best quick games with their dates, a line of each day's best
// quick game over the last 30 days, the time to a right answer by command as bars, and the
// accuracy and median time of each command and answer type played; an invitation to play
// while there is no game yet. Built from the history's running totals, so it opens at once
// however long the history.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "progress/History.h"
#include "ui/Screen.h"

namespace engine {
class Shapes;
}

class Stats : public Screen {
  public:
    Stats() : Screen("Stats.csb", LayoutLoad::AtCreation) {}

  protected:
    void setGUIPointers() override;
    void localizeGUI() override;
    void adjustGUI() override;
    void addListeners() override;

  private:
    // A card of the content's width, its heading at the top; laid out from the top down.
    engine::Panel* addCard(float height, const std::string& heading);
    // A bitmap label fitted into frame (a box of the parent's space), left-aligned, centred or
    // right-aligned by align (0, 0.5, 1). The figures a test or a script reads are named.
    engine::BitmapText* addLabel(engine::Node* parent, const std::string& text, const char* font,
                                 float size, const engine::Rect& frame, float align = 0.0f,
                                 const std::string& name = "");
    engine::Shapes* addShapes(engine::Node* parent, const std::string& name);

    void addTotals(const HistoryTotals& totals);
    void addBestGames(History& history);
    void addDayChart(History& history);
    void addSpeedBars(History& history);
    void addSkillTable(History& history);
    void layOutCards();

    static std::string seconds(int milliseconds);
    static std::string percent(double share);
    static std::string shortDate(int day);
    static std::string longDate(int day);

    engine::BitmapText* backLabel_ = nullptr;
    engine::BitmapText* titleLabel_ = nullptr;
    engine::Widget* back_ = nullptr;
    engine::ScrollView* scroll_ = nullptr;
    engine::Widget* empty_ = nullptr;
    engine::Text* emptyText_ = nullptr;
    engine::Node* content_ = nullptr;
    std::vector<engine::Panel*> cards_;
};

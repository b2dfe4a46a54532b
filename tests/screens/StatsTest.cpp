// The statistics on their real layout: an invitation while the history is empty, then the
// history's figures: the totals, the best quick games in order with their dates, the days'
// line, the time to a right answer by command and the figures of each command and type.
#include <string>
#include <vector>

#include "engine/ui/Shapes.h"
#include "progress/History.h"
#include "screens/Navigation.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/Input.h"
#include "tests/support/VirtualTime.h"

namespace {

using C = MINIGAME_COMMAND;
using T = MINIGAME_ANSWERS_TYPE;
using O = ANSWER_OUTCOME;

// Twelve quick games over the last days, and a level that is no quick game.
void recordGames() {
    History history;
    const int today = History::today();
    for (int i = 0; i < 12; ++i) {
        HistoryGame game;
        game.score = 100 * (i + 1);
        game.day = today - i % 4;
        game.startedAt = 1'798'000'000 + i;
        game.answers = {{C::ARRANGE, T::ROMAN, i, O::CORRECT, 1500},
                        {C::ARRANGE, T::ROMAN, i, O::WRONG, 900},
                        {C::PAIR, T::ANIMALS, i, i % 2 == 0 ? O::CORRECT : O::TIME_UP, 2500}};
        history.record(game);
    }
    HistoryGame level;
    level.mode = PlayMode::Adventure;
    level.level = "0203";
    level.score = 99'999;
    level.day = today;
    level.result = GameEnd::Won;
    level.stars = 3;
    level.answers = {{C::ADD, T::NUMBERS, 3, O::CORRECT, 700}};
    history.record(level);
}

class StatsTest : public ScreenFixture {
  protected:
    std::string text(const std::string& name) const {
        return node<engine::BitmapText>(name)->getString();
    }
};

TEST_F(StatsTest, AnEmptyHistoryInvitesToPlay) {
    open("stats");
    EXPECT_EQ(text("Text_Stats"), "Statistics");
    EXPECT_TRUE(seen(node("Panel_Empty")));
    EXPECT_NE(node<engine::Text>("Text_Empty")->getString().find("Play a quick game"),
              std::string::npos);
    EXPECT_FALSE(seen(node("ScrollView_Stats")));
    EXPECT_EQ(screenNode("Text_Best_1"), nullptr);
}

TEST_F(StatsTest, TheHistorysFiguresInBothLanguages) {
    for (const char* language : kLanguages) {
        SCOPED_TRACE(language);
        launch(720.0f, 1560.0f, language);
        recordGames();
        open("stats");
        const bool es = std::string(language) == "es";
        EXPECT_FALSE(seen(node("Panel_Empty")));
        EXPECT_EQ(text("Text_Total_Games"), "13");
        EXPECT_EQ(text("Text_Total_Answers"), "37");
        EXPECT_EQ(text("Text_Total_Right"), "51%");  // 19 of 37
        // The ten best quick games, best first: the level's score is no quick game's.
        for (int rank = 1; rank <= 10; ++rank) {
            EXPECT_EQ(text("Text_Best_" + std::to_string(rank)), std::to_string(100 * (13 - rank)));
        }
        EXPECT_EQ(screenNode("Text_Best_11"), nullptr);
        // The best was played three days ago (12 games over four days, the last ones first).
        const std::string iso = History::dayText(History::today() - 3);
        const int month = std::stoi(iso.substr(5, 2));
        const int day = std::stoi(iso.substr(8, 2));
        const char* en[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        const char* sp[] = {"ene", "feb", "mar", "abr", "may", "jun",
                            "jul", "ago", "sep", "oct", "nov", "dic"};
        EXPECT_EQ(
            text("Text_Best_Date_1"),
            es ? std::to_string(day) + " " + sp[month - 1] + " " + iso.substr(0, 4)
               : std::string(en[month - 1]) + " " + std::to_string(day) + ", " + iso.substr(0, 4));
        // Four days played: four dots, three lines, beside the scale's lines and ticks.
        EXPECT_GE(node<engine::Shapes>("Shapes_Days")->getShapeCount(), 7u);
        EXPECT_EQ(text("Text_Speed_ARRANGE"), es ? "1,51 s" : "1.51 s");
        EXPECT_EQ(text("Text_Speed_ADD"), es ? "0,71 s" : "0.71 s");
        EXPECT_EQ(text("Text_Right_ARRANGE_ROMAN"), "50%");
        EXPECT_EQ(text("Text_Right_PAIR_ANIMALS"), "50%");
        EXPECT_EQ(text("Text_Median_PAIR_ANIMALS"), es ? "2,51 s" : "2.51 s");
    }
}

// The ranking button of the your-stuff screen, back, and the back key.
TEST_F(StatsTest, OpenedFromYourStuffAndLeftByTheBackButton) {
    recordGames();
    open("stuff");
    Screen* stuff = runningScreen();
    engine::test::tapNode(node("Panel_Ranking"));
    settle();
    EXPECT_EQ(text("Text_Best_1"), "1200");
    engine::test::tapNode(node("Panel_Atras"));
    settle();
    EXPECT_EQ(runningScreen(), stuff);
}

const bool kRegistered =
    registerRestingStates({"stats", {{"empty", {}}, {"played", [] {
                                                         recordGames();
                                                         Screen::back();
                                                         engine::test::advance(1.0f);
                                                         Navigation::openStats();
                                                         engine::test::advance(1.0f);
                                                     }}}});

}  // namespace

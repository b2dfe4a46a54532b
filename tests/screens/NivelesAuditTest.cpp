// The level browser with the screens it opens, all real: a level started from its panel is
// played on the game screen to its end, and the browser the game-over screen returns to shows
// what the game won. Nothing of the progress is set by hand between the start and the return.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Widget.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Image.h"
#include "progress/WorldData.h"
#include "screens/bonus/Bonus.h"
#include "screens/game/Game.h"
#include "screens/gameover/GameOver.h"
#include "screens/levels/Niveles.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/Input.h"
#include "tests/support/VirtualTime.h"
#include "ui/Utilities.h"

namespace {

using engine::test::tapNode;
using engine::test::tickFrames;

class NivelesAuditTest : public ScreenFixture {
  protected:
    // The helps of the browser, its panel and the game count as seen.
    void SetUp() override {
        ScreenFixture::SetUp();
        prefs_.setBoolTutorialDone(Niveles::kListTutorialKey, true);
        prefs_.setBoolTutorialDone(Niveles::kPanelTutorialKey, true);
        prefs_.setBoolTutorialDone("GameScene", true);
    }

    // Plays the game on stage to its end, every mini-game answered right by taps on its panels;
    // a surprise box opened by the full bonus bar is left at once. The number of answers given.
    int playEveryMiniGameRight() {
        auto* game = dynamic_cast<Game*>(runningScreen());
        EXPECT_NE(game, nullptr) << "the game is on the stage";
        if (game == nullptr) {
            return 0;
        }
        int answers = 0;
        for (int frame = 0; frame < 60 * 600 && dynamic_cast<GameOver*>(runningScreen()) == nullptr;
             ++frame) {
            const bool moving = engine::Director::getInstance()->isInTransition();
            if (!moving && dynamic_cast<Bonus*>(runningScreen()) != nullptr) {
                Screen::back();
            }
            const Gameplay& play = game->getGameplay();
            if (!moving && runningScreen() == game && play.miniGame && play.miniGame->running &&
                play.state == ANSWER_RESPONSE::WAITING) {
                for (const char digit : play.miniGame->correctAnswer) {
                    tapNode(node(std::string("Panel_") + digit));
                }
                EXPECT_EQ(game->getGameplay().state, ANSWER_RESPONSE::CORRECT);
                ++answers;
            }
            tickFrames(1);
        }
        EXPECT_NE(dynamic_cast<GameOver*>(runningScreen()), nullptr) << "the game ended";
        return answers;
    }

    static std::vector<int> starOpacities(engine::Node* entry) {
        std::vector<int> out;
        for (int k = 1; k <= 3; ++k) {
            engine::Node* star =
                Utilities::getChildByNameRecursive(entry, "Estrella" + std::to_string(k));
            out.push_back(star == nullptr ? -1 : star->getOpacity());
        }
        return out;
    }
    static std::string iconOf(engine::Node* entry) {
        auto* icon =
            dynamic_cast<engine::Image*>(Utilities::getChildByNameRecursive(entry, "icon"));
        return icon == nullptr ? "(none)" : icon->getTextureFile();
    }
};

// The first level is won in a real game: its score is stored by the game, the browser it comes
// back to is rebuilt with the level's stars and the second level open.
TEST_F(NivelesAuditTest, ALevelWonInAGameUnlocksTheNextAndShowsItsStarsOnReturn) {
    const WorldData data = WorldData::load();
    ASSERT_FALSE(data.getWorlds().empty());
    const std::vector<LevelData>& first = data.getWorlds()[0].levels;
    ASSERT_GE(first.size(), 2u);
    ASSERT_EQ(first[1].requirements.size(), 1u);
    ASSERT_EQ(first[1].requirements[0].id, first[0].id) << "the second level asks for the first";

    auto* levels = dynamic_cast<Niveles*>(open("levels"));
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(iconOf(node("PanelLevel2")), WorldData::kLockedIcon);
    EXPECT_FALSE(node<engine::Widget>("PanelLevel2")->isTouchEnabled());
    EXPECT_EQ(starOpacities(node("PanelLevel1")),
              (std::vector<int>{Niveles::kDimStar, Niveles::kDimStar, Niveles::kDimStar}));

    tapNode(node("PanelLevel1"));
    ASSERT_TRUE(levels->isPanelOpen());
    tapNode(node("Panel_Jugar"));
    settle();
    const int answers = playEveryMiniGameRight();
    EXPECT_EQ(answers, first[0].tests);
    ASSERT_NE(dynamic_cast<GameOver*>(runningScreen()), nullptr);
    EXPECT_EQ(node<engine::BitmapText>("Text_GameOver")->getString(), "Level passed!");

    const int score = prefs_.getScoreByLevel(first[0].id);
    EXPECT_EQ(node<engine::BitmapText>("Text_Score")->getString(), std::to_string(score));
    ASSERT_GE(score, first[1].requirements[0].points)
        << "eight quick right answers reach the second level's requirement";

    // The game-over screen's menu button removes it and the game: the browser is back.
    tapNode(node("Panel_Menu"));
    settle();
    ASSERT_EQ(runningScreen(), levels);
    EXPECT_FALSE(levels->isPanelOpen());
    const int lit = WorldData::litStars(score, WorldData::referenceScore(first[0]));
    ASSERT_GE(lit, 1);
    std::vector<int> stars;
    for (int k = 1; k <= 3; ++k) {
        stars.push_back(k <= lit ? Niveles::kLitStar : Niveles::kDimStar);
    }
    EXPECT_EQ(starOpacities(node("PanelLevel1")), stars);
    EXPECT_EQ(iconOf(node("PanelLevel2")), WorldData::levelIcon(first[1].types, first[1].command));
    EXPECT_TRUE(node<engine::Widget>("PanelLevel2")->isTouchEnabled());

    // Its panel shows the score won.
    tapNode(node("PanelLevel1"));
    ASSERT_TRUE(levels->isPanelOpen());
    EXPECT_EQ(node<engine::BitmapText>("Texto_Puntuacion")->getString(), std::to_string(score));
}

}  // namespace

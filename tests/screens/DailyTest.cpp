// The daily-challenge and achievements screens on their real layouts: the day before and after
// it is played, the game that takes the daily screen's place and gives it back with the
// result, the share links with the check code, the medal list and the card of an unlock.
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "progress/History.h"
#include "puzzle/DailyChallenge.h"
#include "screens/Navigation.h"
#include "screens/achievements/AchievementToast.h"
#include "screens/game/Game.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/Input.h"
#include "tests/support/VirtualTime.h"
#include "ui/Utilities.h"

namespace {

using engine::test::advance;
using engine::test::tapNode;

// Counted in days since 1970-01-01. The expected dates and share links below spell this day out as
// text, so changing the number means changing them too.
constexpr int kToday = 20820;  // 2027-01-02

// A finished daily challenge in the history, `back` days before today.
void recordDaily(int back, int score, const std::string& letters) {
    // Score and letters are stored as given, with no check that they agree. `back` counts from
    // `History::today()`, so the fixture has to pin the day first for the result to be
    // predictable.
    HistoryGame game;
    game.mode = PlayMode::Daily;
    game.day = History::today() - back;
    // Steps back 86400 seconds per day so that older days also start earlier. Two games recorded
    // for the same day get the same start time.
    game.startedAt = 1'790'000'000 - back * 86400;
    game.score = score;
    // Only the length decides: "CCWCTCCCCC" has ten letters and is Won despite its W and T, while
    // "CCCW" has four and is Over.
    game.result = letters.size() == 10 ? GameEnd::Won : GameEnd::Over;
    for (const char letter : letters) {
        // C is a correct answer, T a time-up, and any other letter a wrong one.
        game.answers.push_back({MINIGAME_COMMAND::ADD, MINIGAME_ANSWERS_TYPE::NUMBERS, 0,
                                letter == 'C'   ? ANSWER_OUTCOME::CORRECT
                                : letter == 'T' ? ANSWER_OUTCOME::TIME_UP
                                                : ANSWER_OUTCOME::WRONG,
                                900});
    }
    History().record(game);
}

// Pins the day for every test, so streaks, dates and check codes come out the same whenever the
// suite runs.
class DailyTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        History::setToday(kToday);
    }
    void TearDown() override {
        // The day is static state that outlives the fixture, so it is given back here or later
        // tests would inherit it.
        History::setToday(std::nullopt);
        ScreenFixture::TearDown();
    }

    std::string text(const std::string& name) const {
        // The node is used without a null check: the name must belong to a BitmapText on the
        // screen.
        return node<engine::BitmapText>(name)->getString();
    }

    // The screen entered from a stand-in of the screen beneath.
    void openDaily() {
        Screen::pushWithoutTransition(engine::Scene::create());
        engine::test::tickFrames(2);
        Navigation::openDaily();
        settle();
    }
};

TEST_F(DailyTest, TheDayBeforeAndAfterItIsPlayed) {
    // Yesterday and the day before make a streak of 2, although today has no game.
    recordDaily(1, 500, "CCCW");
    recordDaily(2, 700, "CCCCW");
    openDaily();
    EXPECT_EQ(text("Text_Fecha"), "2027-01-02");
    EXPECT_EQ(text("Text_Estado"), "Not played yet today");
    EXPECT_EQ(text("Text_Racha"), "Streak: 2 days") << "today not played breaks nothing yet";
    EXPECT_EQ(text("Text_Jugar"), "Play today's challenge");
    EXPECT_FALSE(node<engine::Widget>("Panel_Compartir_Mensaje")->isEnabled());
    // Full opacity marks a day that was played; today and three days back have no game and are
    // dimmed.
    EXPECT_EQ(node("Dia_2027-01-01")->getOpacity(), 255);
    EXPECT_LT(node("Dia_2027-01-02")->getOpacity(), 255);
    EXPECT_LT(node("Dia_2026-12-30")->getOpacity(), 255);
    EXPECT_EQ(node("Panel_Rondas")->getChildrenCount(), 10u);

    recordDaily(0, 850, "CCWCTCCCCC");
    recordDaily(0, 990, "CCCCCCCCCC");  // practice: the first attempt stays the day's
    // Opened again because the two games were recorded while the screen was already up.
    Navigation::openDaily();
    settle();
    EXPECT_EQ(text("Text_Estado"), "Today's score");
    EXPECT_EQ(text("Text_Puntos"), "850");
    const std::string code = DailyChallenge::checkCode(kToday, 850, "CCWCTCCCCC");
    EXPECT_EQ(text("Text_Codigo"), "Check code " + code);
    EXPECT_EQ(text("Text_Racha"), "Streak: 3 days");
    EXPECT_EQ(text("Text_Jugar"), "Practise again");

    tapNode(node("Panel_Compartir_Mensaje"));
    tapNode(node("Panel_Compartir_Publicar"));
    // Asserted before the loop, which would pass without checking anything on an empty list.
    ASSERT_EQ(urls_->urls().size(), 2u);
    for (const std::string& url : urls_->urls()) {
        EXPECT_NE(url.find(code), std::string::npos) << url;
        EXPECT_NE(url.find("2027-01-02"), std::string::npos) << url;
    }
}

TEST_F(DailyTest, TheGameTakesTheScreensPlaceAndGivesItBackWithTheResult) {
    prefs_.setBoolTutorialDone("GameScene", true);
    openDaily();
    // Taken before the tap: a game pushed on top instead of replacing the screen would make the
    // stack one deeper.
    const std::size_t depth = stackDepth();
    tapNode(node("Panel_Jugar"));
    settle();
    auto* game = dynamic_cast<Game*>(runningScreen());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(stackDepth(), depth) << "in the daily screen's place";
    EXPECT_EQ(game->getGameplay().mode, GAME_MODE::DAILY);
    // The plan is asked for again from the day alone, so this also checks that one day gives the
    // same first mini-game twice.
    const auto planned = DailyChallenge::miniGames(kToday);
    EXPECT_EQ(game->getGameplay().miniGame->answers, planned[0]->answers);
    EXPECT_EQ(game->getGameplay().miniGame->question, planned[0]->question);

    // Three time-ups end it; the daily screen comes back in the game's place.
    for (int i = 0; i < 120 && dynamic_cast<Game*>(runningScreen()) != nullptr; ++i) {
        // Nothing is answered, so each mini-game runs out of time; the loop gives up after 120
        // virtual seconds.
        advance(1.0f);
    }
    settle();
    ASSERT_EQ(dynamic_cast<Game*>(runningScreen()), nullptr);
    EXPECT_EQ(stackDepth(), depth);
    EXPECT_EQ(text("Text_Estado"), "Today's score");
    EXPECT_EQ(text("Text_Puntos"), "0");
    // A game lost with no points still counts as the day played.
    EXPECT_EQ(text("Text_Racha"), "Streak: 1 day");
    // The three time-ups are the letters "TTT", with score 0.
    EXPECT_EQ(text("Text_Codigo"), "Check code " + DailyChallenge::checkCode(kToday, 0, "TTT"));
}

TEST_F(DailyTest, TheAchievementsListEveryGoalWithItsProgressOrDay) {
    recordDaily(0, 850, "CCWCTCCCCC");
    // Dated a day before the recorded game, so the text expected below can only come from this
    // stored value.
    prefs_.store().setStringForKey("achievement_first_game", "2027-01-01");
    open("achievements");
    EXPECT_EQ(text("Text_Titulo"), "Achievements");
    // The streak of one day and the game stood already; nothing else is reached.
    EXPECT_EQ(text("Text_Resumen"), "1 of 15 unlocked");
    engine::Node* first = node("Panel_Logro_first_game");
    EXPECT_EQ(dynamic_cast<engine::BitmapText*>(
                  Utilities::getChildByNameRecursive(first, "Text_Logro_Progreso"))
                  ->getString(),
              "Unlocked on 2027-01-01");
    // Each goal's panel has a child of this same name, so the search starts at the panel. The
    // count is 8 because "CCWCTCCCCC" holds eight C.
    EXPECT_EQ(dynamic_cast<engine::BitmapText*>(
                  Utilities::getChildByNameRecursive(node("Panel_Logro_correct_100"),
                                                     "Text_Logro_Progreso"))
                  ->getString(),
              "8 / 100");
    EXPECT_EQ(
        dynamic_cast<engine::BitmapText*>(
            Utilities::getChildByNameRecursive(node("Panel_Logro_daily_3"), "Text_Logro_Progreso"))
            ->getString(),
        "1 / 3");
}

TEST_F(DailyTest, TheFirstAnswerOfTheFirstGameShowsACard) {
    prefs_.setBoolTutorialDone("GameScene", true);
    open("game");
    for (int i = 0;
         i < 60 && runningScreen()->getChildByName(AchievementToast::kNodeName) == nullptr; ++i) {
        // At most 60 steps of half a second, stopping as soon as the card is on the screen.
        advance(0.5f);  // the first mini-game times out
    }
    engine::Node* card = runningScreen()->getChildByName(AchievementToast::kNodeName);
    ASSERT_NE(card, nullptr);
    const auto* title = dynamic_cast<engine::BitmapText*>(
        Utilities::getChildByNameRecursive(card, "Text_Logro_Nombre"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "First steps");
    // The half second is a margin past the display time. `card` and `title` must not be used after
    // this, as the card has left the screen.
    advance(AchievementToast::kShownSeconds + 0.5f);
    EXPECT_EQ(runningScreen()->getChildByName(AchievementToast::kNodeName), nullptr);
}

// The constant exists for its initializer, which registers the states before any test runs.
// Because of the `&&`, the achievements are registered only if the first call returns true.
const bool kStates =
    registerRestingStates({"daily",
                           {{"not played", {}},
                            {"played",
                             [] {
                                 // Days are relative to `History::today()`, so the screen shows a
                                 // played day and a streak whatever the date is.
                                 recordDaily(0, 850, "CCWCTCCCCC");
                                 recordDaily(1, 500, "CCCW");
                                 Navigation::openDaily();
                                 engine::test::advance(1.0f);
                             }}}}) &&
    registerRestingStates(
        {"achievements", {{"list", {}}, {"scrolled to the end", [] {
                                             auto* list = dynamic_cast<engine::ScrollView*>(
                                                 screenNode("ScrollView_Logros"));
                                             list->jumpToBottom();
                                         }}}});

}  // namespace

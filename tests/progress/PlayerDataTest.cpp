/*
 * Checks moving a player's progress between stores through text: export, reading back, merging and
 * the refusal of damaged files. The data goes from a store through exportJson() to read(), which
 * gives either contents or one error line, and from there into another store by merge(). Two
 * stores that have had their first run play two folders in use; a third without it shows how an
 * untouched folder is treated.
 */
#include "progress/PlayerData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Context.h"
#include "engine/platform/SettingsStore.h"
#include "progress/PlayerPrefs.h"
#include "tests/progress/HistoryContext.h"

namespace {

using C = MINIGAME_COMMAND;
using T = MINIGAME_ANSWERS_TYPE;
using O = ANSWER_OUTCOME;

// The mode stays at its default, quick play, which is the mode the test later asks for. The id is
// left for record() to supply.
HistoryGame game(int score, int day, std::vector<AnsweredMiniGame> answers) {
    HistoryGame g;
    g.score = score;
    g.day = day;
    g.startedAt = 1'798'000'000;
    g.durationMs = 12'345;
    g.answers = std::move(answers);
    return g;
}

// For texts that must be readable: an error is reported as a failure, and empty contents let the
// test go on to its other checks.
PlayerData::Contents readOk(const std::string& text) {
    auto read = PlayerData::read(text, "x.json");
    if (const auto* error = std::get_if<std::string>(&read)) {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<PlayerData::Contents>(read);
}

class PlayerDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mine_.openInMemory();
        theirs_.openInMemory();
        // The first run marks a store as played on. Without it merge() would treat mine_ as an
        // untouched folder and take over the wallet of the other.
        PlayerPrefs(mine_).firstTime();
        PlayerPrefs(theirs_).firstTime();
    }

    engine::Context context_{identityWithHistory()};
    engine::SettingsStore mine_;
    engine::SettingsStore theirs_;
};

// An export read back and merged: records and scores take the higher side, games join once
// (a second import adds nothing), options and the wallet of a folder played on stay, and the
// answers come through whole.
TEST_F(PlayerDataTest, ExportAndMergeKeepTheBestOfBothAndNoGameTwice) {
    PlayerPrefs mine(mine_);
    PlayerPrefs theirs(theirs_);
    mine.setGeneralScore(500);
    mine.setScoreByLevel("0101", 300);
    // The other side keeps the sound on from its first run, so a merge that copied options would
    // show.
    mine.sound(false);
    theirs.setGeneralScore(200);
    theirs.setScoreByLevel("0101", 900);
    theirs.setScoreByLevel("0202", 40);
    theirs.setNeurons(77);
    theirs.setBoolTutorialDone("GameScene", true);
    History(mine_).record(game(500, 20820, {{C::PAIR, T::ANIMALS, 2, O::CORRECT, 800}}));
    History(theirs_).record(game(200, 20819,
                                 {{C::ARRANGE, T::ROMAN, 4, O::WRONG, 1500},
                                  {C::RANDOM_OPERATION, T::NUMBERS, 5, O::TIME_UP, 4000}}));

    const std::string text = PlayerData::exportJson(theirs_);
    const PlayerData::Contents contents = readOk(text);
    ASSERT_EQ(contents.games.size(), 1u);
    // The second round merges the same contents again and must add 0 games.
    for (int round = 0; round < 2; ++round) {
        auto merged = PlayerData::merge(mine_, contents);
        ASSERT_TRUE(std::holds_alternative<PlayerData::Merged>(merged));
        EXPECT_EQ(std::get<PlayerData::Merged>(merged).gamesAdded, round == 0 ? 1 : 0);
    }
    EXPECT_EQ(mine.getGeneralScore(), 500);
    // The higher of 300 and 900. Level 0202 was scored on the other side alone, so its 40 is taken
    // as it is.
    EXPECT_EQ(mine.getScoreByLevel("0101"), 900);
    EXPECT_EQ(mine.getScoreByLevel("0202"), 40);
    // 10 is what the first run gave; the 77 of the file is ignored.
    EXPECT_EQ(mine.getNeurons(), 10);  // an old file never gives back what was spent since
    EXPECT_TRUE(mine.getBoolTutorialDone("GameScene"));
    EXPECT_FALSE(mine.getSound());

    History history(mine_);
    EXPECT_EQ(history.totals().games, 2);
    // One answer from this side and two from the other.
    EXPECT_EQ(history.totals().answers, 3);
    const HistoryGame theirsGame = history.games(PlayMode::Quick, 20819, 20819).at(0);
    const std::vector<AnsweredMiniGame> answers = history.answersOf(theirsGame.id);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].command, C::RANDOM_OPERATION);
    EXPECT_EQ(answers[1].outcome, O::TIME_UP);
    EXPECT_EQ(answers[1].reactionMs, 4000);
    EXPECT_EQ(theirsGame.durationMs, 12'345);

    // The same file read again from a store that now holds both gives both.
    EXPECT_EQ(readOk(PlayerData::exportJson(mine_)).games.size(), 2u);
    const std::string csv = PlayerData::exportCsv(mine_);
    // One row for each of the three answers, not one for each game, and one line besides.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
    EXPECT_NE(csv.find(",ARRANGE,ROMAN,4,wrong,1500\n"), std::string::npos) << csv;
}

// The wallet moves with the file into a folder never played on, exactly as it was.
TEST_F(PlayerDataTest, AFolderNeverPlayedOnTakesTheWalletOfTheFile) {
    PlayerPrefs theirs(theirs_);
    theirs.setNeurons(3);
    theirs.addPurchasedEnergy(7);
    // firstTime() is deliberately not called here: that is what makes the folder count as never
    // played on.
    engine::SettingsStore fresh;
    fresh.openInMemory();
    ASSERT_TRUE(std::holds_alternative<PlayerData::Merged>(
        PlayerData::merge(fresh, readOk(PlayerData::exportJson(theirs_)))));
    PlayerPrefs imported(fresh);
    EXPECT_EQ(imported.getNeurons(), 3);
    EXPECT_EQ(imported.getPurchasedEnergy(), theirs.getPurchasedEnergy());
    // The import has to count as the first run; otherwise the next firstTime() would put starting
    // values over the imported wallet.
    EXPECT_FALSE(imported.isFirstRunPending());
}

// A file is checked whole: any fault is one line naming the place, and nothing is read.
TEST_F(PlayerDataTest, ABadOrNewerFileIsRefusedWithOneLine) {
    // Day 20000 is 2024-10-04, and the reaction time of 900 closes the answer: two of the texts
    // replaced below.
    History(theirs_).record(game(10, 20000, {{C::DIFFERENT, T::SHAPES, 0, O::CORRECT, 900}}));
    const std::string good = PlayerData::exportJson(theirs_);
    struct Case {
        std::string from, to, says;
    };
    // Each case replaces the first match in a good export and so brings in one fault. They reach
    // from the head of the file down to the fields of a single answer.
    const std::vector<Case> cases = {
        {"\"version\": 1", "\"version\": 2", "version: written by a newer version"},
        {"\"version\": 1", "\"version\": \"1\"", "version: a whole number"},
        {"velomind-progress", "other", "format: not a"},
        {"\"SHAPES\"", "\"HEXAGONS\"", "history.games[0].answers[0]: unknown \"HEXAGONS\""},
        {"\"correct\"", "\"maybe\"", "answers[0]: unknown"},
        {"\"neurons\": 10", "\"neurons\": 99999", "progress.neurons: 99999 is outside"},
        {"\"day\": \"2024-10-04\"", "\"day\": \"2024-02-30\"", "history.games[0].day"},
        {"\"stars\": 0", "\"stars\": -1", "history.games[0].stars"},
        {"\"score\": 10", "\"points\": 10", "history.games[0]: no \"score\""},
        {"\"levels\": {}", "\"levels\": {\"12345\": 3}", "progress.levels.12345"},
        {"900]", "900, 1]", "an answer has 5 fields"},
        {"\"mode\": \"quick\"", "\"mode\": \"quick\", \"mode\": \"daily\"", "given twice"},
    };
    for (const Case& c : cases) {
        std::string text = good;
        const std::size_t at = text.find(c.from);
        // If the export's layout changes, a case must stop here rather than test an unspoiled
        // text.
        ASSERT_NE(at, std::string::npos) << c.from << "\n" << good;
        text.replace(at, c.from.size(), c.to);
        auto read = PlayerData::read(text, "x.json");
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.to;
        const std::string& error = std::get<std::string>(read);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // rfind() with position 0 finds a match at the very start only, so the line must begin
        // with the name given to read().
        EXPECT_EQ(error.rfind("x.json: ", 0), 0u) << error;
    }
    // The same game twice in one file.
    std::string twice = good;
    const std::size_t start = twice.find("{\"id\"");
    // "]]}" closes the last answer, the list of answers and the game; adding 3 puts the end behind
    // it. The copy goes in after a comma, so the text stays well-formed and the repeated id is its
    // only fault.
    const std::size_t end = twice.find("]]}", start) + 3;
    twice.insert(end, "," + twice.substr(start, end - start));
    auto read = PlayerData::read(twice, "x.json");
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_NE(std::get<std::string>(read).find("given twice"), std::string::npos);
}

}  // namespace

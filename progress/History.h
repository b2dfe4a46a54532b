// The player's history: a row for every game played and one for every mini-game decided in it,
// kept in the settings store's own database (progress/HistorySchema.h, the store's schema
// steps), and the figures the statistics, the daily challenge and the achievements read.
//
// A game is written in one commit when it ends or is left, with its answers and the running
// totals the figures come from (per day, per command and type, reaction times by 20 ms), so
// that no figure ever scans the answers. Each game carries a random 64-bit id: an import or a
// commit tried again adds a game once at most.
//
// Days are local calendar days, counted from 1970-01-01. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "puzzle/Gameplay.h"

namespace engine {
class SettingsStore;
}

// Stored as these numbers: keep them.
enum class PlayMode : int {
    Quick = 0,
    Adventure = 1,
    Daily = 2,
};

enum class GameEnd : int {
    Over = 0,  // the last life went
    Won = 1,   // an adventure level (or a challenge) played to its end
    Left = 2,  // the player left it or started it again
};

struct HistoryGame {
    std::int64_t id = 0;  // 0: made when recorded
    PlayMode mode = PlayMode::Quick;
    std::string level = "0000";  // the level id; "0000" for a quick game
    std::int64_t startedAt = 0;  // wall-clock seconds
    int day = -1;                // local day of the start; -1: taken from startedAt
    int durationMs = 0;          // pauses left out
    int score = 0;
    GameEnd result = GameEnd::Over;
    int stars = 0;
    std::vector<AnsweredMiniGame> answers;  // empty unless asked for
};

// Per command and answer type played.
struct SkillFigures {
    MINIGAME_COMMAND command = MINIGAME_COMMAND::ARRANGE;
    MINIGAME_ANSWERS_TYPE type = MINIGAME_ANSWERS_TYPE::NUMBERS;
    int correct = 0;
    int wrong = 0;
    int timeUp = 0;
    // Of the right answers, to the middle of its 20 ms band; -1 without a right answer.
    int medianReactionMs = -1;

    int answered() const { return correct + wrong + timeUp; }
    // 0 to 1.
    double accuracy() const { return answered() == 0 ? 0.0 : double(correct) / answered(); }
};

struct DayFigures {
    int day = 0;
    int games = 0;
    int bestScore = 0;
};

struct HistoryTotals {
    int games = 0;
    int answers = 0;
    int correct = 0;
};

class History {
  public:
    History();
    explicit History(engine::SettingsStore& store);

    // Records a game and its answers in one commit. False when the store could not write now
    // (it keeps the game and writes it with its next commit) or the game is not valid.
    bool record(HistoryGame game);
    // Records the game that gameplay just ended, level being its level id: its answers (taken
    // out of gameplay, so a second call records nothing), score, played time and how it
    // ended, with the stars against referenceScore when won. A game left before any answer is
    // not recorded. False when nothing was written.
    bool recordGame(Gameplay& gameplay, const std::string& level, bool won, int referenceScore);

    HistoryTotals totals();
    // The best games of a mode, best first (the earlier of equal scores first), without
    // their answers.
    std::vector<HistoryGame> bestGames(PlayMode mode, int count);
    // Games of a mode started on the days firstDay to lastDay, in the order played, without
    // their answers.
    std::vector<HistoryGame> games(PlayMode mode, int firstDay, int lastDay);
    // The answers of a game, in the order given.
    std::vector<AnsweredMiniGame> answersOf(std::int64_t id);
    // The most recent game of a mode, with its answers.
    std::optional<HistoryGame> lastGame(PlayMode mode);
    // Days with at least one game of the mode, firstDay to lastDay, in order.
    std::vector<DayFigures> days(PlayMode mode, int firstDay, int lastDay);
    // Every command and type played, in command then type order.
    std::vector<SkillFigures> skills();
    // The same per command alone (its types together; type reads NUMBERS).
    std::vector<SkillFigures> commandSkills();
    // Every game in the order played, with its answers (export).
    void forEachGame(const std::function<void(const HistoryGame&)>& visit);
    // Adds the games whose id is not there yet, with the totals, inside the store's open
    // transaction (the caller's flush commits it). The number added, -1 when writing failed.
    int addGames(const std::vector<HistoryGame>& games);

    // --- local calendar days ---------------------------------------------------------------
    static int dayOf(std::int64_t wallSeconds);
    // Today, or the day a run was set to (setToday).
    static int today();
    static void setToday(std::optional<int> day);
    // "YYYY-MM-DD" and back (nothing for anything else, or a day that does not exist).
    static std::string dayText(int day);
    static std::optional<int> parseDay(std::string_view text);

    // Keywords of the stored numbers, for files and texts ("quick", "won", "timeUp", ...);
    // nothing for an unknown keyword.
    static std::string_view modeKeyword(PlayMode mode);
    static std::optional<PlayMode> parseMode(std::string_view keyword);
    static std::string_view endKeyword(GameEnd end);
    static std::optional<GameEnd> parseEnd(std::string_view keyword);
    static std::string_view outcomeKeyword(ANSWER_OUTCOME outcome);
    static std::optional<ANSWER_OUTCOME> parseOutcome(std::string_view keyword);
    static std::string_view commandKeyword(MINIGAME_COMMAND command);
    static std::optional<MINIGAME_COMMAND> parseCommand(std::string_view keyword);
    static std::optional<MINIGAME_ANSWERS_TYPE> parseType(std::string_view keyword);

    // Width of the reaction-time bands the medians are read from.
    static constexpr int kReactionBandMs = 20;
    // Bands kept; slower right answers count in the last.
    static constexpr int kReactionBands = 1500;

  private:
    std::vector<SkillFigures> figures(bool perType);

    engine::SettingsStore* store_;
};

// The achievements: goals read from the player's progress (the history's games and right
// answers, runs, the quick-game records, stars, the daily streak), each unlocked once and
// stored with its day ("achievement_ID" = "YYYY-MM-DD"). A game feeds its answers one by one to a
// Tracker, which needs no store access until the game ends, so judging an answer stays as fast as
// before.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "puzzle/Gameplay.h"

namespace engine {
class SettingsStore;
}

// What the goals are measured on.
struct AchievementFacts {
    int games = 0;            // games with at least one answer
    int correct = 0;          // right answers, every game
    int romanRun = 0;         // longest run of Roman numerals right in a row
    int typesRight = 0;       // answer types with at least one right answer
    int quickScore = 0;       // best quick-game score
    int quickRun = 0;         // most mini-games answered (not timed out) in one quick game
    int threeStarLevels = 0;  // levels at three stars
    int fullWorlds = 0;       // worlds with every level at three stars
    int dailyStreak = 0;      // consecutive days of the daily challenge
    int perfectDailies = 0;   // daily challenges with every mini-game right
};

// A game's end the store does not hold yet: the game screen stores a level's score and
// the game-over screen is shown after the goals are judged.
struct AchievementGameEnd {
    bool perfectDaily = false;  // a daily challenge with every mini-game right
    std::string wonLevel;       // "" unless an adventure level was won
    int wonScore = 0;
};

struct Achievement {
    const char* id;       // stored key, keep it
    const char* picture;  // tools/assets/svg
    const char* title;    // language keys
    const char* caption;
    int goal;
    int AchievementFacts::*measure;
};

class Achievements {
  public:
    static const std::vector<Achievement>& all();

    struct State {
        const Achievement* achievement = nullptr;
        int progress = 0;       // toward the goal, at most the goal
        std::optional<int> on;  // the day it was unlocked (History's count)
    };

    explicit Achievements(engine::SettingsStore& store);

    // The facts the store holds now (the answer tally, the records, the stars, the streak),
    // with what `end` adds.
    AchievementFacts facts(const AchievementGameEnd& end = {}) const;
    std::vector<State> states() const;
    std::optional<int> unlockedOn(const Achievement& achievement) const;

    // Unlocks, on `day`, every goal the facts reach that is not unlocked yet; the ones it
    // unlocked. Sets without flushing.
    std::vector<const Achievement*> unlockReached(const AchievementFacts& facts, int day);

    // One game as it is played. Answers cost a few additions; the store is read when the
    // game starts and written once when it ends.
    class Tracker {
      public:
        explicit Tracker(engine::SettingsStore& store);
        void begin(GAME_MODE mode);
        // A decided mini-game; the goals it reaches first, for a toast. Nothing is stored.
        std::vector<const Achievement*> answer(MINIGAME_ANSWERS_TYPE type, bool correct,
                                               bool timeUp, int score);
        // The game is over or left: the tally and the unlocks are stored in one flush, with
        // the goals only an ended game reaches (records, stars, the streak). The goals
        // unlocked at the end. A game left before its first answer changes nothing.
        std::vector<const Achievement*> finish(const AchievementGameEnd& end);
        bool running() const { return running_; }

      private:
        std::vector<const Achievement*> reach(const AchievementFacts& facts);
        AchievementFacts now() const;

        engine::SettingsStore* store_;
        bool running_ = false;
        GAME_MODE mode_ = GAME_MODE::QUICK_GAME;
        AchievementFacts base_;
        int typesMask_ = 0;
        int romanRunNow_ = 0;  // the run still going, carried between games
        int answers_ = 0;
        int answered_ = 0;  // not timed out
        int correct_ = 0;
        int score_ = 0;
        int bestRoman_ = 0;
        std::vector<const Achievement*> unlocked_;  // this game's, stored at the end
        std::vector<std::string> done_;             // ids unlocked before or during the game
    };

    // Unlocks waiting for a toast, oldest first, and taking them.
    static void queueToasts(const std::vector<const Achievement*>& unlocked);
    static std::vector<const Achievement*> takeToasts();

  private:
    engine::SettingsStore* store_;
};

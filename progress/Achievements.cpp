/*
 * Goals are judged by one comparison: the fact a row points at against the row's number. The facts
 * come from the history, the preferences, the world data and the tallies below. During a game a
 * Tracker works from the copy it took in begin(): each answer moves its counters, now() lays them
 * over the copy, and reach() picks the goals newly met. finish() writes the tallies, reads the
 * facts again, and stores the unlock days before one flush. Toasts wait in a list shared by the
 * whole process.
 */
#include "progress/Achievements.h"

#include <algorithm>
#include <bit>

#include "engine/platform/SettingsStore.h"
#include "progress/DailyResults.h"
#include "progress/History.h"
#include "progress/PlayerPrefs.h"
#include "progress/WorldData.h"

namespace {

using F = AchievementFacts;

// What the history does not count, written at the end of each game.
constexpr const char* kRomanRun = "tally_romanRun";    // the run still going
constexpr const char* kRomanBest = "tally_romanBest";  // the longest run
constexpr const char* kPerfectDailies = "tally_perfectDailies";

std::string keyOf(const Achievement& achievement) {
    return std::string("achievement_") + achievement.id;
}

// Held outside any object, so what one screen queues another can take. The list is not stored:
// toasts still waiting when the process ends are lost.
std::vector<const Achievement*>& pendingToasts() {
    static std::vector<const Achievement*> pending;
    return pending;
}

// Each type needs a bit of its own, because the number of bits set is the number of types: types 0
// and 2 give binary 101, which counts as 2.
int typeBit(MINIGAME_ANSWERS_TYPE type) {
    return 1 << static_cast<int>(type);
}

// A bit per answer type the history has a right answer of.
int typesRightIn(History& history) {
    int mask = 0;
    for (const SkillFigures& skill : history.skills()) {
        if (skill.correct > 0) {
            mask |= typeBit(skill.type);
        }
    }
    return mask;
}

}  // namespace

// Built once and never changed, so the pointers to its rows held by states, unlocks and toasts
// stay valid. A new goal on an existing fact needs only a row.
const std::vector<Achievement>& Achievements::all() {
    static const std::vector<Achievement> list = {
        {"first_game", "logro_primera", "AchFirstGame", "AchFirstGameText", 1, &F::games},
        {"games_50", "logro_constancia", "AchGames50", "AchGames50Text", 50, &F::games},
        {"correct_100", "logro_cien", "AchCorrect100", "AchCorrect100Text", 100, &F::correct},
        {"correct_1000", "logro_mil", "AchCorrect1000", "AchCorrect1000Text", 1000, &F::correct},
        {"roman_20", "logro_romanos", "AchRoman20", "AchRoman20Text", 20, &F::romanRun},
        {"all_types", "logro_tipos", "AchAllTypes", "AchAllTypesText", 6, &F::typesRight},
        {"quick_1000", "logro_rapida", "AchQuick1000", "AchQuick1000Text", 1000, &F::quickScore},
        {"quick_5000", "logro_rapida_oro", "AchQuick5000", "AchQuick5000Text", 5000,
         &F::quickScore},
        {"quick_run_25", "logro_maraton", "AchQuickRun25", "AchQuickRun25Text", 25, &F::quickRun},
        {"three_stars", "logro_estrellas", "AchThreeStars", "AchThreeStarsText", 1,
         &F::threeStarLevels},
        {"full_world", "logro_mundo", "AchFullWorld", "AchFullWorldText", 1, &F::fullWorlds},
        {"daily_3", "logro_racha3", "AchDaily3", "AchDaily3Text", 3, &F::dailyStreak},
        {"daily_7", "logro_racha7", "AchDaily7", "AchDaily7Text", 7, &F::dailyStreak},
        {"daily_30", "logro_racha30", "AchDaily30", "AchDaily30Text", 30, &F::dailyStreak},
        {"perfect_daily", "logro_perfecto", "AchPerfectDaily", "AchPerfectDailyText", 1,
         &F::perfectDailies},
    };
    return list;
}

Achievements::Achievements(engine::SettingsStore& store) : store_(&store) {}

AchievementFacts Achievements::facts(const AchievementGameEnd& end) const {
    AchievementFacts facts;
    History history(*store_);
    const HistoryTotals totals = history.totals();
    facts.games = totals.games;
    facts.correct = totals.correct;
    facts.romanRun = store_->getIntegerForKey(kRomanBest);
    facts.typesRight = std::popcount(static_cast<unsigned>(typesRightIn(history)));
    // finish() passes false here because it has already raised the stored tally; passing true as
    // well would count the same daily twice.
    facts.perfectDailies = store_->getIntegerForKey(kPerfectDailies) + (end.perfectDaily ? 1 : 0);

    const PlayerPrefs prefs(*store_);
    facts.quickScore = prefs.getGeneralScore();
    facts.quickRun = prefs.getMaxLevel();
    const WorldData world = WorldData::load();
    for (const WorldInfo& info : world.getWorlds()) {
        int full = 0;
        for (const LevelData& level : info.levels) {
            int score = prefs.getScoreByLevel(level.id);
            // The better score counts, so a weaker replay takes no star away: 800 stored and 600
            // just won stays 800.
            if (level.id == end.wonLevel) {
                score = std::max(score, end.wonScore);
            }
            if (level.valid && WorldData::litStars(score, WorldData::referenceScore(level)) == 3) {
                ++full;
            }
        }
        facts.threeStarLevels += full;
        // Without the check for empty, a world with no levels would match as 0 == 0. A level that
        // is not valid still counts in the size, so its world can't be full.
        if (!info.levels.empty() && full == static_cast<int>(info.levels.size())) {
            ++facts.fullWorlds;
        }
    }
    facts.dailyStreak = DailyResults(*store_).streak(History::today());
    return facts;
}

// A goal is unlocked exactly when its stored text parses as a day; when parseDay gives nothing, it
// counts as locked.
std::optional<int> Achievements::unlockedOn(const Achievement& achievement) const {
    return History::parseDay(store_->getStringForKey(keyOf(achievement)));
}

std::vector<Achievements::State> Achievements::states() const {
    const AchievementFacts now = facts();
    std::vector<State> out;
    for (const Achievement& achievement : all()) {
        // Progress is today's figure, not the one at the unlock: daily_7 can be unlocked and show
        // 0 after the streak breaks. 130 games toward a goal of 50 show 50.
        out.push_back({&achievement, std::min(now.*achievement.measure, achievement.goal),
                       unlockedOn(achievement)});
    }
    return out;
}

std::vector<const Achievement*> Achievements::unlockReached(const AchievementFacts& facts,
                                                            int day) {
    std::vector<const Achievement*> unlocked;
    for (const Achievement& achievement : all()) {
        if (facts.*achievement.measure >= achievement.goal && !unlockedOn(achievement)) {
            // The day is set at once, so a later call finds it through unlockedOn() and does not
            // unlock the goal again.
            store_->setStringForKey(keyOf(achievement), History::dayText(day));
            unlocked.push_back(&achievement);
        }
    }
    return unlocked;
}

void Achievements::queueToasts(const std::vector<const Achievement*>& unlocked) {
    pendingToasts().insert(pendingToasts().end(), unlocked.begin(), unlocked.end());
}

std::vector<const Achievement*> Achievements::takeToasts() {
    // The swap leaves an empty list behind, so each queued toast is handed out once.
    return std::exchange(pendingToasts(), {});
}

// --- one game -------------------------------------------------------------------------------

Achievements::Tracker::Tracker(engine::SettingsStore& store) : store_(&store) {}

// Must run before the game's answers reach the history: now() adds them to this copy, and an
// answer already in it would count twice.
void Achievements::Tracker::begin(GAME_MODE mode) {
    const Achievements achievements(*store_);
    running_ = true;
    mode_ = mode;
    base_ = achievements.facts();
    History history(*store_);
    typesMask_ = typesRightIn(history);
    // The run goes on from the last finished game: 8 right there and 12 more here reach roman_20.
    romanRunNow_ = store_->getIntegerForKey(kRomanRun);
    answers_ = 0;
    answered_ = 0;
    correct_ = 0;
    score_ = 0;
    bestRoman_ = base_.romanRun;
    unlocked_.clear();
    done_.clear();
    // The ids are copied so that reach() can tell what is already unlocked without asking the
    // store.
    for (const Achievement& achievement : all()) {
        if (achievements.unlockedOn(achievement)) {
            done_.emplace_back(achievement.id);
        }
    }
}

// Works on a copy of base_, so calling it after every answer does not add the same counts again.
// The quick run needs no line here, as answer() raises it in base_ itself.
AchievementFacts Achievements::Tracker::now() const {
    AchievementFacts facts = base_;
    facts.games += answers_ > 0 ? 1 : 0;
    facts.correct += correct_;
    facts.romanRun = bestRoman_;
    facts.typesRight = std::popcount(static_cast<unsigned>(typesMask_));
    if (mode_ == GAME_MODE::QUICK_GAME) {
        facts.quickScore = std::max(facts.quickScore, score_);
    }
    return facts;
}

// Marks a goal as done the moment it is met, so later answers and finish() don't report it again.
// done_ holds strings, so the ids are compared by their text, not by pointer.
std::vector<const Achievement*> Achievements::Tracker::reach(const AchievementFacts& facts) {
    std::vector<const Achievement*> reached;
    for (const Achievement& achievement : all()) {
        if (facts.*achievement.measure >= achievement.goal &&
            std::find(done_.begin(), done_.end(), achievement.id) == done_.end()) {
            done_.emplace_back(achievement.id);
            unlocked_.push_back(&achievement);
            reached.push_back(&achievement);
        }
    }
    return reached;
}

std::vector<const Achievement*> Achievements::Tracker::answer(MINIGAME_ANSWERS_TYPE type,
                                                              bool correct, bool timeUp,
                                                              int score) {
    if (!running_) {
        return {};
    }
    ++answers_;
    answered_ += timeUp ? 0 : 1;
    // The score passed in replaces the last one; it is the total so far, not the points of this
    // answer.
    score_ = score;
    if (correct) {
        ++correct_;
        typesMask_ |= typeBit(type);
    }
    // Other types leave the run as it is; a Roman numeral not answered right, by mistake or by
    // time, sets it back to 0.
    if (type == MINIGAME_ANSWERS_TYPE::ROMAN) {
        romanRunNow_ = correct ? romanRunNow_ + 1 : 0;
        bestRoman_ = std::max(bestRoman_, romanRunNow_);
    }
    if (mode_ == GAME_MODE::QUICK_GAME) {
        // Wrong answers count too, only timed-out ones don't: 27 mini-games with 2 timed out make
        // a run of 25.
        base_.quickRun = std::max(base_.quickRun, answered_);
    }
    return reach(now());
}

std::vector<const Achievement*> Achievements::Tracker::finish(const AchievementGameEnd& end) {
    if (!running_) {
        return {};
    }
    // Cleared before anything else, so a second finish() returns nothing and writes nothing.
    running_ = false;
    if (answers_ == 0) {
        return {};
    }
    // The tallies go in before facts() is called, which reads the longest run and the perfect
    // dailies back from the store.
    store_->setIntegerForKey(kRomanRun, romanRunNow_);
    store_->setIntegerForKey(kRomanBest, bestRoman_);
    if (end.perfectDaily) {
        store_->setIntegerForKey(kPerfectDailies, base_.perfectDailies + 1);
    }
    // The history holds this game by now, the tally too; a quick game's records still wait
    // for the game-over screen, so this game's are taken as played.
    AchievementFacts facts = Achievements(*store_).facts({false, end.wonLevel, end.wonScore});
    const AchievementFacts played = now();
    // Both sides include this game, so the larger is taken, never the sum: from 99 right answers,
    // 4 more make 103 on each side.
    facts.games = std::max(facts.games, played.games);
    facts.correct = std::max(facts.correct, played.correct);
    facts.typesRight = std::max(facts.typesRight, played.typesRight);
    facts.quickScore = std::max(facts.quickScore, played.quickScore);
    facts.quickRun = std::max(facts.quickRun, base_.quickRun);
    std::vector<const Achievement*> atEnd = reach(facts);
    const std::string today = History::dayText(History::today());
    // unlocked_ also holds the goals met by single answers, whose days were not stored until now.
    // The caller gets only those met at the end, since answer() returned the others.
    for (const Achievement* achievement : unlocked_) {
        store_->setStringForKey(keyOf(*achievement), today);
    }
    store_->flush();
    return atEnd;
}

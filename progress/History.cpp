/*
 * Writes games to an SQLite database and reads back lists, day totals and skill figures. Writing
 * goes through Writer, which puts down the game row, its answers and the running totals as one
 * piece of staged work; record then flushes, while addGames leaves that to its caller. Reading
 * builds a short-lived Statement on the store's connection and turns its rows into plain structs,
 * and a query that fails to prepare reads as an empty result. The date functions turn calendar
 * dates into day numbers and back, and the keyword tables do the same for stored enum numbers.
 */
#include "progress/History.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <utility>

#include "engine/core/WallClock.h"
#include "engine/platform/SettingsStore.h"
#include "progress/WorldData.h"

namespace {

// The order is a contract with readGame, which reads these nine columns by position 0 to 8.
// forEachGame appends its own columns from 9, so adding a column here shifts its numbers too. The
// names are unqualified, so in that join they must not also exist in history_answers.
constexpr const char* kGameColumns =
    "id, mode, level, started_at, day, duration_ms, score, result, stars";

// Shared by the whole process, not held per History object. It sets the result of today() and the
// day that record gives a game without one.
std::optional<int> dayOverride;

// A prepared statement that finalizes itself.
class Statement {
  public:
    // The return code is dropped because SQLite leaves the statement null when preparing fails;
    // ok(), run() and row() test for that.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    // Finalizing a null statement does nothing, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalize the same statement a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    // Parameters count from 1, while the columns read below count from 0. Returning the object
    // lets calls be chained.
    Statement& bind(int index, std::int64_t value) {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    Statement& bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may change or go away
        // before the statement is stepped.
        sqlite3_bind_text(stmt_, index, text.c_str(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    // One step that must finish the statement; resets it for the next use.
    bool run() {
        if (stmt_ == nullptr) {
            return false;
        }
        const int rc = sqlite3_step(stmt_);
        // The reset comes before the next bind because SQLite refuses to bind on a statement that
        // is still being stepped. It keeps the old bindings, so each use has to bind its
        // parameters anew.
        sqlite3_reset(stmt_);
        return rc == SQLITE_DONE;
    }
    // False means the end of the rows, a failing step or a statement that was not prepared;
    // callers cannot tell these apart.
    bool row() { return stmt_ != nullptr && sqlite3_step(stmt_) == SQLITE_ROW; }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) const {
        // SQLite's pointer is valid just until the next step or reset, so the text is copied into
        // a string. An SQL NULL becomes an empty string.
        const unsigned char* value = sqlite3_column_text(stmt_, column);
        return value != nullptr ? reinterpret_cast<const char*>(value) : "";
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Fits a 64-bit database value into a non-negative int: 3000000000 becomes 2147483647 and -5
// becomes 0.
int clampInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, 0x7fffffff));
}

// A game row read with kGameColumns from column 0.
HistoryGame readGame(const Statement& row) {
    HistoryGame game;
    game.id = row.integer(0);
    // Enum numbers are cast without a range check here; validGame checks them on the way in, for
    // record and addGames alike.
    game.mode = static_cast<PlayMode>(row.integer(1));
    game.level = row.text(2);
    game.startedAt = row.integer(3);
    game.day = static_cast<int>(row.integer(4));
    game.durationMs = clampInt(row.integer(5));
    game.score = static_cast<int>(row.integer(6));
    game.result = static_cast<GameEnd>(row.integer(7));
    game.stars = static_cast<int>(row.integer(8));
    return game;
}

// from is the first of five adjacent columns: command, type, difficulty, outcome, reaction time.
// answersOf passes 0 and forEachGame passes 9, after the game's own columns.
AnsweredMiniGame readAnswer(const Statement& row, int from) {
    AnsweredMiniGame answer;
    answer.command = static_cast<MINIGAME_COMMAND>(row.integer(from));
    answer.type = static_cast<MINIGAME_ANSWERS_TYPE>(row.integer(from + 1));
    answer.difficulty = static_cast<int>(row.integer(from + 2));
    answer.outcome = static_cast<ANSWER_OUTCOME>(row.integer(from + 3));
    answer.reactionMs = clampInt(row.integer(from + 4));
    return answer;
}

// The upper bounds are the enumerators named here, so one added behind them is refused until the
// bound moves. The outcome bound matters most: Writer::add uses that number as an index into an
// array of three counters.
bool validAnswer(const AnsweredMiniGame& answer) {
    const int command = static_cast<int>(answer.command);
    const int type = static_cast<int>(answer.type);
    const int outcome = static_cast<int>(answer.outcome);
    return command >= 0 && command <= static_cast<int>(MINIGAME_COMMAND::RANDOM_OPERATION) &&
           type >= 0 && type <= static_cast<int>(MINIGAME_ANSWERS_TYPE::BOOLEAN) && outcome >= 0 &&
           outcome <= static_cast<int>(ANSWER_OUTCOME::TIME_UP) && answer.reactionMs >= 0 &&
           answer.difficulty >= 0;
}

// Id 0 is refused because it stands for "not made yet", and day below 0 because -1 stands for "not
// set"; record fills in both before it asks. The level is limited to 32 bytes. One invalid answer
// refuses the whole game.
bool validGame(const HistoryGame& game) {
    const int mode = static_cast<int>(game.mode);
    const int result = static_cast<int>(game.result);
    return game.id != 0 && mode >= 0 && mode <= static_cast<int>(PlayMode::Daily) && result >= 0 &&
           result <= static_cast<int>(GameEnd::Left) && game.stars >= 0 && game.stars <= 3 &&
           game.durationMs >= 0 && game.score >= 0 && game.day >= 0 && !game.level.empty() &&
           game.level.size() <= 32 &&
           std::all_of(game.answers.begin(), game.answers.end(), validAnswer);
}

std::int64_t newGameId() {
    std::random_device device;
    for (;;) {
        const std::uint64_t high = device();
        const std::uint64_t low = device();
        // Positive, so that every reader of an export sees the same number.
        const auto id = static_cast<std::int64_t>(((high << 32) | low) >> 1);
        // The shift drops the lowest bit, so draws of 0 and 1 give 0 just as two zeros do. Such a
        // result is drawn again, because 0 means that a game has no id.
        if (id != 0) {
            return id;
        }
    }
}

// Writes games and their totals with statements prepared once.
class Writer {
  public:
    // The game insert skips a row that conflicts with a stored one, which add detects afterwards.
    // The three totals are upserts: the first row for a key is inserted, later ones are merged
    // into it, with "excluded" naming the new values. A day holding 2 games with best score 40
    // becomes 3 games and 55 after a game scoring 55.
    explicit Writer(sqlite3* db)
        : game_(db,
                "INSERT OR IGNORE INTO history_games (id, mode, level, started_at, day, "
                "duration_ms, score, result, stars) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
          answer_(db,
                  "INSERT INTO history_answers (game, n, command, type, difficulty, outcome, "
                  "reaction_ms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
          day_(db,
               "INSERT INTO history_days (mode, day, games, best_score) VALUES (?1, ?2, 1, ?3) "
               "ON CONFLICT (mode, day) DO UPDATE SET games = games + 1, "
               "best_score = max(best_score, excluded.best_score)"),
          skill_(db,
                 "INSERT INTO history_skills (command, type, correct, wrong, time_up) VALUES "
                 "(?1, ?2, ?3, ?4, ?5) ON CONFLICT (command, type) DO UPDATE SET "
                 "correct = correct + excluded.correct, wrong = wrong + excluded.wrong, "
                 "time_up = time_up + excluded.time_up"),
          reaction_(db,
                    "INSERT INTO history_reactions (command, type, band, count) VALUES "
                    "(?1, ?2, ?3, ?4) ON CONFLICT (command, type, band) DO UPDATE SET "
                    "count = count + excluded.count"),
          db_(db) {}

    // Asked before the first add, so that a statement that cannot be prepared stops the work
    // before a row is written.
    bool ok() const {
        return game_.ok() && answer_.ok() && day_.ok() && skill_.ok() && reaction_.ok();
    }

    // 1 when added, 0 when a game of that id is there already, -1 when writing failed.
    int add(const HistoryGame& game) {
        // The game row goes first because the answers refer to its row number. A failure further
        // down returns -1 without undoing the earlier rows; the callers pass it on by returning
        // false from their staged work.
        game_.bind(1, game.id)
            .bind(2, static_cast<int>(game.mode))
            .bind(3, game.level)
            .bind(4, game.startedAt)
            .bind(5, game.day)
            .bind(6, game.durationMs)
            .bind(7, game.score)
            .bind(8, static_cast<int>(game.result))
            .bind(9, game.stars);
        if (!game_.run()) {
            return -1;
        }
        // No changed row means the insert was ignored. Leaving here keeps a repeated game from
        // being added to the totals twice.
        if (sqlite3_changes(db_) == 0) {
            return 0;
        }
        // Read before the answers are inserted, since each of those inserts replaces the
        // connection's last row number. The queries join on this number as seq.
        const std::int64_t seq = sqlite3_last_insert_rowid(db_);
        using Key = std::pair<int, int>;
        // Counts are gathered per game first, so each command and type needs a single upsert
        // however many answers it had.
        std::map<Key, std::array<int, 3>> skills;
        std::map<std::tuple<int, int, int>, int> bands;
        for (std::size_t n = 0; n < game.answers.size(); ++n) {
            const AnsweredMiniGame& a = game.answers[n];
            const int command = static_cast<int>(a.command);
            const int type = static_cast<int>(a.type);
            const int outcome = static_cast<int>(a.outcome);
            answer_.bind(1, seq)
                .bind(2, static_cast<std::int64_t>(n))
                .bind(3, command)
                .bind(4, type)
                .bind(5, a.difficulty)
                .bind(6, outcome)
                .bind(7, a.reactionMs);
            if (!answer_.run()) {
                return -1;
            }
            // Slots 0, 1 and 2 are correct, wrong and time up, bound in that order below. Two
            // right answers and a wrong one for the same command and type give {2, 1, 0}.
            ++skills[{command, type}][static_cast<std::size_t>(outcome)];
            if (a.outcome == ANSWER_OUTCOME::CORRECT) {
                // Integer division picks the band: 437 ms gives 21, which covers 420 to 439 ms.
                // From 29980 ms on the result is held at 1499, the last band.
                const int band =
                    std::min(a.reactionMs / History::kReactionBandMs, History::kReactionBands - 1);
                ++bands[{command, type, band}];
            }
        }
        if (!day_.bind(1, static_cast<int>(game.mode))
                 .bind(2, game.day)
                 .bind(3, game.score)
                 .run()) {
            return -1;
        }
        for (const auto& [key, counts] : skills) {
            if (!skill_.bind(1, key.first)
                     .bind(2, key.second)
                     .bind(3, counts[0])
                     .bind(4, counts[1])
                     .bind(5, counts[2])
                     .run()) {
                return -1;
            }
        }
        for (const auto& [key, count] : bands) {
            if (!reaction_.bind(1, std::get<0>(key))
                     .bind(2, std::get<1>(key))
                     .bind(3, std::get<2>(key))
                     .bind(4, count)
                     .run()) {
                return -1;
            }
        }
        return 1;
    }

  private:
    Statement game_;
    Statement answer_;
    Statement day_;
    Statement skill_;
    Statement reaction_;
    // Not owned; add needs it for the change count and the last row number. The statements above
    // are prepared from the constructor's argument, because this member is initialized after them.
    sqlite3* db_;
};

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int daysFromCivil(int year, unsigned month, unsigned day) {
    // Years are counted from March, so that a leap day falls at the end of a year; January and
    // February therefore belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // An era is 400 years, or 146097 days. The adjustment makes the division round down for
    // negative years as well.
    const int era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = static_cast<unsigned>(year - era * 400);
    // March becomes month 0 and February month 11; adding -3 to an unsigned month wraps round to
    // the right value. The 153 / 5 term gives the days before that month in a year starting on 1
    // March.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 1 March of year 0 to 1970-01-01. For 1970-03-01, era 4 and
    // day 135139 of the era give 584388 + 135139 - 719468 = 59, which is 31 + 28.
    return era * 146097 + static_cast<int>(doe) - 719468;
}

// Month runs from 1 to 12 and day from 1 to 31, as in a written date.
struct Civil {
    int year;
    unsigned month;
    unsigned day;
};

// The inverse of daysFromCivil, undoing its steps in reverse order. Day 59 becomes 719527, so era
// 4, day 135139 of it, year 370 of it and day 0 of that year: 1970-03-01.
Civil civilFromDays(int z) {
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives the year within the
    // era, 0 to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the previous March-based year, so they get their
    // calendar year back here.
    return {static_cast<int>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// A name's position in the table is its enum number. The match is exact, including upper and lower
// case.
template <class Enum, std::size_t N>
std::optional<Enum> findKeyword(const std::array<std::string_view, N>& names,
                                std::string_view keyword) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == keyword) {
            return static_cast<Enum>(i);
        }
    }
    return std::nullopt;
}

// A number outside the table gives "?", which is in none of the tables and so does not parse back.
template <std::size_t N>
std::string_view nameOf(const std::array<std::string_view, N>& names, int value) {
    return value >= 0 && static_cast<std::size_t>(value) < N
               ? names[static_cast<std::size_t>(value)]
               : std::string_view("?");
}

// Position is the stored number in these four tables, so a new name goes where its enumerator's
// value puts it.
constexpr std::array<std::string_view, 3> kModeNames = {"quick", "adventure", "daily"};
constexpr std::array<std::string_view, 3> kEndNames = {"over", "won", "left"};
constexpr std::array<std::string_view, 3> kOutcomeNames = {"correct", "wrong", "timeUp"};
constexpr std::array<std::string_view, 8> kCommandNames = {
    "ARRANGE", "PAIR", "DIFFERENT", "ADD", "SUBTRACT", "MULTIPLY", "DIVIDE", "RANDOM_OPERATION"};

}  // namespace

History::History() : History(*engine::SettingsStore::getInstance()) {}

// The store is borrowed and has to outlive this object.
History::History(engine::SettingsStore& store) : store_(&store) {}

bool History::record(HistoryGame game) {
    // Id and day are filled in before the check, which refuses 0 and -1. An id that is already set
    // is kept, so recording the same game again adds nothing.
    if (game.id == 0) {
        game.id = newGameId();
    }
    if (game.day < 0) {
        game.day = dayOverride ? *dayOverride : dayOf(game.startedAt);
    }
    if (!validGame(game)) {
        return false;
    }
    // Staged, then committed: a commit that fails keeps the work and runs it again, which the
    // game's id makes harmless.
    const bool staged = store_->stage([game = std::move(game)](sqlite3* db) {
        // The writer is built inside the work, so each run prepares its own statements on the
        // connection it is given. A result of 0, the game being there already, counts as success.
        Writer writer(db);
        return writer.ok() && writer.add(game) >= 0;
    });
    // flush stands first so that it runs even when staging failed; the other way round, && would
    // skip it.
    return store_->flush() && staged;
}

bool History::recordGame(Gameplay& gameplay, const std::string& level, bool won,
                         int referenceScore) {
    if (gameplay.answerLog.empty()) {
        return false;
    }
    HistoryGame game;
    // A mode other than adventure or daily is recorded as quick.
    game.mode = gameplay.mode == GAME_MODE::ADVENTURE ? PlayMode::Adventure
                : gameplay.mode == GAME_MODE::DAILY   ? PlayMode::Daily
                                                      : PlayMode::Quick;
    game.level = level.empty() ? "0000" : level;
    game.startedAt = gameplay.startedAt;
    // Held to 24 days, which is 2073600000 ms and still fits an int; 25 days would be 2160000000
    // and would not.
    game.durationMs = static_cast<int>(
        std::lround(std::clamp(gameplay.playedSeconds(), 0.0, 86400.0 * 24) * 1000.0));
    // validGame refuses a negative score, so it is raised to 0 here and the game is kept.
    game.score = std::max(0, gameplay.score);
    // Having no lives left outranks won: such a game is recorded as over and gets no stars.
    game.result = gameplay.lives == 0 ? GameEnd::Over : won ? GameEnd::Won : GameEnd::Left;
    game.stars = game.result == GameEnd::Won ? WorldData::litStars(game.score, referenceScore) : 0;
    game.answers = std::move(gameplay.answerLog);
    // A moved-from vector has no guaranteed contents. Clearing it makes the check at the top catch
    // a second call for the same game.
    gameplay.answerLog.clear();
    return record(std::move(game));
}

HistoryTotals History::totals() {
    HistoryTotals totals;
    sqlite3* db = store_->database();
    Statement games(db, "SELECT count(*) FROM history_games");
    if (games.row()) {
        totals.games = clampInt(games.integer(0));
    }
    // total() gives 0.0 over an empty table where sum() would give NULL. The answers of all modes
    // are counted together, as the skills table has no mode.
    Statement answers(
        db, "SELECT total(correct + wrong + time_up), total(correct) FROM history_skills");
    if (answers.row()) {
        totals.answers = clampInt(answers.integer(0));
        totals.correct = clampInt(answers.integer(1));
    }
    return totals;
}

std::vector<HistoryGame> History::bestGames(PlayMode mode, int count) {
    std::vector<HistoryGame> best;
    // The joined text is a temporary that lives until the end of this declaration, by which time
    // the statement has been prepared from it.
    Statement query(store_->database(),
                    (std::string("SELECT ") + kGameColumns +
                     " FROM history_games WHERE mode = ?1 ORDER BY score DESC, started_at LIMIT ?2")
                        .c_str());
    // SQLite takes a negative LIMIT as no limit, so a negative count is raised to 0 and returns
    // nothing.
    query.bind(1, static_cast<int>(mode)).bind(2, std::max(0, count));
    while (query.row()) {
        best.push_back(readGame(query));
    }
    return best;
}

std::vector<HistoryGame> History::games(PlayMode mode, int firstDay, int lastDay) {
    std::vector<HistoryGame> found;
    // Both days are included, and a first day after the last finds nothing. Games started within
    // the same second keep the order they were stored in, through seq.
    Statement query(store_->database(),
                    (std::string("SELECT ") + kGameColumns +
                     " FROM history_games WHERE mode = ?1 AND day BETWEEN ?2 AND ?3 ORDER BY "
                     "day, started_at, seq")
                        .c_str());
    query.bind(1, static_cast<int>(mode)).bind(2, firstDay).bind(3, lastDay);
    while (query.row()) {
        found.push_back(readGame(query));
    }
    return found;
}

// Answers are stored under the row number, so the join leads from the public id to it. An unknown
// id gives an empty list, as does a game without answers.
std::vector<AnsweredMiniGame> History::answersOf(std::int64_t id) {
    std::vector<AnsweredMiniGame> answers;
    Statement query(store_->database(),
                    "SELECT a.command, a.type, a.difficulty, a.outcome, a.reaction_ms FROM "
                    "history_answers a JOIN history_games g ON a.game = g.seq WHERE g.id = ?1 "
                    "ORDER BY a.n");
    query.bind(1, id);
    while (query.row()) {
        answers.push_back(readAnswer(query, 0));
    }
    return answers;
}

std::optional<HistoryGame> History::lastGame(PlayMode mode) {
    // The same order as in games(), reversed. Day comes before start time, so a game recorded
    // under a later set day counts as the more recent one.
    Statement query(store_->database(),
                    (std::string("SELECT ") + kGameColumns +
                     " FROM history_games WHERE mode = ?1 ORDER BY day DESC, started_at DESC, seq "
                     "DESC LIMIT 1")
                        .c_str());
    query.bind(1, static_cast<int>(mode));
    if (!query.row()) {
        return std::nullopt;
    }
    HistoryGame game = readGame(query);
    game.answers = answersOf(game.id);
    return game;
}

std::vector<DayFigures> History::days(PlayMode mode, int firstDay, int lastDay) {
    std::vector<DayFigures> found;
    Statement query(store_->database(),
                    "SELECT day, games, best_score FROM history_days WHERE mode = ?1 AND day "
                    "BETWEEN ?2 AND ?3 ORDER BY day");
    query.bind(1, static_cast<int>(mode)).bind(2, firstDay).bind(3, lastDay);
    while (query.row()) {
        found.push_back({static_cast<int>(query.integer(0)), clampInt(query.integer(1)),
                         static_cast<int>(query.integer(2))});
    }
    return found;
}

std::vector<SkillFigures> History::skills() {
    return figures(true);
}

std::vector<SkillFigures> History::commandSkills() {
    return figures(false);
}

// Works in two passes: the first builds a row of counts per group, the second walks the reaction
// bands beside those rows to fill in the medians. Both queries must group and sort alike, by
// command and then t, or the walk loses its place.
std::vector<SkillFigures> History::figures(bool perType) {
    std::vector<SkillFigures> found;
    sqlite3* db = store_->database();
    // Per command alone, every type reads as 0 and the counts of the types add up.
    const std::string type = perType ? "type" : "0";
    Statement query(db, ("SELECT command, " + type +
                         " AS t, sum(correct), sum(wrong), sum(time_up) FROM history_skills GROUP "
                         "BY command, t ORDER BY command, t")
                            .c_str());
    while (query.row()) {
        SkillFigures figures;
        figures.command = static_cast<MINIGAME_COMMAND>(query.integer(0));
        figures.type = static_cast<MINIGAME_ANSWERS_TYPE>(query.integer(1));
        figures.correct = clampInt(query.integer(2));
        figures.wrong = clampInt(query.integer(3));
        figures.timeUp = clampInt(query.integer(4));
        found.push_back(figures);
    }
    // The lower median of each group's right answers, walking its bands in order.
    Statement bands(db, ("SELECT command, " + type +
                         " AS t, band, sum(count) FROM history_reactions GROUP BY command, t, band "
                         "ORDER BY command, t, band")
                            .c_str());
    auto figures = found.begin();
    std::int64_t seen = 0;
    while (bands.row()) {
        const auto command = static_cast<MINIGAME_COMMAND>(bands.integer(0));
        const auto kind = static_cast<MINIGAME_ANSWERS_TYPE>(bands.integer(1));
        // Moves on to the group this band belongs to. The running count restarts with each group,
        // since it positions an answer within that group alone.
        while (figures != found.end() &&
               std::pair(figures->command, figures->type) < std::pair(command, kind)) {
            ++figures;
            seen = 0;
        }
        if (figures == found.end()) {
            break;
        }
        // Passes over a band without a matching group, and the remaining bands of a group whose
        // median is already found.
        if (figures->command != command || figures->type != kind ||
            figures->medianReactionMs >= 0) {
            continue;
        }
        seen += bands.integer(3);
        // (correct - 1) / 2 is the zero-based place of the lower median. With 4 right answers that
        // is place 1: one answer in band 21 gives seen 1, not enough, and two in band 25 give 3,
        // so the median reads 25 * 20 + 10 = 510 ms.
        if (seen > (figures->correct - 1) / 2) {
            figures->medianReactionMs =
                static_cast<int>(bands.integer(2)) * kReactionBandMs + kReactionBandMs / 2;
        }
    }
    return found;
}

// One query yields a row per answer, and sorting by seq keeps a game's rows together. A game is
// handed over when the next seq appears. The same object is reused for the following game, so a
// visitor has to copy what it wants to keep.
void History::forEachGame(const std::function<void(const HistoryGame&)>& visit) {
    Statement query(store_->database(),
                    (std::string("SELECT ") + kGameColumns +
                     ", a.command, a.type, a.difficulty, a.outcome, a.reaction_ms, g.seq FROM "
                     "history_games g LEFT JOIN history_answers a ON a.game = g.seq ORDER BY "
                     "g.seq, a.n")
                        .c_str());
    HistoryGame game;
    std::int64_t current = -1;
    while (query.row()) {
        // Game columns take 0 to 8 and answer columns 9 to 13, which puts seq at 14.
        const std::int64_t seq = query.integer(14);
        if (seq != current) {
            if (current >= 0) {
                visit(game);
            }
            game = readGame(query);
            current = seq;
        }
        // The left join gives a game without answers one row with NULLs in the answer columns.
        // Reading those would yield zeros and make up an answer.
        if (sqlite3_column_type(query.get(), 9) != SQLITE_NULL) {
            game.answers.push_back(readAnswer(query, 9));
        }
    }
    // The last game has no following row to trigger its visit. With an empty table current is
    // still -1 and nothing is visited.
    if (current >= 0) {
        visit(game);
    }
}

int History::addGames(const std::vector<HistoryGame>& games) {
    // One invalid game refuses the whole list before anything is staged. Unlike record, this fills
    // in neither id nor day, so 0 and -1 are refused.
    if (!std::all_of(games.begin(), games.end(), validGame)) {
        return -1;
    }
    // The store may run the work again after a failed commit, after this call returned.
    auto kept = std::make_shared<const std::vector<HistoryGame>>(games);
    // Held through a shared pointer because the work may run after this function has ended. The
    // work sets it back to 0 at its start, so a repeated run does not count twice.
    auto added = std::make_shared<int>(0);
    const bool ok = store_->stage([kept, added](sqlite3* db) {
        *added = 0;
        Writer writer(db);
        if (!writer.ok()) {
            return false;
        }
        for (const HistoryGame& game : *kept) {
            // An id that appears twice in the list is added the first time and gives 0 the second.
            const int result = writer.add(game);
            if (result < 0) {
                return false;
            }
            *added += result;
        }
        return true;
    });
    return ok ? *added : -1;
}

int History::dayOf(std::int64_t wallSeconds) {
    const auto time = static_cast<std::time_t>(wallSeconds);
    std::tm local{};
    // Uses the device's time zone at the moment of the call, so one timestamp can fall on
    // different days after a change of zone. tm counts years from 1900 and months from 0, hence
    // the additions below.
    localtime_r(&time, &local);
    return daysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                         static_cast<unsigned>(local.tm_mday));
}

int History::today() {
    return dayOverride ? *dayOverride : dayOf(engine::wallClock().nowSeconds());
}

// Passing no value returns to the clock. Games recorded without a day of their own are filed under
// the set day too.
void History::setToday(std::optional<int> day) {
    dayOverride = day;
}

std::string History::dayText(int day) {
    const Civil civil = civilFromDays(day);
    // Ten characters and the terminator suffice for a four-digit year; the rest is room for day
    // numbers that lead to longer years.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", civil.year, civil.month, civil.day);
    return text;
}

std::optional<int> History::parseDay(std::string_view text) {
    // The length is checked first, so the fixed positions read below exist.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    auto number = [&text](std::size_t from, std::size_t length) {
        int value = 0;
        for (std::size_t i = from; i < from + length; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                // -1 cannot come from digits, and the range check below refuses it for year, month
                // and day alike.
                return -1;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    // Runs before the casts to unsigned, which would turn -1 into a huge number.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31) {
        return std::nullopt;
    }
    // A day beyond its month's end runs on into the next one: 2023-02-31 gets the number of
    // 2023-03-03, whose text differs from the input.
    const int days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // 31 February comes back as another date.
    if (dayText(days) != text) {
        return std::nullopt;
    }
    return days;
}

std::string_view History::modeKeyword(PlayMode mode) {
    return nameOf(kModeNames, static_cast<int>(mode));
}

std::optional<PlayMode> History::parseMode(std::string_view keyword) {
    return findKeyword<PlayMode>(kModeNames, keyword);
}

std::string_view History::endKeyword(GameEnd end) {
    return nameOf(kEndNames, static_cast<int>(end));
}

std::optional<GameEnd> History::parseEnd(std::string_view keyword) {
    return findKeyword<GameEnd>(kEndNames, keyword);
}

std::string_view History::outcomeKeyword(ANSWER_OUTCOME outcome) {
    return nameOf(kOutcomeNames, static_cast<int>(outcome));
}

std::optional<ANSWER_OUTCOME> History::parseOutcome(std::string_view keyword) {
    return findKeyword<ANSWER_OUTCOME>(kOutcomeNames, keyword);
}

std::string_view History::commandKeyword(MINIGAME_COMMAND command) {
    return nameOf(kCommandNames, static_cast<int>(command));
}

std::optional<MINIGAME_COMMAND> History::parseCommand(std::string_view keyword) {
    return findKeyword<MINIGAME_COMMAND>(kCommandNames, keyword);
}

std::optional<MINIGAME_ANSWERS_TYPE> History::parseType(std::string_view keyword) {
    // Type names come from MiniGame instead of a table here, so each type is asked for its keyword
    // in turn. A type added after BOOLEAN is not found until this bound moves.
    for (int type = 0; type <= static_cast<int>(MINIGAME_ANSWERS_TYPE::BOOLEAN); ++type) {
        if (MiniGame::typeKeyword(static_cast<MINIGAME_ANSWERS_TYPE>(type)) == keyword) {
            return static_cast<MINIGAME_ANSWERS_TYPE>(type);
        }
    }
    return std::nullopt;
}

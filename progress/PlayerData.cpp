/*
 * Turns a settings store's progress and game history into JSON or CSV text, and reads such JSON
 * back to merge it into a store. Writing appends to one string through small helpers for numbers,
 * texts and answers. Reading walks the parsed document through helpers that return a checked value
 * or throw Bad, which read turns into a one-line error, so a Contents comes out only when the
 * whole text passed. merge stages the changed values in an Exchange, adds the games and commits
 * last. The list from valueKeys drives the export, the range checks and the wallet rule alike.
 */
#include "progress/PlayerData.h"

#include "engine/platform/Json.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <ctime>
#include <limits>
#include <optional>
#include <set>

#include "engine/core/WallClock.h"
#include "engine/platform/SettingsStore.h"
#include "progress/Exchange.h"
#include "progress/PlayerPrefs.h"

namespace PlayerData {
namespace {

// An answer is written as a bare list, so position alone says which field a value is. appendAnswer
// and readAnswer must follow this order; exportJson writes the names into the file and
// readContents refuses a file whose names differ. The CSV header repeats the order by hand.
constexpr std::array<const char*, 5> kAnswerFields = {"command", "type", "difficulty", "outcome",
                                                      "reactionMs"};

// Level scores are stored under the bare four-digit id, so this shape is what picks them out of
// the store's keys: "0205" passes, "energy" and "205" do not.
bool isLevelId(std::string_view key) {
    return key.size() == 4 &&
           std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The 24 bytes hold the longest 64-bit value, 19 digits and a minus sign. to_chars writes no
// terminating zero, hence the append up to end.
void appendInt(std::string& out, std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// Quotes a text for JSON. Bytes from 0x80 up, as in UTF-8 sequences, go through unchanged; the
// cast to unsigned char keeps them from comparing as negative, and so as control characters, where
// char is signed.
void appendString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// The fields of kAnswerFields: a JSON list's elements, or CSV cells.
void appendAnswer(std::string& out, const AnsweredMiniGame& answer, bool json) {
    // The keywords go out unescaped in both forms, so none may hold a quote or a comma. No
    // separator follows the last field; the caller closes the list or the line.
    const std::string_view quote = json ? "\"" : "";
    const std::string_view comma = json ? ", " : ",";
    for (const std::string_view word :
         {History::commandKeyword(answer.command), MiniGame::typeKeyword(answer.type)}) {
        out.append(quote).append(word).append(quote).append(comma);
    }
    appendInt(out, answer.difficulty);
    out.append(comma).append(quote).append(History::outcomeKeyword(answer.outcome));
    out.append(quote).append(comma);
    appendInt(out, answer.reactionMs);
}

// Padded with zeros to sixteen hex digits, so id 42 becomes "000000000000002a". As text it also
// survives JSON readers that hold numbers as doubles, which are exact only up to 2^53.
std::string idText(std::int64_t id) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(id));
    return text;
}

// Takes 1 to 16 hex digits, padded or not: "2a" and "000000000000002a" both give 42. The end check
// refuses trailing characters that from_chars would merely stop at, as in "2ag". Zero and values
// above the signed 64-bit maximum are no id, so the cast at the end cannot give a negative one.
std::optional<std::int64_t> parseId(std::string_view text) {
    if (text.empty() || text.size() > 16) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size() || value == 0 ||
        value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

// "2027-01-02T23:10:05Z" in UTC, or "2027-01-02 23:10:05" in local time.
std::string timeText(std::int64_t seconds, bool utc) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // The _r forms fill the local tm instead of a static one shared by the whole process.
    if (utc) {
        gmtime_r(&time, &parts);
    } else {
        localtime_r(&time, &parts);
    }
    char text[32];
    std::strftime(text, sizeof text, utc ? "%Y-%m-%dT%H:%M:%SZ" : "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// --- reading ------------------------------------------------------------------------------

// Thrown inside the reader with the place and what is wrong; caught in read().
struct Bad {
    std::string where;
    std::string what;
};

using Value = rapidjson::Value;

// The reference points into the parsed document and is valid only while that lives. A missing key
// is reported at the place of the object that lacks it.
const Value& need(const Value& object, const char* key, const std::string& where) {
    const Value* value = engine::json::member(object, key);
    if (value == nullptr) {
        throw Bad{where, std::string("no \"") + key + "\""};
    }
    return *value;
}

// Both bounds are inclusive. IsInt64 is false for a number written with a fraction, so 3.0 is
// refused as well as 3.5. Callers that cast the result to int pass an upper bound of at most
// INT_MAX, which keeps the cast from losing bits.
std::int64_t integer(const Value& value, const std::string& where, std::int64_t least,
                     std::int64_t most) {
    if (!value.IsInt64()) {
        throw Bad{where,
                  std::string("a whole number is expected, not ") + engine::json::typeName(value)};
    }
    const std::int64_t number = value.GetInt64();
    if (number < least || number > most) {
        throw Bad{where, std::to_string(number) + " is outside " + std::to_string(least) + " to " +
                             std::to_string(most)};
    }
    return number;
}

// The view points into the document's own string, so what must outlive the document has to be
// copied, as readGame does with the level. The explicit length keeps a text with an embedded zero
// whole.
std::string_view text(const Value& value, const std::string& where) {
    if (!value.IsString()) {
        throw Bad{where, std::string("a text is expected, not ") + engine::json::typeName(value)};
    }
    return {value.GetString(), value.GetStringLength()};
}

// Hands its argument back after the check, as array does, so the type test can wrap a call of need
// in one expression.
const Value& object(const Value& value, const std::string& where) {
    if (!value.IsObject()) {
        throw Bad{where,
                  std::string("an object is expected, not ") + engine::json::typeName(value)};
    }
    return value;
}

const Value& array(const Value& value, const std::string& where) {
    if (!value.IsArray()) {
        throw Bad{where, std::string("a list is expected, not ") + engine::json::typeName(value)};
    }
    return value;
}

// Joins the parsers that answer with an empty optional to the reader's way of failing: an empty
// result throws, with the offending word in the message.
template <class T>
T keyword(std::optional<T> parsed, std::string_view word, const std::string& where) {
    if (!parsed) {
        throw Bad{where, "unknown \"" + engine::json::printable(word) + "\""};
    }
    return *parsed;
}

AnsweredMiniGame readAnswer(const Value& row, const std::string& where) {
    array(row, where);
    // The count has to be settled before the elements are indexed, since RapidJSON does no more
    // than assert on an index past the end.
    if (row.Size() != kAnswerFields.size()) {
        throw Bad{where, "an answer has " + std::to_string(kAnswerFields.size()) + " fields"};
    }
    AnsweredMiniGame answer;
    answer.command =
        keyword(History::parseCommand(text(row[0], where)), text(row[0], where), where);
    answer.type = keyword(History::parseType(text(row[1], where)), text(row[1], where), where);
    answer.difficulty = static_cast<int>(integer(row[2], where, 0, INT_MAX));
    answer.outcome =
        keyword(History::parseOutcome(text(row[3], where)), text(row[3], where), where);
    // The upper bound is one day in milliseconds: 24 * 60 * 60 * 1000.
    answer.reactionMs = static_cast<int>(integer(row[4], where, 0, 86'400'000));
    return answer;
}

HistoryGame readGame(const Value& value, const std::string& where) {
    object(value, where);
    HistoryGame game;
    const std::string_view id = text(need(value, "id", where), where + ".id");
    game.id = keyword(parseId(id), id, where + ".id");
    const std::string_view mode = text(need(value, "mode", where), where + ".mode");
    game.mode = keyword(History::parseMode(mode), mode, where + ".mode");
    game.level = std::string(text(need(value, "level", where), where + ".level"));
    // Looser than the keys under progress.levels: a game's level may be any text of 1 to 32 bytes,
    // not just four digits.
    if (game.level.empty() || game.level.size() > 32) {
        throw Bad{where + ".level", "a level id of 1 to 32 characters is expected"};
    }
    game.startedAt =
        integer(need(value, "startedAt", where), where + ".startedAt", 0, std::int64_t{1} << 40);
    const std::string_view day = text(need(value, "day", where), where + ".day");
    game.day = keyword(History::parseDay(day), day, where + ".day");
    game.durationMs = static_cast<int>(
        integer(need(value, "durationMs", where), where + ".durationMs", 0, INT_MAX));
    game.score =
        static_cast<int>(integer(need(value, "score", where), where + ".score", 0, INT_MAX));
    const std::string_view result = text(need(value, "result", where), where + ".result");
    game.result = keyword(History::parseEnd(result), result, where + ".result");
    game.stars = static_cast<int>(integer(need(value, "stars", where), where + ".stars", 0, 3));
    const Value& answers = array(need(value, "answers", where), where + ".answers");
    game.answers.reserve(answers.Size());
    for (rapidjson::SizeType i = 0; i < answers.Size(); ++i) {
        game.answers.push_back(
            readAnswer(answers[i], where + ".answers[" + std::to_string(i) + "]"));
    }
    return game;
}

// Format and version are checked first, so a foreign or newer file is named as such instead of
// failing on some later field. With kFormatVersion at 1, version 0 fails the range check and
// version 2 gives the message about a newer game.
Contents readContents(const Value& root) {
    object(root, "the file");
    const std::string_view format = text(need(root, "format", "the file"), "format");
    if (format != kFormatName) {
        throw Bad{"format", "not a " + std::string(kFormatName) + " file"};
    }
    const Value& version = need(root, "version", "the file");
    const std::int64_t number = integer(version, "version", 1, INT_MAX);
    if (number > kFormatVersion) {
        throw Bad{"version", "written by a newer version of the game (file version " +
                                 std::to_string(number) + ", this one reads up to " +
                                 std::to_string(kFormatVersion) + ")"};
    }
    Contents contents;
    const Value& progress = object(need(root, "progress", "the file"), "progress");
    // A known key that is absent stays out of values, and merge then leaves the stored value
    // alone. A key that valueKeys does not list is passed over without an error.
    for (const ValueKey& key : valueKeys()) {
        if (const Value* value = engine::json::member(progress, key.key)) {
            contents.values[key.key] =
                static_cast<int>(integer(*value, std::string("progress.") + key.key, 0, key.most));
        }
    }
    // Levels and tutorials may be missing, like the single values, whereas history, its
    // answerFields and its games must be there even when no game was played.
    if (const Value* levels = engine::json::member(progress, "levels")) {
        object(*levels, "progress.levels");
        for (auto it = levels->MemberBegin(); it != levels->MemberEnd(); ++it) {
            const std::string id(it->name.GetString(), it->name.GetStringLength());
            const std::string where = "progress.levels." + engine::json::printable(id);
            if (!isLevelId(id)) {
                throw Bad{where, "a level id is four digits"};
            }
            contents.levels[id] = static_cast<int>(integer(it->value, where, 0, INT_MAX));
        }
    }
    if (const Value* tutorials = engine::json::member(progress, "tutorials")) {
        array(*tutorials, "progress.tutorials");
        for (rapidjson::SizeType i = 0; i < tutorials->Size(); ++i) {
            const std::string where = "progress.tutorials[" + std::to_string(i) + "]";
            const std::string_view key = text((*tutorials)[i], where);
            const auto& known = PlayerPrefs::kTutorialKeys;
            // Unlike an unknown value key, an unknown tutorial refuses the whole file, because
            // merge uses these texts directly as the keys it sets.
            if (std::find(std::begin(known), std::end(known), key) == std::end(known)) {
                throw Bad{where, "unknown tutorial \"" + engine::json::printable(key) + "\""};
            }
            contents.tutorials.emplace_back(key);
        }
    }
    const Value& history = object(need(root, "history", "the file"), "history");
    const Value& fields = array(need(history, "answerFields", "history"), "history.answerFields");
    // Compared by position because readAnswer reads by position: the same five names in another
    // order would put values into the wrong fields, so they are refused too.
    bool sameFields = fields.Size() == kAnswerFields.size();
    for (rapidjson::SizeType i = 0; sameFields && i < fields.Size(); ++i) {
        sameFields =
            fields[i].IsString() && std::string_view(fields[i].GetString()) == kAnswerFields[i];
    }
    if (!sameFields) {
        throw Bad{"history.answerFields",
                  "the fields of an answer are command, type, difficulty, "
                  "outcome, reactionMs"};
    }
    const Value& games = array(need(history, "games", "history"), "history.games");
    // Catches an id that occurs twice within the file. Games the store already has are no error;
    // merge reports them as known.
    std::set<std::int64_t> ids;
    contents.games.reserve(games.Size());
    for (rapidjson::SizeType i = 0; i < games.Size(); ++i) {
        const std::string where = "history.games[" + std::to_string(i) + "]";
        HistoryGame game = readGame(games[i], where);
        if (!ids.insert(game.id).second) {
            throw Bad{where + ".id", "the game " + idText(game.id) + " is given twice"};
        }
        contents.games.push_back(std::move(game));
    }
    return contents;
}

}  // namespace

// Built once, on the first call. The upper bounds both clamp what exportJson writes and limit what
// readContents accepts, so changing one affects files already exported: lowering it makes files
// with higher values unreadable.
const std::vector<ValueKey>& valueKeys() {
    static const std::vector<ValueKey> keys = {
        {"scoreQuick", INT_MAX},
        {"maxLevel", INT_MAX},
        {"lastLevelUnlocked", INT_MAX},
        {"neurons", PlayerPrefs::kMaxNeurons, true},
        {"energy", 5, true},
        {"purchasedEnergy", PlayerPrefs::kMaxPurchasedEnergy, true},
        {"purchasedBoxes", 1'000'000, true},
    };
    return keys;
}

std::string exportJson(engine::SettingsStore& store) {
    std::string out;
    out += "{\n\"format\": \"";
    out += kFormatName;
    out += "\",\n\"version\": ";
    appendInt(out, kFormatVersion);
    out += ",\n\"exportedAt\": \"" + timeText(engine::wallClock().nowSeconds(), true) + "\",\n";
    out += "\"progress\": {";
    for (const ValueKey& key : valueKeys()) {
        out += '"';
        out += key.key;
        out += "\": ";
        // Clamped into the range the reader checks, so one odd stored value does not make the file
        // unreadable: an energy of 7 is written as 5, a negative count as 0.
        appendInt(out, std::clamp(store.getIntegerForKey(key.key), 0, key.most));
        // A comma after the last value is right here, since "levels" follows in the same object.
        out += ", ";
    }
    out += "\n  \"levels\": {";
    // Puts a comma before each element except the first, and is set back to true for each list
    // that uses it further down.
    bool first = true;
    for (const std::string& key : store.keys()) {
        const int score = store.getIntegerForKey(key);
        if (isLevelId(key) && score > 0) {
            out += first ? "" : ", ";
            first = false;
            appendString(out, key);
            out += ": ";
            appendInt(out, score);
        }
    }
    out += "},\n  \"tutorials\": [";
    first = true;
    for (const char* key : PlayerPrefs::kTutorialKeys) {
        if (store.getBoolForKey(key)) {
            out += first ? "" : ", ";
            first = false;
            appendString(out, key);
        }
    }
    out += "]},\n\"history\": {\"answerFields\": [";
    for (std::size_t i = 0; i < kAnswerFields.size(); ++i) {
        out += i == 0 ? "\"" : ", \"";
        out += kAnswerFields[i];
        out += '"';
    }
    out += "],\n\"games\": [";
    first = true;
    // Ids, days and keywords go in without escaping; the level goes through appendString, as it
    // may be any text.
    History(store).forEachGame([&out, &first](const HistoryGame& game) {
        out += first ? "\n" : ",\n";
        first = false;
        out += "{\"id\": \"" + idText(game.id) + "\", \"mode\": \"";
        out += History::modeKeyword(game.mode);
        out += "\", \"level\": ";
        appendString(out, game.level);
        out += ", \"startedAt\": ";
        appendInt(out, game.startedAt);
        out += ", \"day\": \"" + History::dayText(game.day) + "\", \"durationMs\": ";
        appendInt(out, game.durationMs);
        out += ", \"score\": ";
        appendInt(out, game.score);
        out += ", \"result\": \"";
        out += History::endKeyword(game.result);
        out += "\", \"stars\": ";
        appendInt(out, game.stars);
        out += ", \"answers\": [";
        for (std::size_t i = 0; i < game.answers.size(); ++i) {
            out += i == 0 ? "[" : ", [";
            appendAnswer(out, game.answers[i], true);
            out += ']';
        }
        out += "]}";
    });
    out += "\n]}\n}\n";
    return out;
}

std::string exportCsv(engine::SettingsStore& store) {
    std::string out =
        "game,mode,level,day,started,game_score,game_result,answer,command,type,difficulty,"
        "outcome,reaction_ms\n";
    History(store).forEachGame([&out](const HistoryGame& game) {
        // The seven game columns are built once and repeated in front of each answer's six, so
        // every row stands on its own in a spreadsheet. A game without answers leaves no row.
        std::string head = idText(game.id) + ",";
        head += History::modeKeyword(game.mode);
        // The start is shown in the device's local time, so the same game can read differently
        // after a change of time zone, while the JSON carries plain seconds.
        head += "," + game.level + "," + History::dayText(game.day) + "," +
                timeText(game.startedAt, false) + ",";
        appendInt(head, game.score);
        head += ",";
        head += History::endKeyword(game.result);
        head += ",";
        for (std::size_t i = 0; i < game.answers.size(); ++i) {
            out += head;
            appendInt(out, static_cast<std::int64_t>(i) + 1);
            out += ',';
            appendAnswer(out, game.answers[i], false);
            out += '\n';
        }
    });
    return out;
}

std::variant<Contents, std::string> read(std::string_view text, std::string_view name) {
    engine::json::ParseResult parsed =
        engine::json::parse(text, name, engine::json::Duplicates::Refuse, kMaxImportBytes);
    if (!parsed.ok()) {
        return parsed.error;
    }
    // The views and references the helpers return stay valid here because parsed holds the
    // document until read returns, and Contents owns copies. A fourth game with 4 stars gives the
    // name followed by ": history.games[3].stars: 4 is outside 0 to 3".
    try {
        return readContents(parsed.document);
    } catch (const Bad& bad) {
        return std::string(name) + ": " + bad.where + ": " + bad.what;
    }
}

std::variant<Merged, std::string> merge(engine::SettingsStore& store, const Contents& contents) {
    Merged merged;
    PlayerPrefs prefs(store);
    // What the player holds to spend (Rodude, batteries, boxes owed) moves with the file only
    // into a folder never played on: taking the higher of two wallets would give back, at every
    // import of an old file, what was spent since.
    const bool fresh = prefs.isFirstRunPending();
    // A folder never played on gets its first-run progress now: the first start of the game
    // would otherwise reset what is imported.
    prefs.firstTime();
    // Opened after firstTime has finished, so that the comparisons with the store below meet the
    // first-run values and not an empty store.
    Exchange exchange(prefs);
    // Stages only a value above the stored one, so an older file lowers no record: a score of 300
    // against a stored 450 is passed over. An equal value is neither written nor counted.
    auto raise = [&](const std::string& key, int value) {
        if (value > store.getIntegerForKey(key)) {
            exchange.set(key, {false, value});
            ++merged.valuesRaised;
        }
    };
    for (const auto& [key, value] : contents.values) {
        const auto& keys = valueKeys();
        // clang 14 cannot capture a structured binding.
        const std::string& name = key;
        const bool wallet = std::any_of(keys.begin(), keys.end(), [&name](const ValueKey& k) {
            return k.wallet && name == k.key;
        });
        // In a fresh folder the file's amount replaces the first run's in either direction: 4
        // neurons in the file take the place of the starting 10. In a folder already played on, a
        // wallet key is skipped.
        if (!wallet) {
            raise(key, value);
        } else if (fresh && value != store.getIntegerForKey(key)) {
            exchange.set(key, {false, value});
            ++merged.valuesRaised;
        }
    }
    for (const auto& [id, score] : contents.levels) {
        raise(id, score);
    }
    // Tutorial flags are set here but never cleared, and they do not count towards valuesRaised.
    for (const std::string& key : contents.tutorials) {
        if (!store.getBoolForKey(key)) {
            exchange.set(key, {true, 1});
        }
    }
    // The games are added before the commit, so when the history reports failure with a negative
    // count, merge returns with the staged values still uncommitted.
    const int added = History(store).addGames(contents.games);
    if (added < 0) {
        return std::string("the history could not be written");
    }
    if (!exchange.commit()) {
        return std::string("the store could not save what was imported");
    }
    merged.gamesAdded = added;
    // Of 10 games in the file, 7 added leaves 3 that were known.
    merged.gamesKnown = static_cast<int>(contents.games.size()) - added;
    return merged;
}

}  // namespace PlayerData

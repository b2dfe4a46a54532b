/*
 * Turns the JSON world file into worlds and levels, gathers a readable line for each problem met
 * on the way, and answers questions about the result: which worlds are open, which icon a level
 * gets, how many stars a score lights. load and parse both pass a parse result to a
 * WorldDataReader, which fills the WorldData they return. The reader goes over the file twice: the
 * first pass notes where each id first appears, the second reads worlds and levels in file order
 * and needs those notes. Most problems don't stop the reading, so one run reports many, and a
 * level counts as valid when reading it added none. Unlocking and star rules work on plain values
 * and take the player's scores from the caller.
 */
#include "progress/WorldData.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/platform/Json.h"
#include "progress/GUIColor.h"
#include "progress/LevelId.h"
#include "puzzle/Gameplay.h"

namespace json = engine::json;

namespace {

// Level ids carry the world and level numbers in two digits each.
constexpr std::size_t kMaxNumbered = LevelId::kMaxNumber;

// A text from the file in double quotes, with anything that would garble a terminal line
// escaped.
std::string quoted(std::string_view text) {
    // Bytes are taken as unsigned so that those from 0x80 up, as in accented UTF-8 letters, don't
    // compare as negative and land in the control range; they pass unchanged. A tab inside a text
    // comes out as \x09, a quote as \".
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// What a value is, for "must be ..., not <this>".
std::string describe(const rapidjson::Value& value) {
    // The order of the number tests matters: IsInt64 takes the ordinary whole numbers, IsUint64
    // only those too large for a signed 64-bit value, and what remains is printed as a
    // floating-point number.
    if (value.IsString()) {
        return "a string";
    }
    if (value.IsObject()) {
        return "an object";
    }
    if (value.IsArray()) {
        return "an array";
    }
    if (value.IsInt64()) {
        return std::to_string(value.GetInt64());
    }
    if (value.IsUint64()) {
        return std::to_string(value.GetUint64());
    }
    if (value.IsNumber()) {
        // 17 significant digits are enough to tell two doubles apart. Sign, point and an exponent
        // such as e+308 bring the longest text to 24 characters, well within the buffer.
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", value.GetDouble());
        std::string text = buffer;
        // The 'n' in the set also catches "inf" and "nan", which must not get a ".0".
        if (text.find_first_of(".eEn") == std::string::npos) {
            text += ".0";  // 3.0 in the file is not the integer 3
        }
        return text;
    }
    return json::typeName(value);  // null, true, false
}

// Accepts the marker wherever it stands; whether its position is right is judged later by the
// game's own reading of the whole list.
bool isTypeListWord(std::string_view word) {
    return word == "MIX" || MiniGame::findType(word).has_value();
}

// The first word of text that is neither a type keyword nor the marker, or "".
std::string_view unknownWord(std::string_view text) {
    // Empty words, from doubled or outer blanks, are skipped here and left to the last check of
    // readTypeList. The result is a view into text, so it must not outlive it.
    std::size_t pos = 0;
    while (pos < text.size()) {
        // After the last word find returns npos; the minimum turns that into the text's end, and
        // end + 1 then lies past the size and stops the loop.
        std::size_t end = std::min(text.find(' ', pos), text.size());
        std::string_view word = text.substr(pos, end - pos);
        if (!word.empty() && !isTypeListWord(word)) {
            return word;
        }
        pos = end + 1;
    }
    return {};
}

// Shared by the two "malformed" messages; starts with a colon because it follows the quoted list
// directly.
constexpr std::string_view kMalformed =
    ": keywords go one blank apart and \"MIX \" only before a keyword";

// The candidate types of a type list, or one clear sentence saying what is wrong with it. The
// game's own reading decides what plays; on top of it a list must be keywords and the marker
// one blank apart, since a keyword glued to a stray letter or a trailing blank would still
// play but is a typo (and "NUMBERS " no longer gets the numbers icon).
std::vector<MINIGAME_ANSWERS_TYPE> readTypeList(const std::string& types, std::string& problem) {
    // On failure problem is filled and the result is empty; on success problem is left untouched,
    // so the caller must pass it in empty to be able to tell the two apart. The checks run from
    // the most specific message to the most general, and the first that applies wins.
    if (types.empty()) {
        problem = "is empty";
        return {};
    }
    if (std::string_view word = unknownWord(types); !word.empty()) {
        problem = "unknown type keyword " + quoted(word);
        // A one-word list is not quoted twice: "CLOKS" is reported alone, while "NUMBERS CLOKS"
        // gives "CLOKS" in "NUMBERS CLOKS".
        if (word != types) {
            problem += " in " + quoted(types);
        }
        return {};
    }
    MiniGame::TypeListReading reading = MiniGame::readTypeList(types);
    if (!reading.leftOver.empty()) {
        problem = "malformed type list " + quoted(types) + std::string(kMalformed) +
                  " (left over: " + quoted(reading.leftOver) + ")";
        return {};
    }
    if (reading.types.empty()) {
        problem = "no type keyword in " + quoted(types);
        return {};
    }
    // Stray blanks have to be looked for separately, since unknownWord steps over them. front and
    // back are valid calls because the empty list was turned away at the top.
    if (types.front() == ' ' || types.back() == ' ' || types.find("  ") != std::string::npos) {
        problem = "malformed type list " + quoted(types) + std::string(kMalformed);
        return {};
    }
    // A member of a local object is not moved on return by itself; without std::move the vector
    // would be copied.
    return std::move(reading.types);
}

// Level values brought within the check's bounds, so that a reference score never overflows
// whatever a file holds.
LevelData clampedForScoring(const LevelData& level) {
    // difficulty and tests must be clamped before the step, whose room depends on both.
    LevelData out = level;
    out.tests = std::clamp(level.tests, 0, WorldData::kMaxTests);
    out.difficulty = std::clamp(level.difficulty, 0, WorldData::kMaxDifficulty);
    out.time = std::clamp(level.time, 0, WorldData::kMaxTime);
    // The largest step that keeps the last test within the limit. If the limit were 100, a
    // difficulty of 40 with 4 tests would leave 60 / 3 = 20, and 40 + 3 * 20 is exactly 100. The
    // max keeps the divisor at 1 for a level of one test or none.
    int room = (WorldData::kMaxDifficulty - out.difficulty) / std::max(1, out.tests - 1);
    out.difficultyStep = std::clamp(level.difficultyStep, 0, room);
    return out;
}

}  // namespace

// Builds a WorldData from a parsed document, checking as it goes.
class WorldDataReader {
  public:
    // Keeps a reference to data, which must outlive the reader, but its own copy of the file name.
    WorldDataReader(WorldData& data, std::string_view fileName) : data_(data), file_(fileName) {}

    // Values are read in place from the parsed document, so parsed has to live until read returns;
    // the strings that are kept are copied into the WorldData.
    void read(json::ParseResult&& parsed) {
        if (parsed.status == json::ParseResult::Status::Missing) {
            report("not found along the resource search paths");
            return;
        }
        if (!parsed.ok()) {
            data_.problems_.push_back(parsed.error);  // already names the file and the place
            return;
        }
        // Set as soon as the JSON itself is sound, before its shape is checked: a parsed file may
        // still have problems, or no worlds at all.
        data_.parsed_ = true;
        const rapidjson::Value& root = parsed.document;
        if (!root.IsObject()) {
            report("the top level must be an object, not " + describe(root));
            return;
        }
        reportUnknown(root, {"mundos"}, "the top level");
        const rapidjson::Value* worldList = json::member(root, "mundos");
        if (worldList == nullptr) {
            report("member \"mundos\": missing");
            return;
        }
        if (!worldList->IsArray()) {
            report("member \"mundos\": must be an array, not " + describe(*worldList));
            return;
        }
        if (worldList->Empty()) {
            report("member \"mundos\": no worlds");
            return;
        }
        // Reported without returning: the worlds past the limit are still read, but readLevel has
        // no expected id for their levels.
        if (worldList->Size() > kMaxNumbered) {
            report("member \"mundos\": " + std::to_string(worldList->Size()) +
                   " worlds, but level ids have room for 99");
        }
        // Must come before the first readWorld: readId looks its own id up here, and
        // readRequirements needs levels further down to tell "comes later" from "not in the file".
        indexIds(*worldList);
        std::size_t w = 0;
        for (const rapidjson::Value& world : worldList->GetArray()) {
            readWorld(world, w++);
        }
    }

  private:
    // flat makes places comparable across worlds: if world 1 has 20 levels, the first level of
    // world 2 has flat 20.
    struct Place {
        std::size_t world;  // 0-based
        std::size_t level;  // 0-based within the world
        std::size_t flat;   // 0-based over the file
    };

    // Where each id first appears, so requirements can be checked in one pass in file order.
    void indexIds(const rapidjson::Value& worldList) {
        // The counting has to match readWorld, which advances flat_ for every entry of a level
        // array, even one that is no object or has no id. If the two drifted apart, ids and
        // reference scores would be matched to the wrong levels.
        std::size_t flat = 0;
        std::size_t w = 0;
        for (const rapidjson::Value& world : worldList.GetArray()) {
            if (const rapidjson::Value* levelList = json::getArray(world, "niveles")) {
                std::size_t l = 0;
                for (const rapidjson::Value& level : levelList->GetArray()) {
                    if (std::optional<std::string_view> id = json::getString(level, "id")) {
                        // try_emplace leaves an existing entry alone, so for a repeated id the
                        // first place stays.
                        firstPlace_.try_emplace(std::string(*id), Place{w, l, flat});
                    }
                    ++l;
                    ++flat;
                }
            }
            ++w;
        }
    }

    void report(const std::string& what) { data_.problems_.push_back(file_ + ": " + what); }

    // Gives lines such as: worlds.json: level 0102: member "tiempo": missing. An empty member
    // drops that part, for problems of the whole world or level. Since readWorld judges a level by
    // whether the problem list grew, a report made while reading a level also makes it invalid.
    void report(const std::string& where, const std::string& member, const std::string& what) {
        std::string line = file_ + ": " + where;
        if (!member.empty()) {
            line += ": " + member;
        }
        data_.problems_.push_back(line + ": " + what);
    }

    static std::string memberName(std::string_view key) { return "member " + quoted(key); }

    // A member the file format does not have is a misspelling that would otherwise pass
    // silently ("necesarios" would leave a level open from the start).
    void reportUnknown(const rapidjson::Value& object,
                       std::initializer_list<std::string_view> known, const std::string& where,
                       const std::string& prefix = {}) {
        // The value must already be known to be an object, which the callers check first. A prefix
        // places the name inside an array element, as in member "necesario"[0].puntaje.
        for (const auto& entry : object.GetObject()) {
            // Built with the stored length, since a JSON name may contain a zero character.
            const std::string_view name(entry.name.GetString(), entry.name.GetStringLength());
            if (std::find(known.begin(), known.end(), name) == known.end()) {
                report(where, prefix.empty() ? memberName(name) : prefix + json::printable(name),
                       "unknown member");
            }
        }
    }

    // Returns "" both for a failed read and for an empty text in the file. Callers that must tell
    // them apart ask json::getString beforehand, so that a missing member is not reported a second
    // time for its content.
    std::string readString(const rapidjson::Value& object, std::string_view key,
                           const std::string& where, const std::string& member) {
        const rapidjson::Value* value = json::member(object, key);
        if (value == nullptr) {
            report(where, member, "missing");
            return {};
        }
        if (std::optional<std::string_view> text = json::asString(*value)) {
            return std::string(*text);
        }
        report(where, member, "must be a string, not " + describe(*value));
        return {};
    }

    // A missing or mistyped integer reads as 0 after its problem is reported.
    std::optional<int> readInt(const rapidjson::Value& object, std::string_view key,
                               const std::string& where, const std::string& member) {
        const rapidjson::Value* value = json::member(object, key);
        if (value == nullptr) {
            report(where, member, "missing");
            return std::nullopt;
        }
        if (std::optional<int> number = json::asInt(*value)) {
            return number;
        }
        // Separates size from kind: 3000000000 is reported as outside the 32-bit range, 2.5 as not
        // being an integer.
        if (value->IsInt64() || value->IsUint64()) {
            report(where, member, describe(*value) + " is outside the 32-bit integer range");
        } else {
            report(where, member, "must be an integer, not " + describe(*value));
        }
        return std::nullopt;
    }

    // An out-of-range value is reported but still returned as read, so later arithmetic can't rely
    // on the bounds. A missing value gives 0 without a range report, even where lo is 1.
    int readBoundedInt(const rapidjson::Value& object, std::string_view key,
                       const std::string& where, int lo, int hi) {
        std::string member = memberName(key);
        std::optional<int> value = readInt(object, key, where, member);
        if (!value) {
            return 0;
        }
        if (*value < lo || *value > hi) {
            report(where, member,
                   std::to_string(*value) + " is outside " + std::to_string(lo) + " to " +
                       std::to_string(hi));
        }
        return *value;
    }

    void readWorld(const rapidjson::Value& world, std::size_t w) {
        // Added before anything is checked, so a world's index in worlds_ equals its position in
        // the file even when the entry is unusable. The reference stays valid because nothing else
        // is added to worlds_ until this method returns.
        WorldInfo& info = data_.worlds_.emplace_back();
        std::string where = "world " + std::to_string(w + 1);
        if (!world.IsObject()) {
            report(where, "", "must be an object, not " + describe(world));
            return;
        }
        reportUnknown(world, {"nombre", "color", "niveles"}, where);
        std::string nameMember = memberName("nombre");
        // Keeps a missing name, reported by readString, from also being reported as the wrong
        // first world.
        bool hasName = json::getString(world, "nombre").has_value();
        info.name = readString(world, "nombre", where, nameMember);
        if (hasName && w == 0 && !WorldData::isFreeWorld(info.name)) {
            report(where, nameMember,
                   "the first world must be \"Mundo1\", the free world whose level ids begin "
                   "with \"01\"");
        } else if (w > 0 && WorldData::isFreeWorld(info.name)) {
            report(where, nameMember, "\"Mundo1\" is the free world and must come first");
        }
        std::string colorMember = memberName("color");
        if (std::optional<int> color = readInt(world, "color", where, colorMember)) {
            // Stored even when it is no valid colour index; the problem line is then the only sign
            // of it.
            info.color = *color;
            if (!GUIColorTheme::isValidCombinationIndex(*color)) {
                report(where, colorMember,
                       std::to_string(*color) + " is not a colour index (0 to " +
                           std::to_string(GUIColorTheme::kCombinationCount - 1) + ")");
            }
        }
        std::string levelsMember = memberName("niveles");
        const rapidjson::Value* levelList = json::member(world, "niveles");
        if (levelList == nullptr) {
            report(where, levelsMember, "missing");
            return;
        }
        if (!levelList->IsArray()) {
            report(where, levelsMember, "must be an array, not " + describe(*levelList));
            return;
        }
        if (levelList->Empty()) {
            report(where, levelsMember, "no levels, so the world can never open");
            return;
        }
        if (levelList->Size() > kMaxNumbered) {
            report(where, levelsMember,
                   std::to_string(levelList->Size()) + " levels, but level ids have room for 99");
        }
        std::size_t l = 0;
        for (const rapidjson::Value& level : levelList->GetArray()) {
            // Taken per level, so problems of the world itself, such as a bad colour, don't make
            // its levels invalid.
            std::size_t before = data_.problems_.size();
            // The reference holds only as long as no further level is appended, so readLevel must
            // not add to this list.
            LevelData& read = info.levels.emplace_back();
            readLevel(level, Place{w, l++, flat_}, read);
            read.valid = data_.problems_.size() == before;
            // A reference score of a level with problems means nothing to its followers.
            references_.push_back(read.valid ? std::optional<int>(WorldData::referenceScore(read))
                                             : std::nullopt);
            // Advanced together with references_, which gets one entry per level, valid or not;
            // that keeps the flat index usable as its subscript.
            ++flat_;
        }
    }

    void readLevel(const rapidjson::Value& level, const Place& place, LevelData& out) {
        // Stays empty past world or level 99, where two digits no longer suffice; readId then
        // skips the comparison.
        std::string expected;
        if (place.world < kMaxNumbered && place.level < kMaxNumbered) {
            expected = LevelId(static_cast<int>(place.world) + 1, static_cast<int>(place.level) + 1)
                           .format();
        }
        // A level is named by its id only when that id fits its position: the third level of world
        // 2 is "level 0203" if its id says so, otherwise "world 2, level 3", so a wrong id never
        // sends the reader to the wrong entry.
        std::optional<std::string_view> id = json::getString(level, "id");
        std::string where = id && *id == expected
                                ? "level " + expected
                                : "world " + std::to_string(place.world + 1) + ", level " +
                                      std::to_string(place.level + 1);
        if (!level.IsObject()) {
            report(where, "", "must be an object, not " + describe(level));
            return;
        }
        reportUnknown(level,
                      {"id", "comando", "tipo", "dificultad", "difporprueba", "tiempo", "pruebas",
                       "vidas", "necesario"},
                      where);
        readId(level, place, expected, where, out);

        std::string commandMember = memberName("comando");
        std::string typesMember = memberName("tipo");
        // Noted before reading so that a missing or mistyped member yields one problem, not a
        // second about an unknown keyword or an empty list.
        bool hasCommand = json::getString(level, "comando").has_value();
        bool hasTypes = json::getString(level, "tipo").has_value();
        out.command = readString(level, "comando", where, commandMember);
        out.types = readString(level, "tipo", where, typesMember);
        std::optional<MiniGame::CommandKeyword> command;
        if (hasCommand) {
            command = MiniGame::findCommand(out.command);
            if (!command) {
                report(where, commandMember,
                       out.command == "QUESTION"
                           ? "\"QUESTION\" is reserved and cannot be played"
                           : "unknown command keyword " + quoted(out.command));
            }
        }
        std::vector<MINIGAME_ANSWERS_TYPE> types;
        if (hasTypes) {
            std::string problem;
            types = readTypeList(out.types, problem);
            if (!problem.empty()) {
                report(where, typesMember, problem);
            }
        }
        // Needs both sides: with an unknown command it is skipped, and with a faulty type list
        // types is empty and the loop does nothing. A type listed twice is reported once.
        if (command) {
            std::vector<MINIGAME_ANSWERS_TYPE> reported;
            for (MINIGAME_ANSWERS_TYPE type : types) {
                if (!MiniGame::isSupportedCombination(command->generated, type) &&
                    std::find(reported.begin(), reported.end(), type) == reported.end()) {
                    reported.push_back(type);
                    report(where, typesMember,
                           out.command + " cannot be played with " +
                               std::string(MiniGame::typeKeyword(type)));
                }
            }
        }

        out.difficulty = readBoundedInt(level, "dificultad", where, 0, WorldData::kMaxDifficulty);
        out.difficultyStep =
            readBoundedInt(level, "difporprueba", where, 0, WorldData::kMaxDifficulty);
        out.time = readBoundedInt(level, "tiempo", where, 0, WorldData::kMaxTime);
        out.tests = readBoundedInt(level, "pruebas", where, 1, WorldData::kMaxTests);
        out.lives = readBoundedInt(level, "vidas", where, 1, WorldData::kMaxLives);
        // readBoundedInt hands back out-of-range values, so the combined check below is held back
        // when an input was already reported for its own range.
        bool boundedInputs = out.difficulty >= 0 && out.difficulty <= WorldData::kMaxDifficulty &&
                             out.tests >= 1 && out.tests <= WorldData::kMaxTests &&
                             out.difficultyStep >= 0 &&
                             out.difficultyStep <= WorldData::kMaxDifficulty;
        std::int64_t last = std::int64_t{out.difficulty} +
                            std::int64_t{out.tests - 1} * std::int64_t{out.difficultyStep};
        // The first test has the base difficulty and each later one adds a step: 10 with 5 tests
        // and step 3 ends at 10 + 4 * 3 = 22. Each value can be in range while the sum is not.
        if (boundedInputs && last > WorldData::kMaxDifficulty) {
            report(where, memberName("difporprueba"),
                   "the difficulty would reach " + std::to_string(last) +
                       " by the last test, above " + std::to_string(WorldData::kMaxDifficulty));
        }

        readRequirements(level, place, where, out);
    }

    void readId(const rapidjson::Value& level, const Place& place, const std::string& expected,
                const std::string& where, LevelData& out) {
        std::string idMember = memberName("id");
        bool hasId = json::getString(level, "id").has_value();
        out.id = readString(level, "id", where, idMember);
        if (!hasId) {
            return;
        }
        if (!LevelId::parse(out.id)) {
            report(where, idMember, quoted(out.id) + " is not four digits");
            return;
        }
        // A level whose id fits its position is never blamed for a duplicate, even if a misnamed
        // level earlier in the file already used that id.
        if (expected.empty() || out.id == expected) {
            return;
        }
        // The entry must exist: indexIds stored every id that json::getString finds in these same
        // level entries, and hasId says this is one of them.
        const Place& first = firstPlace_.at(out.id);
        // If this level is itself the first holder of the id, the id is merely wrong for its
        // position; otherwise it repeats an earlier level's id, and the message names that one.
        if (first.flat != place.flat) {
            report(where, idMember,
                   quoted(out.id) + " repeats the id of world " + std::to_string(first.world + 1) +
                       ", level " + std::to_string(first.level + 1) + "; it must be " +
                       quoted(expected));
        } else {
            report(
                where, idMember,
                quoted(out.id) + " must be " + quoted(expected) + ", the world and level numbers");
        }
    }

    void readRequirements(const rapidjson::Value& level, const Place& place,
                          const std::string& where, LevelData& out) {
        const rapidjson::Value* requirementList = json::member(level, "necesario");
        if (requirementList == nullptr) {
            return;  // no requirement: always unlocked
        }
        std::string member = memberName("necesario");
        if (!requirementList->IsArray()) {
            report(where, member, "must be an array, not " + describe(*requirementList));
            return;
        }
        // The first level has to be open from the start. Its requirements are still read and their
        // form checked, but their targets are not, since the list as a whole is already a problem.
        bool firstOfAll = place.flat == 0;
        if (firstOfAll && !requirementList->Empty()) {
            report(where, member, "the first level of the first world must have no requirement");
        }
        std::size_t i = 0;
        for (const rapidjson::Value& requirement : requirementList->GetArray()) {
            // Counts skipped elements too, so the number in a message is the position in the file
            // and can differ from the index in out.requirements.
            std::string element = member + "[" + std::to_string(i++) + "]";
            if (!requirement.IsObject()) {
                report(where, element, "must be an object, not " + describe(requirement));
                continue;
            }
            reportUnknown(requirement, {"id", "puntos"}, where, element + ".");
            // Kept even if a check below fails: an invalid level can carry requirements that name
            // unknown or later levels.
            LevelRequirement& read = out.requirements.emplace_back();
            bool hasId = json::getString(requirement, "id").has_value();
            read.id = readString(requirement, "id", where, element + ".id");
            std::optional<int> points = readInt(requirement, "puntos", where, element + ".puntos");
            read.points = points.value_or(0);
            if (!hasId || firstOfAll) {
                continue;
            }
            // Only earlier levels pass, so accepted requirements can't form a circle. The order of
            // the branches matters: references_ reaches just up to this level, and the last branch
            // may use it as an index only once the same and later levels are ruled out. That
            // branch also needs a points value that was read and a followed level without
            // problems.
            auto found = firstPlace_.find(read.id);
            if (found == firstPlace_.end()) {
                report(where, element + ".id", "no level " + quoted(read.id) + " in the file");
            } else if (found->second.flat == place.flat) {
                report(where, element + ".id", "names this level itself");
            } else if (found->second.flat > place.flat) {
                report(where, element + ".id",
                       "names level " + read.id + ", which comes later in the file");
            } else if (std::optional<int> reference = references_[found->second.flat];
                       points && reference && *points > *reference) {
                // Reaching the reference exactly is allowed: with a reference of 500, 500 points
                // pass and 501 are reported, as more than that score is demanded to unlock the
                // level.
                report(where, element + ".puntos",
                       std::to_string(*points) + " is above " + std::to_string(*reference) +
                           ", the reference score of level " + read.id);
            }
        }
    }

    WorldData& data_;
    std::string file_;
    // Filled completely before the first world is read and not changed afterwards.
    std::unordered_map<std::string, Place> firstPlace_;
    std::vector<std::optional<int>> references_;  // by flat index, for the levels read so far
    // Flat index of the level being read; between levels it equals the size of references_.
    std::size_t flat_ = 0;
};

// Problems travel inside the returned object: a file that isn't found gives a WorldData with no
// worlds and one problem line.
WorldData WorldData::load(std::string_view fileName) {
    WorldData data;
    WorldDataReader(data, fileName).read(json::parseFile(fileName));
    return data;
}

// Reads text already in memory; fileName only serves as the name in the problem lines.
WorldData WorldData::parse(std::string_view text, std::string_view fileName) {
    WorldData data;
    WorldDataReader(data, fileName).read(json::parse(text, fileName));
    return data;
}

// In file order, leaving out empty ids only: ids of invalid levels and repeated ids are included.
std::vector<std::string> WorldData::getLevelIds() const {
    std::vector<std::string> ids;
    for (const WorldInfo& world : worlds_) {
        for (const LevelData& level : world.levels) {
            if (!level.id.empty()) {
                ids.push_back(level.id);
            }
        }
    }
    return ids;
}

// Counts open worlds wherever they stand and doesn't stop at a closed one: with worlds 1 and 3
// open and 2 closed the result is 2, so it is not the number of the last open world.
int WorldData::countReachableWorlds(const ScoreLookup& scoreOf) const {
    return static_cast<int>(std::count_if(worlds_.begin(), worlds_.end(), [&](const WorldInfo& w) {
        const LevelData* first = w.firstLevel();
        return first != nullptr && isLevelUnlocked(*first, scoreOf);
    }));
}

// All requirements must hold, and a score equal to the points is enough: 300 points are met by
// 300. An empty list leaves the level unlocked. The loop has no early exit, so scoreOf is asked
// for every requirement.
bool WorldData::isLevelUnlocked(const LevelData& level, const ScoreLookup& scoreOf) {
    bool unlocked = true;
    for (const LevelRequirement& requirement : level.requirements) {
        if (requirement.points > scoreOf(requirement.id)) {
            unlocked = false;
        }
    }
    return unlocked;
}

// Single types are matched against the whole text, so a list of several types without the marker,
// such as "NUMBERS CLOCKS", gets an empty name. The command matters only when the list is exactly
// "NUMBERS".
std::string WorldData::levelIcon(std::string_view types, std::string_view command) {
    if (types == "CLOCKS") {
        return "icono_relojes_125.png";
    }
    if (types == "ROMAN") {
        return "icono_romanos_125.png";
    }
    if (types == "NUMBERS") {
        if (command == "ADD") {
            return "icono_suma_125.png";
        }
        if (command == "SUBTRACT") {
            return "icono_resta_125.png";
        }
        if (command == "MULTIPLY") {
            return "icono_multiplicacion_125.png";
        }
        if (command == "DIVIDE") {
            return "icono_division_125.png";
        }
        return "icono_numeros_125.png";
    }
    if (types == "DIGITAL_CLOCKS") {
        return "icono_digital.png";
    }
    // Looks for the marker anywhere in the list, so "MIX NUMBERS" gets the mix icon whatever the
    // command.
    if (types.find("MIX") != std::string_view::npos) {
        return "icono_mix_125.png";
    }
    if (types == "SHAPES") {
        return "icono_geometrica_125.png";
    }
    if (types == "ANIMALS") {
        return "icono_vaca_125.png";
    }
    return {};
}

// Accepts unchecked levels as well, thanks to the clamping. For a level that passed the reader's
// checks and has two or more tests the clamping changes nothing, since its step already fits the
// room left. Lives play no part in the score.
int WorldData::referenceScore(const LevelData& level) {
    LevelData bounded = clampedForScoring(level);
    return Gameplay::maxScoreForAdventureLevel(bounded.tests, bounded.difficulty,
                                               bounded.difficultyStep,
                                               static_cast<float>(bounded.time));
}

int WorldData::litStars(int score, int referenceScore) {
    if (score <= 0) {
        return 0;
    }
    // Exact integer forms of s <= 0.5 r and s <= 0.8 r: a score of exactly 80 per cent is two
    // stars however the reference rounds in floating point.
    std::int64_t s = score;
    // 64 bits because 5 * s would leave the int range for scores above about 429 million.
    std::int64_t r = referenceScore;
    if (2 * s <= r) {
        return 1;
    }
    // With a reference of 1000, scores of 1 to 500 light one star, 501 to 800 two, and 801 or more
    // three. With a reference of 0 or less, any positive score passes both comparisons and lights
    // three.
    if (5 * s <= 4 * r) {
        return 2;
    }
    return 3;
}

// The one way the engine and the game read JSON: rapidjson with the iterative parser, UTF-8
// validation, a size and depth cap, and typed look-ups that check before every Get.
// Include this header instead of rapidjson's: it turns rapidjson's internal assertions into
// an exception (engine::JsonMisuse) so that a misuse is an error, not undefined behaviour.
#pragma once

#ifdef RAPIDJSON_RAPIDJSON_H_
#error "include engine/platform/Json.h before any rapidjson header"
#endif

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// Thrown where rapidjson would have asserted (a Get on the wrong type, a missing member
// through operator[], ...). Readers that use the typed look-ups below never see it.
class JsonMisuse : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

[[noreturn]] void jsonAssertFailed(const char* expression, const char* file, int line);

}  // namespace engine

#define RAPIDJSON_ASSERT(x) \
    ((x) ? static_cast<void>(0) : ::engine::jsonAssertFailed(#x, __FILE__, __LINE__))
#define RAPIDJSON_HAS_STDSTRING 1

#include <rapidjson/document.h>

namespace engine {

namespace json {

// Files larger than this are refused before parsing; nesting deeper than kMaxDepth too.
constexpr std::size_t kMaxBytes = 4u << 20;
constexpr int kMaxDepth = 128;

// A parsed document, or one line saying what is wrong and where ("name: line 3, column 7: ...").
struct ParseResult {
    enum class Status { Ok, Missing, Bad };
    Status status = Status::Missing;
    rapidjson::Document document;
    std::string error;  // set when Bad; callers print it (once) where they report bad files

    bool ok() const { return status == Status::Ok; }
};

// Who refuses a member name given twice: parse() itself, or a reader that checks the fields
// of every object it reads and names the place in its own terms (layouts, particle files).
enum class Duplicates { Refuse, ReaderChecks };

// Parses text; name is only used in the error line. A UTF-8 byte-order mark is skipped. A
// member name given twice in one object is an error naming it and the object's path
// ("ads.json: zones.energyVideo: member \"amount\" given twice"): readers would otherwise
// take the first silently.
// maxBytes: the size cap, for the few files that are larger by nature (a player's export).
ParseResult parse(std::string_view text, std::string_view name,
                  Duplicates duplicates = Duplicates::Refuse, std::size_t maxBytes = kMaxBytes);

// Text from a file made fit for an error line: control bytes and DEL as \xNN, a backslash
// doubled, so no newline or terminal escape from a file reaches the terminal.
std::string printable(std::string_view text);

// Reads a file through FileUtils (search paths, refusal of escaping names) and parses it.
// A missing (or refused) file gives Status::Missing with no error line: callers decide whether
// an absent file is worth a word.
ParseResult parseFile(std::string_view name, Duplicates duplicates = Duplicates::Refuse);

// Typed look-ups: nothing (or nullptr) when object is not an object, the member is absent or
// has another type. (parse() refuses a name given twice, so a member is never ambiguous.)
const rapidjson::Value* member(const rapidjson::Value& object, std::string_view key);
const rapidjson::Value* getObject(const rapidjson::Value& object, std::string_view key);
const rapidjson::Value* getArray(const rapidjson::Value& object, std::string_view key);
std::optional<std::string_view> getString(const rapidjson::Value& object, std::string_view key);
std::optional<int> getInt(const rapidjson::Value& object, std::string_view key);
std::optional<double> getNumber(const rapidjson::Value& object, std::string_view key);
std::optional<bool> getBool(const rapidjson::Value& object, std::string_view key);

// The same checks for a value at hand (an array element, say).
std::optional<std::string_view> asString(const rapidjson::Value& value);
std::optional<int> asInt(const rapidjson::Value& value);
std::optional<double> asNumber(const rapidjson::Value& value);
std::optional<bool> asBool(const rapidjson::Value& value);

// "object", "array", "string", "number", "true", "false" or "null", for error lines.
const char* typeName(const rapidjson::Value& value);

}  // namespace json
}  // namespace engine

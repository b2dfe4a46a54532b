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

// Parses text; name is only used in the error line. A UTF-8 byte-order mark is skipped.
ParseResult parse(std::string_view text, std::string_view name);

// Reads a file through FileUtils (search paths, refusal of escaping names) and parses it.
// A missing (or refused) file gives Status::Missing with no error line: callers decide whether
// an absent file is worth a word.
ParseResult parseFile(std::string_view name);

// Typed look-ups: nothing (or nullptr) when object is not an object, the member is absent or
// has another type. The first member of that name wins, as rapidjson's FindMember does.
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

/*
 * Parses JSON text into a rapidjson document within fixed limits, and reads members back without
 * tripping over a wrong type. parse checks size, nesting depth, syntax with encoding and, on
 * request, duplicate names, in that order; the first failure ends it with an error text that
 * starts with the given name. parseFile turns the outcome of the file read into the same result
 * type. The getters combine member with the as functions, so an absent member and one of the wrong
 * type both come back empty.
 */
#include "engine/platform/Json.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include <rapidjson/error/en.h>

#include "engine/platform/FileUtils.h"

namespace engine {

// Throws instead of aborting, so a caller can catch the misuse and still see the expression and
// its place.
void jsonAssertFailed(const char* expression, const char* file, int line) {
    throw JsonMisuse(std::string("JSON misuse: ") + expression + " (" + file + ":" +
                     std::to_string(line) + ")");
}

namespace json {
namespace {

struct Place {
    std::size_t line = 1;
    std::size_t column = 1;
};

Place placeOf(std::string_view text, std::size_t offset) {
    Place place;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++place.line;
            place.column = 1;
        } else {
            ++place.column;
        }
    }
    return place;
}

std::string errorLine(std::string_view name, std::string_view text, std::size_t offset,
                      std::string_view what) {
    Place place = placeOf(text, offset);
    std::string line(name);
    line +=
        ": line " + std::to_string(place.line) + ", column " + std::to_string(place.column) + ": ";
    line += what;
    return line;
}

// Offset of the first bracket that opens nesting level kMaxDepth + 1, or npos. The iterative
// parser needs no stack, but every reader walks the tree recursively.
std::size_t tooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) {
                return i;
            }
        } else if (c == ']' || c == '}') {
            // May go below 0 on stray closing brackets; such text is not valid JSON, and the
            // parser rejects it afterwards.
            --depth;
        }
    }
    return std::string_view::npos;
}

// The path of the first object that names a member twice, and that member; nullopt when none.
struct Duplicate {
    std::string path;
    std::string member;
};

// Checks an object's own names before descending, depth first. Paths look like "a.b[2]", and the
// root is the empty path. The recursion is bounded because parse has already refused text nested
// beyond kMaxDepth.
std::optional<Duplicate> findDuplicate(const rapidjson::Value& value, const std::string& path) {
    if (value.IsObject()) {
        std::vector<std::string_view> names;
        names.reserve(value.MemberCount());
        for (const auto& entry : value.GetObject()) {
            names.emplace_back(entry.name.GetString(), entry.name.GetStringLength());
        }
        std::vector<std::string_view> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        if (auto at = std::adjacent_find(sorted.begin(), sorted.end()); at != sorted.end()) {
            return Duplicate{path, std::string(*at)};
        }
        for (const auto& entry : value.GetObject()) {
            const std::string name(entry.name.GetString(), entry.name.GetStringLength());
            std::string inner = path;
            if (!inner.empty()) {
                inner += '.';
            }
            inner += name;
            if (auto found = findDuplicate(entry.value, inner)) {
                return found;
            }
        }
    } else if (value.IsArray()) {
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
            if (auto found = findDuplicate(value[i], path + "[" + std::to_string(i) + "]")) {
                return found;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// Makes text from a data file fit for a one-line message: a newline becomes \x0a, and a backslash
// is doubled so that it cannot be confused with an escape. Bytes from 0x80 up pass unchanged,
// which keeps UTF-8 readable.
std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters below.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            // Four characters and the terminating NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

ParseResult parse(std::string_view text, std::string_view name, Duplicates duplicates,
                  std::size_t maxBytes) {
    ParseResult result;
    // Bad until every check has passed, so the early returns only need to fill in the error.
    result.status = ParseResult::Status::Bad;
    if (text.size() > maxBytes) {
        result.error = std::string(name) + ": larger than " + std::to_string(maxBytes) + " bytes";
        return result;
    }
    std::string_view body = text;
    std::size_t skipped = 0;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") {
        body.remove_prefix(3);
        // Later offsets are relative to body; adding this turns them back into offsets in text,
        // which errorLine expects.
        skipped = 3;
    }
    // Must come before parsing, so that no tree too deep for the recursive readers is ever built.
    if (std::size_t at = tooDeepAt(body); at != std::string_view::npos) {
        result.error = errorLine(name, text, at + skipped,
                                 "nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return result;
    }
    // With encoding validation, malformed UTF-8 inside a string is a parse error instead of
    // reaching the readers.
    constexpr unsigned kFlags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
    result.document.Parse<kFlags>(body.data(), body.size());
    if (result.document.HasParseError()) {
        result.error = errorLine(name, text, result.document.GetErrorOffset() + skipped,
                                 rapidjson::GetParseError_En(result.document.GetParseError()));
        // A failed result carries a null document, on which member and the getters find nothing.
        result.document.SetNull();
        return result;
    }
    if (duplicates == Duplicates::Refuse) {
        if (auto duplicate = findDuplicate(result.document, "")) {
            // The message copies what it needs from the document before SetNull discards it. A
            // duplicate in the root object has no path, so that part is left out.
            result.error = std::string(name) + ": " +
                           (duplicate->path.empty() ? "" : printable(duplicate->path) + ": ") +
                           "member \"" + printable(duplicate->member) + "\" given twice";
            result.document.SetNull();
            return result;
        }
    }
    result.status = ParseResult::Status::Ok;
    return result;
}

ParseResult parseFile(std::string_view name, Duplicates duplicates) {
    FileUtils::Contents contents = FileUtils::getInstance()->readFile(name, kMaxBytes);
    ParseResult result;
    switch (contents.status) {
        case FileUtils::ReadStatus::Ok:
            // The parser copies strings into the document, so the result does not depend on
            // contents, which dies here.
            return parse(contents.bytes, name, duplicates);
        case FileUtils::ReadStatus::Missing:
        case FileUtils::ReadStatus::Refused:
            // A refused name is reported just like an absent file, and neither sets an error text.
            result.status = ParseResult::Status::Missing;
            return result;
        case FileUtils::ReadStatus::TooLarge:
            result.status = ParseResult::Status::Bad;
            result.error =
                std::string(name) + ": larger than " + std::to_string(kMaxBytes) + " bytes";
            return result;
        case FileUtils::ReadStatus::Unreadable:
            break;
    }
    result.status = ParseResult::Status::Bad;
    result.error = std::string(name) + ": cannot be read";
    return result;
}

// Returns nullptr both for a value that is not an object and for an absent key, so lookups can be
// made on any value. The pointer leads into the document and is good only while that lives
// unmodified.
const rapidjson::Value* member(const rapidjson::Value& object, std::string_view key) {
    if (!object.IsObject()) {
        return nullptr;
    }
    // Refers to the key's characters without copying them; the explicit length means key need not
    // end in a NUL.
    rapidjson::Value name(
        rapidjson::StringRef(key.data(), static_cast<rapidjson::SizeType>(key.size())));
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

const rapidjson::Value* getObject(const rapidjson::Value& object, std::string_view key) {
    const rapidjson::Value* value = member(object, key);
    return value != nullptr && value->IsObject() ? value : nullptr;
}

const rapidjson::Value* getArray(const rapidjson::Value& object, std::string_view key) {
    const rapidjson::Value* value = member(object, key);
    return value != nullptr && value->IsArray() ? value : nullptr;
}

// The view points into the value's own storage, so it must not outlive the document. Taking the
// length from the value keeps any embedded NUL.
std::optional<std::string_view> asString(const rapidjson::Value& value) {
    if (!value.IsString()) {
        return std::nullopt;
    }
    return std::string_view(value.GetString(), value.GetStringLength());
}

// Accepts only integers that fit an int: 3.0 is stored as a double and 3000000000 is too large, so
// both give nullopt.
std::optional<int> asInt(const rapidjson::Value& value) {
    if (!value.IsInt()) {
        return std::nullopt;
    }
    return value.GetInt();
}

// Integers are accepted too and converted: 3 gives 3.0. Beyond 2^53 the conversion may round.
std::optional<double> asNumber(const rapidjson::Value& value) {
    if (!value.IsNumber()) {
        return std::nullopt;
    }
    return value.GetDouble();
}

// Only true and false count; 0 and 1 are numbers and give nullopt.
std::optional<bool> asBool(const rapidjson::Value& value) {
    if (!value.IsBool()) {
        return std::nullopt;
    }
    return value.GetBool();
}

std::optional<std::string_view> getString(const rapidjson::Value& object, std::string_view key) {
    const rapidjson::Value* value = member(object, key);
    return value != nullptr ? asString(*value) : std::nullopt;
}

std::optional<int> getInt(const rapidjson::Value& object, std::string_view key) {
    const rapidjson::Value* value = member(object, key);
    return value != nullptr ? asInt(*value) : std::nullopt;
}

std::optional<double> getNumber(const rapidjson::Value& object, std::string_view key) {
    const rapidjson::Value* value = member(object, key);
    return value != nullptr ? asNumber(*value) : std::nullopt;
}

std::optional<bool> getBool(const rapidjson::Value& object, std::string_view key) {
    const rapidjson::Value* value = member(object, key);
    return value != nullptr ? asBool(*value) : std::nullopt;
}

// rapidjson has separate types for the two booleans, so a boolean is named by its value.
const char* typeName(const rapidjson::Value& value) {
    switch (value.GetType()) {
        case rapidjson::kNullType:
            return "null";
        case rapidjson::kFalseType:
            return "false";
        case rapidjson::kTrueType:
            return "true";
        case rapidjson::kObjectType:
            return "object";
        case rapidjson::kArrayType:
            return "array";
        case rapidjson::kStringType:
            return "string";
        case rapidjson::kNumberType:
            return "number";
    }
    return "unknown";
}

}  // namespace json
}  // namespace engine

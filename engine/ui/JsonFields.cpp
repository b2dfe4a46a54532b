/*
 * Reads the fields of one JSON object with type and range checks. Each reader looks its key up
 * through find() or records it itself, which builds the list of known keys. An absent key succeeds
 * and keeps the caller's default, while a bad value goes to fail() and leaves the output
 * unchanged. After all readers have run, checkNoOthers() compares the object's members with that
 * list.
 */
#include "engine/ui/JsonFields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

// Shortest text of a bound for messages: 255, 0.5, 1e+06.
std::string bound(float value) {
    // Six significant digits with sign and exponent, such as -1.17549e-38, fit easily.
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

std::string quoted(std::string_view key) {
    return "\"" + json::printable(key) + "\"";
}

bool JsonFields::fail(std::string message) {
    // Only the first message is kept. The result is false in either case, so a reader can return
    // fail(...) directly.
    if (error_.empty()) {
        error_ = std::move(message);
    }
    return false;
}

const rapidjson::Value* JsonFields::find(std::string_view key) {
    // Recorded even when the field is absent. The list holds views, so the key's characters must
    // outlive this object, as string literals do.
    known_.push_back(key);
    return json::member(object_, key);
}

bool JsonFields::number(std::string_view key, float& out, float lo, float hi) {
    const rapidjson::Value* v = find(key);
    if (v == nullptr) {
        return true;
    }
    const auto value = json::asNumber(*v);
    // The isfinite test is needed for NaN, which would pass both range comparisons because each is
    // false.
    if (!value || !std::isfinite(*value) || *value < lo || *value > hi) {
        return fail(quoted(key) + " must be a number from " + bound(lo) + " to " + bound(hi));
    }
    out = static_cast<float>(*value);
    return true;
}

bool JsonFields::integer(std::string_view key, int& out, int lo, int hi) {
    const rapidjson::Value* v = find(key);
    if (v == nullptr) {
        return true;
    }
    const auto value = json::asInt(*v);
    if (!value) {
        return fail(quoted(key) + " must be an integer");
    }
    if (*value < lo || *value > hi) {
        return fail(quoted(key) + " must be an integer from " + std::to_string(lo) + " to " +
                    std::to_string(hi));
    }
    out = *value;
    return true;
}

bool JsonFields::boolean(std::string_view key, bool& out) {
    const rapidjson::Value* v = find(key);
    if (v == nullptr) {
        return true;
    }
    const auto value = json::asBool(*v);
    if (!value) {
        return fail(quoted(key) + " must be true or false");
    }
    out = *value;
    return true;
}

bool JsonFields::string(std::string_view key, std::string& out) {
    const rapidjson::Value* v = find(key);
    if (v == nullptr) {
        return true;
    }
    const auto value = json::asString(*v);
    if (!value) {
        return fail(quoted(key) + " must be a string");
    }
    out = std::string(*value);
    return true;
}

bool JsonFields::fileName(std::string_view key, std::string& out) {
    // An absent key is handled here because string() would succeed with name still empty, and the
    // caller's default would then be overwritten.
    if (json::member(object_, key) == nullptr) {
        known_.push_back(key);
        return true;
    }
    std::string name;
    if (!string(key, name)) {
        return false;
    }
    // An empty name is accepted without the path check and is stored as empty.
    if (!name.empty() && !FileUtils::isSafeName(name)) {
        return fail(quoted(key) +
                    " must be a file name inside the resources (no \"..\", not "
                    "absolute)");
    }
    out = std::move(name);
    return true;
}

bool JsonFields::numbers(std::string_view key, float* out, int count, float lo, float hi) {
    const rapidjson::Value* v = find(key);
    if (v == nullptr) {
        return true;
    }
    auto bad = [&] {
        return fail(quoted(key) + " must be an array of " + std::to_string(count) +
                    " numbers from " + bound(lo) + " to " + bound(hi));
    };
    if (!v->IsArray() || v->Size() != static_cast<rapidjson::SizeType>(count)) {
        return bad();
    }
    // Values are collected locally first, so a bad later element does not leave out half written.
    float values[4] = {};
    for (int i = 0; i < count && i < 4; ++i) {
        const auto n = json::asNumber((*v)[static_cast<rapidjson::SizeType>(i)]);
        if (!n || !std::isfinite(*n) || *n < lo || *n > hi) {
            return bad();
        }
        values[i] = static_cast<float>(*n);
    }
    std::copy(values, values + count, out);
    return true;
}

bool JsonFields::vec2(std::string_view key, Vec2& out, float lo, float hi) {
    // Starts from the current value, so an absent key writes the same numbers back.
    float xy[2] = {out.x, out.y};
    if (!numbers(key, xy, 2, lo, hi)) {
        return false;
    }
    out = {xy[0], xy[1]};
    return true;
}

bool JsonFields::size(std::string_view key, Size& out, float max) {
    float wh[2] = {out.width, out.height};
    if (!numbers(key, wh, 2, 0.0f, max)) {
        return false;
    }
    out = {wh[0], wh[1]};
    return true;
}

bool JsonFields::color(std::string_view key, Color4B& out, bool allowAlpha) {
    const rapidjson::Value* v = find(key);
    if (v == nullptr) {
        return true;
    }
    auto bad = [&] {
        return fail(quoted(key) +
                    (allowAlpha ? " must be [r, g, b] or [r, g, b, a]" : " must be [r, g, b]") +
                    " with integers from 0 to 255");
    };
    // The size limit also keeps the loop below within the four channels.
    if (!v->IsArray() || v->Size() < 3 || v->Size() > (allowAlpha ? 4u : 3u)) {
        return bad();
    }
    // Alpha stays 255 when three numbers are given: [10, 20, 30] becomes {10, 20, 30, 255}. An
    // absent key keeps the caller's alpha instead.
    std::uint8_t channels[4] = {255, 255, 255, 255};
    for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
        const auto c = json::asInt((*v)[i]);
        if (!c || *c < 0 || *c > 255) {
            return bad();
        }
        channels[i] = static_cast<std::uint8_t>(*c);
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

bool JsonFields::choice(std::string_view key, const std::vector<std::string_view>& words,
                        int& out) {
    const rapidjson::Value* v = find(key);
    if (v == nullptr) {
        return true;
    }
    // A value that is not a string matches no word and ends in the same message as an unlisted
    // word.
    const auto value = json::asString(*v);
    int index = 0;
    for (std::string_view word : words) {
        // For the words left, center, right the value "right" sets out to 2. The order of words
        // must therefore match the meaning the caller gives the index.
        if (value && *value == word) {
            out = index;
            return true;
        }
        ++index;
    }
    std::string list;
    for (std::string_view word : words) {
        list += (list.empty() ? "" : ", ") + quoted(word);
    }
    return fail(quoted(key) + " must be one of " + list);
}

// Call this last: a field whose reader has not run yet would be reported as unknown.
bool JsonFields::checkNoOthers(std::string_view where) {
    // An earlier error also fails here, so a caller may run the readers without testing each
    // result and check once at the end.
    if (!error_.empty()) {
        return false;
    }
    std::vector<std::string_view> seen;
    for (auto it = object_.MemberBegin(); it != object_.MemberEnd(); ++it) {
        // Built with the explicit length, so a name containing a zero byte is compared whole.
        const std::string_view name(it->name.GetString(), it->name.GetStringLength());
        if (std::find(known_.begin(), known_.end(), name) == known_.end()) {
            return fail("unknown field " + quoted(name) +
                        (where.empty() ? std::string() : " " + std::string(where)));
        }
        // The parsed object keeps repeated members, and a lookup by key yields just one of them,
        // so repeats have to be found by walking the members.
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            return fail("field " + quoted(name) + " given twice");
        }
        seen.push_back(name);
    }
    return true;
}

}  // namespace engine

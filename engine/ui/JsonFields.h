// Strict reading of the fields of one JSON object, for the layout and particle readers: every
// field is type- and range-checked before use, unknown and repeated fields are errors, and the
// first problem is kept as one short text ("\"tag\" must be an integer").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Types.h"
#include "engine/platform/Json.h"

namespace engine {

class JsonFields {
  public:
    // object must be a JSON object.
    explicit JsonFields(const rapidjson::Value& object) : object_(object) {}

    // Each reader marks the key as known. An absent field leaves out unchanged and succeeds;
    // a present one of the wrong type or range fails and keeps the error.
    const rapidjson::Value* find(std::string_view key);
    bool number(std::string_view key, float& out, float lo, float hi);
    bool integer(std::string_view key, int& out, int lo, int hi);
    bool boolean(std::string_view key, bool& out);
    bool string(std::string_view key, std::string& out);
    // A name of a file below the resource root (FileUtils::isSafeName).
    bool fileName(std::string_view key, std::string& out);
    // count numbers in an array, each within [lo, hi].
    bool numbers(std::string_view key, float* out, int count, float lo, float hi);
    bool vec2(std::string_view key, Vec2& out, float lo, float hi);
    bool size(std::string_view key, Size& out, float max);
    // [r, g, b], or with allowAlpha also [r, g, b, a]; integers 0..255.
    bool color(std::string_view key, Color4B& out, bool allowAlpha);
    // One of the given words; out becomes its index.
    bool choice(std::string_view key, const std::vector<std::string_view>& words, int& out);

    // Fails on the first field no reader asked for ("unknown field \"x\" <where>"), or a
    // field given twice.
    bool checkNoOthers(std::string_view where = {});

    bool fail(std::string message);
    const std::string& error() const { return error_; }

  private:
    const rapidjson::Value& object_;
    std::vector<std::string_view> known_;
    std::string error_;
};

// "\"key\"" for messages, its control bytes escaped (json::printable).
std::string quoted(std::string_view key);

}  // namespace engine

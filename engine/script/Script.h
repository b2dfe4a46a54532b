// The script language that drives a running game from a text file: one command a line.
//
//   wait SECONDS                  let time pass (virtual time when headless)
//   tap NODE_NAME                 touch down and up at the centre of the named node
//   touch X Y                     touch down and up at a design point
//   drag X1 Y1 X2 Y2 SECONDS      touch down at the first point, move, lift at the second
//   key NAME                      press and release a key: back, backspace, enter, space,
//                                 0..9, a..z
//   shot FILE.png                 write a screenshot
//   dump                          print the running scene's node tree
//   expect NODE_NAME PROPERTY VALUE   stop with status 1 unless the property reads VALUE
//   quit                          end the run
//   ends SECONDS                  the game must end by itself within SECONDS; nothing may
//                                 follow it
//
// A game that ends before its script has run out fails the run at the line it was on, unless
// that line is `ends`.
// Blank lines and lines starting with '#' are ignored. VALUE is the rest of the line; "" is
// the empty text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Events.h"

namespace engine {

struct ScriptCommand {
    enum class Op { Wait, Tap, Touch, Drag, Key, Shot, Dump, Expect, Quit, Ends };
    Op op = Op::Quit;
    int line = 0;
    float seconds = 0.0f;  // wait, drag, ends
    float x1 = 0, y1 = 0;  // touch, drag start
    float x2 = 0, y2 = 0;  // drag end
    std::string node;      // tap, expect
    std::string property;  // expect
    std::string value;     // expect
    std::string file;      // shot
    KeyCode key = KeyCode::Unknown;
};

struct ScriptError {
    int line = 0;
    std::string message;
    // "script:LINE: message", the form every script error is printed in; control bytes of the
    // message come out as \xNN and a backslash doubled.
    std::string describe() const;
};

using ScriptParseResult = std::variant<std::vector<ScriptCommand>, ScriptError>;

// Scripts are small hand-written files: a longer text is refused whole, and so is one whose
// waits and drags add up to more than an hour (a headless run would spin through them).
constexpr std::size_t kMaxScriptBytes = 1u << 20;
constexpr float kMaxScriptSeconds = 3600.0f;

// Refuses a text over kMaxScriptBytes (line 0) and a NUL byte (its line), then reads the lines.
ScriptParseResult parseScript(std::string_view text);

// The key names of `key NAME` (also used by the key-binding files).
std::optional<KeyCode> keyCodeForName(std::string_view name);

}  // namespace engine

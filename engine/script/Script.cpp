/*
 * Turns the text of a script into a list of commands, or into one error for the first thing found
 * wrong. parseScript checks the text as a whole, then takes it line by line through
 * forEachCommandLine: the line is cut into words, the first word picks a branch, and the branch
 * fills one ScriptCommand, with lambdas checking word count, numbers and seconds. The line
 * callback can only say go on or stop, so an error leaves it through a captured variable.
 */
#include "engine/script/Script.h"

#include <algorithm>

#include "engine/core/DecimalParse.h"
#include "engine/platform/Json.h"
#include "engine/script/NodeProperties.h"
#include "engine/script/TextLines.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// The words are views into text, not copies, so the buffer behind text must outlive them. The
// expect branch of parseScript relies on this to find where a word lies in its line.
std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
            ++i;
        }
        if (i > start) {
            words.push_back(text.substr(start, i - start));
        }
    }
    return words;
}

// Accepts a word only when the number takes up all of it: in "5s" ptr stops before end and the
// word is refused. Infinity and NaN are refused too; a NaN would slip through the range
// comparisons made later.
std::optional<float> parseNumber(std::string_view word) {
    float value = 0;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = parseDecimal(word.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

struct KeyName {
    std::string_view name;
    KeyCode code;
};

// Names are compared exactly, so only lower case matches. Several names may share a code, as back
// and escape do; the letters a to z are left to keyCodeForName.
constexpr KeyName kKeyNames[] = {
    {"back", KeyCode::Escape}, {"escape", KeyCode::Escape},   {"backspace", KeyCode::Backspace},
    {"enter", KeyCode::Enter}, {"space", KeyCode::Space},     {"0", KeyCode::Digit0},
    {"1", KeyCode::Digit1},    {"2", KeyCode::Digit2},        {"3", KeyCode::Digit3},
    {"4", KeyCode::Digit4},    {"5", KeyCode::Digit5},        {"6", KeyCode::Digit6},
    {"7", KeyCode::Digit7},    {"8", KeyCode::Digit8},        {"9", KeyCode::Digit9},
    {"tab", KeyCode::Tab},     {"backtab", KeyCode::BackTab}, {"shift+tab", KeyCode::BackTab},
    {"left", KeyCode::Left},   {"right", KeyCode::Right},     {"up", KeyCode::Up},
    {"down", KeyCode::Down},   {"pause", KeyCode::Pause},
};

// 'word' in quotes. Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on
// "literal" + std::string inside the parser's lambdas.
std::string quote(std::string_view word) {
    std::string out;
    out.reserve(word.size() + 2);
    out += '\'';
    out.append(word);
    out += '\'';
    return out;
}

// Longest accepted wait or drag; a typo like "wait 6000" would otherwise spin for minutes.
constexpr float kMaxSeconds = 3600.0f;

}  // namespace

std::string ScriptError::describe() const {
    // A script's words reach the terminal only escaped, as the data readers' errors do.
    return "script:" + std::to_string(line) + ": " + json::printable(message);
}

std::optional<KeyCode> keyCodeForName(std::string_view name) {
    for (const auto& k : kKeyNames) {
        if (k.name == name) {
            return k.code;
        }
    }
    // Letters are worked out from their distance to 'a': "c" gives A + 2. This holds only while
    // the letter codes in KeyCode stay consecutive and in alphabetical order.
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (name[0] - 'a'));
    }
    return std::nullopt;
}

ScriptParseResult parseScript(std::string_view text) {
    if (text.size() > kMaxScriptBytes) {
        return ScriptError{0, "larger than 1 MiB"};
    }
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const auto line = 1 + std::count(text.begin(), text.begin() + nul, '\n');
        return ScriptError{static_cast<int>(line), "a NUL byte: a script is plain text"};
    }
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> failure;
    float totalSeconds = 0.0f;
    forEachCommandLine(text, [&](int lineNo, std::string_view line) {
        const auto words = splitWords(line);
        // words[0] exists because forEachCommandLine passes on no line that is empty after
        // trimming.
        const std::string_view verb = words[0];
        ScriptCommand cmd;
        cmd.line = lineNo;
        // n leaves out the command word itself, so "touch X Y" asks for 2 and needs 3 words. Extra
        // words are refused just like missing ones.
        auto wantArgs = [&](size_t n, const char* form) -> std::optional<ScriptError> {
            if (words.size() != n + 1) {
                return ScriptError{lineNo, std::string("expected '") + form + "'"};
            }
            return std::nullopt;
        };
        // Reads words from index 1 on without a bounds check, one for each target. wantArgs must
        // have passed first, which the callers ensure by their && chains and nested ifs.
        auto numbers = [&](std::initializer_list<float*> outs) -> std::optional<ScriptError> {
            size_t i = 1;
            for (float* out : outs) {
                const auto v = parseNumber(words[i]);
                if (!v) {
                    return ScriptError{lineNo, quote(words[i]) + " is not a number"};
                }
                *out = *v;
                ++i;
            }
            return std::nullopt;
        };
        auto seconds = [&]() -> std::optional<ScriptError> {
            if (cmd.seconds < 0 || cmd.seconds > kMaxSeconds) {
                return ScriptError{lineNo, "seconds must be between 0 and 3600"};
            }
            return std::nullopt;
        };

        std::optional<ScriptError> error;
        // Tested before the command word is looked at, so even a second 'ends' or an unknown
        // command gets this message.
        if (!commands.empty() && commands.back().op == ScriptCommand::Op::Ends) {
            failure = ScriptError{lineNo, "nothing may follow 'ends'"};
            return false;
        }
        if (verb == "wait") {
            cmd.op = ScriptCommand::Op::Wait;
            // Each assignment both stores the error and tests it: a step runs only if the one
            // before it found nothing, so the first error is the one kept.
            if (!(error = wantArgs(1, "wait SECONDS")) && !(error = numbers({&cmd.seconds}))) {
                error = seconds();
            }
        } else if (verb == "tap") {
            cmd.op = ScriptCommand::Op::Tap;
            if (!(error = wantArgs(1, "tap NODE_NAME"))) {
                cmd.node = words[1];
            }
        } else if (verb == "touch") {
            cmd.op = ScriptCommand::Op::Touch;
            if (!(error = wantArgs(2, "touch X Y"))) {
                error = numbers({&cmd.x1, &cmd.y1});
            }
        } else if (verb == "drag") {
            cmd.op = ScriptCommand::Op::Drag;
            if (!(error = wantArgs(5, "drag X1 Y1 X2 Y2 SECONDS")) &&
                !(error = numbers({&cmd.x1, &cmd.y1, &cmd.x2, &cmd.y2, &cmd.seconds}))) {
                error = seconds();
            }
        } else if (verb == "key") {
            cmd.op = ScriptCommand::Op::Key;
            if (!(error = wantArgs(1, "key NAME"))) {
                const auto code = keyCodeForName(words[1]);
                if (!code) {
                    error = ScriptError{
                        lineNo,
                        "unknown key " + quote(words[1]) +
                            " (back, backspace, enter, space, tab, backtab, left, right, up, down, "
                            "pause, 0..9, a..z)"};
                } else {
                    cmd.key = *code;
                }
            }
        } else if (verb == "shot") {
            cmd.op = ScriptCommand::Op::Shot;
            if (!(error = wantArgs(1, "shot FILE.png"))) {
                cmd.file = words[1];
                // Five characters is the least, so ".png" alone is refused and "a.png" passes. The
                // ending must be in lower case.
                if (cmd.file.size() < 5 || cmd.file.compare(cmd.file.size() - 4, 4, ".png") != 0) {
                    error = ScriptError{lineNo, "shot wants a file name ending in .png"};
                }
            }
        } else if (verb == "dump") {
            cmd.op = ScriptCommand::Op::Dump;
            error = wantArgs(0, "dump");
        } else if (verb == "ends") {
            cmd.op = ScriptCommand::Op::Ends;
            if (!(error = wantArgs(1, "ends SECONDS")) && !(error = numbers({&cmd.seconds}))) {
                error = seconds();
            }
        } else if (verb == "quit") {
            cmd.op = ScriptCommand::Op::Quit;
            error = wantArgs(0, "quit");
        } else if (verb == "expect") {
            cmd.op = ScriptCommand::Op::Expect;
            if (words.size() < 4) {
                error = ScriptError{lineNo, "expected 'expect NODE_NAME PROPERTY VALUE'"};
            } else {
                cmd.node = words[1];
                cmd.property = words[2];
                if (!isNodeProperty(cmd.property)) {
                    error = ScriptError{lineNo, "unknown property " + quote(cmd.property)};
                }
                // The value is the rest of the line, so texts with spaces can be expected.
                const size_t at = static_cast<size_t>(words[3].data() - line.data());
                // words[3] and line view the same buffer, so the pointer difference is an offset
                // into line. In "expect title text Game over" it is 18 and the value is "Game
                // over", with blanks inside it kept as written.
                cmd.value = line.substr(at);
                if (cmd.value == "\"\"") {
                    cmd.value.clear();  // "" stands for the empty text
                }
            }
        } else {
            error = ScriptError{lineNo, "unknown command " + quote(verb)};
        }
        if (!error && (cmd.op == ScriptCommand::Op::Wait || cmd.op == ScriptCommand::Op::Drag ||
                       cmd.op == ScriptCommand::Op::Ends)) {
            // Each command has already passed its own limit, so this catches the sum: three waits
            // of 1500 reach 4500 at the third, and the error names that line.
            totalSeconds += cmd.seconds;
            if (totalSeconds > kMaxScriptSeconds) {
                error = ScriptError{lineNo, "the waits add up to more than 3600 seconds"};
            }
        }
        if (error) {
            failure = std::move(error);
            return false;
        }
        commands.push_back(std::move(cmd));
        return true;
    });
    // Commands gathered before the bad line are dropped; the caller gets the full list or an
    // error, not part of a script.
    if (failure) {
        return *failure;
    }
    return commands;
}

}  // namespace engine

/*
 * Checks that script text becomes a list of commands or else one error with its line number,
 * without running anything. Good scripts go through parseOk(), which turns an unexpected error
 * into a test failure; bad ones are read from the other side of the parser's result. The tests
 * cover the arguments of the commands, the wording and escaping of errors, key names, and the
 * limits on size and waiting time.
 */
#include "engine/script/Script.h"

#include <gtest/gtest.h>

#include <ostream>

namespace engine {
namespace {

using Op = ScriptCommand::Op;

// Records a failure but does not stop the calling test, and returns an empty list. A caller that
// indexes the result has to assert its size first.
std::vector<ScriptCommand> parseOk(std::string_view text) {
    auto result = parseScript(text);
    if (auto* error = std::get_if<ScriptError>(&result)) {
        ADD_FAILURE() << error->describe();
        return {};
    }
    return std::get<std::vector<ScriptCommand>>(result);
}

TEST(ScriptTest, ParsesEveryCommandWithItsArguments) {
    const auto commands = parseOk(
        "# a comment\n"
        "wait 1.5\n"
        "\n"
        "tap Panel_1\r\n"
        "  touch 320 568\n"
        "drag 10 20 30 40 0.5\n"
        "key back\n"
        "key 3\n"
        "shot out/menu.png\n"
        "dump\n"
        "expect Text_Game text Tap the  odd one\n"
        "quit\n"
        "expect Text_Game text \"\"\n");
    // Thirteen lines, less one comment and one blank, leave eleven commands. The lines after quit
    // are parsed like the others.
    ASSERT_EQ(commands.size(), 11u);
    EXPECT_EQ(commands[0].op, Op::Wait);
    EXPECT_FLOAT_EQ(commands[0].seconds, 1.5f);
    EXPECT_EQ(commands[0].line, 2);
    EXPECT_EQ(commands[1].op, Op::Tap);
    EXPECT_EQ(commands[1].node, "Panel_1") << "the CR of a CRLF line is not part of the name";
    EXPECT_EQ(commands[1].line, 4);
    EXPECT_EQ(commands[2].op, Op::Touch);
    EXPECT_FLOAT_EQ(commands[2].x1, 320);
    EXPECT_FLOAT_EQ(commands[2].y1, 568);
    EXPECT_EQ(commands[3].op, Op::Drag);
    EXPECT_FLOAT_EQ(commands[3].x2, 30);
    EXPECT_FLOAT_EQ(commands[3].y2, 40);
    EXPECT_FLOAT_EQ(commands[3].seconds, 0.5f);
    EXPECT_EQ(commands[4].key, KeyCode::Escape);
    EXPECT_EQ(commands[5].key, KeyCode::Digit3);
    EXPECT_EQ(commands[6].file, "out/menu.png");
    EXPECT_EQ(commands[7].op, Op::Dump);
    EXPECT_EQ(commands[8].node, "Text_Game");
    EXPECT_EQ(commands[8].property, "text");
    EXPECT_EQ(commands[8].value, "Tap the  odd one") << "the value is the rest of the line";
    EXPECT_EQ(commands[9].op, Op::Quit);
    EXPECT_EQ(commands[10].value, "") << "\"\" is the empty text";
}

// A script that must be refused, the line to blame, counted from 1, and a piece of the message
// that has to appear in it.
struct BadLine {
    const char* script;
    int line;
    const char* message;
};

// Readable test names in CTest instead of the struct's bytes.
void PrintTo(const BadLine& c, std::ostream* os) {
    *os << "line " << c.line << ": " << c.message;
}

class ScriptBadLine : public ::testing::TestWithParam<BadLine> {};

// The message is matched by a part of it, but the "script:LINE: " prefix of describe() must be
// exact, since rfind() at position 0 accepts a match at the start alone.
TEST_P(ScriptBadLine, StopsAtTheLineWithOneMessage) {
    const BadLine& c = GetParam();
    auto result = parseScript(c.script);
    ASSERT_TRUE(std::holds_alternative<ScriptError>(result)) << c.script;
    const ScriptError& error = std::get<ScriptError>(result);
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    EXPECT_EQ(error.describe().rfind("script:" + std::to_string(c.line) + ": ", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptBadLine,
    ::testing::Values(BadLine{"wait 1\njump 3\n", 2, "unknown command 'jump'"},
                      BadLine{"wait\n", 1, "expected 'wait SECONDS'"},
                      BadLine{"wait soon\n", 1, "'soon' is not a number"},
                      BadLine{"wait -1\n", 1, "between 0 and 3600"},
                      BadLine{"wait 1e9\n", 1, "between 0 and 3600"},
                      BadLine{"wait nan\n", 1, "not a number"},
                      BadLine{"tap\n", 1, "expected 'tap NODE_NAME'"},
                      BadLine{"tap a b\n", 1, "expected 'tap NODE_NAME'"},
                      BadLine{"touch 1\n", 1, "expected 'touch X Y'"},
                      BadLine{"touch 1 2x\n", 1, "'2x' is not a number"},
                      BadLine{"drag 1 2 3 4\n", 1, "drag X1 Y1 X2 Y2 SECONDS"},
                      BadLine{"key home\n", 1, "unknown key 'home'"},
                      BadLine{"shot picture.bmp\n", 1, "ending in .png"},
                      BadLine{"dump all\n", 1, "expected 'dump'"},
                      BadLine{"quit now\n", 1, "expected 'quit'"},
                      BadLine{"ends\n", 1, "expected 'ends SECONDS'"},
                      BadLine{"ends 1\n# a comment\nwait 1\n", 3, "nothing may follow 'ends'"},
                      BadLine{"\n\nexpect Panel_1 visible\n", 3, "expect NODE_NAME PROPERTY VALUE"},
                      BadLine{"expect Panel_1 colour 1,2,3\n", 1, "unknown property 'colour'"}));

// An error line quotes the script's words: ESC, BEL, CR and the like must not reach the
// terminal raw, nor pass for the end of the line.
TEST(ScriptTest, ErrorLinesEscapeControlBytes) {
    // The CR here is inside a word, so it is quoted as \x0d; the one in a CRLF ending is dropped.
    // The backslash is doubled so that a real one can't be taken for the start of an escape.
    auto parsed = parseScript("wait 1\nta\x1b]0;x\a\rp\\ Panel_1\n");
    ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
    EXPECT_EQ(std::get<ScriptError>(parsed).describe(),
              "script:2: unknown command 'ta\\x1b]0;x\\x07\\x0dp\\\\'");
}

TEST(ScriptTest, EmptyAndCommentOnlyScriptsHaveNoCommands) {
    // A script with nothing to do is valid: the result is an empty list, not an error.
    EXPECT_TRUE(parseOk("").empty());
    EXPECT_TRUE(parseOk("# nothing\n\n   \n").empty());
}

TEST(ScriptTest, KeyNamesCoverTheBackKeysAndDigits) {
    EXPECT_EQ(keyCodeForName("back"), KeyCode::Escape);
    EXPECT_EQ(keyCodeForName("backspace"), KeyCode::Backspace);
    EXPECT_EQ(keyCodeForName("0"), KeyCode::Digit0);
    EXPECT_EQ(keyCodeForName("9"), KeyCode::Digit9);
    // The focus's keys and the pause key.
    EXPECT_EQ(keyCodeForName("tab"), KeyCode::Tab);
    EXPECT_EQ(keyCodeForName("shift+tab"), KeyCode::BackTab);
    EXPECT_EQ(keyCodeForName("backtab"), KeyCode::BackTab);
    EXPECT_EQ(keyCodeForName("down"), KeyCode::Down);
    EXPECT_EQ(keyCodeForName("pause"), KeyCode::Pause);
    // Digit names are a single character, so "10" is not read as 1 followed by 0, and an unknown
    // name gives an empty optional.
    EXPECT_FALSE(keyCodeForName("10").has_value());
    EXPECT_FALSE(keyCodeForName("").has_value());
}

TEST(ScriptTest, RefusesTextThatIsNotASmallScript) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {std::string(kMaxScriptBytes + 1, '#'), "script:0: larger than 1 MiB"},
        {std::string("wait 1\ntap A\0B\n", 15), "script:2: a NUL byte: a script is plain text"},
        {"wait 3000\ndrag 0 0 1 1 500\nwait 100.5\n",
         "script:3: the waits add up to more than 3600 seconds"},
    };
    for (const Case& c : cases) {
        auto parsed = parseScript(c.text);
        ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed)) << c.error;
        EXPECT_EQ(std::get<ScriptError>(parsed).describe(), c.error);
    }
    // An hour of waiting in all is still a script.
    EXPECT_TRUE(std::holds_alternative<std::vector<ScriptCommand>>(
        parseScript("wait 3000\ndrag 0 0 1 1 500\nwait 100\n")));
}

}  // namespace
}  // namespace engine

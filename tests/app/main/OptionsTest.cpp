/*
 * Checks how parseOptions turns a list of command-line words into an Options value or an
 * OptionError, without starting the program. The first test sends accepted lists through parsed(),
 * which unwraps the result, and reads the fields back. The second calls parseOptions directly,
 * because there the error is the wanted outcome, and compares its message with a table.
 */
#include "app/main/Options.h"

#include <gtest/gtest.h>

namespace velomind {
namespace {

// A refused list is recorded as a failure with the parser's message, and default Options come
// back, so the calling test goes on to its own checks.
Options parsed(const std::vector<std::string>& args) {
    auto result = parseOptions(args);
    if (auto* error = std::get_if<OptionError>(&result)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<Options>(result);
}

TEST(OptionsTest, EveryOptionInBothSpellings) {
    // 4294967295 is the largest 32-bit unsigned value and still accepted as a seed; the table
    // below refuses 4294967296.
    const Options o =
        parsed({"--window", "540x960", "--lang=es", "--data-dir", "/tmp/d", "--seed=4294967295",
                "--no-ads", "--headless", "--script", "s.txt", "--screenshot=out.png"});
    ASSERT_TRUE(o.window.has_value());
    EXPECT_EQ(o.window->width, 540);
    EXPECT_EQ(o.window->height, 960);
    EXPECT_EQ(o.language, "es");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_TRUE(o.noAds);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_FALSE(o.help);
    EXPECT_TRUE(parsed({"--help"}).help);
    EXPECT_TRUE(parsed({"-h"}).help);
    EXPECT_TRUE(parsed({"--version"}).version);
    const Options none = parsed({});
    EXPECT_FALSE(none.window.has_value());
    EXPECT_FALSE(none.seed.has_value());
    EXPECT_EQ(parsed({"--seed", "1", "--seed", "2"}).seed, 2u) << "the last one wins";
    // 2028 is a leap year, so this day exists; the table below refuses the same day in 2027.
    EXPECT_EQ(parsed({"--date", "2028-02-29"}).date, "2028-02-29");
}

TEST(OptionsTest, BadArgumentsGiveOneLine) {
    struct Case {
        // The message is only a fragment: it is looked for anywhere in the parser's text, so other
        // words may stand around it.
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"game.txt"}, "unknown option 'game.txt'"},
        {{"--window"}, "--window needs a value"},
        {{"--window", "540"}, "--window wants WxH"},
        {{"--window", "0x960"}, "--window wants WxH"},
        {{"--window", "540x960x2"}, "--window wants WxH"},
        {{"--window", "99999x10"}, "--window wants WxH"},
        {{"--window", "-5x10"}, "--window wants WxH"},
        {{"--lang", "fr"}, "--lang wants en or es, not 'fr'"},
        {{"--seed", "-1"}, "--seed wants a whole number"},
        {{"--seed", "4294967296"}, "--seed wants a whole number"},
        {{"--seed", "12abc"}, "--seed wants a whole number"},
        {{"--date", "2027-02-29"}, "--date wants a day as YYYY-MM-DD"},
        {{"--date", "2027-1-2"}, "--date wants a day as YYYY-MM-DD"},
        {{"--date", "1969-12-31"}, "--date wants a day as YYYY-MM-DD"},
        {{"--script="}, "--script needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
    };
    for (const Case& c : cases) {
        auto result = parseOptions(c.args);
        // Without this stop, std::get would throw on an accepted list instead of naming the row by
        // its first argument.
        ASSERT_TRUE(std::holds_alternative<OptionError>(result)) << c.args[0];
        const std::string& message = std::get<OptionError>(result).message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << "one line";
    }
}

}  // namespace
}  // namespace velomind

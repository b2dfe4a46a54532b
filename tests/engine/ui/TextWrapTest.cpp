/*
 * Checks UTF-8 decoding, line breaking and block layout against tables worked out by hand. Widths
 * come from callbacks that charge a fixed amount per character, so no font is involved and each
 * expected break or coordinate is plain arithmetic. The wrapping cases go through a helper that
 * turns the returned index pairs back into text, while the layout cases read positions straight
 * from the returned block.
 */
#include "engine/ui/TextWrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::text {
namespace {

TEST(TextWrapTest, DecodesUtf8AndReplacesEachBadByte) {
    struct Case {
        std::string utf8;
        std::u32string expected;
    };
    // The overlong, surrogate and out-of-range rows have correct lead and continuation bits, so a
    // decoder that looks only at bit patterns would accept them. Each rejected byte gives its own
    // U+FFFD: ED A0 80 becomes three. "\xFF" and "a" are separate literals because a hex escape
    // would otherwise take the a as another digit.
    const Case cases[] = {
        {"ab", U"ab"},
        {"\xC3\xB1", U"\u00F1"},              // ñ
        {"\xE2\x82\xAC", U"\u20AC"},          // €
        {"\xF0\x9F\x98\x80", U"\U0001F600"},  // four bytes
        {"\xFF"
         "a",
         U"\uFFFD"
         "a"},                                              // not a lead byte
        {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong
        {"\xE2\x82", U"\uFFFD\uFFFD"},                      // cut short at the end
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeUtf8(c.utf8), c.expected) << "input of " << c.utf8.size() << " bytes";
    }
    // One character for each encoded length, from one to four bytes.
    const std::u32string text = U"a\u00F1\u20AC\U0001F600";
    EXPECT_EQ(decodeUtf8(encodeUtf8(text)), text);
}

std::vector<std::u32string> wrapped(std::u32string_view paragraph, float maxWidth,
                                    bool breakAnywhere) {
    // One unit per character.
    auto width = [](std::size_t b, std::size_t e) { return static_cast<float>(e - b); };
    std::vector<std::u32string> lines;
    // The end index is exclusive, so a space dropped at a break belongs to neither range.
    for (auto [b, e] : wrapParagraph(paragraph, maxWidth, breakAnywhere, width)) {
        lines.emplace_back(paragraph.substr(b, e - b));
    }
    return lines;
}

TEST(TextWrapTest, BreaksAtSpacesOnly) {
    struct Case {
        std::u32string text;
        float maxWidth;
        bool breakAnywhere;
        std::vector<std::u32string> lines;
    };
    // The limit is inclusive: "aaa bbb" measures 7 and fits in 7, while " ccc" would make it 11.
    // With breakAnywhere, eight letters at limit 3 split as 3 + 3 + 2. An empty paragraph still
    // gives one empty line.
    const Case cases[] = {
        {U"aaa bbb ccc", 7, false, {U"aaa bbb", U"ccc"}},
        {U"aaa bbb ccc", 0, false, {U"aaa bbb ccc"}},  // no limit
        {U"aaa bbb ccc", 3, false, {U"aaa", U"bbb", U"ccc"}},
        {U"aaaaaaaaaa bb", 5, false, {U"aaaaaaaaaa", U"bb"}},  // a long word overflows alone
        {U"xx aaaaaaaaaa", 5, false, {U"xx", U"aaaaaaaaaa"}},
        {U"aaaaaaaa", 3, false, {U"aaaaaaaa"}},
        {U"aaaaaaaa", 3, true, {U"aaa", U"aaa", U"aa"}},
        {U"aaa ", 3, false, {U"aaa"}},  // the space at the break goes
        {U"", 5, false, {U""}},
        {U"a b c", 1, false, {U"a", U"b", U"c"}},
        {U"a b c", 3, false, {U"a b", U"c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapped(c.text, c.maxWidth, c.breakAnywhere), c.lines)
            << encodeUtf8(c.text) << " at " << c.maxWidth;
    }
}

TEST(TextWrapTest, AlignsLinesInTheBoxAndTheBlockVertically) {
    // Called with a text, it returns the function that measures index ranges. The text is ignored,
    // since any character counts 10 units.
    auto measure = [](std::u32string_view) {
        return [](std::size_t b, std::size_t e) { return static_cast<float>(e - b) * 10.0f; };
    };
    // Lines of 40 and 20 units, 10 high, in a 100 x 50 box.
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float x0, x1, top;
    };
    // Heights grow upwards, so TOP puts the first line's top at 50, the box height. Centred, the
    // lines start at (100 - 40) / 2 = 30 and (100 - 20) / 2 = 40; the block is 20 high, leaving 15
    // below it, so its top is at 35.
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0, 0, 50},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 30, 40, 35},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 60, 80, 20},
    };
    for (const Case& c : cases) {
        const Block block = layoutBlock(U"abcd\nef", 0, false, 10, {100, 50}, c.h, c.v, measure);
        ASSERT_EQ(block.lines.size(), 2u);
        EXPECT_EQ(block.size, Size(100, 50));
        EXPECT_FLOAT_EQ(block.lines[0].x, c.x0);
        EXPECT_FLOAT_EQ(block.lines[1].x, c.x1);
        EXPECT_FLOAT_EQ(block.lines[0].top, c.top);
        EXPECT_FLOAT_EQ(block.lines[1].top, c.top - 10);
    }
    // Without a box the block fits the text: the widest line, two lines high; "a\n" ends in an
    // empty line.
    const Block fitted = layoutBlock(U"abcd\n", 0, false, 10, {}, TextHAlignment::LEFT,
                                     TextVAlignment::TOP, measure);
    EXPECT_EQ(fitted.size, Size(40, 20));
    // Empty text has no height at all, unlike the empty line after a newline above, which adds 10.
    EXPECT_EQ(
        layoutBlock(U"", 0, false, 10, {}, TextHAlignment::LEFT, TextVAlignment::TOP, measure).size,
        Size(0, 0));
}

}  // namespace
}  // namespace engine::text

#include "engine/ui/BitmapText.h"

#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "tests/engine/ui/UiTest.h"

namespace engine::test {
namespace {

// tiny.fnt: line height 10; "a" 5 x 6 at y offset 2, advance 6; "b" 5 x 8 at x offset 1,
// advance 6; space advance 4; "W" advance 11; kerning a-b -1.
class BitmapTextTest : public UiTest {};

TEST_F(BitmapTextTest, PlacesGlyphsFromTheFontAndTakesTheSizeOfTheText) {
    BitmapText* label = BitmapText::create("ab", "tiny.fnt");
    EXPECT_STREQ(label->kindName(), "BitmapText");
    EXPECT_FLOAT_EQ(label->getLineHeight(), 10.0f);
    EXPECT_EQ(label->getContentSize(), Size(11, 10));  // 6 + 6 - 1
    ASSERT_EQ(label->glyphQuads().size(), 2u);
    const GlyphQuad& a = label->glyphQuads()[0];
    const GlyphQuad& b = label->glyphQuads()[1];
    EXPECT_EQ(a.rect, Rect(0, 2, 5, 6));  // top 10 - y offset 2, 6 high
    EXPECT_EQ(b.rect, Rect(6, 2, 5, 8));  // pen 6 - 1 kerning + x offset 1
    EXPECT_EQ(b.textureRect, Rect(6, 0, 5, 8));
    EXPECT_EQ(b.page, 0);
    ASSERT_EQ(label->pageFiles().size(), 1u);
    EXPECT_EQ(label->pageFiles()[0], FileUtils::getInstance()->fullPathForFilename("tiny.png"));

    // Characters the font lacks take no room; UTF-8 letters are found.
    label->setString("aZa");
    EXPECT_FLOAT_EQ(label->getContentSize().width, 12.0f);
    EXPECT_EQ(label->glyphQuads().size(), 2u);
    label->setString("\xC3\xB1");
    EXPECT_FLOAT_EQ(label->getContentSize().width, 6.0f);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_EQ(label->getLineCount(), 0u);
}

TEST_F(BitmapTextTest, WrapsAtSpacesToTheMaximumLineWidth) {
    struct Case {
        const char* text;
        float maxWidth;
        bool breakAnywhere;
        std::size_t lines;
        Size size;
    };
    const Case cases[] = {
        {"ab ab ab", 0, false, 1, {41, 10}},   // 3 x 11 + 2 spaces of 4
        {"ab ab ab", 12, false, 3, {11, 30}},  // "ab ab" is 26 wide
        {"ab ab ab", 26, false, 2, {26, 20}},  // "ab ab" just fits
        {"abababab", 12, false, 1, {44, 10}},  // no space: the word overflows
        {"abababab", 12, true, 4, {11, 40}},   // or breaks anywhere when allowed
        {"a\nb", 0, false, 2, {6, 20}},        // explicit breaks
        {"ab\n\nab", 0, false, 3, {11, 30}},   // an empty line keeps its height
        {"W ab", 12, false, 2, {11, 20}},
    };
    for (const Case& c : cases) {
        BitmapText* label = BitmapText::create({}, "tiny.fnt");
        label->setMaxLineWidth(c.maxWidth);
        label->setLineBreakWithoutSpace(c.breakAnywhere);
        label->setString(c.text);
        EXPECT_EQ(label->getLineCount(), c.lines) << c.text << " at " << c.maxWidth;
        EXPECT_EQ(label->getContentSize(), c.size) << c.text << " at " << c.maxWidth;
    }
    // The second line of "ab ab ab" at 12 starts again at the left, one line lower.
    BitmapText* label = BitmapText::create("ab ab ab", "tiny.fnt");
    label->setMaxLineWidth(12);
    ASSERT_EQ(label->glyphQuads().size(), 6u);
    EXPECT_EQ(label->glyphQuads()[2].rect, Rect(0, 12, 5, 6));
}

TEST_F(BitmapTextTest, AlignsLinesAndTheBlock) {
    BitmapText* label = BitmapText::create("ab\na", "tiny.fnt");
    label->setAlignment(TextHAlignment::RIGHT);
    EXPECT_FLOAT_EQ(label->glyphQuads()[2].rect.origin.x, 5.0f);  // 11 - 6
    label->setAlignment(TextHAlignment::CENTER);
    EXPECT_FLOAT_EQ(label->glyphQuads()[2].rect.origin.x, 2.5f);

    struct Case {
        TextVAlignment v;
        float glyphY;
    };
    for (const Case& c : {Case{TextVAlignment::TOP, 22}, Case{TextVAlignment::CENTER, 12},
                          Case{TextVAlignment::BOTTOM, 2}}) {
        BitmapText* boxed = BitmapText::create("a", "tiny.fnt");
        boxed->setDimensions(40, 30);
        boxed->setAlignment(TextHAlignment::LEFT, c.v);
        EXPECT_EQ(boxed->getContentSize(), Size(40, 30));
        EXPECT_FLOAT_EQ(boxed->glyphQuads()[0].rect.origin.y, c.glyphY);
    }
}

TEST_F(BitmapTextTest, MeasuresInDesignUnitsOfTheResolutionSet) {
    director()->setContentScaleFactor(2.0f);
    BitmapText* label = BitmapText::create("ab", "tiny.fnt");
    EXPECT_FLOAT_EQ(label->getLineHeight(), 5.0f);
    EXPECT_EQ(label->getContentSize(), Size(5.5f, 5));
    EXPECT_EQ(label->glyphQuads()[1].rect, Rect(3, 1, 2.5f, 4));
    EXPECT_EQ(label->glyphQuads()[1].textureRect, Rect(6, 0, 5, 8));  // still page pixels

    // The game's number font has a design line height of about 164 in every set.
    FileUtils::resetInstance();
    BitmapFont::purgeCache();
    struct Set {
        const char* folder;
        float scale;
    };
    for (const Set& set : {Set{"fonts/Width_640px", 1.0f}, Set{"fonts/Width_1536px", 2.4f}}) {
        FileUtils::getInstance()->setSearchPaths({set.folder});
        director()->setContentScaleFactor(set.scale);
        BitmapText* numbers = BitmapText::create("3", "geosanslight_number_roman_164.fnt");
        EXPECT_NEAR(numbers->getLineHeight(), 164.0f, 0.5f) << set.folder;
        BitmapFont::purgeCache();
    }
}

TEST_F(BitmapTextTest, AMissingFontGivesAnEmptyLabel) {
    BitmapText* label = BitmapText::create("ab", "missing.fnt");
    EXPECT_EQ(label->getString(), "ab");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_TRUE(label->glyphQuads().empty());
    EXPECT_TRUE(label->pageFiles().empty());
    EXPECT_FLOAT_EQ(label->getLineHeight(), 0.0f);
}

}  // namespace
}  // namespace engine::test

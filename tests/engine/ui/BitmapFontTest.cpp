/*
 * Checks the reader of text .fnt files at two levels. BitmapFont::parse works on bytes in memory
 * and hands back an error string, which lets the tests compare exact messages. BitmapFont::load
 * finds a file by name, shares the loaded font between callers and writes errors to stderr. The
 * fixture tiny.fnt supplies known metrics, and the game's own fonts are parsed as a check on real
 * input.
 */
#include "engine/ui/BitmapFont.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/platform/FileUtils.h"
#include "tests/engine/ui/UiTest.h"

namespace engine::test {
namespace {

class BitmapFontTest : public UiTest {};

const char kHeader[] =
    "info face=\"T\" size=10\n"
    "common lineHeight=10 base=8 scaleW=64 scaleH=64 pages=1\n"
    "page id=0 file=\"t.png\"\n";

TEST_F(BitmapFontTest, ReadsMetricsGlyphsAndKerningsOfTheFixture) {
    const auto font = BitmapFont::load("tiny.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->lineHeight(), 10);
    EXPECT_EQ(font->base(), 8);
    EXPECT_EQ(font->pageWidth(), 64);
    EXPECT_EQ(font->glyphCount(), 5u);
    // glyph() returns a pointer that is null for a character the font lacks, as for 'z' below.
    const BitmapGlyph* b = font->glyph(U'b');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 6);
    EXPECT_EQ(b->height, 8);
    EXPECT_EQ(b->xOffset, 1);
    EXPECT_EQ(b->xAdvance, 6);
    // Lookup goes by code point, so a letter outside ASCII is found with a single key.
    EXPECT_NE(font->glyph(U'\u00F1'), nullptr);
    EXPECT_EQ(font->glyph(U'z'), nullptr);
    // Kerning belongs to an ordered pair: "a" then "b" moves closer by 1, while the reverse pair
    // has no entry and gives 0.
    EXPECT_EQ(font->kerning(U'a', U'b'), -1);
    EXPECT_EQ(font->kerning(U'b', U'a'), 0);
    // The page is found next to the .fnt file.
    ASSERT_EQ(font->pagePaths().size(), 1u);
    EXPECT_EQ(font->pagePaths()[0], FileUtils::getInstance()->fullPathForFilename("tiny.png"));
    // Loaded once, then shared.
    EXPECT_EQ(BitmapFont::load("tiny.fnt"), font);
}

// Looks exactly one folder deep, at the .fnt files inside each set. It calls parse directly, so
// neither the search paths nor the sharing done by load can affect the result.
TEST_F(BitmapFontTest, ReadsEveryFontOfTheGame) {
    const std::string fonts = sourceDir() + "/resources/fonts";
    int count = 0;
    for (const auto& set : std::filesystem::directory_iterator(fonts)) {
        if (!set.is_directory()) {
            continue;
        }
        for (const auto& file : std::filesystem::directory_iterator(set.path())) {
            if (file.path().extension() != ".fnt") {
                continue;
            }
            // Binary mode keeps line ends as they are on disk, so the parser sees the real bytes.
            std::ifstream in(file.path(), std::ios::binary);
            // The extra parentheses around the first iterator stop the line from being read as a
            // function declaration.
            const std::string bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            std::string error;
            const auto font = BitmapFont::parse(bytes, file.path().filename().string(), &error);
            EXPECT_TRUE(font.has_value()) << error;
            // EXPECT_TRUE does not stop the test, so the optional is tested again before use; one
            // bad font then does not hide the others.
            if (font) {
                EXPECT_GT(font->glyphCount(), 0u) << file.path();
            }
            ++count;
        }
    }
    // Without this the test would pass when no font was found at all.
    EXPECT_GT(count, 0);
}

TEST_F(BitmapFontTest, ABadFileGivesOneLineWithItsPlace) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string h = kHeader;
    const Case cases[] = {
        {"info face=\"T\"\n", "bad.fnt:0: no \"common\" line"},
        {"char id=65 x=0 y=0 width=1 height=1 xadvance=1\n",
         "bad.fnt:1: \"char\" before the \"common\" line"},
        {"common lineHeight=0 base=8 scaleW=64 scaleH=64 pages=1\n",
         "bad.fnt:1: common: \"lineHeight\" 0 is out of range [1, 1048576]"},
        {"common lineHeight=10 base=8 scaleW=64 pages=1\n",
         "bad.fnt:1: common: missing \"scaleH\""},
        {h + "char id=65 x=60 y=0 width=10 height=1 xadvance=1\n",
         "bad.fnt:4: char 65: \"width\" 10 is out of range [0, 4]"},
        {h + "char id=65 x=abc y=0 width=1 height=1 xadvance=1\n",
         "bad.fnt:4: char 65: \"x\" must be an integer, found \"abc\""},
        {h + "char id=65 x=0 y=0 width=1 height=1 xadvance=1 page=1\n",
         "bad.fnt:4: char 65: \"page\" 1 is out of range [0, 0]"},
        {h + "char id=65 x=0 y=0 width=1 height=1 xadvance=1\n"
             "char id=65 x=0 y=0 width=1 height=1 xadvance=1\n",
         "bad.fnt:5: char 65 defined twice"},
        {h + "char id=99999999 x=0 y=0 width=1 height=1 xadvance=1\n",
         "bad.fnt:4: char: \"id\" 99999999 is out of range [0, 1114111]"},
        {h + "kerning first=1 second=2\n", "bad.fnt:4: kerning: missing \"amount\""},
        {h + "page id=0 file=\"u.png\"\n", "bad.fnt:4: page 0 defined twice"},
        {"common lineHeight=10 base=8 scaleW=64 scaleH=64 pages=1\n"
         "page id=0 file=\"../../secret.png\"\n",
         "bad.fnt:2: page 0: \"file\" \"../../secret.png\" must be a relative name without "
         "\"..\""},
        {"common lineHeight=10 base=8 scaleW=64 scaleH=64 pages=2\npage id=0 file=\"a.png\"\n",
         "bad.fnt:0: page 1 is missing"},
        {"common lineHeight=10 base=8 scaleW=64 scaleH=64 pages=1\npage id=0 file=\"a.png\n",
         "bad.fnt:2: unterminated quoted value of \"file\""},
        {h + "glyph id=1\n", "bad.fnt:4: unknown line \"glyph\""},
        {h + "char id=65 x\n", "bad.fnt:4: expected key=value, found \"x\""},
        {h + std::string("char id=65\0", 11) + "\n", "bad.fnt:4: NUL byte in the text"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(BitmapFont::parse(c.text, "bad.fnt", &error).has_value()) << c.error;
        // The whole message is compared, so any change of wording in the parser must be repeated
        // in the table.
        EXPECT_EQ(error, c.error);
    }
    // Windows line ends and blank lines are fine.
    std::string error;
    const auto font = BitmapFont::parse(
        "common lineHeight=10 base=8 scaleW=64 scaleH=64 pages=1\r\n\r\npage id=0 "
        "file=\"a b.png\"\r\nchar id=65 x=0 y=0 width=1 height=1 xadvance=2\r\n",
        "ok.fnt", &error);
    ASSERT_TRUE(font.has_value()) << error;
    // A quoted value may contain a space, and pageNames() gives it as written, unlike the resolved
    // pagePaths().
    EXPECT_EQ(font->pageNames()[0], "a b.png");
    // The char line has id=65, which is 'A'.
    EXPECT_EQ(font->glyph(U'A')->xAdvance, 2);
}

// Asking for a font that is not there is not an error worth a message, but a file that exists and
// cannot be parsed is.
TEST_F(BitmapFontTest, LoadIsSilentForAMissingFileAndReportsABadOneOnce) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(BitmapFont::load("no_such_font.fnt"), nullptr);
    EXPECT_EQ(BitmapFont::load("../tiny.fnt"), nullptr);  // refused
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // A capture must be read before the next one starts, hence the separate blocks. Two loads of
    // the same broken file may print just one line, so the second must stay quiet while still
    // returning null.
    testing::internal::CaptureStderr();
    EXPECT_EQ(BitmapFont::load("broken.fnt"), nullptr);
    EXPECT_EQ(BitmapFont::load("broken.fnt"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "broken.fnt:2: char 48: \"height\" 900 is out of range [0, 64]\n");
}

}  // namespace
}  // namespace engine::test

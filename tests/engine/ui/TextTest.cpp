/*
 * Checks how a label measures, wraps, aligns and colours its text, and how a font name turns into
 * a file or the default font. The first tests use the fixture's fake provider, whose simple
 * metrics allow exact sizes; the last one puts in a real provider and can only compare widths and
 * allow for rounding. Fonts open in pixels while sizes and line rectangles stay in design units,
 * so a content scale factor must cancel out.
 */
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include "engine/backend/sdl/SdlResourceProvider.h"
#include "tests/engine/ui/UiTest.h"

namespace engine::test {
namespace {

// The fake provider: a character is half the pixel size wide, a line 1.25 pixel sizes high.
class TextTest : public UiTest {};

TEST_F(TextTest, MeasuresItsLinesThroughTheProvider) {
    Text* label = Text::create("Hello", "Arial", 20);
    // Five characters of 20 / 2 = 10 give 50, and one line of 20 * 1.25 gives 25.
    EXPECT_EQ(label->getContentSize(), Size(50, 25));
    EXPECT_EQ(label->getFontPath(), "");  // not a file: the backend's default font
    EXPECT_EQ(label->getFontPixelSize(), 20);
    ASSERT_EQ(label->lines().size(), 1u);
    EXPECT_EQ(label->lines()[0].text, "Hello");
    EXPECT_EQ(label->lines()[0].rect, Rect(0, 0, 50, 25));

    label->setString("ab\nabcd");
    // The widest line sets the width, 4 * 10 = 40, and two lines of 25 make the height.
    EXPECT_EQ(label->getContentSize(), Size(40, 50));
    label->setFontSize(40);
    EXPECT_EQ(label->getContentSize(), Size(80, 100));
    label->setFontSize(0);  // ignored
    EXPECT_FLOAT_EQ(label->getFontSize(), 40.0f);

    // Resolution sets: the font opens at more pixels, the label keeps its design size.
    director()->setContentScaleFactor(2.0f);
    label->setFontSize(20);
    EXPECT_EQ(label->getFontPixelSize(), 40);
    // At 40 pixels "abcd" is 80 pixels wide, and divided by the factor of 2 that is 40 again.
    EXPECT_EQ(label->getContentSize(), Size(40, 50));
}

TEST_F(TextTest, WrapsAtSpacesInsideItsAreaAndAlignsThere) {
    Text* label = Text::create("aaa bbb", "Arial", 20);  // 10 per character
    // The text needs 70 but the area is 50 wide, so it breaks at the space, which belongs to
    // neither line. From here the content size is the area, not the text.
    label->setTextAreaSize({50, 60});
    EXPECT_EQ(label->getContentSize(), Size(50, 60));
    ASSERT_EQ(label->lines().size(), 2u);
    EXPECT_EQ(label->lines()[0].text, "aaa");
    EXPECT_EQ(label->lines()[1].text, "bbb");
    label->setTextHorizontalAlignment(TextHAlignment::CENTER);
    label->setTextVerticalAlignment(TextVAlignment::CENTER);
    // Each line of 30 is centred in 50, giving x 10. The block leaves 5 above and below, and as y
    // goes up the first line is the higher one, at 5 + 25 = 30.
    EXPECT_EQ(label->lines()[0].rect, Rect(10, 30, 30, 25));  // block of 50 centred in 60
    EXPECT_EQ(label->lines()[1].rect, Rect(10, 5, 30, 25));
}

TEST_F(TextTest, TextColourIsItsOwnAndTheNodeColourTintsIt) {
    Text* label = Text::create("x");
    label->setTextColor({200, 100, 50, 255});
    label->setColor({128, 255, 255});
    EXPECT_EQ(label->getTextColor(), Color4B(200, 100, 50, 255));
    EXPECT_EQ(label->getColor(), Color3B(128, 255, 255));
    label->setOpacity(128);
    // Red is 200 * 128 / 255 = 100 and alpha 255 * 128 / 255 = 128. Only this displayed colour
    // mixes the two; the getters above return what was set.
    EXPECT_EQ(label->getDisplayedTextColor(), Color4B(100, 100, 50, 128));
}

TEST_F(TextTest, FontFilesAreFoundThroughFileUtilsOtherNamesAreTheDefaultFont) {
    FileUtils::getInstance()->setResourceRoot(sourceDir() + "/resources");
    Text* label = Text::create("x", "fonts/DejaVuSans.ttf", 20);
    EXPECT_EQ(label->getFontPath(),
              FileUtils::getInstance()->fullPathForFilename("fonts/DejaVuSans.ttf"));
    EXPECT_FALSE(label->getFontPath().empty());
    for (const char* other : {"missing.ttf", "Arial", "../fonts/DejaVuSans.ttf"}) {
        label->setFontName(other);
        EXPECT_EQ(label->getFontPath(), "") << other;
        // The name stays as given even when no file is found for it.
        EXPECT_EQ(label->getFontName(), other);
    }
}

TEST_F(TextTest, MeasuresARealFontWithTheHeadlessProvider) {
    FileUtils::getInstance()->setResourceRoot(sourceDir() + "/resources");
    const std::string font = FileUtils::getInstance()->fullPathForFilename("fonts/DejaVuSans.ttf");
    // Replaces the fixture's fake provider. "Arial" is not a file, so the labels below use the
    // font handed over here as the default.
    setResourceProvider(std::make_unique<SdlResourceProvider>(font));
    Text* one = Text::create("W", "Arial", 30);
    Text* two = Text::create("W W", "Arial", 30);
    EXPECT_GT(one->getContentSize().width, 10.0f);
    // Strictly more than twice, because the space between the two letters has a width too.
    EXPECT_GT(two->getContentSize().width, 2 * one->getContentSize().width);
    EXPECT_GE(one->getContentSize().height, 30.0f);
    // Twice the pixels in a resolution set of factor 2, the same design size.
    director()->setContentScaleFactor(2.0f);
    Text* sharp = Text::create("W W", "Arial", 30);
    EXPECT_NEAR(sharp->getContentSize().width, two->getContentSize().width, 3.0f);  // hinting
    // Wrapping at the width of one word.
    two->setTextAreaSize({one->getContentSize().width + 1, 0});
    EXPECT_EQ(two->lines().size(), 2u);
}

}  // namespace
}  // namespace engine::test

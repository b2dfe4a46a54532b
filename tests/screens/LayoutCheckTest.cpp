// Every shipped layout loads, and says only what the screens understand: colour tags 1, 2 or
// 3 (or none, for white), custom properties made of the known markers and a font size. The
// layouts' titles and the fonts of their numbers read right.
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Widget.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/BitmapFont.h"
#include "engine/ui/LayoutLoader.h"
#include "tests/screens/ScreenFixture.h"
#include "ui/Utilities.h"

namespace {

class LayoutCheckTest : public ScreenFixture {};

bool isNumber(const std::string& word) {
    std::istringstream in(word);
    double value = 0.0;
    in >> value;
    return !in.fail() && in.eof() && value > 0.0;
}

// Words split at white space and commas: each a marker or a number.
std::string badCustomProperty(const std::string& text) {
    std::string spaced = text;
    for (char& c : spaced) {
        if (c == ',' || c == ';') {
            c = ' ';
        }
    }
    std::istringstream words(spaced);
    std::string word;
    while (words >> word) {
        if (word != "doNotAdapt" && word != "multiline" && !isNumber(word)) {
            return word;
        }
    }
    return {};
}

TEST_F(LayoutCheckTest, EveryLayoutLoadsWithKnownTagsAndMarkers) {
    const std::filesystem::path folder =
        std::filesystem::path(engine::FileUtils::getInstance()->getResourceRoot()) /
        "quorvoScenes/res";
    int layouts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".csb") {
            continue;
        }
        ++layouts;
        const std::string file = entry.path().filename().string();
        engine::Node* root = engine::LayoutLoader::createNode(file);
        ASSERT_NE(root, nullptr) << file << " does not load";
        Utilities::callFunctionOnChildren(
            root,
            [&file](engine::Node* node) {
                const int tag = node->getTag();
                EXPECT_TRUE(tag == -1 || (tag >= 1 && tag <= 3))
                    << file << ": " << node->getName() << " has tag " << tag;
                const std::string bad = badCustomProperty(Utilities::getStringObjectData(node));
                EXPECT_TRUE(bad.empty())
                    << file << ": " << node->getName() << " has the unknown marker " << bad;
            },
            true);
    }
    EXPECT_GT(layouts, 0) << "no layouts in " << folder;
}

// A title that is the only thing in its bar sits on the screen's middle, not on the middle of
// the room the back button leaves.
TEST_F(LayoutCheckTest, LoneTitlesAreCentredOnTheScreen) {
    const struct {
        const char* screen;
        const char* title;
    } titles[] = {{"options", "Text_Titulo"}, {"stuff", "Text_Stuff"}};
    for (const ScreenShape& shape : kScreenShapes) {
        for (const char* language : kLanguages) {
            for (const auto& t : titles) {
                launch(shape, language);
                ASSERT_NE(open(t.screen), nullptr) << t.screen;
                const engine::Node* title = node(t.title);
                const engine::Size size = title->getContentSize();
                ASSERT_GT(size.width, 0.0f) << t.title;
                const float centre =
                    title->convertToWorldSpace({size.width / 2, size.height / 2}).x;
                const float middle = engine::Director::getInstance()->getVisibleSize().width / 2;
                EXPECT_NEAR(centre, middle, 1.0f)
                    << t.screen << " at " << shape.name << " in " << language;
            }
        }
    }
}

// Counters and clocks in the digital face keep their width as they count, and a narrow digit
// sits in the middle of its room: "291" and "00:10" read without a gap after the "1".
TEST_F(LayoutCheckTest, DigitalDigitsShareOneAdvanceWithTheirInkCentred) {
    for (const char* set : {"Width_320px", "Width_640px", "Width_768px", "Width_1536px"}) {
        const std::string name = std::string("fonts/") + set + "/digit_72.fnt";
        const auto text = engine::FileUtils::getInstance()->getStringFromFile(name);
        ASSERT_TRUE(text.has_value()) << name;
        std::string error;
        const auto font = engine::BitmapFont::parse(*text, name, &error);
        ASSERT_TRUE(font.has_value()) << error;
        const engine::BitmapGlyph* zero = font->glyph(U'0');
        ASSERT_NE(zero, nullptr) << name;
        for (char32_t digit = U'0'; digit <= U'9'; ++digit) {
            const engine::BitmapGlyph* g = font->glyph(digit);
            ASSERT_NE(g, nullptr) << name << " " << static_cast<char>(digit);
            EXPECT_EQ(g->xAdvance, zero->xAdvance) << name << " " << static_cast<char>(digit);
            // The box's centre, borders included, is the ink's: within a pixel of the middle.
            EXPECT_NEAR(g->xOffset + g->width / 2.0, g->xAdvance / 2.0, 1.0)
                << name << " " << static_cast<char>(digit);
        }
    }
}

}  // namespace

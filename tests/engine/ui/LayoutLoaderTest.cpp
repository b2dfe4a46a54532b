#include "engine/ui/LayoutLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ui/BitmapText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTest.h"

namespace engine::test {
namespace {

class LayoutLoaderTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        LayoutLoader::setCustomPropertyHook([this](Node* node, const std::string& text) {
            hooked.emplace_back(node->getName(), text);
        });
    }
    std::vector<std::pair<std::string, std::string>> hooked;
};

TEST_F(LayoutLoaderTest, LoadsEveryWidgetKindWithItsProperties) {
    Node* root = LayoutLoader::createNode("AllWidgets.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->kindName(), "Node");
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(root->getContentSize(), Size(640, 1136));
    EXPECT_TRUE(root->isCascadeColorEnabled());  // everything the loader makes cascades

    // Children in z order: the button (-1) first, the box (2) last.
    std::vector<std::string> names;
    for (const Node* child : root->getChildren()) {
        names.push_back(child->getName());
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Button_Play", "ScrollView", "Node_Plain", "Panel_Box"}));

    auto* box = dynamic_cast<Panel*>(root->getChildByName("Panel_Box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTag(), 1);
    EXPECT_EQ(box->getPosition(), Vec2(20, 30));
    EXPECT_EQ(box->getContentSize(), Size(300, 200));
    EXPECT_EQ(box->getAnchorPoint(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(box->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(box->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(box->getRotation(), 15.0f);
    EXPECT_EQ(box->getColor(), Color3B(200, 100, 50));
    EXPECT_EQ(box->getOpacity(), 128);
    EXPECT_EQ(box->getLocalZOrder(), 2);
    EXPECT_EQ(box->getBackGroundColorType(), Panel::BackGroundColorType::SOLID);
    EXPECT_EQ(box->getBackGroundColor(), Color3B(25, 25, 25));
    EXPECT_EQ(box->getBackGroundColorOpacity(), 170);
    EXPECT_TRUE(box->isClippingEnabled());
    EXPECT_TRUE(box->isTouchEnabled());
    EXPECT_FALSE(box->isSwallowTouches());
    EXPECT_EQ(box->getCustomProperty(), "doNotAdapt");

    auto* image = dynamic_cast<Image*>(box->getChildByName("Image_Pic"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getContentSize(), Size(40, 20));
    EXPECT_EQ(image->getPosition(), Vec2(150, 100));
    EXPECT_EQ(image->getAnchorPoint(), Vec2(0.5f, 0.5f));  // the kind's default

    auto* text = dynamic_cast<Text*>(box->getChildByName("Text_Caption"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Hello");
    EXPECT_EQ(text->getFontName(), "Caption.ttf");
    EXPECT_FLOAT_EQ(text->getFontSize(), 30.0f);
    EXPECT_EQ(text->getTextColor(), Color4B(73, 164, 226, 200));
    EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(text->getTextVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_EQ(text->getContentSize(), Size(200, 80));
    EXPECT_EQ(text->getTag(), 2);

    auto* digits = dynamic_cast<BitmapText*>(box->getChildByName("BitmapText_Digits"));
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->getLineCount(), 2u);  // "ab a" wrapped at 12
    EXPECT_EQ(digits->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_TRUE(digits->isCascadeColorEnabled());
    EXPECT_TRUE(digits->isCascadeOpacityEnabled());

    auto* list = dynamic_cast<ScrollView*>(root->getChildByName("ScrollView"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getInnerContainerSize(), Size(400, 1200));
    EXPECT_EQ(list->getDirection(), ScrollView::Direction::VERTICAL);
    Node* level = list->getInnerContainer()->getChildByName("PanelLevel");
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->isVisible());
    EXPECT_FALSE(static_cast<Widget*>(level)->isEnabled());

    auto* button = dynamic_cast<Button*>(root->getChildByName("Button_Play"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), Size(40, 20));
    EXPECT_EQ(button->getPressedPicture().file, "tiny.png");

    Node* plain = root->getChildByName("Node_Plain");
    EXPECT_FALSE(plain->isCascadeColorEnabled());
    EXPECT_FALSE(plain->isCascadeOpacityEnabled());

    // Every node's custom property reaches the hook, in depth-first pre-order.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"root", ""},
        {"Panel_Box", "doNotAdapt"},
        {"Image_Pic", ""},
        {"Text_Caption", "150"},
        {"BitmapText_Digits", "multiline"},
        {"ScrollView", ""},
        {"PanelLevel", ""},
        {"Button_Play", ""},
        {"Node_Plain", ""},
    };
    EXPECT_EQ(hooked, expected);
}

TEST_F(LayoutLoaderTest, AMissingFileGivesNoNodeSilently) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LayoutLoader::createNode("Missing.csb"), nullptr);
    EXPECT_EQ(LayoutLoader::createNode("../fixtures/AllWidgets.csb"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(hooked.empty());
}

std::string layout(const std::string& root) {
    return "{\"version\": 1, \"root\": " + root + "}";
}

TEST_F(LayoutLoaderTest, AMalformedFileGivesOneLineNamingTheNodeAndLoadsNothing) {
    struct Case {
        std::string json;
        std::string error;
    };
    const std::string answers =
        R"({"type": "Panel", "name": "root", "children": [{"type": "Panel",
            "name": "Panel_Answers", "children": [{"type": "Panel", "name": "Panel_1", )";
    const Case cases[] = {
        {layout(answers + R"("tag": "1"}]}]})"),
         R"(Game.csb: root/Panel_Answers/Panel_1: "tag" must be an integer)"},
        {layout(answers + R"("opacity": 300}]}]})"),
         R"(Game.csb: root/Panel_Answers/Panel_1: "opacity" must be an integer from 0 to 255)"},
        {layout(answers + R"("color": [1, 2]}]}]})"),
         R"(Game.csb: root/Panel_Answers/Panel_1: "color" must be [r, g, b] with integers from 0 to 255)"},
        {layout(answers + R"("position": ["a", 1]}]}]})"),
         R"(Game.csb: root/Panel_Answers/Panel_1: "position" must be an array of 2 numbers from -1e+06 to 1e+06)"},
        {layout(answers + R"("postion": [1, 1]}]}]})"),
         R"(Game.csb: root/Panel_Answers/Panel_1: unknown field "postion" for a Panel)"},
        {layout(answers + R"("file": "a.png"}]}]})"),
         R"(Game.csb: root/Panel_Answers/Panel_1: unknown field "file" for a Panel)"},
        {layout(answers + R"("tag": 1, "tag": 2}]}]})"),
         R"(Game.csb: root/Panel_Answers/Panel_1: field "tag" given twice)"},
        {layout(answers + R"("children": {}}]}]})"),
         R"(Game.csb: root/Panel_Answers/Panel_1: "children" must be an array)"},
        {layout(answers + R"("children": [3]}]}]})"),
         R"(Game.csb: root/Panel_Answers/Panel_1/[0]: a node must be an object, found number)"},
        {layout(answers + R"("children": [{"name": "x"}]}]}]})"),
         R"(Game.csb: root/Panel_Answers/Panel_1/x: missing "type")"},
        {layout(R"({"type": "Sprite"})"),
         R"(Game.csb: (root): "type" must be one of "Node", "Panel", "Image", "Text", "BitmapText", "ScrollView", "Button")"},
        {layout(R"({"type": "Image", "name": "Img", "file": "../../etc/passwd"})"),
         R"(Game.csb: Img: "file" must be a file name inside the resources (no "..", not absolute))"},
        {layout(R"({"type": "Image", "file": "/etc/passwd"})"),
         R"(Game.csb: (root): "file" must be a file name inside the resources (no "..", not absolute))"},
        {layout(R"({"type": "Text", "size": [1, 1]})"),
         R"(Game.csb: (root): unknown field "size" for a Text)"},
        {layout(R"({"type": "Text", "fontSize": 0})"),
         R"(Game.csb: (root): "fontSize" must be a number from 1 to 1000)"},
        {layout(R"({"type": "Node", "enabled": false})"),
         R"(Game.csb: (root): unknown field "enabled" for a Node)"},
        {layout(R"({"type": "Panel", "scale": "big"})"),
         R"(Game.csb: (root): "scale" must be a number or [sx, sy], each from -10000 to 10000)"},
        {layout(R"({"type": "ScrollView", "direction": "diagonal"})"),
         R"(Game.csb: (root): "direction" must be one of "vertical", "horizontal", "both", "none")"},
        {layout(R"({"type": "BitmapText", "hAlign": "middle"})"),
         R"(Game.csb: (root): "hAlign" must be one of "left", "center", "right")"},
        {layout(R"({"type": "Panel", "name": "a\nb", "tag": true})"),
         R"(Game.csb: a?b: "tag" must be an integer)"},
        {R"({"root": {"type": "Node"}, "version": 2})",
         R"(Game.csb: "version" must be an integer from 1 to 1)"},
        {R"({"version": 1})", R"(Game.csb: missing "root")"},
        {R"({"version": 1, "root": {"type": "Node"}, "extra": 1})",
         R"(Game.csb: unknown field "extra")"},
        {R"([])", R"(Game.csb: the file must hold one JSON object)"},
        {R"({"version": 1, "root": )", R"(Game.csb: line 1, column 24: Invalid value.)"},
        {"\xEF\xBB\xBF{\"version\": 1, \"root\": {\"type\": \"Node\", \"name\": \"\xFF\"}}",
         R"(Game.csb: line 1, column 53: Invalid encoding in string.)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(LayoutLoader::createNodeFromString(c.json, "Game.csb", &error), nullptr)
            << c.json;
        EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(hooked.empty());  // nothing of a bad file reaches the game
}

TEST_F(LayoutLoaderTest, NestingIsLimited) {
    auto nested = [](int depth) {
        std::string json;
        for (int i = 0; i < depth; ++i) {
            json += R"({"type": "Node", "children": [)";
        }
        json += R"({"type": "Node"})";
        for (int i = 0; i < depth; ++i) {
            json += "]}";
        }
        return layout(json);
    };
    std::string error;
    EXPECT_NE(LayoutLoader::createNodeFromString(nested(LayoutLoader::kMaxNodeDepth - 1), "a.csb",
                                                 &error),
              nullptr)
        << error;
    EXPECT_EQ(
        LayoutLoader::createNodeFromString(nested(LayoutLoader::kMaxNodeDepth), "a.csb", &error),
        nullptr);
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
}

TEST_F(LayoutLoaderTest, TheDocumentedExampleLoads) {
    const std::string example = jsonExample("layout-format.md", "## A complete example");
    ASSERT_FALSE(example.empty());
    std::string error;
    Node* root = LayoutLoader::createNodeFromString(example, "Example.csb", &error);
    ASSERT_NE(root, nullptr) << error;
    auto* list = dynamic_cast<ScrollView*>(root->getChildByName("ScrollView"));
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->getInnerContainer()->getChildByName("PanelLevel"), nullptr);
    EXPECT_EQ(hooked.size(), 14u);
}

TEST_F(LayoutLoaderTest, ABadFilePrintsItsLineOnce) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LayoutLoader::createNode("Bad.csb"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Bad.csb: root/Panel_Answers/Panel_1: \"tag\" must be an integer\n");
    EXPECT_TRUE(hooked.empty());
}

}  // namespace
}  // namespace engine::test

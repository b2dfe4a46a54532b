/*
 * Loads JSON layouts from files and from strings and compares three results: the node tree, the
 * error line and the calls of the custom property hook. A successful load reports its nodes to the
 * hook in file order; a failed one must return null and report none, so no part of a bad layout is
 * ever seen. createNode reads a resource and prints its error to stderr, while
 * createNodeFromString takes the text plus a name for messages and hands the error back in a
 * string. Includes run through the same checks, with each file on the way adding its name to the
 * message.
 */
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
#include "tests/support/TempDir.h"

namespace engine::test {
namespace {

// Fixture that records the hook calls of each load, so that tests can check their order and also
// their absence.
class LayoutLoaderTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // The hook belongs to LayoutLoader as a whole and not to one load, and it captures this
        // fixture, so each test installs its own before loading anything.
        LayoutLoader::setCustomPropertyHook([this](Node* node, const std::string& text) {
            hooked.emplace_back(node->getName(), text);
        });
    }
    // Name and text of each reported node in call order. Repeated names stay separate entries,
    // which the include tests rely on.
    std::vector<std::pair<std::string, std::string>> hooked;
};

// One file holds an example of the widget kinds, and its tree is checked node by node. The casts
// check that a node has the right kind as well as the right name.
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
    // The hook list at the end of this test has Panel_Box before Button_Play, so this order comes
    // from sorting by z and not from the file.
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
    // The text colour is a property of its own with its own alpha, apart from the node's colour
    // and opacity.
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
    // Children written under a ScrollView land in its inner container, so that is where they must
    // be looked up.
    Node* level = list->getInnerContainer()->getChildByName("PanelLevel");
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->isVisible());
    // Visible and enabled are separate flags, so both are checked. isEnabled belongs to Widget,
    // hence the cast from Node.
    EXPECT_FALSE(static_cast<Widget*>(level)->isEnabled());

    auto* button = dynamic_cast<Button*>(root->getChildByName("Button_Play"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), Size(40, 20));
    EXPECT_EQ(button->getPressedPicture().file, "tiny.png");

    Node* plain = root->getChildByName("Node_Plain");
    // The root above cascades and this node doesn't, so cascading can be switched off for a single
    // node.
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
    // The order is that of the file, not of z: Button_Play has the lowest z but comes after
    // ScrollView. Nodes without a custom property are reported too, with an empty text.
    EXPECT_EQ(hooked, expected);
}

// A missing file is not an error to report: the result is null and stderr stays empty, unlike for
// a file that exists but is malformed. A name that climbs out of the resources counts as missing
// too.
TEST_F(LayoutLoaderTest, AMissingFileGivesNoNodeSilently) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LayoutLoader::createNode("Missing.csb"), nullptr);
    EXPECT_EQ(LayoutLoader::createNode("../fixtures/AllWidgets.csb"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(hooked.empty());
}

// Wraps a root node in the outer object the loader expects. The text is pasted in as it is, so a
// broken root gives a broken file.
std::string layout(const std::string& root) {
    return "{\"version\": 1, \"root\": " + root + "}";
}

// An error reads as file name, path of node names, then the problem. The whole text is compared,
// so rewording a loader message means changing this table too.
TEST_F(LayoutLoaderTest, AMalformedFileGivesOneLineNamingTheNodeAndLoadsNothing) {
    struct Case {
        std::string json;
        std::string error;
    };
    // Left open inside Panel_1, right after a comma. Each case adds at least one field and then
    // closes the object, its array, Panel_Answers, its array and the root with }]}]}.
    const std::string answers =
        R"({"type": "Panel", "name": "root", "children": [{"type": "Panel",
            "name": "Panel_Answers", "children": [{"type": "Panel", "name": "Panel_1", )";
    // A node without a name appears in the path by its index, such as [0] for the first child, and
    // an unnamed root as (root). Control characters in a name are escaped, so a line break becomes
    // \x0a and the message stays on one line.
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
         R"(Game.csb: (root): "type" must be one of "Node", "Panel", "Image", "Text", "BitmapText", "ScrollView", "Button", "Include")"},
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
        {layout(R"({"type": "Panel", "capInsets": [1, 2, 3]})"),
         R"(Game.csb: (root): "capInsets" must be an array of 4 numbers from 0 to 1e+06)"},
        {layout(R"({"type": "Image", "capInsets": [1, 2, -3, 4]})"),
         R"(Game.csb: (root): "capInsets" must be an array of 4 numbers from 0 to 1e+06)"},
        {layout(
             R"({"type": "ScrollView", "capInsets": [30, 30, 30, "30"], "backgroundImage": "a.png"})"),
         R"(Game.csb: (root): "capInsets" must be an array of 4 numbers from 0 to 1e+06)"},
        {layout(R"({"type": "Panel", "capInsets": [30, 30, 30, 30]})"),
         R"(Game.csb: (root): "capInsets" needs a "backgroundImage")"},
        {layout(R"({"type": "Panel", "backgroundImage": "../panel.png"})"),
         R"(Game.csb: (root): "backgroundImage" must be a file name inside the resources (no "..", not absolute))"},
        {layout(R"({"type": "Text", "capInsets": [1, 1, 1, 1]})"),
         R"(Game.csb: (root): unknown field "capInsets" for a Text)"},
        {layout(R"({"type": "Node", "backgroundImage": "tiny.png"})"),
         R"(Game.csb: (root): unknown field "backgroundImage" for a Node)"},
        {layout(R"({"type": "Panel", "name": "a\nb", "tag": true})"),
         R"(Game.csb: a\x0ab: "tag" must be an integer)"},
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
        // Fresh for each case, so a message left by the previous one can't satisfy the check.
        std::string error;
        EXPECT_EQ(LayoutLoader::createNodeFromString(c.json, "Game.csb", &error), nullptr)
            << c.json;
        // Syntax errors give a column instead of a node path. The text that stops after "root": is
        // 23 characters long, so the missing value is reported at column 24. In the last case 49
        // characters and the three bytes of the byte order mark come before the bad byte, which
        // makes column 53.
        EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(hooked.empty());  // nothing of a bad file reaches the game
}

// Card.csb: a rounded tag-1 panel "Panel_Card" at (10, 20), 200 x 120, opacity 200, z 3,
// custom property "card", holding an image and a label.
TEST_F(LayoutLoaderTest, AnIncludeInsertsTheRootOfAnotherFileWithItsOverrides) {
    const std::string json = layout(R"({"type": "Node", "name": "root", "children": [
        {"type": "Panel", "name": "Panel_Top", "children": [
          {"type": "Image", "name": "Image_Title", "zOrder": 0},
          {"type": "Include", "file": "Card.csb", "name": "Panel_Atras", "position": [30, 40],
           "anchor": [0.5, 0.5], "scale": [2, 0.5], "rotation": 90, "visible": false,
           "zOrder": -1, "opacity": 100, "tag": 3, "customProperty": "doNotAdapt"}
        ]},
        {"type": "Include", "file": "Card.csb"}
      ]})");
    std::string error;
    Node* root = LayoutLoader::createNodeFromString(json, "Game.csb", &error);
    ASSERT_NE(root, nullptr) << error;

    Node* top = root->getChildByName("Panel_Top");
    ASSERT_NE(top, nullptr);
    // In place of the Include, sorted by its own z order.
    ASSERT_EQ(top->getChildren().size(), 2u);
    // First although the file writes it second: the Include's z order of -1 sorts it before
    // Image_Title at 0.
    auto* back = dynamic_cast<Panel*>(top->getChildren()[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getName(), "Panel_Atras");
    EXPECT_EQ(back->getPosition(), Vec2(30, 40));
    EXPECT_EQ(back->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(back->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(back->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(back->getRotation(), 90.0f);
    EXPECT_FALSE(back->isVisible());
    EXPECT_EQ(back->getLocalZOrder(), -1);
    // An override replaces the file's value and is not multiplied with it: the card's own opacity
    // is 200.
    EXPECT_EQ(back->getOpacity(), 100);
    EXPECT_EQ(back->getTag(), 3);
    EXPECT_EQ(back->getCustomProperty(), "doNotAdapt");
    // What the Include does not say stays the file's own.
    EXPECT_EQ(back->getContentSize(), Size(200, 120));
    EXPECT_TRUE(back->isTouchEnabled());
    EXPECT_EQ(back->getBackGroundColorType(), Panel::BackGroundColorType::SOLID);
    EXPECT_EQ(back->getBackGroundImage().file, "tiny.png");
    EXPECT_EQ(back->getBackGroundImageCapInsets(), (CapInsets{16, 8, 16, 24}));
    EXPECT_EQ(back->getBackGroundColorOpacity(), 128);
    auto* icon = dynamic_cast<Image*>(back->getChildByName("Image_Icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getContentSize(), Size(80, 40));
    EXPECT_EQ(icon->getCapInsets(), (CapInsets{4, 4, 4, 4}));
    EXPECT_EQ(icon->getTag(), 2);  // overrides touch the included root only

    // The second Include gives only a file, so the card keeps its own name, position, tag and the
    // rest. It also shows that the overrides of the first Include did not stick to the file.
    auto* plain = dynamic_cast<Panel*>(root->getChildByName("Panel_Card"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getPosition(), Vec2(10, 20));
    EXPECT_EQ(plain->getTag(), 1);
    EXPECT_EQ(plain->getOpacity(), 200);
    EXPECT_EQ(plain->getLocalZOrder(), 3);
    EXPECT_TRUE(plain->isVisible());
    EXPECT_EQ(plain->getCustomProperty(), "card");
    EXPECT_NE(plain->getChildByName("Text_Caption"), nullptr);

    // The hook sees included nodes in place, in pre-order, with the overriding text.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"root", ""},
        {"Panel_Top", ""},
        {"Image_Title", ""},
        {"Panel_Atras", "doNotAdapt"},
        {"Image_Icon", ""},
        {"Text_Caption", "caption"},
        {"Panel_Card", "card"},
        {"Image_Icon", ""},
        {"Text_Caption", "caption"},
    };
    // Card.csb is included twice, and each time its nodes are built and reported anew. Panel_Atras
    // comes after Image_Title here, in file order, although it sorts before it by z.
    EXPECT_EQ(hooked, expected);
}

// An error inside an included file is wrapped once per level: the path of the Include in the outer
// file, the included file's name, then the path inside that file.
TEST_F(LayoutLoaderTest, ABadIncludeIsOneLineNamingTheFileAndTheNode) {
    struct Case {
        std::string include;
        std::string error;
    };
    // The Include under test is named Panel_Top and sits below the root, so each expected message
    // starts with this path.
    const std::string at = "Game.csb: root/Panel_Top: ";
    // The cycle is found when CycleA.csb comes up for the second time, and the message lists the
    // whole chain from the top file. The cases after the missing "file" ones name Card.csb, which
    // loads elsewhere in these tests, so they fail on the other field and not on the file.
    const Case cases[] = {
        {R"("file": "Nope.csb")", at + R"(include "Nope.csb": no such file)"},
        {R"("file": "Bad.csb")",
         at + R"(include "Bad.csb": root/Panel_Answers/Panel_1: "tag" must be an integer)"},
        {R"("file": "CycleA.csb")",
         at + R"(include "CycleA.csb": root/Node_B: include "CycleB.csb": root/Node_Holder/[0]: )"
              R"(include "CycleA.csb": an include cycle: Game.csb -> CycleA.csb -> CycleB.csb -> )"
              R"(CycleA.csb)"},
        {R"("file": "../res/Card.csb")",
         at + R"("file" must be a file name inside the resources (no "..", not absolute))"},
        {R"("file": "/etc/passwd")",
         at + R"("file" must be a file name inside the resources (no "..", not absolute))"},
        {R"("position": [1, 2])", at + R"(an Include needs a "file")"},
        {R"("file": "")", at + R"(an Include needs a "file")"},
        {R"("file": "Card.csb", "children": [])", at + "an Include cannot have children"},
        {R"("file": "Card.csb", "size": [1, 1])", at + R"(unknown field "size" for an Include)"},
        {R"("file": "Card.csb", "color": [1, 1, 1])",
         at + R"(unknown field "color" for an Include)"},
        {R"("file": "Card.csb", "tag": "1")", at + R"("tag" must be an integer)"},
        {R"("file": "Card.csb", "opacity": 256)",
         at + R"("opacity" must be an integer from 0 to 255)"},
        {R"("file": "Card.csb", "file": "Card.csb")", at + R"(field "file" given twice)"},
    };
    for (const Case& c : cases) {
        // The case's fields are pasted in after type and name, which is why a case can repeat
        // "file" to provoke the duplicate error.
        const std::string json =
            layout(R"({"type": "Node", "name": "root", "children": [{"type": "Include", )"
                   R"("name": "Panel_Top", )" +
                   c.include + "}]}");
        std::string error;
        EXPECT_EQ(LayoutLoader::createNodeFromString(json, "Game.csb", &error), nullptr)
            << c.include;
        EXPECT_EQ(error, c.error);
    }
    EXPECT_TRUE(hooked.empty());

    // From a file: the cycle is seen at the first file again.
    testing::internal::CaptureStderr();
    // Loaded from disk, CycleA.csb is itself the start of the chain, so the chain is one file
    // shorter than with Game.csb on top.
    EXPECT_EQ(LayoutLoader::createNode("CycleA.csb"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CycleA.csb: root/Node_B: include \"CycleB.csb\": root/Node_Holder/[0]: include "
              "\"CycleA.csb\": an include cycle: CycleA.csb -> CycleB.csb -> CycleA.csb\n");
}

// Three limits are tested on both sides of the boundary: levels of includes, levels of nodes
// across files, and the total bytes of included files.
TEST_F(LayoutLoaderTest, IncludesAreLimitedInDepthSizeAndNesting) {
    TempDir dir;
    // Makes the files written below reachable by bare name, the only form an Include accepts for
    // them since absolute paths are refused.
    FileUtils::getInstance()->addSearchPath(dir.str());
    // A layout whose root is itself an Include, so a chain of such files adds include levels
    // without adding node levels.
    auto includeOf = [](const std::string& file) {
        return layout(R"({"type": "Include", "file": ")" + file + R"("})");
    };
    // Chain_0 includes Chain_1 ... Chain_9, a plain node.
    for (int i = 0; i < 9; ++i) {
        // Each file includes the next one, so the entry point chosen below decides how deep the
        // chain goes.
        dir.write("Chain_" + std::to_string(i) + ".csb",
                  includeOf("Chain_" + std::to_string(i + 1) + ".csb"));
    }
    dir.write("Chain_9.csb", layout(R"({"type": "Node", "name": "end"})"));
    std::string error;
    // Top to Chain_2 is the first level and Chain_8 to Chain_9 the eighth, which is still allowed.
    // Starting at Chain_1 adds a ninth.
    Node* end = LayoutLoader::createNodeFromString(includeOf("Chain_2.csb"), "Top.csb", &error);
    ASSERT_NE(end, nullptr) << error;  // eight levels of includes
    EXPECT_EQ(end->getName(), "end");
    EXPECT_EQ(LayoutLoader::createNodeFromString(includeOf("Chain_1.csb"), "Top.csb", &error),
              nullptr);
    // Every level puts its own "include" in front, so the last one found is the innermost. The
    // space in the search text keeps it from matching the word "includes" further on.
    EXPECT_EQ(error.substr(error.rfind("include ")),
              "include \"Chain_9.csb\": includes nested deeper than 8 levels");

    // Included nodes count towards the nesting of nodes.
    dir.write("Two.csb", layout(R"({"type": "Node", "children": [{"type": "Node"}]})"));
    // Puts the Include at the given level by wrapping it in depth - 1 nodes. The root of Two.csb
    // takes that level and its child the next one.
    auto nestedInclude = [](int depth) {
        std::string json;
        for (int i = 1; i < depth; ++i) {
            json += R"({"type": "Node", "children": [)";
        }
        json += R"({"type": "Include", "file": "Two.csb"})";
        for (int i = 1; i < depth; ++i) {
            json += "]}";
        }
        return layout(json);
    };
    // With 63 the child of the included root is at level 64, the last one allowed; with 64 it
    // would be at level 65.
    EXPECT_NE(LayoutLoader::createNodeFromString(nestedInclude(LayoutLoader::kMaxNodeDepth - 1),
                                                 "Top.csb", &error),
              nullptr)
        << error;
    EXPECT_EQ(LayoutLoader::createNodeFromString(nestedInclude(LayoutLoader::kMaxNodeDepth),
                                                 "Top.csb", &error),
              nullptr);
    // The path after the file name is counted from the included file's own root, although the
    // depth was counted from the top.
    EXPECT_NE(error.find(R"(include "Two.csb": (root)/[0]: nodes nested deeper than 64 levels)"),
              std::string::npos)
        << error;

    // A file included again and again counts every time.
    const std::string padding(LayoutLoader::kMaxIncludedBytes / 4 - 100, ' ');
    dir.write("Big.csb", layout(R"({"type": "Node"})") + padding);
    auto includes = [](int count) {
        std::string children;
        for (int i = 0; i < count; ++i) {
            children +=
                std::string(i == 0 ? "" : ", ") + R"({"type": "Include", "file": "Big.csb"})";
        }
        return layout(R"({"type": "Node", "children": [)" + children + "]}");
    };
    // Four copies add up to 4194064 bytes, just under the limit of 4194304. A fifth goes over it,
    // although it is the same file again.
    ASSERT_NE(LayoutLoader::createNodeFromString(includes(4), "Top.csb", &error), nullptr) << error;
    EXPECT_EQ(LayoutLoader::createNodeFromString(includes(5), "Top.csb", &error), nullptr);
    // The index names the Include that crossed the limit, which is the fifth child.
    EXPECT_EQ(error,
              "Top.csb: (root)/[4]: include \"Big.csb\": the included files add up to "
              "more than 4194304 bytes");

    // A file that is not JSON says where, without its name twice.
    dir.write("Torn.csb", R"({"version": 1, "root": )");
    EXPECT_EQ(LayoutLoader::createNodeFromString(includeOf("Torn.csb"), "Top.csb", &error),
              nullptr);
    EXPECT_EQ(error, "Top.csb: (root): include \"Torn.csb\": line 1, column 24: Invalid value.");
}

TEST_F(LayoutLoaderTest, NestingIsLimited) {
    // Builds depth nodes around one innermost node, so the tree has depth + 1 levels. That is why
    // kMaxNodeDepth - 1 still loads and kMaxNodeDepth doesn't.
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
    // Only part of the message is compared, as the path in front of it runs through all the nested
    // nodes.
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
}

// The game's own layouts and pictures, for the shared parts.
void addGameResources() {
    // The layouts name their pictures, fonts and included files without a directory, so each of
    // these directories has to be a search path before the first load.
    FileUtils* files = FileUtils::getInstance();
    files->addSearchPath(sourceDir() + "/resources/quorvoScenes/res");
    files->addSearchPath(sourceDir() + "/resources/images/Width_640px");
    files->addSearchPath(sourceDir() + "/resources/fonts/Width_640px");
}

// Takes the example out of the format's documentation and loads it, so the text and the loader
// can't drift apart unnoticed.
TEST_F(LayoutLoaderTest, TheDocumentedExampleLoads) {
    addGameResources();
    const std::string example = jsonExample("layout-format.md", "## A complete example");
    // Stops with a clear failure when no example was found under that heading, instead of a parse
    // error further down.
    ASSERT_FALSE(example.empty());
    std::string error;
    Node* root = LayoutLoader::createNodeFromString(example, "Example.csb", &error);
    ASSERT_NE(root, nullptr) << error;
    auto* list = dynamic_cast<ScrollView*>(root->getChildByName("ScrollView"));
    ASSERT_NE(list, nullptr);
    auto* level = dynamic_cast<Panel*>(list->getInnerContainer()->getChildByName("PanelLevel"));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getBackGroundImage().file, "panel_redondeado.png");
    EXPECT_FALSE(level->getBackGroundImage().empty());
    auto* back = dynamic_cast<Panel*>(root->getChildByName("Panel_Atras"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getPosition(), Vec2(32, 1024));
    EXPECT_NE(root->getChildByName("Panel_Tutorial"), nullptr);
    // The hook runs once per node, those of included files among them, so this is the size of the
    // whole tree. Adding a node to the example or to a part it includes changes the number.
    EXPECT_EQ(hooked.size(), 18u);
}

// Pins the names, tags, sizes and flags of the layouts that others include. A change to one of
// these files shows up here before it reaches the layouts that share it.
TEST_F(LayoutLoaderTest, TheSharedPartsLoadAsDesigned) {
    addGameResources();
    // Holds a reference for the whole test, while the typed pointer below only looks at the same
    // node.
    RefPtr<Node> holder = LayoutLoader::createNode("BackButton.csb");
    auto* back = dynamic_cast<Panel*>(holder.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getName(), "Panel_Atras");
    EXPECT_EQ(back->getContentSize(), Size(112, 96));
    EXPECT_EQ(back->getTag(), 1);
    EXPECT_TRUE(back->isTouchEnabled());
    EXPECT_EQ(back->getBackGroundColorType(), Panel::BackGroundColorType::SOLID);
    EXPECT_FALSE(back->getBackGroundImage().empty());
    EXPECT_EQ(back->getBackGroundImageCapInsets(), (CapInsets{32, 32, 32, 32}));
    Node* arrow = back->getChildByName("Panel_Icono_Atras")->getChildByName("Image_Atras");
    ASSERT_NE(dynamic_cast<Image*>(arrow), nullptr);
    EXPECT_EQ(arrow->getTag(), 2);
    EXPECT_EQ(arrow->getContentSize(), Size(56, 56));
    auto* caption = dynamic_cast<BitmapText*>(
        back->getChildByName("Panel_Texto_Atras")->getChildByName("Text_Atras"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getString(), "Back");
    EXPECT_EQ(caption->getTag(), 2);
    // A custom property is plain text even when it looks like a number; the loader passes it on
    // without reading it.
    EXPECT_EQ(caption->getCustomProperty(), "26");

    // Held separately, because this is the root of a second tree that has nothing to do with the
    // first.
    RefPtr<Node> backdropHolder = LayoutLoader::createNode("TutorialBackdrop.csb");
    auto* backdrop = dynamic_cast<Panel*>(backdropHolder.get());
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getName(), "Panel_Tutorial");
    EXPECT_EQ(backdrop->getContentSize(), Size(640, 1136));
    EXPECT_EQ(backdrop->getTag(), 3);
    EXPECT_EQ(backdrop->getBackGroundColor(), Color3B(0, 0, 0));
    EXPECT_EQ(backdrop->getOpacity(), 0);
    // The backdrop loads hidden, disabled and with opacity 0, yet stays touch-enabled. The flags
    // are independent, so showing it means changing the first three and leaving touch alone.
    EXPECT_FALSE(backdrop->isVisible());
    EXPECT_FALSE(backdrop->isEnabled());
    EXPECT_TRUE(backdrop->isTouchEnabled());
    EXPECT_EQ(backdrop->getLocalZOrder(), 10);
}

// Counterpart of the missing file: a file that exists but is malformed prints its error. All of
// stderr is compared, so a second copy of the line or any other output fails the test.
TEST_F(LayoutLoaderTest, ABadFilePrintsItsLineOnce) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(LayoutLoader::createNode("Bad.csb"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Bad.csb: root/Panel_Answers/Panel_1: \"tag\" must be an integer\n");
    EXPECT_TRUE(hooked.empty());
}

}  // namespace
}  // namespace engine::test

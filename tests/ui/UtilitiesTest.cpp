#include "ui/Utilities.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "ui/StringObject.h"

namespace {

using engine::Node;
using engine::RefPtr;

// A bitmap font of the shipped assets, line height 164 design units.
constexpr const char* kFont = "geosanslight_number_roman_164.fnt";

class UtilitiesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->addSearchPath("fonts/Width_640px");
        savedRatio_ = Utilities::designToRealScaleRatio;
    }
    void TearDown() override {
        Utilities::designToRealScaleRatio = savedRatio_;
        engine::PoolManager::drain();
        engine::FileUtils::resetInstance();
    }

    // A node of the given size and place added to parent (or kept alive by the fixture).
    template <class T = Node>
    T* add(Node* parent, engine::Size size, engine::Vec2 position = {}) {
        T* node = T::create();
        node->setContentSize(size);
        node->setPosition(position);
        if (parent != nullptr) {
            parent->addChild(node);
        } else {
            keep_.emplace_back(node);
        }
        return node;
    }
    // A plain node of that name under parent.
    Node* named(Node* parent, const char* name) {
        Node* node = add(parent, {});
        node->setName(name);
        return node;
    }
    static void mark(Node* node, const std::string& text) {
        node->setUserObject(StringObject::create(text));
    }

    float savedRatio_ = -1.0f;
    std::vector<RefPtr<Node>> keep_;
};

TEST_F(UtilitiesTest, UrlEncode) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"-_.~", "-_.~"},
        {"AZaz09", "AZaz09"},
        {" ", "%20"},
        {"a b&c", "a%20b%26c"},
        {"\xc3\xb1", "%c3%b1"},
        {"line\nnext", "line%0anext"},
        {"#Velomind http://x.y/?q=1", "%23Velomind%20http%3a%2f%2fx.y%2f%3fq%3d1"},
        {std::string("\0\xff", 2), "%00%ff"},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(Utilities::url_encode(text), encoded) << text;
    }
}

// A global locale that groups thousands must not leak into the texts.
struct GroupingPunct : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
    char do_decimal_point() const override { return ','; }
};

TEST_F(UtilitiesTest, ToStringWritesWhatADefaultStreamWrites) {
    const std::locale saved =
        std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
    EXPECT_EQ(Utilities::to_string(0), "0");
    EXPECT_EQ(Utilities::to_string(1250), "1250");
    EXPECT_EQ(Utilities::to_string(-3), "-3");
    EXPECT_EQ(Utilities::to_string(1234567), "1234567");
    EXPECT_EQ(Utilities::to_string(0.5f), "0.5");
    EXPECT_EQ(Utilities::to_string(533.5f), "533.5");
    EXPECT_EQ(Utilities::to_string(1280.0f), "1280");
    EXPECT_EQ(Utilities::to_string(1234567.0f), "1.23457e+06");
    EXPECT_EQ(Utilities::to_string(1e7f), "1e+07");
    EXPECT_EQ(Utilities::to_string(0.0001f), "0.0001");
    EXPECT_EQ(Utilities::to_string(0.00001f), "1e-05");
    std::locale::global(saved);
}

TEST_F(UtilitiesTest, UserDataMarkersAndFontSize) {
    Node* node = add(nullptr, {10, 10});
    EXPECT_EQ(Utilities::getStringObjectData(node), "");
    EXPECT_EQ(Utilities::getStringObjectData(nullptr), "");

    node->setUserObject(Node::create());  // some other object
    EXPECT_EQ(Utilities::getStringObjectData(node), "");
    EXPECT_FALSE(Utilities::isMarkedAsDoNotAdapt(node));

    mark(node, "xx doNotAdapt yy");
    EXPECT_TRUE(Utilities::isMarkedAsDoNotAdapt(node));
    mark(node, "donotadapt");  // markers are case-sensitive
    EXPECT_FALSE(Utilities::isMarkedAsDoNotAdapt(node));

    auto* label = add<engine::BitmapText>(nullptr, {});
    mark(label, "150 multiline");
    EXPECT_TRUE(Utilities::isMarkedAsMultiline(label));
    EXPECT_FALSE(Utilities::isMarkedAsDoNotAdapt(label));

    Utilities::setBMFontSize(label, 200.0f);
    EXPECT_EQ(Utilities::getStringObjectData(label), "200");
    EXPECT_FALSE(Utilities::isMarkedAsMultiline(label));  // earlier data replaced
    Utilities::setBMFontSize(label, 12.5f);
    EXPECT_EQ(Utilities::getStringObjectData(label), "12.5");
    Utilities::setBMFontSize(label, 1.0f / 3.0f);
    EXPECT_EQ(Utilities::getStringObjectData(label), "0.333333");
}

// root
//  +- a
//  |   +- deep
//  |   |   +- x (1)
//  |   +- x (2)
//  +- b
//      +- y
//  +- x (3)   (added last, but a direct child of root)
TEST_F(UtilitiesTest, LookupOrder) {
    Node* root = add(nullptr, {});
    Node* a = named(root, "a");
    Node* deep = named(a, "deep");
    Node* x1 = named(deep, "x");
    Node* x2 = named(a, "x");
    Node* b = named(root, "b");
    Node* y = named(b, "y");

    // Within one child the shallower match wins.
    EXPECT_EQ(Utilities::getChildByNameRecursive(root, "x", true), x2);
    EXPECT_EQ(Utilities::getChildByNameRecursive(root, "y", true), y);
    EXPECT_EQ(Utilities::getChildByNameRecursive(root, "deep", true), deep);
    EXPECT_EQ(Utilities::getChildByNameRecursive(root, "missing", true), nullptr);
    EXPECT_EQ(Utilities::getChildByNameRecursive(nullptr, "x", true), nullptr);
    EXPECT_EQ(Utilities::getChildByNameRecursive(root, "a", false), a);  // the flag changes nothing

    // A direct child beats every deeper match.
    Node* x3 = named(root, "x");
    EXPECT_EQ(Utilities::getChildByNameRecursive(root, "x", true), x3);

    // Earlier children are searched completely first: the deep match under a wins over b's
    // shallower one.
    x2->removeFromParent();
    x3->removeFromParent();
    named(b, "x");
    EXPECT_EQ(Utilities::getChildByNameRecursive(root, "x", true), x1);
}

TEST_F(UtilitiesTest, TraversalIsDepthFirstPreOrder) {
    Node* root = named(nullptr, "root");
    Node* a = named(root, "a");
    named(a, "a1");
    named(a, "a2");
    Node* b = named(root, "b");
    named(b, "b1");

    std::vector<std::string> seen;
    Utilities::callFunctionOnChildren(
        root, [&](Node* n) { seen.push_back(n->getName()); }, true);
    EXPECT_EQ(seen, (std::vector<std::string>{"root", "a", "a1", "a2", "b", "b1"}));

    seen.clear();
    Utilities::callFunctionOnChildren(
        root, [&](Node* n) { seen.push_back(n->getName()); }, false);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a1", "a2", "b", "b1"}));

    // Children added on the way are visited too, without upsetting the walk.
    seen.clear();
    Utilities::callFunctionOnChildren(
        root,
        [&](Node* n) {
            seen.push_back(n->getName());
            if (n->getName() == "a1") {
                Node* extra = Node::create();
                extra->setName("extra");
                n->getParent()->addChild(extra);
            }
        },
        false);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a1", "a2", "extra", "b", "b1"}));
}

TEST_F(UtilitiesTest, FitToParentWidth) {
    struct Case {
        float width;
        bool grow;
        float scaleFactor;
    };
    // Parent 200 wide, margin 20: the target width is 160.
    const std::vector<Case> cases = {
        {300, false, 160.0f / 300.0f},
        {100, false, 1.0f},
        {100, true, 1.6f},
        {160, false, 1.0f},
        {0, true, 1.0f},  // nothing to fit: the scale stays
    };
    for (const Case& c : cases) {
        Node* parent = add(nullptr, {200, 50});
        Node* node = add(parent, {c.width, 20});
        node->setScale(0.5f, 2.0f);
        // Widths are bounding boxes: a scale of 0.5 halves the node's own width.
        node->setContentSize({c.width * 2.0f, 20});
        Utilities::stretchNodeToFitParent(node, 20, c.grow);
        EXPECT_FLOAT_EQ(node->getScaleX(), 0.5f * c.scaleFactor) << c.width << " " << c.grow;
        EXPECT_FLOAT_EQ(node->getScaleY(), 2.0f * c.scaleFactor) << c.width << " " << c.grow;
    }
}

TEST_F(UtilitiesTest, AdaptStretchesContainersAndKeepsMarkedOnes) {
    Utilities::designToRealScaleRatio = 1.25f;
    for (const bool marked : {false, true}) {
        Node* root = add(nullptr, {640, 1136});
        auto* panel = add<engine::Panel>(root, {200, 200}, {20, 300});
        if (marked) {
            mark(panel, "doNotAdapt");
        }
        auto* image = add<engine::Image>(panel, {400, 40}, {5, 5});

        Utilities::callFunctionOnChildren(root, Utilities::adaptToScreenResolution, false);

        EXPECT_FLOAT_EQ(panel->getContentSize().height, marked ? 200.0f : 250.0f);
        EXPECT_FLOAT_EQ(panel->getPositionY(), marked ? 300.0f : 375.0f);
        EXPECT_FLOAT_EQ(panel->getContentSize().width, 200.0f);  // widths never change
        EXPECT_FLOAT_EQ(panel->getPositionX(), 20.0f);
        // The picture is centred in its parent and fitted to 80 % of its width either way;
        // its own y is not stretched again.
        EXPECT_FLOAT_EQ(image->getScaleX(), 160.0f / 400.0f);
        EXPECT_EQ(image->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
        EXPECT_EQ(image->getPosition(), engine::Vec2(100.0f, panel->getContentSize().height / 2));
    }
}

TEST_F(UtilitiesTest, AdaptPlainNodesAndSystemLabels) {
    Utilities::designToRealScaleRatio = 0.75f;
    Node* root = add(nullptr, {640, 1136});
    Node* box = add(root, {300, 400}, {0, 800});
    auto* text = add<engine::Text>(box, {600, 30}, {10, 100});

    Utilities::callFunctionOnChildren(root, Utilities::adaptToScreenResolution, false);

    EXPECT_FLOAT_EQ(box->getContentSize().height, 300.0f);
    EXPECT_FLOAT_EQ(box->getPositionY(), 600.0f);
    // A system label is fitted with a 10 % margin and anchored at its centre; it keeps its
    // size but its y follows the stretch.
    EXPECT_EQ(text->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(text->getScaleX(), 270.0f / text->getContentSize().width);
    EXPECT_FLOAT_EQ(text->getPositionY(), 75.0f);
}

TEST_F(UtilitiesTest, AdaptScrollViewMarksItsContent) {
    Utilities::designToRealScaleRatio = 1.5f;
    Node* root = add(nullptr, {640, 1136});
    auto* scroll = add<engine::ScrollView>(root, {600, 400}, {20, 100});
    auto* entry = add<engine::Panel>(scroll, {500, 100}, {50, 700});
    Node* inner = add(entry, {50, 20}, {5, 10});
    mark(inner, "something else");
    auto* label = engine::BitmapText::create("1", kFont);
    entry->addChild(label);

    Utilities::callFunctionOnChildren(root, Utilities::adaptToScreenResolution, false);

    EXPECT_FLOAT_EQ(scroll->getContentSize().height, 600.0f);
    EXPECT_FLOAT_EQ(scroll->getPositionY(), 100.0f);  // marked itself: its y stays
    EXPECT_TRUE(Utilities::isMarkedAsDoNotAdapt(scroll));
    // The content keeps the layout's heights and places, at every depth.
    EXPECT_EQ(entry->getParent()->getParent(), scroll);
    EXPECT_FLOAT_EQ(entry->getContentSize().height, 100.0f);
    EXPECT_FLOAT_EQ(entry->getPositionY(), 700.0f);
    EXPECT_TRUE(Utilities::isMarkedAsDoNotAdapt(entry));
    EXPECT_TRUE(Utilities::isMarkedAsDoNotAdapt(inner));
    EXPECT_FLOAT_EQ(inner->getPositionY(), 10.0f);
    EXPECT_FLOAT_EQ(inner->getContentSize().height, 20.0f);
    // Bitmap labels keep their own data (their font size).
    EXPECT_FALSE(Utilities::isMarkedAsDoNotAdapt(label));
}

TEST_F(UtilitiesTest, BitmapLabelScaleComesFromItsFontSize) {
    Utilities::designToRealScaleRatio = 1.0f;
    struct Case {
        const char* data;
        float scale;
    };
    // Font line height 164; only a leading decimal number is a size.
    const std::vector<Case> cases = {
        {"150", 150.0f / 164.0f},
        {"150 multiline", 150.0f / 164.0f},
        {"82.0", 0.5f},
        {"", 1.0f},
        {"multiline", 1.0f},
        {"0", 1.0f},
        {"-20", 1.0f},
        {"info", 1.0f},
        {"nan", 1.0f},
        {"inf", 1.0f},
    };
    for (const Case& c : cases) {
        Node* parent = add(nullptr, {2000, 1000});
        auto* label = engine::BitmapText::create("12", kFont);
        parent->addChild(label);
        ASSERT_FLOAT_EQ(label->getLineHeight(), 164.0f);
        mark(label, c.data);
        Utilities::adaptToScreenResolution(label);
        EXPECT_FLOAT_EQ(label->getScaleX(), c.scale) << '"' << c.data << '"';
        EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f)) << c.data;
    }
}

// A text set after the adaptation: a long one shrinks to the parent's width, a short one
// after it takes its font size again, and the label stays where the adaptation put it.
TEST_F(UtilitiesTest, FittedTextRefitsALabelWithoutMovingIt) {
    Utilities::designToRealScaleRatio = 1.5f;
    Node* parent = add(nullptr, {400, 1000});
    auto* label = engine::BitmapText::create("1", kFont);
    parent->addChild(label);
    mark(label, "82");
    label->setPosition(200, 100);
    Utilities::adaptToScreenResolution(label);
    ASSERT_FLOAT_EQ(label->getScaleX(), 0.5f);
    ASSERT_FLOAT_EQ(label->getPositionY(), 150.0f);

    Utilities::setFittedText(label, "1234567890123456");
    EXPECT_EQ(label->getString(), "1234567890123456");
    EXPECT_LT(label->getScaleX(), 0.5f);
    EXPECT_LE(label->getBoundingBox().size.width, 400.0f);
    Utilities::setFittedText(label, "12");
    EXPECT_FLOAT_EQ(label->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(label->getPositionY(), 150.0f);
}

TEST_F(UtilitiesTest, TooTallLabelsShrinkInStepsAndMultilineLabelsWrap) {
    const std::string text = "12 34 56 78 90 12 34 56 78 90 12 34";

    // One line, too tall for its parent: shrunk by 0.9 until it fits, then fitted to 80 % of
    // the width (here it is narrow enough already).
    Node* low = add(nullptr, {5000, 100});
    auto* caption = engine::BitmapText::create(text, kFont);
    low->addChild(caption);
    const float oneLineWidth = caption->getContentSize().width;
    Utilities::stretchNodeToFitParent(caption, 20, false);
    EXPECT_EQ(caption->getLineCount(), 1u);
    EXPECT_LE(caption->getBoundingBox().size.height, 100.0f);
    EXPECT_GT(caption->getBoundingBox().size.height / 0.9f, 100.0f);  // no step too many
    EXPECT_FLOAT_EQ(caption->getContentSize().width, oneLineWidth);

    // Multiline, in a narrow parent: wrapped at the parent's width, shrunk while too tall (at
    // most ten steps) and then fitted to the full width of the parent.
    Node* narrow = add(nullptr, {400, 300});
    auto* wrapped = engine::BitmapText::create(text, kFont);
    narrow->addChild(wrapped);
    mark(wrapped, "multiline");
    Utilities::stretchNodeToFitParent(wrapped, 20, false);
    EXPECT_GT(wrapped->getLineCount(), 1u);
    EXPECT_EQ(wrapped->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
    EXPECT_EQ(wrapped->getVerticalAlignment(), engine::TextVAlignment::CENTER);
    EXPECT_FALSE(wrapped->isLineBreakWithoutSpace());
    EXPECT_LE(wrapped->getBoundingBox().size.width, 400.0f + 0.01f);
    EXPECT_LE(wrapped->getBoundingBox().size.height, 300.0f);
    // The scale is a whole number of 0.9 steps.
    float steps = 1.0f;
    int count = 0;
    while (steps > wrapped->getScaleX() + 1e-5f && count < 10) {
        steps *= 0.9f;
        ++count;
    }
    EXPECT_GE(count, 1);
    EXPECT_FLOAT_EQ(wrapped->getScaleX(), steps);

    // A parent so small that ten steps are not enough: exactly ten steps.
    Node* tiny = add(nullptr, {400, 1});
    auto* stuck = engine::BitmapText::create("12", kFont);
    tiny->addChild(stuck);
    Utilities::stretchNodeToFitParent(stuck, 20, false);
    float tenSteps = 1.0f;
    for (int i = 0; i < 10; ++i) {
        tenSteps *= 0.9f;
    }
    EXPECT_FLOAT_EQ(stuck->getScaleX(), tenSteps);
}

}  // namespace

/*
 * Tests that cloning a node gives an independent deep copy of the same kind, with its properties,
 * touch settings and subtree. The tests build a source tree in code or load one from a layout
 * file, clone it with cloneNode or the typed cloneOf, then compare copy and source. Child nodes
 * are made anew, but a user object is shared by pointer. A node of an unknown kind gives null at
 * the top and is dropped when it is a child.
 */
#include "engine/ui/Clone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/BitmapText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiTest.h"

namespace engine::test {
namespace {

class CloneTest : public UiTest {};

// A tag object standing in for the game's StringObject.
class Marker : public Ref {
  public:
    // Inside the initialiser the argument "text" means the parameter, since it hides the member of
    // the same name.
    explicit Marker(std::string text) : text(std::move(text)) {}
    std::string text;
};

// Lists the names in the order of getChildren(), so two trees can be compared for order as well as
// content.
std::vector<std::string> childNames(const Node* node) {
    std::vector<std::string> names;
    for (const Node* child : node->getChildren()) {
        names.push_back(child->getName());
    }
    return names;
}

// Paired properties get different values, such as scale 1.5 and 0.5, so a copy that swaps or
// shares them is caught.
TEST_F(CloneTest, CopiesEveryPropertyOfAPanelAndItsTouchSettings) {
    Panel* panel = Panel::create();
    panel->setName("PanelLevel");
    panel->setTag(2);
    panel->setPosition(10, 20);
    panel->setContentSize({300, 100});
    panel->setAnchorPoint({0.5f, 0});
    panel->setScale(1.5f, 0.5f);
    panel->setRotation(30);
    panel->setColor({1, 2, 3});
    panel->setOpacity(76);
    panel->setVisible(false);
    panel->setLocalZOrder(4);
    panel->setCascadeOpacityEnabled(false);
    panel->setBackGroundColorType(Panel::BackGroundColorType::SOLID);
    panel->setBackGroundColor({9, 8, 7});
    panel->setBackGroundColorOpacity(170);
    panel->setBackGroundImage("tiny.png");
    panel->setBackGroundImageCapInsets({16, 8, 12, 4});
    panel->setClippingEnabled(true);
    panel->setCustomProperty("doNotAdapt");
    panel->setUserObject(makeAutoreleased<Marker>("doNotAdapt"));
    int calls = 0;
    panel->addTouchEventListener([&](Ref*, Widget::TouchEventType) { ++calls; });
    // Enabled and touch-enabled are separate flags: the copy must come out disabled and yet still
    // touch-enabled.
    panel->setEnabled(false);
    panel->setSwallowTouches(false);

    // cloneOf returns the argument's own type, so the Panel getters can be used without a cast.
    Panel* copy = cloneOf(panel);
    // Fatal, because cloning yields null for a kind it does not know and everything below
    // dereferences the copy.
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, panel);
    EXPECT_EQ(copy->getName(), "PanelLevel");
    EXPECT_EQ(copy->getTag(), 2);
    EXPECT_EQ(copy->getPosition(), Vec2(10, 20));
    EXPECT_EQ(copy->getContentSize(), Size(300, 100));
    EXPECT_EQ(copy->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_FLOAT_EQ(copy->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(copy->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(copy->getRotation(), 30);
    EXPECT_EQ(copy->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(copy->getOpacity(), 76);
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(copy->getLocalZOrder(), 4);
    // Only opacity cascading was switched off above, so this pair shows that the two cascade flags
    // are carried over separately.
    EXPECT_TRUE(copy->isCascadeColorEnabled());
    EXPECT_FALSE(copy->isCascadeOpacityEnabled());
    EXPECT_EQ(copy->getBackGroundColorType(), Panel::BackGroundColorType::SOLID);
    EXPECT_EQ(copy->getBackGroundColor(), Color3B(9, 8, 7));
    EXPECT_EQ(copy->getBackGroundColorOpacity(), 170);
    EXPECT_EQ(copy->getBackGroundImage().path, panel->getBackGroundImage().path);
    // Equal paths alone would also pass if both were empty, so the copy must be shown to have a
    // picture.
    EXPECT_FALSE(copy->getBackGroundImage().empty());
    // The outer parentheses are needed because the preprocessor would split the macro's arguments
    // at the commas inside the braces.
    EXPECT_EQ(copy->getBackGroundImageCapInsets(), (CapInsets{16, 8, 12, 4}));
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getCustomProperty(), "doNotAdapt");
    EXPECT_EQ(copy->getUserObject(), panel->getUserObject());  // shared, not copied
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_FALSE(copy->isEnabled());
    EXPECT_FALSE(copy->isSwallowTouches());
    // The copy starts outside any tree; the caller has to add it where it is wanted.
    EXPECT_EQ(copy->getParent(), nullptr);

    // The copy is independent of the original.
    copy->setName("PanelLevel2");
    // Changes a property of Panel itself as well as the name held by every node, to show that
    // neither is shared with the source.
    copy->setBackGroundColor({0, 0, 0});
    EXPECT_EQ(panel->getName(), "PanelLevel");
    EXPECT_EQ(panel->getBackGroundColor(), Color3B(9, 8, 7));
}

// Covers one child of each kind used here, with settings whose effect can be measured on the copy.
TEST_F(CloneTest, CopiesTheSubtreeWithEveryKindInOrder) {
    Panel* page = Panel::create();
    page->setName("Page1");
    Image* icon = Image::create("tiny.png");
    icon->setName("icon");
    icon->setCapInsets({1, 2, 3, 4});
    // The children are added with z orders 3, 1, 1, 2, 2, 0, 0, so insertion order differs from
    // the sorted order. The list expected below is sorted by z order, and equal values keep the
    // order in which they were added.
    page->addChild(icon, 3);
    BitmapText* title = BitmapText::create("ab ab", "tiny.fnt");
    title->setName("Text_Adventure");
    // "ab ab" is 26 wide in this font, so a limit of 12 forces a second line; the copy's line
    // count later proves that text, font and limit all arrived.
    title->setMaxLineWidth(12);
    title->setAlignment(TextHAlignment::RIGHT);
    page->addChild(title, 1);
    Text* caption = Text::create("Hello", "Arial", 20);
    caption->setName("Text_Caption");
    caption->setTextColor({1, 2, 3, 4});
    page->addChild(caption, 1);
    // The second picture is the pressed one, which is the one checked on the copy.
    Button* button = Button::create("picture_40x20.png", "tiny.png");
    button->setName("Button");
    page->addChild(button, 2);
    ProgressTimer* timer = ProgressTimer::create("tiny.png");
    timer->setName("Timer");
    timer->setPercentage(25);
    page->addChild(timer, 2);
    Node* plain = Node::create();
    plain->setName("Plain");
    page->addChild(plain, 0);

    ScrollView* list = ScrollView::create();
    list->setName("ScrollView");
    list->setContentSize({100, 100});
    // The content is 400 high in a view of 100, which leaves 300 to scroll; the position of -150
    // set below is halfway, so a copy reset to either end would show.
    list->setInnerContainerSize({100, 400});
    list->setDirection(ScrollView::Direction::HORIZONTAL);
    list->setInnerContainerPosition({0, -150});
    Panel* entry = Panel::create();
    entry->setName("PanelLevel");
    entry->setCustomProperty("doNotAdapt");
    // The list passes the entry on to its inner container, so the entry is not a direct child of
    // the list.
    list->addChild(entry);
    page->addChild(list, 0);

    Panel* copy = cloneOf(page);
    ASSERT_NE(copy, nullptr);
    // Comparing with the source shows that the order was kept; the fixed list after it shows that
    // the order was right to begin with.
    EXPECT_EQ(childNames(copy), childNames(page));
    EXPECT_EQ(childNames(copy),
              (std::vector<std::string>{"Plain", "ScrollView", "Text_Adventure", "Text_Caption",
                                        "Button", "Timer", "icon"}));
    // Nodes are paired by index because order is part of what is copied. The kind names compared
    // here are also what the unchecked static casts further down depend on.
    for (std::size_t i = 0; i < page->getChildrenCount(); ++i) {
        const Node* from = page->getChildren()[i];
        const Node* to = copy->getChildren()[i];
        EXPECT_NE(from, to);
        EXPECT_STREQ(to->kindName(), from->kindName());
        EXPECT_EQ(to->getContentSize(), from->getContentSize()) << from->getName();
        EXPECT_EQ(to->getLocalZOrder(), from->getLocalZOrder()) << from->getName();
    }
    auto* titleCopy = static_cast<BitmapText*>(copy->getChildByName("Text_Adventure"));
    EXPECT_EQ(titleCopy->getString(), "ab ab");
    EXPECT_EQ(titleCopy->getLineCount(), 2u);
    EXPECT_EQ(titleCopy->getHorizontalAlignment(), TextHAlignment::RIGHT);
    // A label created in code does not cascade its colour, and the copy must keep that; the loaded
    // label in the next test has the opposite setting.
    EXPECT_FALSE(titleCopy->isCascadeColorEnabled());
    auto* captionCopy = static_cast<Text*>(copy->getChildByName("Text_Caption"));
    EXPECT_EQ(captionCopy->getString(), "Hello");
    EXPECT_EQ(captionCopy->getTextColor(), Color4B(1, 2, 3, 4));
    auto* iconCopy = static_cast<Image*>(copy->getChildByName("icon"));
    EXPECT_EQ(iconCopy->getTexturePath(), icon->getTexturePath());
    EXPECT_EQ(iconCopy->getCapInsets(), (CapInsets{1, 2, 3, 4}));
    auto* buttonCopy = static_cast<Button*>(copy->getChildByName("Button"));
    EXPECT_EQ(buttonCopy->getPressedPicture().file, "tiny.png");
    auto* timerCopy = static_cast<ProgressTimer*>(copy->getChildByName("Timer"));
    EXPECT_FLOAT_EQ(timerCopy->getPercentage(), 25);
    // The fan's shape comes from the percentage, so an equal vertex count shows that the geometry
    // was rebuilt for 25.
    EXPECT_EQ(timerCopy->fanVertices().size(), timer->fanVertices().size());
    // Each timer needs a sprite of its own; with a shared one, changing the copy would alter the
    // source.
    EXPECT_NE(timerCopy->getSprite(), timer->getSprite());

    auto* listCopy = static_cast<ScrollView*>(copy->getChildByName("ScrollView"));
    EXPECT_EQ(listCopy->getDirection(), ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(listCopy->getInnerContainerSize(), Size(100, 400));
    EXPECT_EQ(listCopy->getInnerContainerPosition(), Vec2(0, -150));
    // Creating a ScrollView already makes an inner container. Cloning that container as an
    // ordinary child would leave two here, so its children have to be copied into the one that the
    // new list owns.
    EXPECT_EQ(listCopy->getChildrenCount(), 1u);  // just its inner container
    ASSERT_EQ(listCopy->getInnerContainer()->getChildrenCount(), 1u);
    auto* entryCopy = static_cast<Panel*>(listCopy->getInnerContainer()->getChildren()[0]);
    EXPECT_EQ(entryCopy->getName(), "PanelLevel");
    EXPECT_EQ(entryCopy->getCustomProperty(), "doNotAdapt");
    EXPECT_NE(entryCopy, entry);
}

TEST_F(CloneTest, ALoadedTemplateClonesWithItsCustomStrings) {
    // The hook is a static setting of the loader and runs while nodes are being created, so it
    // must be in place before createNode. It turns each custom string into a Marker held as the
    // node's user object.
    LayoutLoader::setCustomPropertyHook([](Node* node, const std::string& text) {
        node->setUserObject(makeAutoreleased<Marker>(text));
    });
    Node* root = LayoutLoader::createNode("AllWidgets.csb");
    ASSERT_NE(root, nullptr);
    Node* box = root->getChildByName("Panel_Box");
    Node* copy = cloneNode(box);
    ASSERT_NE(copy, nullptr);
    // Casts without a check, so it may only be used on nodes that the hook has given a Marker.
    auto marker = [](const Node* n) { return static_cast<Marker*>(n->getUserObject())->text; };
    EXPECT_EQ(marker(copy), "doNotAdapt");
    // Children are looked up by name in the copy, which shows that user objects follow the whole
    // subtree and not just its root.
    EXPECT_EQ(marker(copy->getChildByName("Text_Caption")), "150");
    EXPECT_EQ(marker(copy->getChildByName("BitmapText_Digits")), "multiline");
    // Made by the loader, so the label copy cascades as its original does.
    EXPECT_TRUE(copy->getChildByName("BitmapText_Digits")->isCascadeColorEnabled());
}

TEST_F(CloneTest, KindsItDoesNotKnowAreLeftOut) {
    // Derives from Node without adding anything, yet it must not be cloned as a plain Node: that
    // would silently lose whatever a real subclass adds.
    class GameNode : public Node {};
    Panel* panel = Panel::create();
    panel->addChild(makeAutoreleased<GameNode>());
    panel->addChild(Node::create());
    // Asked for directly, an unknown kind gives null, the same answer as for a null argument, so
    // callers must check the result.
    EXPECT_EQ(cloneNode(makeAutoreleased<GameNode>()), nullptr);
    EXPECT_EQ(cloneNode(nullptr), nullptr);
    // One unknown child does not spoil the clone of its parent: of the two children added, the
    // plain Node remains.
    EXPECT_EQ(cloneNode(panel)->getChildrenCount(), 1u);
}

}  // namespace
}  // namespace engine::test

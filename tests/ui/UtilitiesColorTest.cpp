// The colour tags and the pressed look on every node kind.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "ui/Utilities.h"

namespace {

using engine::Color3B;
using engine::Node;

constexpr Color3B kPureWhite{255, 255, 255};
// Differs from white and from the theme colours used here, so a node still at 10, 20, 30 was left
// alone, while a white one was reset.
constexpr Color3B kLayoutColour{10, 20, 30};

class UtilitiesColorTest : public ::testing::Test {
  protected:
    // The theme is static state shared by every test in the program, and one test below switches
    // it, so it is saved here and put back in TearDown.
    void SetUp() override {
        saved_ = Utilities::currentColors;
        Utilities::currentColors = Utilities::validGUIColorCombinations[7];  // black / blue
    }
    void TearDown() override {
        Utilities::currentColors = saved_;
        // Runs while keep_ still holds its nodes; those references go only when the fixture object
        // itself is destroyed.
        engine::PoolManager::drain();
    }
    // Extra arguments go on to T::create, for kinds created with one, such as the ProgressTimer
    // below.
    template <class T, class... Args>
    T* make(int tag, Args... args) {
        T* node = T::create(args...);
        node->setTag(tag);
        node->setColor(kLayoutColour);
        // The tests work with raw pointers, so the fixture holds a reference to each node until
        // the test is over.
        keep_.emplace_back(node);
        return node;
    }

    GUIColor saved_;
    std::vector<engine::RefPtr<Node>> keep_;
};

// Tint taken by a node that is neither a panel nor a system-font label.
template <class T>
void expectTint(T* node, int tag, Color3B expected, Color3B inverted) {
    // Walks one node through normal, pressed and released. For tag 1 that is black, blue, black;
    // the last step shows that pressing leaves nothing behind.
    Utilities::setGUIColorByTag(node);
    EXPECT_EQ(node->getColor(), expected) << node->kindName() << " tag " << tag;
    Utilities::invertGUIColorsByTag(node);
    EXPECT_EQ(node->getColor(), inverted) << node->kindName() << " tag " << tag << " pressed";
    // The release below picks its colour by tag again, so a press that altered the tag would break
    // the way back.
    EXPECT_EQ(node->getTag(), tag) << "the tag is kept";
    Utilities::setGUIColorByTag(node);
    EXPECT_EQ(node->getColor(), expected) << node->kindName() << " tag " << tag << " released";
}

TEST_F(UtilitiesColorTest, TintedKinds) {
    const Color3B black = GUIColor::BLACK;
    const Color3B blue = GUIColor::BLUE;
    struct Case {
        int tag;
        Color3B expected, inverted;
    };
    // Tags 1 and 2 mirror each other when pressed. Tags -1 and 7 turn the layout colour into white
    // and stay white when pressed, unlike tag 3, which is tested separately.
    const std::vector<Case> cases = {
        {1, black, blue},
        {2, blue, black},
        {-1, kPureWhite, kPureWhite},  // untagged: pictures keep their own colours
        {7, kPureWhite, kPureWhite},
    };
    for (const Case& c : cases) {
        expectTint(make<engine::Image>(c.tag), c.tag, c.expected, c.inverted);
        expectTint(make<engine::BitmapText>(c.tag), c.tag, c.expected, c.inverted);
        expectTint(make<engine::ProgressTimer>(c.tag, ""), c.tag, c.expected, c.inverted);
        expectTint(make<engine::Button>(c.tag), c.tag, c.expected, c.inverted);
        expectTint(make<Node>(c.tag), c.tag, c.expected, c.inverted);
    }
}

TEST_F(UtilitiesColorTest, PanelsTakeItAsBackground) {
    for (engine::Panel* panel :
         std::vector<engine::Panel*>{make<engine::Panel>(1), make<engine::ScrollView>(1)}) {
        Utilities::setGUIColorByTag(panel);
        EXPECT_EQ(panel->getBackGroundColor(), GUIColor::BLACK) << panel->kindName();
        // The theme colour goes to the background alone; the node's own colour, 10, 20, 30 from
        // make, becomes white.
        EXPECT_EQ(panel->getColor(), kPureWhite) << panel->kindName();
        Utilities::invertGUIColorsByTag(panel);
        EXPECT_EQ(panel->getBackGroundColor(), GUIColor::BLUE) << panel->kindName();
        Utilities::setGUIColorByTag(panel);
        EXPECT_EQ(panel->getBackGroundColor(), GUIColor::BLACK) << panel->kindName();
    }
}

TEST_F(UtilitiesColorTest, SystemLabelsTakeItAsTextColour) {
    auto* label = make<engine::Text>(2);
    // Starts with alpha 40, so the 255 expected below proves that colouring replaces the alpha
    // too.
    label->setTextColor({1, 2, 3, 40});
    Utilities::setGUIColorByTag(label);
    EXPECT_EQ(label->getTextColor(), engine::Color4B(GUIColor::BLUE, 255));
    EXPECT_EQ(label->getColor(), kPureWhite);
    Utilities::invertGUIColorsByTag(label);
    EXPECT_EQ(label->getTextColor(), engine::Color4B(GUIColor::BLACK, 255));
}

TEST_F(UtilitiesColorTest, TagThreeKeepsTheLayoutColours) {
    auto* panel = make<engine::Panel>(3);
    // make sets only the node colour, so the panel's background and the label's text colour need
    // values of their own to be checked afterwards.
    panel->setBackGroundColor(kLayoutColour);
    auto* label = make<engine::Text>(3);
    label->setTextColor({1, 2, 3, 40});
    auto* image = make<engine::Image>(3);
    for (Node* node : std::vector<Node*>{panel, label, image}) {
        Utilities::setGUIColorByTag(node);
        Utilities::invertGUIColorsByTag(node);
        EXPECT_EQ(node->getColor(), kLayoutColour) << node->kindName();
    }
    EXPECT_EQ(panel->getBackGroundColor(), kLayoutColour);
    // The alpha of 40 survives as well, where tag 2 would have made it 255.
    EXPECT_EQ(label->getTextColor(), engine::Color4B(1, 2, 3, 40));
}

TEST_F(UtilitiesColorTest, AThemeChangeShowsWhenColouredAgain) {
    auto* panel = make<engine::Panel>(2);
    Utilities::setGUIColorByTag(panel);
    // Assigning a theme touches no existing node: the panel stays blue until it is coloured again,
    // and then tag 2 gives red from combination 0.
    Utilities::currentColors = Utilities::validGUIColorCombinations[0];
    EXPECT_EQ(panel->getBackGroundColor(), GUIColor::BLUE);
    Utilities::setGUIColorByTag(panel);
    EXPECT_EQ(panel->getBackGroundColor(), GUIColor::RED);
}

}  // namespace

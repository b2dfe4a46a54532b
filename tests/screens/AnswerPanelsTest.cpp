// The answer panels of the game screen: the command text, the four answer nodes of every
// command and answer type at one common scale inside their panels, Roman numerals, clock
// hands, digital clocks and the quick game's colour change. The panels are built in code with
// the game layout's sizes, on an engine launched like the game at each resolution set.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/LanguageManager.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "screens/Navigation.h"
#include "screens/game/AnswerPanels.h"
#include "tests/screens/ScreenFixture.h"
#include "tests/support/VirtualTime.h"
#include "ui/Utilities.h"

namespace {

// The answer area of the game layout: four panels of 280 x 220 design units in a 640 x 456
// box, and the 357-unit square that holds the command text.
constexpr float kPanelWidth = 280.0f;
constexpr float kPanelHeight = 220.0f;
constexpr float kCommandSide = 357.0f;

// Reads a numeral back independently of the table under test. A letter before a larger one is
// subtracted: XLIV is -10 + 50 - 1 + 5 = 44. A letter missing from the map makes at() throw, which
// fails the test.
int romanValue(const std::string& numeral) {
    const std::map<char, int> digits{{'I', 1}, {'V', 5}, {'X', 10}, {'L', 50}, {'C', 100}};
    int total = 0;
    for (std::size_t i = 0; i < numeral.size(); ++i) {
        const int value = digits.at(numeral[i]);
        const bool subtractive = i + 1 < numeral.size() && digits.at(numeral[i + 1]) > value;
        total += subtractive ? -value : value;
    }
    return total;
}

// The scale one node takes on its own: its width at 65 % of the panel's, then 0.9 steps while
// it reaches 75 % of the panel's height.
float ownFit(const engine::Size& content, float panelWidth, float panelHeight) {
    // The content must have a positive width, as it is the divisor; expectDrawnAtOneScale asserts
    // this before calling. A 100 x 100 picture in a 280 x 220 panel starts at 1.82, is 182 high
    // against a limit of 165, and after one step settles at 1.638.
    float scale = 0.65f * panelWidth / content.width;
    while (content.height * scale >= 0.75f * panelHeight) {
        scale *= 0.9f;
    }
    return scale;
}

// The comparisons are strict, so a frame exactly as wide as a set uses that set: 640 takes
// Width_640px and 641 takes Width_768px. A 540-pixel frame also takes Width_640px.
std::string setFolder(float frameWidth) {
    if (frameWidth > 768.0f) {
        return "Width_1536px/";
    }
    if (frameWidth > 640.0f) {
        return "Width_768px/";
    }
    return frameWidth > 320.0f ? "Width_640px/" : "Width_320px/";
}

}  // namespace

// Holds a hand-built copy of the answer area and the AnswerPanels object bound to it. root_ owns
// the tree, while panels_ and command_ are plain pointers into it, so they are good only until the
// next build(). Tests fill the panels through answers_ and inspect the results through panel(),
// answer() and command_.
class AnswerPanelsTest : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        build();
    }

    // The layout's answer area at the screen ratio in force: panel heights follow the visible
    // height as the adaptation of the layout stretches them.
    void build() {
        // Read at each build, so the launch that decides the ratio has to come first.
        const float r = Utilities::designToRealScaleRatio;
        root_ = engine::Node::create();
        root_->setName("root");
        engine::Panel* box = engine::Panel::create();
        box->setName("GameBox_Quick");
        box->setContentSize({640.0f, 456.0f * r});
        root_->addChild(box);
        for (int i = 0; i < AnswerPanels::kPanelCount; ++i) {
            engine::Panel* panel = engine::Panel::create();
            panel->setName("Panel_" + std::to_string(i + 1));
            panel->setTag(1);
            panel->setAnchorPoint({0.0f, 0.0f});
            panel->setContentSize({kPanelWidth, kPanelHeight * r});
            // Panels 1 and 2 form the upper row, 3 and 4 the lower; even indexes are on the left.
            // With the anchor in the lower left corner, the upper row ends at (236 + 220) * r, the
            // top of the box, and the right column ends at 608, leaving the same 32 units of
            // margin as on the left.
            panel->setPosition((i % 2 == 0) ? 32.0f : 328.0f, (i < 2) ? 236.0f * r : 0.0f);
            box->addChild(panel);
            panels_.push_back(panel);
        }
        engine::Panel* holder = engine::Panel::create();
        holder->setName("Panel_Text_Game");
        holder->setContentSize({kCommandSide, kCommandSide});
        root_->addChild(holder);
        engine::BitmapText* label = engine::BitmapText::create("", "caption_64.fnt");
        label->setName("Text_Game");
        label->setTag(1);
        label->setAlignment(engine::TextHAlignment::CENTER);
        label->setMaxLineWidth(340.0f);
        // The label's own scale, 0.6875. ALongCommandTextLeavesTheNextShortOneAtItsOwnSize reads
        // it back and expects short texts to return to exactly this value.
        label->setScale(44.0f / 64.0f);
        label->setPosition(kCommandSide / 2, kCommandSide / 2);
        holder->addChild(label);
        command_ = label;
        // Done last, when the panels and the label already hang under the root that findNodes is
        // given.
        answers_.setNodes(AnswerPanels::findNodes(root_.get()));
    }

    // Starts the engine again and replaces the whole tree. panels_ has to be emptied because
    // build() appends to it; otherwise panel(i) would still return the panels of the previous
    // tree. The fresh AnswerPanels drops its links to the old nodes before build() binds it to the
    // new ones.
    void launchAt(float width, float height, const std::string& language = "en") {
        panels_.clear();
        answers_ = AnswerPanels();
        launch(width, height, language);
        build();
    }

    // A mini-game of fixed values (the generator's draw replaced).
    static MiniGame fixed(MINIGAME_COMMAND command, MINIGAME_ANSWERS_TYPE type,
                          std::array<std::string, 4> values, std::string question = {}) {
        // Only the four fields assigned below are fixed. correctAnswer, time and difficulty keep
        // what the constructor gave them, so tests using this helper must not draw conclusions
        // from those.
        MiniGame game(0, "", "", 0.0f);
        game.command = command;
        game.type = type;
        game.answers = std::move(values);
        game.question = std::move(question);
        return game;
    }

    // Indexes are zero-based here, while the node names and the messages count panels from 1.
    engine::Node* panel(int i) const { return panels_[static_cast<std::size_t>(i)]; }
    engine::Node* answer(int i) const {
        return answers_.answerNodes[static_cast<std::size_t>(i)].get();
    }

    // Everything a built mini-game must satisfy, whatever its type; `where` names the case.
    void expectDrawnAtOneScale(const MiniGame& game, const std::string& where) {
        SCOPED_TRACE(where);
        std::vector<float> fits;
        for (int i = 0; i < AnswerPanels::kPanelCount; ++i) {
            engine::Node* node = answer(i);
            // A failed ASSERT leaves only this helper. The calling test goes on with its next
            // case, and the trace tells which one failed.
            ASSERT_NE(node, nullptr);
            // Exactly one child proves that filling the panels again replaced the earlier answer
            // instead of adding to it.
            ASSERT_EQ(panel(i)->getChildrenCount(), 1u) << "panel " << i + 1;
            EXPECT_EQ(panel(i)->getChildren()[0], node);
            EXPECT_EQ(node->getTag(), AnswerPanels::kAnswerTag);
            // Answers are built fully transparent; the last test sees them at 255 once the game
            // screen has faded them in.
            EXPECT_EQ(node->getOpacity(), 0);
            EXPECT_EQ(node->getAnchorPoint().x, 0.5f);
            EXPECT_EQ(node->getAnchorPoint().y, 0.5f);
            EXPECT_EQ(node->getColor(), Utilities::currentColors.secondary);

            const engine::Size content = node->getContentSize();
            ASSERT_GT(content.width, 0.0f) << "panel " << i + 1 << " draws nothing";
            ASSERT_GT(content.height, 0.0f);
            if (auto* label = dynamic_cast<engine::BitmapText*>(node)) {
                // Every character has its glyph in the font (a minus sign, a colon).
                const std::string& shown = label->getString();
                // Spaces have no quad: "01:05 " has six characters but must give five quads.
                EXPECT_EQ(label->glyphQuads().size(),
                          static_cast<std::size_t>(std::count_if(shown.begin(), shown.end(),
                                                                 [](char c) { return c != ' '; })))
                    << shown;
                ASSERT_FALSE(label->pageFiles().empty());
                // The font page must come from the resolution set in force, so folder_ has to
                // match the width of the latest launch.
                EXPECT_NE(label->pageFiles()[0].find(folder_), std::string::npos)
                    << label->pageFiles()[0];
            } else {
                // What is not a text must be a picture, and its texture is held to the same folder
                // rule.
                auto* sprite = dynamic_cast<engine::Sprite*>(node);
                ASSERT_NE(sprite, nullptr) << node->kindName();
                EXPECT_NE(sprite->getTexturePath().find(folder_), std::string::npos)
                    << sprite->getTextureFile() << " not in " << folder_;
            }

            const engine::Size area = panel(i)->getContentSize();
            // The box is compared with 0 and the panel's size, so the whole drawn answer, scale
            // included, must lie within its panel.
            const engine::Rect box = node->getBoundingBox();
            EXPECT_GE(box.origin.x, 0.0f);
            EXPECT_GE(box.origin.y, 0.0f);
            EXPECT_LE(box.origin.x + box.size.width, area.width);
            EXPECT_LE(box.origin.y + box.size.height, area.height);
            // The width may reach its limit exactly, hence the small allowance for rounding. The
            // height stays strictly below its limit, because the shrinking in ownFit goes on while
            // the two are equal.
            EXPECT_LE(box.size.width, 0.65f * area.width * 1.0001f);
            EXPECT_LT(box.size.height, 0.75f * area.height);
            EXPECT_FLOAT_EQ(node->getPositionX(), area.width * 0.5f);
            // Numbers and Roman numerals sit lower than the centre: in a panel 220 high their y is
            // 88 instead of 110. Digital clocks are labels as well, but are centred like the
            // pictures.
            const bool text = game.type == MINIGAME_ANSWERS_TYPE::NUMBERS ||
                              game.type == MINIGAME_ANSWERS_TYPE::ROMAN;
            EXPECT_FLOAT_EQ(node->getPositionY(), area.height * 0.5f * (text ? 0.8f : 1.0f));
            fits.push_back(ownFit(content, area.width, area.height));
        }
        // The smallest of the four fits is the one that suits all panels. Were the scales 1.3,
        // 0.9, 1.1 and 1.2, everything would be drawn at 0.9; any larger choice would push the
        // widest or tallest answer past its limit.
        const float common = *std::min_element(fits.begin(), fits.end());
        for (int i = 0; i < AnswerPanels::kPanelCount; ++i) {
            // The tolerance is relative to the scale, since the repeated multiplications by 0.9
            // may round differently in the code under test.
            EXPECT_NEAR(answer(i)->getScaleX(), common, common * 1e-4f) << "panel " << i + 1;
            EXPECT_EQ(answer(i)->getScaleX(), answer(i)->getScaleY());
        }
    }

    engine::RefPtr<engine::Node> root_;
    std::vector<engine::Node*> panels_;
    engine::BitmapText* command_ = nullptr;
    AnswerPanels answers_;
    // The resolution set expectDrawnAtOneScale looks for. A test that launches at another width
    // and calls that helper has to update it, as the first test does through setFolder.
    std::string folder_ = "Width_640px/";
};

TEST_F(AnswerPanelsTest, EveryCommandAndTypeDrawsFourValuesAtOneScaleInEveryResolutionSet) {
    const std::vector<std::string> commands{
        "ARRANGE",  "PAIR",     "DIFFERENT", "ADD",
        "SUBTRACT", "MULTIPLY", "DIVIDE",    "RANDOM_OPERATION"};
    const std::vector<MINIGAME_ANSWERS_TYPE> types{
        MINIGAME_ANSWERS_TYPE::NUMBERS, MINIGAME_ANSWERS_TYPE::ROMAN,
        MINIGAME_ANSWERS_TYPE::CLOCKS,  MINIGAME_ANSWERS_TYPE::DIGITAL_CLOCKS,
        MINIGAME_ANSWERS_TYPE::SHAPES,  MINIGAME_ANSWERS_TYPE::ANIMALS};
    // One frame per resolution set: 320, 640, 768 and 1536 pixels wide; the last two also
    // give a tall and a short visible height.
    const std::vector<std::pair<float, float>> frames{
        {320.0f, 568.0f}, {540.0f, 960.0f}, {720.0f, 1560.0f}, {1536.0f, 2048.0f}};
    // Collects each combination that was really drawn. Without the count at the end, a support
    // check that refused too much would skip cases silently and the test would still pass.
    std::set<std::string> seen;
    for (const auto& [width, height] : frames) {
        // The launch replaces the panels and answers_, so it must precede the drawing, and folder_
        // has to change along with it.
        launchAt(width, height);
        folder_ = setFolder(width);
        for (const std::string& command : commands) {
            for (const MINIGAME_ANSWERS_TYPE type : types) {
                // Unsupported pairs are skipped before construction, so the generator is asked
                // only for combinations it declares to support.
                if (!MiniGame::isSupportedCombination(MiniGame::parseCommand(command).stored,
                                                      type)) {
                    continue;
                }
                for (const int difficulty : {0, 30, 90, 600}) {
                    // Command and type are given, so only the values are drawn by the generator;
                    // the difficulties from 0 to 600 vary how large or wide those become.
                    const MiniGame game(difficulty, command,
                                        std::string(MiniGame::typeKeyword(type)), 0.0f);
                    // The same answers_ is reused for the next game without clearing, so every
                    // pass also tests the replacement of the previous nodes.
                    answers_.initializateAnswerNodes(game);
                    std::string where = command + " " + std::string(MiniGame::typeKeyword(type)) +
                                        " at " + std::to_string(difficulty) + " on " + folder_ +
                                        " (";
                    for (const auto& value : game.answers) {
                        where += value + " ";
                    }
                    expectDrawnAtOneScale(game, where + ")");
                    seen.insert(command + std::string(MiniGame::typeKeyword(type)));
                }
            }
        }
    }
    // 5 ARRANGE types, 6 PAIR, 6 DIFFERENT and NUMBERS for the five arithmetic commands.
    EXPECT_EQ(seen.size(), 22u);
}

TEST_F(AnswerPanelsTest, QuickGameMiniGamesDrawAtEveryDifficulty) {
    // A fixed seed makes the drawn games repeatable, so a failure at one difficulty can be
    // reproduced.
    engine::seedRandom(2024);
    for (int difficulty = 0; difficulty <= 300; difficulty += 3) {
        // With an empty command and type the generator chooses both, which is why the type in the
        // message is read back from the game. The loop covers 101 difficulties.
        const MiniGame game(difficulty, "", "", 0.0f);
        answers_.initializateAnswerNodes(game);
        expectDrawnAtOneScale(game, "quick game at " + std::to_string(difficulty) + " type " +
                                        std::string(MiniGame::typeKeyword(game.type)));
    }
}

TEST_F(AnswerPanelsTest, NumbersShareTheScaleOfTheWidestAndSitLow) {
    answers_.initializateAnswerNodes(
        fixed(MINIGAME_COMMAND::PAIR, MINIGAME_ANSWERS_TYPE::NUMBERS, {"7", "12", "105", "9"}));
    // An equal second game will do, because the helper reads nothing but the type from it and
    // takes the rest from the nodes.
    expectDrawnAtOneScale(
        fixed(MINIGAME_COMMAND::PAIR, MINIGAME_ANSWERS_TYPE::NUMBERS, {"7", "12", "105", "9"}),
        "7 12 105 9");
    // "105" is the widest: it alone spans 65 % of its panel, the others are narrower.
    const float width105 = answer(2)->getBoundingBox().size.width;
    // 65 % of 280 is 182. This also shows that the height limit did not come into play: a single
    // 0.9 step would have left the number 163.8 wide.
    EXPECT_NEAR(width105, 0.65f * kPanelWidth, 0.01f);
    EXPECT_LT(answer(0)->getBoundingBox().size.width, width105);
    EXPECT_LT(answer(1)->getBoundingBox().size.width, width105);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(answer(i)->getPositionY(), 0.8f * 0.5f * panel(i)->getContentSize().height);
        EXPECT_EQ(dynamic_cast<engine::BitmapText*>(answer(i))->getFntFile(),
                  "geosanslight_number_roman_164.fnt");
    }
    EXPECT_EQ(dynamic_cast<engine::BitmapText*>(answer(2))->getString(), "105");

    // Negative results of a subtraction and the four digits of a hard pair draw as well.
    const MiniGame signs = fixed(MINIGAME_COMMAND::SUBTRACT, MINIGAME_ANSWERS_TYPE::NUMBERS,
                                 {"-12", "1205", "0", "-3"}, "7-19");
    // Filled again over the first four numbers, now with a minus sign, which needs a glyph of its
    // own, and a four-digit value that becomes the widest.
    answers_.initializateAnswerNodes(signs);
    expectDrawnAtOneScale(signs, "-12 1205 0 -3");
}

TEST_F(AnswerPanelsTest, RomanNumeralsOfOneToFifty) {
    ASSERT_EQ(answers_.romanNumbersMap.size(), 50u);
    const std::map<std::string, std::string> pinned{
        {"1", "I"},        {"4", "IV"},   {"9", "IX"},    {"14", "XIV"},
        {"38", "XXXVIII"}, {"40", "XL"},  {"44", "XLIV"}, {"49", "XLIX"},
        {"50", "L"},       {"19", "XIX"}, {"29", "XXIX"}, {"45", "XLV"}};
    // The pinned numerals compare exact text, with most of the subtractive forms among them; the
    // loop below covers every value but only through its sum.
    for (const auto& [value, numeral] : pinned) {
        EXPECT_EQ(answers_.romanNumeral(value), numeral) << value;
    }
    for (int n = 1; n <= 50; ++n) {
        const std::string numeral = answers_.romanNumeral(std::to_string(n));
        // The sum alone would not do: "IIII" also adds up to 4. Hence the search for four equal
        // letters after it.
        EXPECT_EQ(romanValue(numeral), n) << numeral;
        // Standard form: no letter four times in a row.
        EXPECT_EQ(numeral.find("IIII"), std::string::npos);
        EXPECT_EQ(numeral.find("XXXX"), std::string::npos);
    }
    // Just below and just above the table the result is an empty string, not the nearest numeral.
    EXPECT_EQ(answers_.romanNumeral("0"), "");
    EXPECT_EQ(answers_.romanNumeral("51"), "");

    // The values are deliberately out of order: ARRANGE must show them in the panels as given, not
    // sorted.
    answers_.initializateAnswerNodes(
        fixed(MINIGAME_COMMAND::ARRANGE, MINIGAME_ANSWERS_TYPE::ROMAN, {"38", "49", "4", "50"}));
    const char* shown[] = {"XXXVIII", "XLIX", "IV", "L"};
    for (int i = 0; i < 4; ++i) {
        auto* label = dynamic_cast<engine::BitmapText*>(answer(i));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), shown[i]);
        EXPECT_EQ(label->getFntFile(), answers_.numbersFont);
    }
}

TEST_F(AnswerPanelsTest, ClockHandsInWholeDegreesAboutTheFaceCentre) {
    // A time in minutes after 0:00 and the rotation expected for each hand, in whole degrees
    // clockwise from upright.
    struct Case {
        int minutes;
        int minuteHand;
        int hourHand;
    };
    // 0:00 both up; 3:00 minute up, hour at 90; 12:45 at 270 and 382 (points as 22 does);
    // 7:45 gives 232, not 232.5.
    const Case cases[] = {{0, 0, 0}, {180, 0, 90}, {765, 270, 382}, {465, 270, 232}};
    const MiniGame game =
        fixed(MINIGAME_COMMAND::ARRANGE, MINIGAME_ANSWERS_TYPE::CLOCKS, {"0", "180", "765", "465"});
    answers_.initializateAnswerNodes(game);
    expectDrawnAtOneScale(game, "clocks");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].minutes);
        // The minute hand turns 6 degrees a minute within the hour: 765 is 12 hours and 45
        // minutes, and 45 * 6 = 270.
        EXPECT_EQ(AnswerPanels::minuteHandRotation(cases[i].minutes), cases[i].minuteHand);
        // The hour hand turns half a degree a minute, with the fraction dropped: 765 / 2 is 382
        // and 465 / 2 is 232. The result is not reduced to one turn.
        EXPECT_EQ(AnswerPanels::hourHandRotation(cases[i].minutes), cases[i].hourHand);

        auto* face = dynamic_cast<engine::Sprite*>(answer(i));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->getTextureFile(), "CircleProgressTimerManecillas.png");
        ASSERT_EQ(face->getChildrenCount(), 2u);
        // The order of the children is part of the check: the long hand comes first and the short
        // one second, so the short one is found at index 1.
        engine::Node* big = face->getChildren()[0];
        engine::Node* small = face->getChildren()[1];
        EXPECT_EQ(big->getName(), "handBig");
        EXPECT_EQ(small->getName(), "handSmall");
        EXPECT_EQ(dynamic_cast<engine::Sprite*>(big)->getTextureFile(), "ManecillaLarga.png");
        EXPECT_EQ(dynamic_cast<engine::Sprite*>(small)->getTextureFile(), "ManecillaCorta.png");
        // Exact comparison works because whole degrees of this size are represented exactly in a
        // float.
        EXPECT_EQ(big->getRotation(), static_cast<float>(cases[i].minuteHand));
        EXPECT_EQ(small->getRotation(), static_cast<float>(cases[i].hourHand));
        const engine::Size faceSize = face->getContentSize();
        // Both hands are anchored at the middle of their lower edge and placed at the centre of
        // the face. Any other anchor would make them swing around a point off the centre when
        // rotated.
        for (engine::Node* hand : {big, small}) {
            EXPECT_EQ(hand->getTag(), 2);
            EXPECT_EQ(hand->getOpacity(), 0);
            EXPECT_EQ(hand->getAnchorPoint().x, 0.5f);
            EXPECT_EQ(hand->getAnchorPoint().y, 0.0f);
            EXPECT_FLOAT_EQ(hand->getPositionX(), faceSize.width / 2);
            EXPECT_FLOAT_EQ(hand->getPositionY(), faceSize.height / 2);
            EXPECT_EQ(hand->getColor(), Utilities::currentColors.secondary);
            // The hand stays on the face whichever way it points.
            const engine::Rect box = hand->getBoundingBox();
            EXPECT_GE(box.origin.x, 0.0f);
            EXPECT_GE(box.origin.y, 0.0f);
            EXPECT_LE(box.origin.x + box.size.width, faceSize.width);
            EXPECT_LE(box.origin.y + box.size.height, faceSize.height);
        }
        // The minute hand is the longer one.
        EXPECT_GT(big->getContentSize().height, small->getContentSize().height);
    }

    // Hands go only on clock faces of the panels there are.
    answers_.setWatchHands(30, 0);
    // The panel number counts from 1, so 0 and 5 name no panel. Both calls must simply return.
    answers_.setWatchHands(30, 5);
    answers_.initializateAnswerNodes(
        fixed(MINIGAME_COMMAND::PAIR, MINIGAME_ANSWERS_TYPE::SHAPES, {"3", "3", "4", "4"}));
    // Panel 1 now shows a polygon. It is a picture like the clock face, yet it must not be given
    // hands.
    answers_.setWatchHands(30, 1);
    EXPECT_EQ(answer(0)->getChildrenCount(), 0u);
}

TEST_F(AnswerPanelsTest, DigitalClocksKeepTheirTrailingSpace) {
    const std::map<int, std::string> times{
        {0, "00:00 "},
        {65, "01:05 "},
        {605, "10:05 "},
        {720, "12:00 "},
        {1439, "23:59 "},
        // Outside a day the time wraps instead of showing a sign or a third hour digit.
        {1440, "00:00 "},
        {-1, "23:59 "}};
    // The last two entries need a true wrap: in C++ -1 % 1440 is -1, not 1439, so a plain
    // remainder would not lead to 23:59.
    for (const auto& [minutes, text] : times) {
        EXPECT_EQ(AnswerPanels::digitalTime(minutes), text) << minutes;
    }
    // The values are minutes here too, turned into text only when drawn: 65 must appear as "01:05
    // " and 720 as "12:00 ".
    const MiniGame game = fixed(MINIGAME_COMMAND::DIFFERENT, MINIGAME_ANSWERS_TYPE::DIGITAL_CLOCKS,
                                {"65", "720", "65", "65"});
    answers_.initializateAnswerNodes(game);
    expectDrawnAtOneScale(game, "digital");
    const char* shown[] = {"01:05 ", "12:00 ", "01:05 ", "01:05 "};
    for (int i = 0; i < 4; ++i) {
        auto* label = dynamic_cast<engine::BitmapText*>(answer(i));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), shown[i]);
        EXPECT_EQ(label->getFntFile(), "digit_72.fnt");
    }
    // The space is laid out: the label is wider than the same time without it.
    engine::RefPtr<engine::BitmapText> bare = engine::BitmapText::create("01:05", "digit_72.fnt");
    // Content sizes leave out the node's scale, so the common scale of the four answers does not
    // disturb this comparison.
    EXPECT_GT(answer(0)->getContentSize().width, bare->getContentSize().width);
}

TEST_F(AnswerPanelsTest, PolygonsAndAnimalsFromTheirTables) {
    const std::map<std::string, std::string> polygons{
        {"2", "circulo.png"},   {"3", "triangulo.png"}, {"4", "cuadrado.png"},
        {"5", "pentagono.png"}, {"6", "hexagono.png"},  {"7", "heptagono.png"},
        {"8", "octogono.png"},  {"9", "eneagono.png"},  {"10", "decagono.png"}};
    // The sizes are compared as well as the entries: the loop finds a missing or wrong picture,
    // and the count finds an extra one.
    EXPECT_EQ(answers_.polygonMap.size(), polygons.size());
    for (const auto& [sides, picture] : polygons) {
        EXPECT_EQ(answers_.polygonPicture(sides), picture);
    }
    const std::map<std::string, std::string> animals{{"0", "icono_cerdo.png"},
                                                     {"1", "icono_oveja.png"},
                                                     {"2", "icono_gato.png"},
                                                     {"3", "icono_perro.png"},
                                                     {"4", "icono_vaca.png"}};
    EXPECT_EQ(answers_.animalsMap.size(), animals.size());
    for (const auto& [index, picture] : animals) {
        EXPECT_EQ(answers_.animalPicture(index), picture);
    }

    // The same tables again, this time through the drawn nodes. "10" is included because its key
    // has two characters.
    answers_.initializateAnswerNodes(
        fixed(MINIGAME_COMMAND::ARRANGE, MINIGAME_ANSWERS_TYPE::SHAPES, {"2", "10", "5", "7"}));
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(answer(0))->getTextureFile(), "circulo.png");
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(answer(1))->getTextureFile(), "decagono.png");
    answers_.initializateAnswerNodes(
        fixed(MINIGAME_COMMAND::PAIR, MINIGAME_ANSWERS_TYPE::ANIMALS, {"3", "0", "3", "0"}));
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(answer(0))->getTextureFile(), "icono_perro.png");
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(answer(1))->getTextureFile(), "icono_cerdo.png");
    // Pictures share one canvas, so equal values are drawn equal and the scale is common.
    EXPECT_EQ(answer(0)->getBoundingBox().size, answer(1)->getBoundingBox().size);
}

TEST_F(AnswerPanelsTest, ValuesOutsideTheTablesAndBooleanDrawNothingAndLeaveNoOldNodes) {
    answers_.initializateAnswerNodes(
        fixed(MINIGAME_COMMAND::ARRANGE, MINIGAME_ANSWERS_TYPE::CLOCKS, {"10", "20", "30", "40"}));
    // The reference keeps the old face alive after its panel lets go of it. Without it the later
    // getParent() would touch a freed node, and a new node might even reuse the address it is
    // compared with.
    const engine::RefPtr<engine::Node> oldFace = answer(0);
    ASSERT_EQ(oldFace->getChildrenCount(), 2u);

    // BOOLEAN has no picture or text. Each panel still receives a node, with no size and no
    // children, so code that walks over answerNodes finds four entries.
    answers_.initializateAnswerNodes(
        fixed(MINIGAME_COMMAND::PAIR, MINIGAME_ANSWERS_TYPE::BOOLEAN, {"0", "1", "0", "1"}));
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(panel(i)->getChildrenCount(), 1u);
        EXPECT_NE(panel(i)->getChildren()[0], oldFace.get());
        EXPECT_EQ(answer(i)->getChildrenCount(), 0u);
        EXPECT_EQ(answer(i)->getContentSize().width, 0.0f);
    }
    // The old face was detached, not just hidden beneath the new node.
    EXPECT_EQ(oldFace->getParent(), nullptr);

    // An empty value among drawn ones does not drag the common scale: the others keep the
    // scale they share.
    answers_.initializateAnswerNodes(
        fixed(MINIGAME_COMMAND::PAIR, MINIGAME_ANSWERS_TYPE::SHAPES, {"4", "11", "4", "3"}));
    EXPECT_EQ(answer(1)->getContentSize().width, 0.0f);
    EXPECT_FLOAT_EQ(answer(0)->getScaleX(), answer(3)->getScaleX());
    // The expected scale is what the first picture would take alone, so the empty panel had no
    // influence on it.
    EXPECT_NEAR(answer(0)->getScaleX(),
                ownFit(answer(0)->getContentSize(), kPanelWidth, kPanelHeight), 1e-5f);
}

TEST_F(AnswerPanelsTest, CommandTextByCommandInBothLanguages) {
    for (const char* language : kLanguages) {
        // A full relaunch for each language also rebuilds the label, so command_ points to a new
        // node from here on.
        launchAt(640.0f, 1136.0f, language);
        SCOPED_TRACE(language);
        // The keys under which the language tables hold these commands; the key for PAIR is
        // "Match", not the command's name.
        const std::map<MINIGAME_COMMAND, std::string> localised{
            {MINIGAME_COMMAND::ARRANGE, "Arrange"},
            {MINIGAME_COMMAND::PAIR, "Match"},
            {MINIGAME_COMMAND::DIFFERENT, "Different"}};
        for (const auto& [command, key] : localised) {
            answers_.initializateAnswerNodes(
                fixed(command, MINIGAME_ANSWERS_TYPE::NUMBERS, {"1", "2", "3", "4"}));
            // Compared with the looked-up text, not a literal, so a changed translation does not
            // break the test. The check after it is needed because two empty strings would also be
            // equal.
            EXPECT_EQ(command_->getString(), LanguageManager::getString(key));
            EXPECT_FALSE(command_->getString().empty());
            // The text may take 80 % of the 357-unit square, about 285.6 units.
            EXPECT_LE(command_->getBoundingBox().size.width, 0.8f * kCommandSide * 1.0001f);
        }
        // Arithmetic commands show their question in place of a translated word, so the text is
        // the same in both languages. RANDOM_OPERATION follows the same rule.
        for (const auto command :
             {MINIGAME_COMMAND::ADD, MINIGAME_COMMAND::SUBTRACT, MINIGAME_COMMAND::MULTIPLY,
              MINIGAME_COMMAND::DIVIDE, MINIGAME_COMMAND::RANDOM_OPERATION}) {
            answers_.initializateAnswerNodes(
                fixed(command, MINIGAME_ANSWERS_TYPE::NUMBERS, {"19", "18", "20", "9"}, "12+7"));
            EXPECT_EQ(command_->getString(), "12+7");
        }
    }
}

TEST_F(AnswerPanelsTest, ALongCommandTextLeavesTheNextShortOneAtItsOwnSize) {
    // Taken before any text has been written, so it is the scale build() gave the label.
    const float own = command_->getScaleX();
    answers_.setCommandString(nullptr);  // nothing to write: the label is left alone
    EXPECT_EQ(command_->getString(), "");
    MiniGame sum =
        fixed(MINIGAME_COMMAND::ADD, MINIGAME_ANSWERS_TYPE::NUMBERS, {"1", "2", "3", "4"}, "12+7");
    answers_.setCommandString(&sum);
    // Exact equality: a text that fits must leave the scale untouched, not recompute something
    // close to it.
    EXPECT_EQ(command_->getScaleX(), own);

    MiniGame wide = sum;
    wide.question = "123456789+987654321";
    // Nineteen characters do not fit at the normal scale, so the label is shrunk until it spans
    // exactly the permitted 285.6 units.
    answers_.setCommandString(&wide);
    EXPECT_LT(command_->getScaleX(), own);
    EXPECT_NEAR(command_->getBoundingBox().size.width, 0.8f * kCommandSide, 0.01f);

    // Guards against shrinking from the current scale instead of the original one; in that case
    // the short sum would stay as small as the long text made it.
    answers_.setCommandString(&sum);
    EXPECT_EQ(command_->getString(), "12+7");
    EXPECT_EQ(command_->getScaleX(), own);
}

TEST_F(AnswerPanelsTest, NewRandomColorsNeverRepeatsTheCombinationInForce) {
    answers_.initializateAnswerNodes(
        fixed(MINIGAME_COMMAND::PAIR, MINIGAME_ANSWERS_TYPE::NUMBERS, {"1", "2", "1", "2"}));
    bool sharedOneColour = false;
    std::set<std::size_t> drawn;
    for (int round = 0; round < 500; ++round) {
        // A copy, because newRandomColors changes the current colours in place and both states are
        // compared below.
        const GUIColor before = Utilities::currentColors;
        answers_.newRandomColors();
        const GUIColor after = Utilities::currentColors;
        // This ends the test at the first repetition. Only a full match counts as one; a
        // combination that keeps one of the two colours is allowed, and the flag below records
        // that it happens.
        ASSERT_NE(after, before) << "round " << round;
        EXPECT_EQ(answers_.previousColors, before);
        sharedOneColour = sharedOneColour || after.primary == before.primary ||
                          after.secondary == before.secondary;
        const auto& all = Utilities::validGUIColorCombinations;
        const auto at = std::find(all.begin(), all.end(), after);
        // Must hold before the position is computed, since the index of a combination that was not
        // found would be meaningless.
        ASSERT_NE(at, all.end());
        drawn.insert(static_cast<std::size_t>(at - all.begin()));
        // Every node under the root takes the new theme.
        EXPECT_EQ(answer(round % 4)->getColor(), after.secondary);
        EXPECT_EQ(static_cast<engine::Panel*>(panel(round % 4))->getBackGroundColor(),
                  after.primary);
    }
    EXPECT_TRUE(sharedOneColour);  // a combination sharing one colour is accepted
    // Every valid combination must have come up at least once, so none is excluded by the rule
    // against repeating.
    EXPECT_EQ(drawn.size(), Utilities::kCombinationCount);
}

TEST_F(AnswerPanelsTest, TheQuickGameChangesColoursAtEveryNewTenAnswered) {
    // Answered counts as the answer animation sees them: a time-up or a miss repeats a count.
    const std::vector<int> counts{0,  1,  2,  2,  3,  4,  5,  6,  7,  8,  9,  10, 10, 10, 11,
                                  12, 13, 14, 15, 16, 17, 18, 19, 20, 20, 21, 29, 30, 31};
    // Passed by reference and updated by the call: it holds the count at which the colours last
    // changed. That is what stops a repeated count from changing them again: the first 10 raises
    // it to 10, and the next two find it there already.
    int colourChangeLevel = 0;
    std::vector<int> changedAt;
    for (const int answered : counts) {
        const GUIColor before = Utilities::currentColors;
        if (answers_.newRandomColorsIfDue(GAME_MODE::QUICK_GAME, answered, colourChangeLevel)) {
            changedAt.push_back(answered);
            EXPECT_NE(Utilities::currentColors, before);
            EXPECT_EQ(colourChangeLevel, answered);
        } else {
            EXPECT_EQ(Utilities::currentColors, before) << answered;
        }
    }
    // One change for each new ten. The start at 0 is no change, and neither are the repeated 10
    // and 20 nor the step from 21 to 29.
    EXPECT_EQ(changedAt, (std::vector<int>{10, 20, 30}));

    // A restart sets the level back to 0: the next game changes at 10 again.
    colourChangeLevel = 0;
    EXPECT_FALSE(answers_.newRandomColorsIfDue(GAME_MODE::QUICK_GAME, 0, colourChangeLevel));
    EXPECT_TRUE(answers_.newRandomColorsIfDue(GAME_MODE::QUICK_GAME, 10, colourChangeLevel));

    // An adventure level keeps its world's colours.
    int adventureLevel = 0;
    const GUIColor before = Utilities::currentColors;
    for (const int answered : {10, 20, 30}) {
        // In adventure mode even exact tens do nothing, and the level must stay at 0 as well as
        // the colours.
        EXPECT_FALSE(answers_.newRandomColorsIfDue(GAME_MODE::ADVENTURE, answered, adventureLevel));
    }
    EXPECT_EQ(Utilities::currentColors, before);
    EXPECT_EQ(adventureLevel, 0);
}

// On the game screen itself: the real layout, adapted to each shape, with the values of every
// answer type faded in at the start of play.
TEST_F(AnswerPanelsTest, OnTheGameScreenEveryTypeIsSeenInsideItsPanelsAtEveryShape) {
    // Every drawable answer type occurs at least once, and an arithmetic level is added because
    // its command text is a question.
    const std::vector<std::pair<std::string, std::string>> levels{
        {"ARRANGE", "NUMBERS"},     {"ARRANGE", "ROMAN"},    {"ARRANGE", "CLOCKS"},
        {"PAIR", "DIGITAL_CLOCKS"}, {"DIFFERENT", "SHAPES"}, {"PAIR", "ANIMALS"},
        {"MULTIPLY", "NUMBERS"}};
    for (const ScreenShape& shape : kScreenShapes) {
        for (const auto& [command, types] : levels) {
            // A new launch for each level and shape, so no screen or colour of the previous case
            // carries over.
            launch(shape, "en");
            SCOPED_TRACE(
                std::string(shape.name).append(" ").append(command).append(" ").append(types));
            // Has to be set before the game is opened, so that play begins without the tutorial.
            prefs_.setBoolTutorialDone("GameScene", true);
            GameStart start;
            start.adventure = true;
            start.difficulty = 60;
            start.command = command;
            start.types = types;
            start.levelCode = "0301";
            start.time = 8.0f;
            Navigation::openGame(start, Navigation::GamePush::Instant);
            // Long enough for the values to become fully visible, yet shorter than the level's
            // time of 8, so play is not over when they are inspected.
            engine::test::advance(5.0f);  // countdown, then the values fade in
            ASSERT_NE(runningScreen(), nullptr);

            float scale = 0.0f;
            float share = 0.0f;  // of its panel's width or height, by the largest value
            for (int i = 1; i <= 4; ++i) {
                engine::Node* area = node("Panel_" + std::to_string(i));
                ASSERT_EQ(area->getChildrenCount(), 1u);
                engine::Node* value = area->getChildren()[0];
                EXPECT_TRUE(seen(value)) << "panel " << i;
                EXPECT_EQ(value->getDisplayedOpacity(), 255);
                // The hands are separate nodes with an opacity of their own, built at 0, so a
                // visible face does not prove that they are visible. For answers other than clocks
                // the loop has nothing to do.
                for (engine::Node* hand : value->getChildren()) {
                    EXPECT_EQ(hand->getOpacity(), 255) << hand->getName();
                }
                EXPECT_GT(value->getContentSize().width, 0.0f);
                const engine::Size size = area->getContentSize();
                const engine::Rect box = value->getBoundingBox();
                EXPECT_GE(box.origin.x, 0.0f);
                EXPECT_GE(box.origin.y, 0.0f);
                EXPECT_LE(box.origin.x + box.size.width, size.width);
                EXPECT_LE(box.origin.y + box.size.height, size.height);
                // Keeps the largest fraction found over all four panels, whether it comes from a
                // width or from a height.
                share =
                    std::max({share, box.size.width / size.width, box.size.height / size.height});
                // The first panel provides the scale the other three must match exactly.
                if (i == 1) {
                    scale = value->getScaleX();
                }
                EXPECT_EQ(value->getScaleX(), scale) << "panel " << i;
            }
            // Not lost in the panels either: the value that sets the scale spans most of its
            // panel's width or height.
            EXPECT_GT(share, 0.6f);
            EXPECT_TRUE(playerViewProblems(runningScreen()).empty());
        }
    }
}

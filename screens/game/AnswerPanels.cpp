/*
 * Turns the value texts of a mini-game into four drawable nodes, places them in their panels and
 * shows the expected panels after a miss. A build clears old marks, writes the command, creates
 * and tags the nodes, fits them to one scale and finally colours the tree. Colour is chosen by
 * node tag, so tagging and attaching come before colouring. The layout nodes have to be supplied
 * before a build, and the frames and ticks of a solution are created on demand, then only shown or
 * hidden.
 */
#include "screens/game/AnswerPanels.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "app/LanguageManager.h"
#include "engine/ui/BitmapText.h"
#include "engine/ui/Image.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Text.h"
#include "ui/Utilities.h"

namespace {

constexpr float kCommandMargin = 20.0f;  // per cent of "Panel_Text_Game"
constexpr float kAnswerMargin = 35.0f;   // per cent of the panel's width
constexpr float kMaxHeightShare = 0.75f;
constexpr float kHeightShrinkStep = 0.9f;
// A node 10^6 times the panel's height needs about 130 steps; past this the node is empty or
// the panel has no height, and shrinking would never end.
constexpr int kMaxHeightShrinkSteps = 400;
constexpr float kTextDrop = 0.8f;  // digits and numerals sit a little below the centre
// Answered mini-games between two colour changes.
constexpr int kColourChangeEvery = 10;
// The solution's rim is this wide inside its card, and its tick this wide, inset as far from
// the card's top-right corner.
constexpr float kMarkRim = 8.0f;
constexpr float kCheckSide = 56.0f;
constexpr float kCheckInset = 12.0f;
constexpr float kCardCorner = 32.0f;  // the cap insets of the rounded card picture

// The integer a value text holds, 0 for a text that holds none, so a bad value shows
// midnight rather than failing.
int integerValue(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // On failure from_chars leaves the value alone and reports an error, as for an empty text or a
    // number too large for int. It stops at the first character that is no digit, so "45x" gives
    // 45.
    return error == std::errc() ? value : 0;
}

// Searches with find() because operator[] would insert an empty entry for an unknown key and
// cannot be used on a const table.
std::string lookUp(const std::unordered_map<std::string, std::string>& table,
                   const std::string& key) {
    const auto entry = table.find(key);
    return entry != table.end() ? entry->second : std::string();
}

// The two label classes are tried in turn; a node of another class keeps what it shows.
void setLabelText(engine::Node* label, const std::string& text) {
    if (auto* bitmap = dynamic_cast<engine::BitmapText*>(label)) {
        bitmap->setString(text);
    } else if (auto* plain = dynamic_cast<engine::Text*>(label)) {
        plain->setString(text);
    }
}

bool hasSize(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return size.width > 0.0f && size.height > 0.0f;
}

// Each node's tag decides its colour, so a node has to be tagged and in the tree before this runs.
void colourTree(engine::Node* node) {
    Utilities::callFunctionOnChildren(node, Utilities::setGUIColorByTag, false);
}

}  // namespace

AnswerPanels::AnswerPanels() {
    initRomanNumbersMap();
    initPolygonMap();
    initAnimalsMap();
}

void AnswerPanels::initRomanNumbersMap() {
    // Tens then units: every number from 1 to 50 in the subtractive forms (IV, IX, XL).
    static constexpr const char* kTens[] = {"", "X", "XX", "XXX", "XL", "L"};
    static constexpr const char* kUnits[] = {"",  "I",  "II",  "III",  "IV",
                                             "V", "VI", "VII", "VIII", "IX"};
    romanNumbersMap.clear();
    for (int n = 1; n <= 50; ++n) {
        // 49 takes "XL" from the tens and "IX" from the units, giving "XLIX"; 50 takes "L" and an
        // empty unit. A larger limit needs more tens, as 50 / 10 is already the last index.
        romanNumbersMap[std::to_string(n)] = std::string(kTens[n / 10]) + kUnits[n % 10];
    }
}

void AnswerPanels::initPolygonMap() {
    // The key is the number of sides, except that 2 selects the circle.
    polygonMap = {
        {"2", "circulo.png"},   {"3", "triangulo.png"}, {"4", "cuadrado.png"},
        {"5", "pentagono.png"}, {"6", "hexagono.png"},  {"7", "heptagono.png"},
        {"8", "octogono.png"},  {"9", "eneagono.png"},  {"10", "decagono.png"},
    };
}

void AnswerPanels::initAnimalsMap() {
    // The keys are plain indexes from 0 to 4, so a value of "5" has no picture.
    animalsMap = {
        {"0", "icono_cerdo.png"}, {"1", "icono_oveja.png"}, {"2", "icono_gato.png"},
        {"3", "icono_perro.png"}, {"4", "icono_vaca.png"},
    };
}

AnswerPanels::Nodes AnswerPanels::findNodes(engine::Node* rootNode) {
    Nodes nodes;
    nodes.rootNode = rootNode;
    nodes.answerArea = Utilities::getChildByNameRecursive(rootNode, "GameBox_Quick");
    nodes.commandLabel = Utilities::getChildByNameRecursive(rootNode, "Text_Game");
    for (int i = 0; i < kPanelCount; ++i) {
        // Array index 0 holds "Panel_1"; the same shift by one applies wherever a panel number
        // comes in from outside.
        nodes.panels[static_cast<std::size_t>(i)] =
            Utilities::getChildByNameRecursive(rootNode, "Panel_" + std::to_string(i + 1));
    }
    return nodes;
}

void AnswerPanels::setNodes(const Nodes& nodes) {
    nodes_ = nodes;
    // The remembered scale belongs to the previous label; keeping it would fit the new label from
    // the wrong size.
    commandScale_.reset();
}

void AnswerPanels::setCommandString(const MiniGame* miniGame) {
    engine::Node* label = nodes_.commandLabel;
    if (miniGame == nullptr || label == nullptr) {
        return;
    }
    std::string text;
    switch (miniGame->command) {
        case MINIGAME_COMMAND::ARRANGE:
            text = LanguageManager::getString("Arrange");
            break;
        case MINIGAME_COMMAND::PAIR:
            text = LanguageManager::getString("Match");
            break;
        case MINIGAME_COMMAND::DIFFERENT:
            text = LanguageManager::getString("Different");
            break;
        default:
            text = miniGame->question;
            break;
    }
    // The fit only shrinks: without going back to the label's own size first, one long text
    // would leave every later, shorter one small.
    if (!commandScale_) {
        // Has to be read before the first fit below changes the label's scale.
        commandScale_ = engine::Vec2{label->getScaleX(), label->getScaleY()};
    }
    label->setScale(commandScale_->x, commandScale_->y);
    setLabelText(label, text);
    // Comes after the text is set, because the fit depends on the size of the new text.
    Utilities::stretchNodeToFitParent(label, kCommandMargin, false);
}

std::string AnswerPanels::digitalTime(int minutes) {
    // A day's minutes; a value outside it wraps rather than printing a sign or a third digit.
    constexpr int kDay = 24 * 60;
    // The remainder keeps the sign in C++, hence the added day: -1 becomes 1439 and prints as
    // "23:59 ", and 1440 becomes 0.
    const int v = ((minutes % kDay) + kDay) % kDay;
    std::string text;
    // Each digit is worked out on its own, which keeps the leading zeros. For 465 the hour digits
    // are 465 / 600 = 0 and 7, the minute digits 4 and 5, giving "07:45 ".
    text += static_cast<char>('0' + v / 600);
    text += static_cast<char>('0' + (v / 60) % 10);
    text += ':';
    text += static_cast<char>('0' + (v % 60) / 10);
    text += static_cast<char>('0' + (v % 60) % 10);
    text += ' ';
    return text;
}

int AnswerPanels::minuteHandRotation(int minutes) {
    // Sixty minutes share 360 degrees, six for each: 465 leaves 45 minutes and gives 270.
    return (minutes % 60) * 6;
}

int AnswerPanels::hourHandRotation(int minutes) {
    // Thirty degrees an hour plus half a degree a minute, with the half dropped: 465 gives 210 +
    // 22 = 232. Hours are not reduced to twelve, so 1170 (19:30) gives 585, which points the same
    // way as 225.
    return (minutes / 60) * 30 + (minutes % 60) / 2;
}

std::string AnswerPanels::romanNumeral(const std::string& value) const {
    // The key is compared as text, not as a number: "7" finds "VII" but "07" finds nothing.
    return lookUp(romanNumbersMap, value);
}

std::string AnswerPanels::polygonPicture(const std::string& value) const {
    return lookUp(polygonMap, value);
}

std::string AnswerPanels::animalPicture(const std::string& value) const {
    return lookUp(animalsMap, value);
}

// Creates the node only; tag, anchor, opacity, scale and parent are set by the callers' later
// steps.
engine::Node* AnswerPanels::createAnswerNode(MINIGAME_ANSWERS_TYPE type, const std::string& value) {
    switch (type) {
        case MINIGAME_ANSWERS_TYPE::NUMBERS:
            return engine::BitmapText::create(value, numbersFont);
        case MINIGAME_ANSWERS_TYPE::ROMAN:
            return engine::BitmapText::create(romanNumeral(value), numbersFont);
        case MINIGAME_ANSWERS_TYPE::CLOCKS:
            // The bare face is the same for every time; the hands are added once the node is
            // stored in answerNodes.
            return engine::Sprite::create(kClockFace);
        case MINIGAME_ANSWERS_TYPE::DIGITAL_CLOCKS:
            return engine::BitmapText::create(digitalTime(integerValue(value)), digitalFont);
        case MINIGAME_ANSWERS_TYPE::SHAPES:
            return engine::Sprite::create(polygonPicture(value));
        case MINIGAME_ANSWERS_TYPE::ANIMALS:
            return engine::Sprite::create(animalPicture(value));
        case MINIGAME_ANSWERS_TYPE::BOOLEAN:
            break;
    }
    // Nothing to draw, but never the previous mini-game's nodes: an empty node of no size.
    return engine::Node::create();
}

void AnswerPanels::initializateAnswerNodes(const MiniGame& miniGame) {
    // Frames and ticks of the previous mini-game would otherwise stay over the new answers, and
    // its panels would stay dimmed.
    clearSolution();
    setCommandString(&miniGame);

    for (int i = 0; i < kPanelCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        engine::Node* node = createAnswerNode(miniGame.type, miniGame.answers[index]);
        // Stored before setWatchHands(), which finds the face through this array. The RefPtr also
        // keeps a node alive when its panel is missing and nothing else holds it.
        answerNodes[index] = node;
        if (miniGame.type == MINIGAME_ANSWERS_TYPE::CLOCKS) {
            setWatchHands(integerValue(miniGame.answers[index]), i + 1);
        }
    }
    for (const auto& node : answerNodes) {
        node->setTag(kAnswerTag);
        node->setAnchorPoint({0.5f, 0.5f});
        // Nodes start transparent so that the screen can fade them in.
        node->setOpacity(0);
    }
    // Placed first, coloured second: colouring walks the tree below the answer area and reaches
    // only nodes already attached there.
    placeAnswerNodes(miniGame.type);
    colourTree(nodes_.answerArea);
}

// Works in two passes: each node is first fitted to its own panel while the smallest scale is
// noted, then all placed nodes take that scale, so the answers look equally large.
void AnswerPanels::placeAnswerNodes(MINIGAME_ANSWERS_TYPE type) {
    const bool text =
        type == MINIGAME_ANSWERS_TYPE::NUMBERS || type == MINIGAME_ANSWERS_TYPE::ROMAN;
    // The largest float stands for no scale found yet, and any real scale replaces it.
    float commonScale = std::numeric_limits<float>::max();

    for (int i = 0; i < kPanelCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        engine::Node* panel = nodes_.panels[index];
        engine::Node* node = answerNodes[index].get();
        if (panel == nullptr) {
            continue;
        }
        // Removes the previous mini-game's node, which would otherwise stay beneath the new one.
        panel->removeAllChildren();
        const engine::Size area = panel->getContentSize();
        panel->addChild(node);
        node->setPosition(area.width * 0.5f, area.height * 0.5f);

        Utilities::stretchNodeToFitParent(node, kAnswerMargin, true);
        const float maxHeight = kMaxHeightShare * area.height;
        const float height = node->getContentSize().height;
        // Shrinks by a tenth until the scaled height is strictly below the limit. In a panel 200
        // high the limit is 150, so a node 200 high at scale 1 goes to 180, 162 and 145.8, and
        // stops after three steps. A height or limit of zero skips the loop.
        for (int step = 0; step < kMaxHeightShrinkSteps && height > 0.0f && maxHeight > 0.0f &&
                           height * node->getScaleY() >= maxHeight;
             ++step) {
            node->setScale(node->getScaleX() * kHeightShrinkStep,
                           node->getScaleY() * kHeightShrinkStep);
        }
        node->setPositionY(area.height * 0.5f);
        if (text) {
            // Half the height times 0.8 puts text at 40 % of the panel: 80 instead of 100 in a
            // panel 200 high.
            node->setPositionY(node->getPositionY() * kTextDrop);
        }
        // An empty node (a value outside the tables) has no size of its own to share.
        if (hasSize(node)) {
            commonScale = std::min(commonScale, node->getScaleX());
        }
    }

    // Still the starting value when no placed node has a size; applying it as a scale would be
    // meaningless.
    if (commonScale == std::numeric_limits<float>::max()) {
        return;
    }
    for (const auto& node : answerNodes) {
        // A node whose panel is missing was never attached and is left alone. With scales of 0.8,
        // 0.5, 0.8 and 0.8 the attached ones all end at 0.5.
        if (node->getParent() != nullptr) {
            node->setScale(commonScale);
        }
    }
}

void AnswerPanels::setWatchHands(int minutes, int panel) {
    if (panel < 1 || panel > kPanelCount) {
        return;
    }
    auto* face =
        dynamic_cast<engine::Sprite*>(answerNodes[static_cast<std::size_t>(panel - 1)].get());
    // Polygons and animals are sprites too, so the class alone does not identify a clock face; the
    // picture has to match as well.
    if (face == nullptr || face->getTextureFile() != kClockFace) {
        return;
    }
    const engine::Size size = face->getContentSize();
    const auto addHand = [&](const char* picture, const char* name, int rotation) {
        engine::Sprite* hand = engine::Sprite::create(picture);
        // Anchored at the middle of its lower end and placed at the face's centre, the hand turns
        // about that end as a real one does.
        hand->setAnchorPoint({0.5f, 0.0f});
        hand->setName(name);
        hand->setTag(kAnswerTag);
        hand->setOpacity(0);
        hand->setRotation(static_cast<float>(rotation));
        hand->setPosition(size.width * 0.5f, size.height * 0.5f);
        // As a child of the face, the hand follows the scale and position the face gets later in
        // placeAnswerNodes().
        face->addChild(hand);
    };
    addHand(kMinuteHand, kMinuteHandName, minuteHandRotation(minutes));
    addHand(kHourHand, kHourHandName, hourHandRotation(minutes));
}

void AnswerPanels::newRandomColors() {
    previousColors = Utilities::currentColors;
    // Draws again until the combination differs from the old one, which requires
    // getRandomGUIColors() to be able to return more than one.
    do {
        Utilities::currentColors = Utilities::getRandomGUIColors();
    } while (Utilities::currentColors == previousColors);
    colourTree(nodes_.rootNode);
}

bool AnswerPanels::newRandomColorsIfDue(GAME_MODE mode, int answeredTests, int& colourChangeLevel) {
    // The last test stops a second change at the same count: the call at 10 changes the theme,
    // another at 10 does nothing, and the next change comes at 20.
    if (mode != GAME_MODE::QUICK_GAME || answeredTests <= 0 ||
        answeredTests % kColourChangeEvery != 0 || answeredTests == colourChangeLevel) {
        return false;
    }
    // Written through the reference, so the caller has to keep this variable between calls for the
    // repeat test to work.
    colourChangeLevel = answeredTests;
    newRandomColors();
    return true;
}

// --- the solution after a miss ------------------------------------------------------------

void AnswerPanels::ensureSolutionMarks() {
    engine::Node* area = nodes_.answerArea;
    if (area == nullptr || marks_[0] != nullptr) {
        return;
    }
    auto roundedPanel = [](int tag, engine::Size size, engine::Vec2 position) {
        auto* panel = engine::Panel::create();
        panel->setBackGroundColorType(engine::Panel::BackGroundColorType::SOLID);
        panel->setBackGroundImage(kMarkPicture);
        panel->setBackGroundImageCapInsets({kCardCorner, kCardCorner, kCardCorner, kCardCorner});
        panel->setTag(tag);
        panel->setAnchorPoint({0.0f, 0.0f});
        panel->setContentSize(size);
        panel->setPosition(position);
        return panel;
    };
    for (int i = 0; i < kPanelCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const engine::Node* panel = nodes_.panels[index];
        // The bounding box is in the parent's coordinates, and the marks are added to the answer
        // area, so only its direct children can be framed this way.
        if (panel == nullptr || panel->getParent() != area) {
            continue;
        }
        // A card in the primary colour with a ground-coloured card inside: beneath the marked
        // panel, whose own background steps aside, it draws a rim within the panel's box (the
        // answer area clips whatever would stick out of it).
        const engine::Rect box = panel->getBoundingBox();
        engine::Panel* mark = roundedPanel(1, box.size, box.origin);
        mark->setName("SolutionMark_" + std::to_string(i + 1));
        // The inner card loses the rim on both sides: a box 200 wide gives an inner card 184 wide,
        // set 8 in from the corner.
        mark->addChild(
            roundedPanel(2, {box.size.width - 2.0f * kMarkRim, box.size.height - 2.0f * kMarkRim},
                         {kMarkRim, kMarkRim}));
        mark->setVisible(false);
        // One level below the panel for the frame and one above for the tick further down, so the
        // answer lies between them.
        area->addChild(mark, panel->getLocalZOrder() - 1);
        marks_[index] = mark;

        auto* check = engine::Sprite::create(kCheckPicture);
        check->setName("SolutionCheck_" + std::to_string(i + 1));
        check->setTag(1);
        check->setAnchorPoint({1.0f, 1.0f});
        const float width = check->getContentSize().width;
        if (width > 0.0f) {
            // Scaled by width to a fixed size: a picture 112 wide gets 0.5. The test above avoids
            // dividing by zero when the picture has no width.
            check->setScale(kCheckSide / width);
        }
        // With the anchor at the tick's top-right corner, this point is where that corner goes: a
        // box from x 10, 200 wide, puts it at 198.
        check->setPosition(box.origin.x + box.size.width - kCheckInset,
                           box.origin.y + box.size.height - kCheckInset);
        check->setVisible(false);
        area->addChild(check, panel->getLocalZOrder() + 1);
        checks_[index] = check;
    }
    // The new frames and ticks carry tags but no theme colour until this pass.
    colourTree(area);
}

void AnswerPanels::beginSolution() {
    ensureSolutionMarks();
    for (engine::Node* panel : nodes_.panels) {
        if (panel != nullptr) {
            // Applies to the expected panels too; markSolution() brings them back to full opacity
            // one by one.
            panel->setOpacity(kSteppedBackOpacity);
        }
    }
}

void AnswerPanels::markSolution(int panel) {
    if (panel < 1 || panel > kPanelCount) {
        return;
    }
    // Creates the marks if markSolution() is called without beginSolution() before it.
    ensureSolutionMarks();
    const auto index = static_cast<std::size_t>(panel - 1);
    if (auto* card = dynamic_cast<engine::Panel*>(nodes_.panels[index])) {
        card->setOpacity(255);
        // The card's own background is made transparent only when there is a frame to show in its
        // place; without one the panel keeps its background.
        if (marks_[index] != nullptr) {
            card->setBackGroundColorOpacity(0);
        }
    }
    for (engine::Node* node : {marks_[index], checks_[index]}) {
        if (node != nullptr) {
            Utilities::callFunctionOnChildren(node, Utilities::setGUIColorByTag, true);
            node->setVisible(true);
        }
    }
}

void AnswerPanels::clearSolution() {
    for (std::size_t i = 0; i < nodes_.panels.size(); ++i) {
        if (auto* card = dynamic_cast<engine::Panel*>(nodes_.panels[i])) {
            card->setOpacity(255);
            // Undoes the transparent background a marked card was given; restoring the panel's
            // opacity alone would not bring it back.
            card->setBackGroundColorOpacity(255);
        }
        for (engine::Node* node : {marks_[i], checks_[i]}) {
            if (node != nullptr) {
                // The marks are hidden, not removed, so the next solution can use them again.
                // Before the first solution the pointers are null and are skipped.
                node->setVisible(false);
            }
        }
    }
}

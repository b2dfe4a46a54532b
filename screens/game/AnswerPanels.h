// The drawing half of the game screen: the command text above the answer area and the four
// answer nodes inside "Panel_1" to "Panel_4", one per value of the mini-game on show, in the
// way its answer type asks for (digits, Roman numerals, analogue clocks with two hands,
// digital clocks, polygons, animals), all four at one common scale. Also the change of the
// colour theme every ten answered mini-games of a quick game.
//
// The Game screen owns one AnswerPanels by value and calls it:
//   - after setGUIPointers():   answers.setNodes(AnswerPanels::findNodes(rootNode))
//                               (or a Nodes filled from its own require<> handles);
//   - startGame and the next-mini-game step:  answers.initializateAnswerNodes(*gameplay->miniGame)
//                               (the nodes are left at opacity 0; fadeInPanelButtons() fades
//                               answers.answerNodes and their children, the clock hands);
//   - resumeGame():             answers.setCommandString(gameplay->miniGame.get());
//   - the next-mini-game step:  answers.newRandomColorsIfDue(gameplay->mode,
//                               gameplay->answeredTests, colourChangeLevel)
//                               (or its own test followed by answers.newRandomColors()).
// The three tables are filled by the constructor; numbersFont and digitalFont are the fonts of
// the values (numbersFont is also the countdown's).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "progress/GUIColor.h"
#include "puzzle/Gameplay.h"

class AnswerPanels {
  public:
    static constexpr int kPanelCount = 4;
    // Every answer node and clock hand takes the secondary theme colour.
    static constexpr int kAnswerTag = 2;
    static constexpr const char* kClockFace = "CircleProgressTimerManecillas.png";
    static constexpr const char* kMinuteHand = "ManecillaLarga.png";
    static constexpr const char* kHourHand = "ManecillaCorta.png";
    static constexpr const char* kMinuteHandName = "handBig";
    static constexpr const char* kHourHandName = "handSmall";

    // The layout nodes drawn into; none is owned (the layout holds them).
    struct Nodes {
        engine::Node* rootNode = nullptr;      // recoloured by newRandomColors
        engine::Node* answerArea = nullptr;    // "GameBox_Quick": recoloured after each build
        engine::Node* commandLabel = nullptr;  // "Text_Game" (bitmap or system-font label)
        std::array<engine::Node*, kPanelCount> panels{};  // "Panel_1" to "Panel_4"
    };

    // Fills romanNumbersMap, polygonMap and animalsMap.
    AnswerPanels();

    // The nodes above looked up by name under rootNode; a missing one is left nullptr.
    static Nodes findNodes(engine::Node* rootNode);
    void setNodes(const Nodes& nodes);
    const Nodes& getNodes() const { return nodes_; }

    // Writes the command text into the command label: the localised "Arrange", "Match" or
    // "Different", or the question of an arithmetic mini-game as it stands; then shrinks the
    // label to its parent less a 20 % margin. Nothing without a mini-game or a label.
    void setCommandString(const MiniGame* miniGame);

    // Replaces the panels' contents by the four answer nodes of miniGame: the command text,
    // one node per value (tag 2, anchored at its centre, opacity 0) centred in its panel,
    // sized to 65 % of the panel's width and below 75 % of its height, digits and Roman
    // numerals set a little low, then all four at the smallest of their scales and the answer
    // area recoloured. Panels that are missing are skipped.
    void initializateAnswerNodes(const MiniGame& miniGame);

    // Adds the minute hand ("handBig") and then the hour hand ("handSmall") to the clock face
    // that is answer node `panel` (1 to 4), each tag 2, opacity 0, pivoting at the face's
    // centre. Nothing for another panel number or a node that is no clock face.
    void setWatchHands(int minutes, int panel);

    // A new random colour theme, never the combination in force (one sharing a single colour
    // with it is fine), applied to every node under rootNode. previousColors keeps the old one.
    void newRandomColors();
    // The quick game's change: when answeredTests is a new multiple of 10 (not the one of the
    // last change, and not 0) sets colourChangeLevel to it and calls newRandomColors(). True
    // when it changed the theme. Never in an adventure level.
    bool newRandomColorsIfDue(GAME_MODE mode, int answeredTests, int& colourChangeLevel);

    // --- the solution after a miss ----------------------------------------------------------
    // While a solution shows, the panels that are not (yet) part of it step back, and each
    // panel of it gets a frame around its card ("SolutionMark_N") and a tick in its corner
    // ("SolutionCheck_N"), so the lit cards read as the right ones.
    static constexpr const char* kMarkPicture = "panel_redondeado.png";
    static constexpr const char* kCheckPicture = "icono_correcto.png";
    static constexpr std::uint8_t kSteppedBackOpacity = 90;
    // Every panel steps back, none marked yet.
    void beginSolution();
    // Panel 1 to 4 comes forward with its frame and tick.
    void markSolution(int panel);
    // No marks, every panel at full opacity (also done by every new build).
    void clearSolution();

    // --- value texts and angles (also what the tests pin) ---------------------------------
    // "HH:MM " of a time in minutes after midnight; the trailing space belongs to it.
    static std::string digitalTime(int minutes);
    // Clockwise degrees from twelve o'clock, in whole degrees (7:45 gives 232 for the hour).
    static int minuteHandRotation(int minutes);
    static int hourHandRotation(int minutes);
    // The table's entry for a value, "" for a value outside it.
    std::string romanNumeral(const std::string& value) const;
    std::string polygonPicture(const std::string& value) const;
    std::string animalPicture(const std::string& value) const;

    void initRomanNumbersMap();
    void initPolygonMap();
    void initAnimalsMap();

    // The font of digits, Roman numerals and the countdown, and that of digital clocks.
    std::string numbersFont = "geosanslight_number_roman_164.fnt";
    std::string digitalFont = "digit_72.fnt";

    // Key: a value's decimal text.
    std::unordered_map<std::string, std::string> romanNumbersMap;
    std::unordered_map<std::string, std::string> polygonMap;
    std::unordered_map<std::string, std::string> animalsMap;

    // The contents of panels 1 to 4 of the mini-game on show (empty before the first build).
    std::array<engine::RefPtr<engine::Node>, kPanelCount> answerNodes;
    // The theme before the last newRandomColors().
    GUIColor previousColors{};

  private:
    engine::Node* createAnswerNode(MINIGAME_ANSWERS_TYPE type, const std::string& value);
    void placeAnswerNodes(MINIGAME_ANSWERS_TYPE type);

    void ensureSolutionMarks();

    Nodes nodes_;
    // Made at the first solution, in the answer area; held by the tree.
    std::array<engine::Node*, kPanelCount> marks_{};
    std::array<engine::Node*, kPanelCount> checks_{};
    // The command label's own scale, taken at the first command text: every text is fitted
    // from it, since the fit only shrinks.
    std::optional<engine::Vec2> commandScale_;
};

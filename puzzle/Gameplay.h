// The puzzle engine: one mini-game (MiniGame) and the rules of a game (Gameplay).
// Every draw comes from the engine's shared random generator, so a seed replays a game.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Values are part of the level data vocabulary; keep them stable.
enum class MINIGAME_COMMAND : int {
    ARRANGE = 0,
    PAIR = 1,
    DIFFERENT = 2,
    ADD = 3,
    SUBTRACT = 4,
    MULTIPLY = 5,
    DIVIDE = 6,
    RANDOM_OPERATION = 7,
    QUESTION = 8,  // reserved: never produced, rejected as a keyword
};

enum class MINIGAME_ANSWERS_TYPE : int {
    NUMBERS = 0,
    ROMAN = 1,           // 1 to 50
    CLOCKS = 2,          // minutes after midnight, analogue face (under 12 hours)
    DIGITAL_CLOCKS = 3,  // minutes after midnight (under 24 hours)
    SHAPES = 4,          // side count 2 to 10, 2 being a circle
    ANIMALS = 5,         // picture index 0 to 4
    BOOLEAN = 6,         // accepted in level data; no values are generated for it
};

// One puzzle: a command, how its four values are shown, its time limit and the expected taps.
// A plain value holder; it never changes after construction except for `running`.
class MiniGame {
  public:
    // What a command keyword of level data stands for. RANDOM_OPERATION is stored as DIVIDE
    // (so the no-repeat rule for divisions covers it) but generated as a random operation.
    struct CommandKeyword {
        MINIGAME_COMMAND stored;     // goes into `command`
        MINIGAME_COMMAND generated;  // handed to the generator
    };

    // Generation keeps values bounded (and free of integer overflow) by reading difficulties
    // above this as this; negative difficulties are read as 0.
    static constexpr int kMaxGenerationDifficulty = 100000;

    // `time` 0 takes the command's default. Empty command and types: a random (quick-game)
    // mini-game; otherwise the level's command and type list, which may throw
    // std::runtime_error on bad level data.
    MiniGame(int difficulty, const std::string& command, const std::string& types, float time);

    // ---- Level-data vocabulary, shared with the world-data validator ----

    // The type whose keyword equals `name` exactly; throws "ERROR - Invalid type: [name]".
    static MINIGAME_ANSWERS_TYPE parseType(const std::string& name);

    // The keyword passes over a level's type list: every keyword found (repeats counted, in
    // the order found) followed by at most the marker "MIX ". Throws the runtime errors
    // "Gameplay: MiniGame::newSpecificMiniGame - Invalid remaining type: [...]" and
    // "... - No valid types found in: [...]". Never returns an empty list.
    static std::vector<MINIGAME_ANSWERS_TYPE> parseTypeList(const std::string& types);

    // Exact keyword match; throws "ERROR - Invalid command: [keyword]" for QUESTION or any
    // other text.
    static CommandKeyword parseCommand(const std::string& keyword);

    // Whether a generator produces meaningful values for the pair. Both RANDOM_OPERATION and
    // the stored DIVIDE accept NUMBERS only; QUESTION accepts nothing.
    static bool isSupportedCombination(MINIGAME_COMMAND command, MINIGAME_ANSWERS_TYPE type);

    // ---- Selection and generation ----

    void newSpecificMiniGame(const std::string& command, const std::string& types);
    void newRandomMiniGame();
    void startMiniGame() { running = true; }

    // Each fills `question`, `answers` and `correctAnswer` and sets the default `time` when it
    // is 0. A type the command does not support is replaced by NUMBERS first, so the panels
    // always carry a well-formed puzzle.
    void generateArrangeAnswers();
    void generatePairAnswers();
    void generateDifferentAnswers();
    // `operation` is ADD, SUBTRACT, MULTIPLY, DIVIDE or RANDOM_OPERATION (anything else is
    // generated as ADD); `command` is left as the caller set it.
    void generateOperationAnswers(MINIGAME_COMMAND operation);
    // Reserved for the QUESTION command, which is never produced: they generate nothing.
    void generateQuestionAnswers() {}
    void generateHandicap() {}

    // Hours of a clock value, in minutes; the argument is unused, `difficulty` decides.
    int generateClockHours(int unused, bool digital) const;
    // Minutes within the hour, never 0; the argument is unused, `difficulty` decides.
    int generateClockMinutes(int unused) const;

    float time;
    int difficulty;
    bool running;
    MINIGAME_COMMAND command;
    MINIGAME_ANSWERS_TYPE type;
    std::string question;                // arithmetic only, e.g. "12+7", "4 x 6"
    std::array<std::string, 4> answers;  // panel values as decimal integers
    std::string correctAnswer;           // expected taps, panel digits "1" to "4"

  private:
    int generationDifficulty() const;
    void useNumbersIfUnsupported(MINIGAME_COMMAND generator);
    void setDefaultTime(float seconds);
    int drawClockValue(bool digital) const;
    int drawRomanValue() const;
    int drawPairValue() const;
    void setPanels(const std::array<int, 4>& slots);
};

// The puzzle engine: one mini-game (MiniGame) and the rules of a game (Gameplay).
// Every draw comes from the engine's shared random generator, so a seed replays a game.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"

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
    // The same without throwing: nullopt for a word that is no type keyword.
    static std::optional<MINIGAME_ANSWERS_TYPE> findType(std::string_view name);
    // The keyword of a type, the inverse of parseType ("?" for a value outside the enumeration).
    static std::string_view typeKeyword(MINIGAME_ANSWERS_TYPE type);

    // The keyword passes over a level's type list: every keyword found (repeats counted, in
    // the order found) followed by at most the marker "MIX ". Throws the runtime errors
    // "Gameplay: MiniGame::newSpecificMiniGame - Invalid remaining type: [...]" and
    // "... - No valid types found in: [...]". Never returns an empty list.
    static std::vector<MINIGAME_ANSWERS_TYPE> parseTypeList(const std::string& types);
    // What those passes make of a type list, without throwing: the keywords found and the
    // text left over besides the marker ("" when there is none). parseTypeList accepts the
    // list when nothing is left over and some keyword was found.
    struct TypeListReading {
        std::vector<MINIGAME_ANSWERS_TYPE> types;
        std::string leftOver;
    };
    static TypeListReading readTypeList(const std::string& types);

    // Exact keyword match; throws "ERROR - Invalid command: [keyword]" for QUESTION or any
    // other text.
    static CommandKeyword parseCommand(const std::string& keyword);
    // The same without throwing: nullopt for QUESTION or any other text.
    static std::optional<CommandKeyword> findCommand(std::string_view keyword);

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

enum class GAME_MODE : int {
    QUICK_GAME = 0,  // endless random mini-games
    ADVENTURE = 1,   // a world level
    DAILY = 2,       // the day's ten planned mini-games
};

enum class ANSWER_RESPONSE : int {
    CORRECT = 0,
    INCORRECT = 1,     // wrong answer or time up, lives remain
    OUT_OF_LIVES = 2,  // the last life was just lost
    WAITING = 3,       // undecided, or no game running
};

// What became of a decided mini-game.
enum class ANSWER_OUTCOME : int {
    CORRECT = 0,
    WRONG = 1,
    TIME_UP = 2,
};

// One decided mini-game, as the player's history keeps it. The reaction time counts from the
// start of its clock to the deciding tap (its whole time for a time-up), pauses left out.
struct AnsweredMiniGame {
    MINIGAME_COMMAND command = MINIGAME_COMMAND::ARRANGE;
    MINIGAME_ANSWERS_TYPE type = MINIGAME_ANSWERS_TYPE::NUMBERS;
    int difficulty = 0;
    ANSWER_OUTCOME outcome = ANSWER_OUTCOME::CORRECT;
    int reactionMs = 0;
};

// The rules of one game: creates and times the mini-games, judges the taps, scores, takes
// lives. It draws nothing; the game screen reads the public fields and animates the outcome.
//
// The three timers run on `timerNode`, a plain node the screen creates and keeps. Gameplay
// retains it as well, so the node outlives the timers' callbacks (they point back at this
// Gameplay), and removes its timers when destroyed.
class Gameplay {
  public:
    static constexpr const char* kGameplayTimerKey = "MiniGame_Gameplay_timer";
    static constexpr const char* kGUITimerKey = "MiniGame_GUI_timer";
    static constexpr const char* kPointsTimerKey = "MiniGame_points_timer";

    // `timeUpHandler` is the screen's reaction to a time-out; it runs after the rules' own.
    Gameplay(std::function<void(float)> timeUpHandler, engine::Node* timerNode);
    ~Gameplay();
    Gameplay(const Gameplay&) = delete;
    Gameplay& operator=(const Gameplay&) = delete;

    // Starts a game and returns its first mini-game. Errors of bad level data propagate.
    MiniGame* newGame(GAME_MODE mode, int answeredTests, int difficulty, int difficultyStep,
                      const std::string& command, const std::string& types, int lives, float time);
    // Starts a game over mini-games made beforehand, shown in their order, each scored at its
    // own difficulty. Once the plan runs out, further mini-games are drawn at random. Returns
    // the first (nullptr for an empty plan, which starts no game).
    MiniGame* newPlannedGame(GAME_MODE mode, std::vector<std::unique_ptr<MiniGame>> plan,
                             int lives);
    // Planned mini-games not yet shown.
    std::size_t plannedLeft() const { return plan_.size(); }
    // Starts the current mini-game's timers (no-op without a mini-game).
    void startMiniGame();
    // Records a tap on panel 1 to 4 and judges once the taps are complete.
    ANSWER_RESPONSE sendUserAnswer(std::int16_t panel);
    // Forgets the taps so far; the timers keep running.
    void resetAnswers();
    // Replaces the decided mini-game (never by the same division question twice in a row).
    MiniGame* getNewMiniGame();
    void pauseGame();
    void resumeGame();
    void endGame();

    // Score of answering every one of `tests` mini-games with `time` - 1 seconds left.
    static int maxScoreForAdventureLevel(int tests, int difficulty, int difficultyStep, float time);

    // Seconds since newGame, the time the game was paused or its screen covered left out.
    double playedSeconds() const;

    GAME_MODE mode;
    std::int64_t startedAt = 0;  // wall-clock seconds of newGame
    std::unique_ptr<MiniGame> miniGame;
    ANSWER_RESPONSE state;
    int answeredTests;
    int difficulty;
    int difficultyStep;
    std::string command;
    std::string types;
    float time;
    int score;
    float timeFactor;  // 1 / the time limit of the game's first mini-game
    int secondsLeft;
    std::uint8_t lives;
    bool paused;
    std::function<void(float)> timeUpHandler;
    engine::RefPtr<engine::Node> timerNode;
    std::string userAnswer;
    // Every mini-game decided since newGame, in order.
    std::vector<AnsweredMiniGame> answerLog;

  private:
    // The mini-game that comes next: the plan's front, or a new one.
    std::unique_ptr<MiniGame> nextPlannedOrNew();

    std::vector<std::unique_ptr<MiniGame>> plan_;  // reversed: the next is at the back
    void checkAnswerAndUpdateState();
    void correctAnswer();
    void incorrectAnswer();
    void timeUpCallback();
    void loseLife();
    bool pairAnswerMatches() const;
    void removeTimers();
    void logAnswer(ANSWER_OUTCOME outcome, double seconds);

    // The game's clock: a child of timerNode, so that it is held with it, apart from the
    // mini-game timers that every decision removes.
    engine::RefPtr<engine::Node> clockNode_;
    double clockHours_ = 0.0;
    double endedAt_ = -1.0;  // playedSeconds() when the game ended, -1 while it runs
};

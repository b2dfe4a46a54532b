/*
 * Turns a day number into ten mini-games: the day is hashed into a seed, the shared random engine
 * is reseeded with it, and everything is drawn in a fixed order. rounds() and miniGames() start
 * from the same seed and run the same draw, so they agree on commands, types and difficulties.
 * miniGames() then keeps drawing from that engine for the values, so an added, dropped or
 * reordered draw changes what a given day holds.
 */
#include "puzzle/DailyChallenge.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/Random.h"

namespace {

using Command = MINIGAME_COMMAND;
using Type = MINIGAME_ANSWERS_TYPE;

// FNV-1a: fixed on every platform, unlike std::hash.
std::uint32_t fnv1a(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        // The cast matters where char is signed: a negative value would otherwise be sign-extended
        // and flip the upper bits of the hash as well.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

const char* commandKeyword(Command command) {
    switch (command) {
        case Command::ARRANGE:
            return "ARRANGE";
        case Command::PAIR:
            return "PAIR";
        case Command::DIFFERENT:
            return "DIFFERENT";
        case Command::ADD:
            return "ADD";
        case Command::SUBTRACT:
            return "SUBTRACT";
        case Command::MULTIPLY:
            return "MULTIPLY";
        default:
            return "DIVIDE";
    }
}

// The shared engine seeded for the day, and given back its own state afterwards.
class SeededDraws {
  public:
    // The state is copied in the initialiser list, before the body reseeds; in the other order the
    // day's own state would be what gets restored.
    explicit SeededDraws(std::uint32_t seed) : saved_(engine::randomEngine()) {
        engine::seedRandom(seed);
    }
    ~SeededDraws() { engine::randomEngine() = saved_; }
    SeededDraws(const SeededDraws&) = delete;
    SeededDraws& operator=(const SeededDraws&) = delete;

  private:
    std::mt19937 saved_;
};

// Fisher-Yates from the back, with exactly one engine::random() call per step: nine for ten
// families. The result of std::shuffle is not fixed by the standard and could differ between
// platforms.
template <typename T>
void shuffle(std::vector<T>& items) {
    for (int i = static_cast<int>(items.size()) - 1; i > 0; --i) {
        std::swap(items[static_cast<std::size_t>(i)],
                  items[static_cast<std::size_t>(engine::random(0, i))]);
    }
}

// Draws the rounds from the engine as it stands.
std::vector<DailyChallenge::Round> drawRounds() {
    // Four families, each twice, and two more at random: the day covers every command.
    enum Family { Arrange, Pair, Different, Operation };
    std::vector<int> families = {Arrange, Pair, Different, Operation,
                                 Arrange, Pair, Different, Operation};
    families.push_back(engine::random(0, 3));
    families.push_back(engine::random(0, 3));
    shuffle(families);

    static constexpr std::array<Command, 4> kOperations = {Command::ADD, Command::SUBTRACT,
                                                           Command::MULTIPLY, Command::DIVIDE};
    static constexpr std::array<Type, 6> kTypes = {Type::NUMBERS, Type::ROMAN,
                                                   Type::CLOCKS,  Type::DIGITAL_CLOCKS,
                                                   Type::SHAPES,  Type::ANIMALS};
    std::vector<DailyChallenge::Round> out;
    // BOOLEAN is not in kTypes, so the first round has no type ruled out.
    Type previous = Type::BOOLEAN;
    for (std::size_t i = 0; i < families.size(); ++i) {
        // Difficulty depends on the position alone: 0 for the first round, 45 for the tenth.
        DailyChallenge::Round round{Command::ADD, Type::NUMBERS, static_cast<int>(i) * 5};
        switch (families[i]) {
            case Arrange:
                round.command = Command::ARRANGE;
                break;
            case Pair:
                round.command = Command::PAIR;
                break;
            case Different:
                round.command = Command::DIFFERENT;
                break;
            default:
                round.command = kOperations[static_cast<std::size_t>(engine::random(0, 3))];
                break;
        }
        if (round.command != Command::ARRANGE && round.command != Command::PAIR &&
            round.command != Command::DIFFERENT) {
            round.type = Type::NUMBERS;
        } else {
            std::vector<Type> allowed;
            for (const Type type : kTypes) {
                if (type != previous && MiniGame::isSupportedCombination(round.command, type)) {
                    allowed.push_back(type);
                }
            }
            // The list cannot be empty here: ARRANGE supports five of kTypes, PAIR and DIFFERENT
            // all six, and at most one is lost to the previous round.
            round.type = allowed[static_cast<std::size_t>(
                engine::random(0, static_cast<int>(allowed.size()) - 1))];
        }
        previous = round.type;
        out.push_back(round);
    }
    return out;
}

}  // namespace

namespace DailyChallenge {

std::uint32_t seedFor(int day) {
    return fnv1a("daily " + std::to_string(day));
}

std::vector<Round> rounds(int day) {
    // Must be a named local: a temporary would put the old engine state back before the draw
    // starts.
    const SeededDraws draws(seedFor(day));
    return drawRounds();
}

std::vector<std::unique_ptr<MiniGame>> miniGames(int day) {
    const SeededDraws draws(seedFor(day));
    std::vector<std::unique_ptr<MiniGame>> out;
    for (const Round& round : drawRounds()) {
        out.push_back(std::make_unique<MiniGame>(round.difficulty, commandKeyword(round.command),
                                                 std::string(MiniGame::typeKeyword(round.type)),
                                                 0.0f));
    }
    return out;
}

std::string checkCode(int day, int score, std::string_view outcomes) {
    static constexpr std::string_view kLetters = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    // The separators keep neighbouring numbers apart: without them day 1 with score 23 and day 12
    // with score 3 would hash the same text.
    std::uint32_t hash =
        fnv1a(std::to_string(day) + "|" + std::to_string(score) + "|" + std::string(outcomes));
    std::string code;
    for (int i = 0; i < 6; ++i) {
        // Each letter takes the lowest five bits, so six letters use 30 of the 32. The alphabet
        // has exactly 32 characters and leaves out I, L, O and U.
        code += kLetters[hash % 32u];
        hash /= 32u;
    }
    return code;
}

}  // namespace DailyChallenge

/*
 * Generates four-panel mini-games and runs the game made of them. A MiniGame turns a command
 * keyword and a type list into a call of one of four generators, which fills the panels, the
 * expected taps and, when none was given, the time limit. Gameplay owns the current mini-game:
 * newGame() creates it, startMiniGame() arms the timers, then either the taps or the time-up
 * callback settles it, and getNewMiniGame() supplies the next. Score, lives and the running
 * difficulty are kept in Gameplay, not in the mini-game.
 */
#include "puzzle/Gameplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "engine/core/Random.h"
#include "engine/core/WallClock.h"

using engine::random;
using engine::randomCoin;

namespace {

using Type = MINIGAME_ANSWERS_TYPE;
using Command = MINIGAME_COMMAND;

struct TypeKeyword {
    std::string_view keyword;
    Type type;
};

// Search order of the type passes: DIGITAL_CLOCKS before CLOCKS.
constexpr std::array<TypeKeyword, 7> kTypeKeywords{{
    {"NUMBERS", Type::NUMBERS},
    {"ROMAN", Type::ROMAN},
    {"DIGITAL_CLOCKS", Type::DIGITAL_CLOCKS},
    {"CLOCKS", Type::CLOCKS},
    {"SHAPES", Type::SHAPES},
    {"ANIMALS", Type::ANIMALS},
    {"BOOLEAN", Type::BOOLEAN},
}};

// The trailing space belongs to the marker: "MIX NUMBERS ROMAN" loses its two keywords and leaves
// exactly "MIX ".
constexpr std::string_view kMixMarker = "MIX ";
constexpr std::string_view kDigitalPrefix = "DIGITAL_";

// First occurrence of `keyword` in `text`. CLOCKS never matches the tail of a DIGITAL_CLOCKS
// still in the text, so a type list naming DIGITAL_CLOCKS twice counts it twice.
std::size_t findKeyword(const std::string& text, std::string_view keyword) {
    std::size_t pos = text.find(keyword);
    if (keyword == "CLOCKS") {
        // The size test keeps the subtraction from wrapping below zero; a CLOCKS closer to the
        // start than eight characters cannot have the prefix in front of it.
        while (pos != std::string::npos && pos >= kDigitalPrefix.size() &&
               std::string_view(text).substr(pos - kDigitalPrefix.size(), kDigitalPrefix.size()) ==
                   kDigitalPrefix) {
            pos = text.find(keyword, pos + 1);
        }
    }
    return pos;
}

// chain[c0, ..., cn]: one coin per later candidate, and a coin giving 1 takes that candidate.
int coinChain(std::initializer_list<int> candidates) {
    // The list must not be empty, as its first element is read at once. Later candidates overwrite
    // earlier ones, so they are likelier: with a fair coin {6, 8, 9} gives 9 half of the time and
    // 6 and 8 a quarter each.
    const int* it = candidates.begin();
    int value = *it;
    for (++it; it != candidates.end(); ++it) {
        if (randomCoin() == 1) {
            value = *it;
        }
    }
    return value;
}

bool contains(const std::array<int, 4>& slots, int value) {
    return std::find(slots.begin(), slots.end(), value) != slots.end();
}

// Panels are counted from 0 in the arrays but from '1' to '4' in answers, the form in which taps
// are compared.
char panelDigit(int index) {
    return static_cast<char>('1' + index);
}

// Lookalike common value of a DIFFERENT NUMBERS mini-game from difficulty 60 on.
int lookalikeLastDigit(int lastDigit) {
    switch (lastDigit) {
        case 0:
            return coinChain({6, 8, 9});
        case 1:
            return 4;
        case 2:
            return coinChain({3, 5, 7});
        case 3:
            return coinChain({2, 8});
        case 4:
            return coinChain({1, 7});
        case 5:
            return coinChain({2, 6});
        case 6:
            return coinChain({0, 5, 8, 9});
        case 7:
            // Stays 7 (the odd value itself, so the caller derives again) until a coin gives 1.
            return coinChain({7, 4});
        case 8:
            return coinChain({0, 6, 9});
        default:
            return coinChain({0, 6, 8});
    }
}

// May return odd itself in some bands, for instance after a shift of 0; the caller repeats the
// call until the two values differ.
int differentNumbersCommon(int odd, int d) {
    if (d <= 19) {
        return random(1, 99);
    }
    if (d <= 39) {
        return odd + random(-5, 5);
    }
    // This band draws no random number, so it must never return odd: the caller's loop would then
    // not end. 7 gives 77, 47 gives 45, and 45, which would map to itself, gives 54.
    if (d <= 59) {
        if (odd <= 9) {
            return odd * 11;
        }
        const int common = odd <= 89 ? 11 * (odd / 10) + 1 : 98;
        // 12, 23, ... 89 and 98 map to themselves: show the digits swapped instead.
        return common != odd ? common : (odd % 10) * 10 + odd / 10;
    }
    // Keeps the tens and replaces the last digit: 53 gives 52 or 58.
    return 10 * (odd / 10) + lookalikeLastDigit(odd % 10);
}

int differentShapesCommon(int odd, int d) {
    if (d <= 49) {
        switch (odd) {
            case 2:
                return coinChain({3, 4, 5});
            case 3:
                return coinChain({2, 4, 5, 6, 7, 8, 9, 10});
            case 4:
                return coinChain({2, 3, 5, 6, 7, 8, 9, 10});
            default:
                return coinChain({2, 3, 4});
        }
    }
    // For 2 and 3, which are outside 4 to 10, a random value is left out instead. Either way seven
    // values less one give the six that fill the array exactly.
    const int r = odd >= 4 ? odd : random(4, 10);
    std::array<int, 6> others{};
    std::size_t n = 0;
    for (int sides = 4; sides <= 10; ++sides) {
        if (sides != r) {
            others[n++] = sides;
        }
    }
    return coinChain({others[0], others[1], others[2], others[3], others[4], others[5]});
}

// No branch returns odd, and the caller relies on that: it does not compare or draw again for
// animals.
int differentAnimalsCommon(int odd, int d) {
    if (d <= 49) {
        switch (odd) {
            case 0:
            case 1:
                return coinChain({2, 3, 4});
            case 2:
                return coinChain({0, 1, 4});
            case 3:
                return coinChain({0, 1});
            default:
                return coinChain({0, 1, 2});
        }
    }
    switch (odd) {
        case 0:
            return 1;
        case 1:
            return 0;
        case 3:
            return coinChain({2, 4});
        default:  // 2 and 4
            return 3;
    }
}

// Operands grow with the difficulty; past a band's limit both are divided by its factors.
struct Scaling {
    int lastDifficulty;  // the band runs up to this difficulty
    std::int64_t limit;  // scale when the measured size exceeds this
    int firstFactor;
    int secondFactor;
};

// At difficulty 50, 12 x 9 measures 108, which is above 80, so the operands become 4 and 3.
constexpr std::array<Scaling, 3> kProductScaling{{
    {59, 80, 3, 3},
    {99, 100, 4, 4},
    {std::numeric_limits<int>::max(), 200, 5, 5},
}};

// Measured on the quotient x of (x * y) / y.
constexpr std::array<Scaling, 3> kDivisionScaling{{
    {74, 10, 3, 4},
    {99, 20, 5, 7},
    {std::numeric_limits<int>::max(), 30, 7, 8},
}};

// The operands are divided once, not until they fit: at difficulty 59, 50 x 50 becomes 16 x 16,
// still above the limit of 80. The last band ends at the largest int, so every difficulty finds a
// band.
void scaleDown(int d, std::int64_t size, const std::array<Scaling, 3>& bands, int& first,
               int& second) {
    for (const Scaling& band : bands) {
        if (d <= band.lastDifficulty) {
            if (size > band.limit) {
                first /= band.firstFactor;
                second /= band.secondFactor;
            }
            return;
        }
    }
}

// Odd clock derived from the common one K. Returns -1 when the band keeps the first draw.
int differentClockOdd(int common, int d, bool digital) {
    // Clock values are minutes since 0:00, so the span starts at 1:01 and ends at 22:18 for
    // digital clocks and at 11:58 for the others.
    const int spanLow = 61;
    const int spanHigh = digital ? 1338 : 718;
    const int shiftBandStart = digital ? 15 : 30;
    const int narrowShiftBandStart = digital ? 40 : 50;
    const int minutesBandStart = digital ? 60 : 70;
    if (d < shiftBandStart) {
        return -1;
    }
    // Digital clocks in the minutes band must also keep the hour, so that only the minutes tell
    // the two values apart.
    const auto valid = [&](int odd) {
        return odd != common && odd >= spanLow && odd <= spanHigh &&
               (!digital || d < minutesBandStart || odd / 60 == common / 60);
    };
    if (d >= minutesBandStart) {
        if (digital) {
            // From 22:24 on no time a few minutes off in the same hour is within the span:
            // keep the same-hour rule and let the span go (the value stays within the day).
            bool reachable = false;
            // Tests all eleven shifts beforehand, because the drawing loop further down would not
            // end if none of them were valid.
            for (int k = -5; k <= 5 && !reachable; ++k) {
                reachable = valid(common + k);
            }
            if (!reachable) {
                int odd = common;
                do {
                    odd = common + random(-5, 5);
                } while (odd == common || odd / 60 != common / 60);
                return odd;
            }
        }
        // A valid shift exists here. For clocks that are not digital, common lies between 1:01 and
        // 11:59 in this band, and even 11:59 can still move back to 11:58.
        int odd = common;
        do {
            odd = common + random(-5, 5);
        } while (!valid(odd));
        return odd;
    }
    // Moves by whole hours and keeps the minutes: with a shift of 2, 3:20 can become 1:20, 2:20,
    // 4:20 or 5:20.
    const int shift = d < narrowShiftBandStart ? 5 : 2;
    int odd = common;
    do {
        odd = (common / 60 + random(-shift, shift)) * 60 + common % 60;
    } while (!valid(odd));
    return odd;
}

}  // namespace

MiniGame::MiniGame(int difficulty, const std::string& command, const std::string& types, float time)
    : time(time),
      difficulty(difficulty),
      running(false),
      command(Command::ARRANGE),
      type(Type::NUMBERS) {
    // Only two empty strings ask for a random mini-game. With just one of them empty, parsing
    // throws out of the constructor.
    if (!command.empty() || !types.empty()) {
        newSpecificMiniGame(command, types);
    } else {
        newRandomMiniGame();
    }
}

MINIGAME_ANSWERS_TYPE MiniGame::parseType(const std::string& name) {
    if (const std::optional<Type> type = findType(name)) {
        return *type;
    }
    throw std::runtime_error("ERROR - Invalid type: [" + name + "]");
}

std::optional<MINIGAME_ANSWERS_TYPE> MiniGame::findType(std::string_view name) {
    for (const TypeKeyword& entry : kTypeKeywords) {
        if (name == entry.keyword) {
            return entry.type;
        }
    }
    return std::nullopt;
}

std::string_view MiniGame::typeKeyword(MINIGAME_ANSWERS_TYPE type) {
    for (const TypeKeyword& entry : kTypeKeywords) {
        if (entry.type == type) {
            return entry.keyword;
        }
    }
    return "?";
}

MiniGame::TypeListReading MiniGame::readTypeList(const std::string& types) {
    TypeListReading reading;
    std::string remainder = types;
    bool found = true;
    // Each pass removes at most one occurrence of every keyword, and passes repeat until one finds
    // nothing. The types therefore come out in table order within a pass, not in text order, and
    // duplicates are kept: "ROMAN NUMBERS ROMAN" gives NUMBERS, ROMAN, ROMAN.
    while (found) {
        found = false;
        for (const TypeKeyword& entry : kTypeKeywords) {
            const std::size_t pos = findKeyword(remainder, entry.keyword);
            if (pos != std::string::npos) {
                reading.types.push_back(entry.type);
                // The extra character is the separator after the keyword; at the end of the text
                // there is none, and erase() stops there by itself.
                remainder.erase(pos, entry.keyword.size() + 1);
                found = true;
            }
        }
    }
    if (remainder != kMixMarker) {
        reading.leftOver = std::move(remainder);
    }
    return reading;
}

std::vector<MINIGAME_ANSWERS_TYPE> MiniGame::parseTypeList(const std::string& types) {
    TypeListReading reading = readTypeList(types);
    if (!reading.leftOver.empty()) {
        throw std::runtime_error(
            "Gameplay: MiniGame::newSpecificMiniGame - Invalid remaining type: [" +
            reading.leftOver + "]");
    }
    // Reached by an empty text and by "MIX " alone, which leave nothing over but name no type
    // either.
    if (reading.types.empty()) {
        throw std::runtime_error(
            "Gameplay: MiniGame::newSpecificMiniGame - No valid types found in: [" + types + "]");
    }
    return std::move(reading.types);
}

MiniGame::CommandKeyword MiniGame::parseCommand(const std::string& keyword) {
    if (const std::optional<CommandKeyword> found = findCommand(keyword)) {
        return *found;
    }
    throw std::runtime_error("ERROR - Invalid command: [" + keyword + "]");
}

std::optional<MiniGame::CommandKeyword> MiniGame::findCommand(std::string_view keyword) {
    static constexpr std::array<std::pair<std::string_view, Command>, 7> kCommands{{
        {"ARRANGE", Command::ARRANGE},
        {"PAIR", Command::PAIR},
        {"DIFFERENT", Command::DIFFERENT},
        {"ADD", Command::ADD},
        {"SUBTRACT", Command::SUBTRACT},
        {"MULTIPLY", Command::MULTIPLY},
        {"DIVIDE", Command::DIVIDE},
    }};
    for (const auto& [name, value] : kCommands) {
        if (keyword == name) {
            return CommandKeyword{value, value};
        }
    }
    if (keyword == "RANDOM_OPERATION") {
        // The one keyword whose two commands differ: one is kept in the mini-game, the other
        // selects what is generated.
        return CommandKeyword{Command::DIVIDE, Command::RANDOM_OPERATION};
    }
    return std::nullopt;
}

bool MiniGame::isSupportedCombination(MINIGAME_COMMAND command, MINIGAME_ANSWERS_TYPE type) {
    switch (command) {
        case Command::ARRANGE:
            return type == Type::NUMBERS || type == Type::ROMAN || type == Type::CLOCKS ||
                   type == Type::DIGITAL_CLOCKS || type == Type::SHAPES;
        case Command::PAIR:
        case Command::DIFFERENT:
            return type != Type::BOOLEAN;
        case Command::ADD:
        case Command::SUBTRACT:
        case Command::MULTIPLY:
        case Command::DIVIDE:
        case Command::RANDOM_OPERATION:
            return type == Type::NUMBERS;
        // Has no generator in this switch, so it falls through to false with every type.
        case Command::QUESTION:
            break;
    }
    return false;
}

void MiniGame::newSpecificMiniGame(const std::string& command, const std::string& types) {
    const std::vector<Type> candidates = parseTypeList(types);
    // A type named twice in the list is twice as likely to be picked. The pick comes before the
    // command is parsed, so a bad type list is reported ahead of a bad command.
    type = candidates[static_cast<std::size_t>(random(0, static_cast<int>(candidates.size()) - 1))];
    const CommandKeyword keyword = parseCommand(command);
    this->command = keyword.stored;
    switch (keyword.generated) {
        case Command::ARRANGE:
            generateArrangeAnswers();
            break;
        case Command::PAIR:
            generatePairAnswers();
            break;
        case Command::DIFFERENT:
            generateDifferentAnswers();
            break;
        default:
            generateOperationAnswers(keyword.generated);
            break;
    }
}

void MiniGame::newRandomMiniGame() {
    // Repeated entries are weights: NUMBERS has three chances in ten, CLOCKS one and the other
    // types two each.
    static constexpr std::array<Type, 10> kArrangeTypes{
        Type::NUMBERS, Type::NUMBERS,        Type::NUMBERS,        Type::ROMAN,  Type::ROMAN,
        Type::CLOCKS,  Type::DIGITAL_CLOCKS, Type::DIGITAL_CLOCKS, Type::SHAPES, Type::SHAPES};
    // NUMBERS to ANIMALS, in enumeration order.
    const auto anyDrawableType = [] { return static_cast<Type>(random(0, 5)); };
    switch (random(0, 3)) {
        case 0:
            command = Command::ARRANGE;
            type = kArrangeTypes[static_cast<std::size_t>(random(0, 9))];
            generateArrangeAnswers();
            break;
        case 1:
            command = Command::DIFFERENT;
            type = anyDrawableType();
            generateDifferentAnswers();
            break;
        case 2:
            command = Command::RANDOM_OPERATION;
            type = Type::NUMBERS;
            generateOperationAnswers(Command::RANDOM_OPERATION);
            break;
        default:
            command = Command::PAIR;
            type = anyDrawableType();
            generatePairAnswers();
            break;
    }
}

// The limit applies to the drawing of values only; the difficulty member keeps what was passed in,
// and that is what Gameplay logs.
int MiniGame::generationDifficulty() const {
    return std::clamp(difficulty, 0, kMaxGenerationDifficulty);
}

// Falls back silently instead of failing, so each generator can treat its default case as NUMBERS.
void MiniGame::useNumbersIfUnsupported(MINIGAME_COMMAND generator) {
    if (!isSupportedCombination(generator, type)) {
        type = Type::NUMBERS;
    }
}

// A time of exactly 0 stands for "not given"; a level's own time is left alone.
void MiniGame::setDefaultTime(float seconds) {
    if (time == 0.0f) {
        time = seconds;
    }
}

// Gives whole hours expressed in minutes. Difficulties 10 to 24 use even hours, 2:00 to 22:00 for
// digital clocks and 2:00 to 10:00 for the others; above that any full hour from 1:00 to 23:00 or
// 11:00 can come up. The halved upper bound is what keeps the second kind below 12:00.
int MiniGame::generateClockHours(int /*unused*/, bool digital) const {
    const int d = generationDifficulty();
    const int divisor = digital ? 1 : 2;
    if (d <= 9) {
        return 0;
    }
    if (d <= 24) {
        return random(1, 11 / divisor) * 120;
    }
    return random(1, 23 / divisor) * 60;
}

// Steps shrink from ten minutes to five, two and one as the difficulty rises. No band gives 0, so
// a drawn clock is never on the full hour.
int MiniGame::generateClockMinutes(int /*unused*/) const {
    const int d = generationDifficulty();
    if (d <= 19) {
        return random(1, 5) * 10;
    }
    if (d <= 39) {
        return random(1, 11) * 5;
    }
    if (d <= 79) {
        return random(1, 29) * 2;
    }
    return random(1, 59);
}

int MiniGame::drawClockValue(bool digital) const {
    // Hours and minutes are drawn in separate statements on purpose: within one sum the order of
    // the two calls is unspecified, and the same seed could give different clocks on different
    // compilers.
    const int hours = generateClockHours(difficulty, digital);
    return hours + generateClockMinutes(difficulty);
}

int MiniGame::drawRomanValue() const {
    const int d = generationDifficulty();
    if (d <= 19) {
        return random(1, 10);
    }
    if (d <= 44) {
        return random(4, 15);
    }
    if (d <= 79) {
        return random(10, 30);
    }
    return random(15, 50);
}

// Each branch must offer at least two different values, since the PAIR generator repeats the draw
// until it has a second one.
int MiniGame::drawPairValue() const {
    const int d = generationDifficulty();
    switch (type) {
        case Type::ROMAN:
            return drawRomanValue();
        case Type::CLOCKS:
            return drawClockValue(false);
        case Type::DIGITAL_CLOCKS:
            return drawClockValue(true);
        case Type::SHAPES:
            return d <= 19 ? random(2, 5) : d <= 44 ? random(4, 8) : random(5, 10);
        case Type::ANIMALS:
            return random(0, 4);
        default:
            return random(0, 2 * d + 5);
    }
}

// Panels hold text, and pairAnswerMatches() compares these texts rather than numbers.
void MiniGame::setPanels(const std::array<int, 4>& slots) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        answers[i] = std::to_string(slots[i]);
    }
}

void MiniGame::generatePairAnswers() {
    useNumbersIfUnsupported(Command::PAIR);
    setDefaultTime(4.0f);
    const int a = drawPairValue();
    int b = a;
    do {
        b = drawPairValue();
    } while (b == a);

    const int first = random(0, 3);
    int second = first;
    do {
        second = random(0, 3);
    } while (second == first);

    std::array<int, 4> slots{b, b, b, b};
    slots[static_cast<std::size_t>(first)] = a;
    slots[static_cast<std::size_t>(second)] = a;
    // The two panels holding a come first, then the two holding b: first = 2 and second = 0 give
    // "3124". This is only one of several accepted answers, but its length decides when the taps
    // are judged.
    correctAnswer.clear();
    correctAnswer += panelDigit(first);
    correctAnswer += panelDigit(second);
    for (int k = 0; k < 4; ++k) {
        if (k != first && k != second) {
            correctAnswer += panelDigit(k);
        }
    }
    question.clear();
    setPanels(slots);
}

void MiniGame::generateArrangeAnswers() {
    useNumbersIfUnsupported(Command::ARRANGE);
    const int d = generationDifficulty();
    switch (type) {
        case Type::ROMAN:
            setDefaultTime(6.0f);
            break;
        case Type::CLOCKS:
            setDefaultTime(10.0f);
            break;
        case Type::DIGITAL_CLOCKS:
            setDefaultTime(7.0f);
            break;
        default:  // NUMBERS, SHAPES
            setDefaultTime(5.0f);
            break;
    }

    // Above difficulty 996 fewer than four values lie in [difficulty, 999]: the range stays
    // at its top four values.
    const int numbersLow = std::min(d, 996);
    // The range is 0 to 9 at difficulty 0 and 50 to 100 at 50; from 500 on the top stays at 999.
    const int numbersHigh = std::clamp(2 * d, 9, 999);
    // Lives outside the lambda so that consecutive draws can share an hour and differ in their
    // minutes only.
    int hours = 0;
    if (type == Type::CLOCKS) {
        hours = generateClockHours(difficulty, false);
    } else if (type == Type::DIGITAL_CLOCKS) {
        hours = generateClockHours(difficulty, true);
    }
    const auto draw = [&]() -> int {
        switch (type) {
            case Type::ROMAN:
                return drawRomanValue();
            case Type::CLOCKS:
                // Up to difficulty 50 all four clocks keep the hour drawn above; beyond it each
                // draw gets its own.
                if (d > 50) {
                    hours = generateClockHours(difficulty, false);
                }
                return hours + generateClockMinutes(difficulty);
            case Type::DIGITAL_CLOCKS:
                // Up to 29 each draw takes a new hour. Above that only one draw in four does, so
                // most neighbours share an hour and are harder to order.
                if (d <= 29 || random(0, 3) == 3) {
                    hours = generateClockHours(difficulty, true);
                }
                return hours + generateClockMinutes(difficulty);
            case Type::SHAPES:
                return random(3, 7);
            default:
                return random(numbersLow, numbersHigh);
        }
    };

    // Unfilled slots hold 0 and count as taken in contains(), so 0 is never accepted as a value.
    // Each range must leave at least four other values or the loop below would not end; the
    // smallest, SHAPES with 3 to 7, has five.
    std::array<int, 4> values{};
    for (std::size_t k = 0; k < values.size(); ++k) {
        int value = 0;
        do {
            value = draw();
        } while (contains(values, value));
        values[k] = value;
    }

    // Sorts panel indices by their value, smallest first: panels 30, 10, 40, 20 give the order 1,
    // 3, 0, 2 and the answer "2413". The values are distinct, so there is just one right order.
    std::array<int, 4> order{0, 1, 2, 3};
    std::sort(order.begin(), order.end(), [&](int l, int r) {
        return values[static_cast<std::size_t>(l)] < values[static_cast<std::size_t>(r)];
    });
    correctAnswer.clear();
    for (int panel : order) {
        correctAnswer += panelDigit(panel);
    }
    question.clear();
    setPanels(values);
}

void MiniGame::generateOperationAnswers(MINIGAME_COMMAND operation) {
    useNumbersIfUnsupported(Command::ADD);
    const int d = generationDifficulty();
    // Later draws override earlier ones, and a coin is tossed only once its difficulty is reached.
    // With fair coins, from 40 on half of the questions are divisions, a quarter multiplications,
    // and additions and subtractions an eighth each.
    if (operation == Command::RANDOM_OPERATION) {
        operation = Command::ADD;
        if (d >= 10) {
            operation = randomCoin() == 1 ? Command::SUBTRACT : Command::ADD;
        }
        if (d >= 20 && randomCoin() == 0) {
            operation = Command::MULTIPLY;
        }
        if (d >= 40 && randomCoin() == 0) {
            operation = Command::DIVIDE;
        }
    }

    const int pos = random(0, 3);
    const int a = std::max(random(0, d / 2), 1);
    // Together with the line above this keeps 1 <= a <= b and b >= 5, so random(a, b) gets a
    // proper range even at difficulty 0, where a is 1 and b is 5.
    const int b = std::max(random(std::min(a, d), std::max(a, d)), 5);

    int result = 0;
    int divisor = 1;
    switch (operation) {
        case Command::SUBTRACT: {
            setDefaultTime(5.0f);
            int p = random(a, b);
            int q = random(a, b);
            // Up to difficulty 29 the larger number goes first; from 30 on results may be
            // negative, as in 4-9.
            if (d <= 29 && p < q) {
                std::swap(p, q);
            }
            question = std::to_string(p) + "-" + std::to_string(q);
            result = p - q;
            break;
        }
        case Command::MULTIPLY: {
            setDefaultTime(5.0f);
            int p = random(a, b);
            int q = random(a, b);
            // 64-bit: at high difficulties the raw product exceeds int.
            scaleDown(d, static_cast<std::int64_t>(p) * q, kProductScaling, p, q);
            question = std::to_string(p) + " x " + std::to_string(q);
            result = p * q;
            break;
        }
        case Command::DIVIDE: {
            setDefaultTime(6.0f);
            // x is the quotient and y the divisor; the dividend shown is their product, so there
            // is never a remainder. With a = 3 and b = 20, x is 4 or 5 and y is 4 to 10: x = 5 and
            // y = 8 ask "40/8".
            int x = random(a + 1, std::max((b + 1) / 4, a + 2));
            int y = random(a + 1, std::max((b + 1) / 2, a + 2));
            scaleDown(d, x, kDivisionScaling, x, y);
            // A small divisor reduced to nothing becomes 1: a division always has a divisor.
            y = std::max(y, 1);
            // Taken after the scaling, because the wrong answers below must step by the divisor
            // that is shown.
            divisor = y;
            question = std::to_string(x * y) + "/" + std::to_string(y);
            result = x;
            break;
        }
        default: {  // ADD
            setDefaultTime(4.0f);
            const int p = random(a, b);
            const int q = random(a, b);
            question = std::to_string(p) + "+" + std::to_string(q);
            result = p + q;
            break;
        }
    }

    // The zeros of unfilled slots make contains() refuse 0 as a wrong answer; 0 appears only where
    // it is the result.
    std::array<int, 4> slots{};
    slots[static_cast<std::size_t>(pos)] = result;
    correctAnswer = std::string(1, panelDigit(pos));
    // In hard divisions the wrong answers lie whole divisors away: for 48/8 they come from -18,
    // -10, -2, 14, 22 and 30.
    const bool divisorSteps = operation == Command::DIVIDE && d >= 76;
    // For a negative result the double is the smaller bound: -6 gives -12 to -3.
    const int lo = std::min(result / 2, 2 * result);
    const int hi = std::max(result / 2, 2 * result);
    // Close to 0 the range is too narrow for three different wrong answers, so it is widened: a
    // result of 0 gives 0 to 4, a result of 1 gives 0 to 6.
    const int spreadHi = hi - lo > 3 ? hi : hi + 4;
    for (int k = 0; k < 4; ++k) {
        if (k == pos) {
            continue;
        }
        int candidate = 0;
        do {
            if (divisorSteps) {
                candidate = result + random(-3, 3) * divisor;
                // Happens when the result is a multiple of the divisor, as in 16 - 2 * 8. The
                // replacement may be taken already, in which case the loop draws again.
                if (candidate == 0) {
                    candidate = random(1, 3) * divisor;
                }
            } else {
                candidate = random(lo, spreadHi);
            }
        } while (contains(slots, candidate));
        slots[static_cast<std::size_t>(k)] = candidate;
    }
    setPanels(slots);
}

void MiniGame::generateDifferentAnswers() {
    useNumbersIfUnsupported(Command::DIFFERENT);
    setDefaultTime(3.5f);
    const int d = generationDifficulty();
    const int pos = random(0, 3);
    int odd = 0;
    int common = 0;
    switch (type) {
        case Type::ROMAN:
            do {
                if (d <= 19) {
                    odd = random(1, 8);
                    common = random(1, 8);
                } else if (d <= 49) {
                    odd = random(6, 15);
                    common = odd + random(-5, 5);
                } else if (d <= 79) {
                    odd = random(6, 30);
                    common = odd + random(-5, 5);
                } else {
                    odd = random(6, 48);
                    // The bounds keep common drawable as a Roman numeral: 6 - 5 is still 1, and 48
                    // + 2 stops at 50, the top of drawRomanValue().
                    common = odd + random(-5, 2);
                }
            } while (odd == common);
            break;
        case Type::CLOCKS:
        case Type::DIGITAL_CLOCKS: {
            const bool digital = type == Type::DIGITAL_CLOCKS;
            odd = drawClockValue(digital);
            do {
                common = drawClockValue(digital);
            } while (common == odd);
            // From a certain difficulty on the odd clock is rebuilt from the common one so that
            // they look alike. Clock values are never negative, which leaves -1 free to mean that
            // the first draw stands.
            const int derived = differentClockOdd(common, d, digital);
            if (derived >= 0) {
                odd = derived;
            }
            break;
        }
        case Type::SHAPES:
            do {
                odd = random(2, 10);
                common = differentShapesCommon(odd, d);
            } while (odd == common);
            break;
        case Type::ANIMALS:
            odd = random(0, 4);
            common = differentAnimalsCommon(odd, d);
            break;
        default:  // NUMBERS
            odd = random(1, 99);
            do {
                common = differentNumbersCommon(odd, d);
            } while (common == odd);
            break;
    }

    std::array<int, 4> slots{common, common, common, common};
    slots[static_cast<std::size_t>(pos)] = odd;
    correctAnswer = std::string(1, panelDigit(pos));
    question.clear();
    setPanels(slots);
}

// ---- Gameplay ---------------------------------------------------------------------------

namespace {

// base is paid for any correct answer; levelFactor multiplies the bonus for the time left.
struct LevelScoring {
    int base;
    float levelFactor;
};

// Points for a correct answer grow with each full ten of difficulty.
LevelScoring levelScoring(int difficulty) {
    if (difficulty <= 9) {
        return {50, 0.5f};
    }
    // Whole tens on purpose: the factor steps up once every ten levels of difficulty.
    const float levelFactor =
        static_cast<float>(difficulty / 10);  // NOLINT(bugprone-integer-division)
    // Difficulty 35 gives a factor of 3 and a base of 300.
    return {static_cast<int>(levelFactor * 100.0f), levelFactor};
}

}  // namespace

Gameplay::Gameplay(std::function<void(float)> timeUpHandler, engine::Node* timerNode)
    : mode(GAME_MODE::QUICK_GAME),
      state(ANSWER_RESPONSE::WAITING),
      answeredTests(0),
      difficulty(0),
      difficultyStep(0),
      time(0.0f),
      score(0),
      timeFactor(0.0f),
      secondsLeft(0),
      lives(0),
      paused(false),
      timeUpHandler(std::move(timeUpHandler)),
      timerNode(timerNode) {
    // The played-time clock gets a node of its own, because removeTimers() clears every callback
    // of timerNode after each judged answer.
    if (timerNode != nullptr) {
        clockNode_ = engine::RefPtr<engine::Node>(engine::Node::create());
        timerNode->addChild(clockNode_.get());
    }
}

Gameplay::~Gameplay() {
    // The callbacks point at this object; the node may live on.
    if (timerNode) {
        // Removes just the three keys scheduled by this class, so other callbacks on the caller's
        // node stay.
        timerNode->unschedule(kGameplayTimerKey);
        timerNode->unschedule(kGUITimerKey);
        timerNode->unschedule(kPointsTimerKey);
    }
    if (clockNode_) {
        clockNode_->unscheduleAllCallbacks();
        clockNode_->removeFromParent();
    }
}

namespace {
constexpr const char* kClockKey = "Gameplay_clock";
constexpr float kClockInterval = 3600.0f;
}  // namespace

double Gameplay::playedSeconds() const {
    // Once the game has ended the frozen value is returned. Without a clock node a negative marker
    // reads as 0.
    if (endedAt_ >= 0.0 || !clockNode_) {
        return std::max(0.0, endedAt_);
    }
    // Despite its name clockHours_ counts seconds, in steps of 3600; the running timer adds the
    // rest, so 3700 seconds are 3600 plus 100.
    return clockHours_ + std::max(0.0, clockNode_->getTimerElapsed(kClockKey));
}

void Gameplay::logAnswer(ANSWER_OUTCOME outcome, double seconds) {
    if (!miniGame) {
        return;
    }
    AnsweredMiniGame answer;
    answer.command = miniGame->command;
    answer.type = miniGame->type;
    answer.difficulty = miniGame->difficulty;
    answer.outcome = outcome;
    // Limiting to one day keeps the milliseconds, at most 86400000, within int.
    answer.reactionMs = static_cast<int>(std::lround(std::clamp(seconds, 0.0, 86400.0) * 1000.0));
    answerLog.push_back(answer);
}

MiniGame* Gameplay::newGame(GAME_MODE mode, int answeredTests, int difficulty, int difficultyStep,
                            const std::string& command, const std::string& types, int lives,
                            float time) {
    this->mode = mode;
    this->answeredTests = answeredTests;
    this->difficulty = difficulty;
    this->difficultyStep = difficultyStep;
    this->command = command;
    this->types = types;
    this->lives = static_cast<std::uint8_t>(lives);
    this->time = time;
    score = 0;
    userAnswer.clear();
    paused = false;
    plan_.clear();
    answerLog.clear();
    startedAt = engine::wallClock().nowSeconds();
    if (clockNode_) {
        clockHours_ = 0.0;
        endedAt_ = -1.0;
        clockNode_->schedule([this](float) { clockHours_ += kClockInterval; }, kClockInterval,
                             kClockKey);
    }
    // Throws for an unknown command or type list, at which point the fields above already describe
    // the new game.
    miniGame = std::make_unique<MiniGame>(difficulty, command, types, time);
    // Uses the mini-game's time rather than the parameter: a time of 0 has been replaced by the
    // generator's default, and dividing by the parameter would then be a division by zero.
    timeFactor = 1.0f / miniGame->time;
    secondsLeft = static_cast<int>(miniGame->time);
    return miniGame.get();
}

MiniGame* Gameplay::newPlannedGame(GAME_MODE mode, std::vector<std::unique_ptr<MiniGame>> plan,
                                   int lives) {
    if (plan.empty()) {
        return nullptr;
    }
    // Reversed so that the next mini-game is at the back, where pop_back() removes it without
    // moving the others.
    std::reverse(plan.begin(), plan.end());
    // Past the plan, the game goes on as a quick game would.
    newGame(mode, 0, plan.back()->difficulty, 1, "", "", lives, 0.0f);
    // Must follow newGame(), which clears plan_. The mini-game that newGame() generated is
    // replaced right after.
    plan_ = std::move(plan);
    miniGame = nextPlannedOrNew();
    timeFactor = 1.0f / miniGame->time;
    secondsLeft = static_cast<int>(miniGame->time);
    return miniGame.get();
}

std::unique_ptr<MiniGame> Gameplay::nextPlannedOrNew() {
    if (plan_.empty()) {
        return std::make_unique<MiniGame>(difficulty, command, types, time);
    }
    std::unique_ptr<MiniGame> next = std::move(plan_.back());
    plan_.pop_back();
    // The planned difficulty overrides the running one, so scoring follows the plan: with rounds
    // at 0 and 5, the step after the first answer gives 1, and this sets 5.
    difficulty = next->difficulty;
    return next;
}

void Gameplay::startMiniGame() {
    if (!miniGame) {
        return;
    }
    miniGame->startMiniGame();
    const float seconds = miniGame->time;
    // Same delay, scheduled in this order: the rules decide before the screen reacts.
    timerNode->scheduleOnce([this](float) { timeUpCallback(); }, seconds, kGameplayTimerKey);
    timerNode->scheduleOnce(
        [this](float elapsed) {
            if (timeUpHandler) {
                timeUpHandler(elapsed);
            }
        },
        seconds, kGUITimerKey);
    // The fraction is dropped: the 3.5 seconds of a DIFFERENT mini-game start the countdown at 3,
    // so the bonus rests on whole seconds.
    secondsLeft = static_cast<int>(seconds);
    timerNode->schedule([this](float) { --secondsLeft; }, kPointsTimerKey, 1.0f,
                        engine::kRepeatForever, 0.0f);
}

ANSWER_RESPONSE Gameplay::sendUserAnswer(std::int16_t panel) {
    // Taps pile up as digits, and the state stays as it was until there are as many as the
    // expected answer has.
    userAnswer += std::to_string(panel);
    checkAnswerAndUpdateState();
    return state;
}

void Gameplay::resetAnswers() {
    userAnswer.clear();
}

MiniGame* Gameplay::getNewMiniGame() {
    const std::string previousQuestion = miniGame ? miniGame->question : std::string();
    // A planned mini-game is shown as planned, repeat or not.
    const bool planned = !plan_.empty();
    // Only a division that repeats the last question is drawn again. The planned flag is read
    // before the loop because taking the last planned mini-game empties plan_; repeating during a
    // plan would also skip rounds.
    do {
        miniGame = nextPlannedOrNew();
    } while (!planned && miniGame->command == MINIGAME_COMMAND::DIVIDE &&
             miniGame->question == previousQuestion);
    userAnswer.clear();
    state = ANSWER_RESPONSE::WAITING;
    return miniGame.get();
}

void Gameplay::pauseGame() {
    paused = true;
    timerNode->pause();
    // The clock stops too, so paused time is not counted in playedSeconds().
    if (clockNode_) {
        clockNode_->pause();
    }
}

void Gameplay::resumeGame() {
    paused = false;
    timerNode->resume();
    if (clockNode_) {
        clockNode_->resume();
    }
}

void Gameplay::endGame() {
    // A second call, or one before any game, leaves the recorded end time alone.
    if (clockNode_ && endedAt_ < 0.0 && clockNode_->isScheduled(kClockKey)) {
        // Read before the timer is unscheduled, since playedSeconds() needs its elapsed part.
        endedAt_ = playedSeconds();
        clockNode_->unschedule(kClockKey);
        // The game may end while paused; the clock node must not stay paused for the next one.
        clockNode_->resume();
    }
    miniGame.reset();
    // A game ended while paused must not leave the next game's timers frozen.
    if (paused) {
        timerNode->resume();
    }
    paused = false;
    userAnswer.clear();
    state = ANSWER_RESPONSE::WAITING;
    removeTimers();
}

int Gameplay::maxScoreForAdventureLevel(int tests, int difficulty, int difficultyStep, float time) {
    if (time <= 0.0f) {
        time = 5.0f;
    }
    if (tests <= 0) {
        return 0;
    }
    // Bonus percentage for an answer that leaves all but one second: 80 for a time of 5. Two tests
    // from difficulty 5 in steps of 5 then give 50 + 40 and 100 + 80, together 270.
    const float ratio = (time - 1.0f) / time * 100.0f;
    int total = 0;
    for (int i = 0; i < tests; ++i) {
        const LevelScoring scoring = levelScoring(difficulty);
        total += scoring.base + static_cast<int>(ratio * scoring.levelFactor);
        difficulty += difficultyStep;
    }
    return total;
}

void Gameplay::checkAnswerAndUpdateState() {
    // Without a mini-game (before the first game, after endGame) there is nothing to judge.
    if (!miniGame || userAnswer.size() < miniGame->correctAnswer.size()) {
        return;
    }
    // Has to be read before removeTimers() drops the timer it measures.
    const double reaction = timerNode->getTimerElapsed(kGameplayTimerKey);
    removeTimers();
    const bool correct = miniGame->command == MINIGAME_COMMAND::PAIR
                             ? pairAnswerMatches()
                             : userAnswer == miniGame->correctAnswer;
    logAnswer(correct ? ANSWER_OUTCOME::CORRECT : ANSWER_OUTCOME::WRONG, std::max(0.0, reaction));
    if (correct) {
        correctAnswer();
    } else {
        incorrectAnswer();
    }
    miniGame->running = false;
}

// Any pairing of equal values counts: panels p1 and p2 match, and so do p4 and p3.
bool Gameplay::pairAnswerMatches() const {
    if (userAnswer.size() < 4) {
        return false;
    }
    std::array<const std::string*, 4> tapped{};
    for (std::size_t i = 0; i < tapped.size(); ++i) {
        const char digit = userAnswer[i];
        // Also keeps the index below within the four panels.
        if (digit < '1' || digit > '4') {
            return false;
        }
        tapped[i] = &miniGame->answers[static_cast<std::size_t>(digit - '1')];
    }
    // With panels 7, 3, 7, 3 the stored answer may be "1324", yet "4231" is accepted as well:
    // panels 4 and 2 match, and so do 1 and 3.
    return *tapped[0] == *tapped[1] && *tapped[3] == *tapped[2];
}

void Gameplay::correctAnswer() {
    // Scored at the difficulty just played, before the step below raises it.
    const LevelScoring scoring = levelScoring(difficulty);
    // At difficulty 12 with 4 of 5 seconds left the bonus is 80, which with the base of 100 makes
    // 180 points.
    const float bonus =
        (static_cast<float>(secondsLeft) * timeFactor * 100.0f) * scoring.levelFactor;
    score += scoring.base + static_cast<int>(bonus);
    answeredTests += 1;
    difficulty += difficultyStep;
    state = ANSWER_RESPONSE::CORRECT;
}

void Gameplay::incorrectAnswer() {
    loseLife();
    answeredTests += 1;
    // The difficulty rises after a wrong answer just as after a right one.
    difficulty += difficultyStep;
}

void Gameplay::timeUpCallback() {
    // Stops only the countdown. Calling removeTimers() here would also cancel the second time-up
    // timer, and timeUpHandler would not be told.
    timerNode->unschedule(kPointsTimerKey);
    loseLife();
    logAnswer(ANSWER_OUTCOME::TIME_UP, miniGame ? miniGame->time : 0.0);
    if (miniGame) {
        miniGame->running = false;
    }
}

void Gameplay::loseLife() {
    // Lives never wrap around: a miss after the last life keeps the game out of lives.
    if (lives > 0) {
        lives -= 1;
    }
    state = lives == 0 ? ANSWER_RESPONSE::OUT_OF_LIVES : ANSWER_RESPONSE::INCORRECT;
}

void Gameplay::removeTimers() {
    // Clears everything scheduled on the node, not just this class's three keys, so nothing that
    // must outlast an answer belongs on timerNode.
    timerNode->unscheduleAllCallbacks();
}

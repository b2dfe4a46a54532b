#include "puzzle/DailyChallenge.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/core/Random.h"

namespace {

using Command = MINIGAME_COMMAND;
using Type = MINIGAME_ANSWERS_TYPE;

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// FNV-1a: fixed on every platform, unlike std::hash.
std::uint32_t fnv1a(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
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
    explicit SeededDraws(std::uint32_t seed) : saved_(engine::randomEngine()) {
        engine::seedRandom(seed);
    }
    ~SeededDraws() { engine::randomEngine() = saved_; }
    SeededDraws(const SeededDraws&) = delete;
    SeededDraws& operator=(const SeededDraws&) = delete;

  private:
    std::mt19937 saved_;
};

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
    Type previous = Type::BOOLEAN;
    for (std::size_t i = 0; i < families.size(); ++i) {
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
            round.type = allowed[static_cast<std::size_t>(
                engine::random(0, static_cast<int>(allowed.size()) - 1))];
        }
        previous = round.type;
        out.push_back(round);
    }
    return out;
}

}  // namespace

std::optional<CalendarDay> CalendarDay::parse(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    const auto number = [&text](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return -1;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const CalendarDay day{number(0, 4), number(5, 2), number(8, 2)};
    if (day.year < 1970 || day.month < 1 || day.month > 12 || day.day < 1 ||
        day.day > daysInMonth(day.year, day.month)) {
        return std::nullopt;
    }
    return day;
}

// The civil-calendar conversions count in eras of 400 years, which repeat exactly.
std::int64_t CalendarDay::dayNumber() const {
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t m = month > 2 ? month - 3 : month + 9;
    const std::int64_t dayOfYear = (153 * m + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CalendarDay CalendarDay::fromDayNumber(std::int64_t days) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t d = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yearOfEra + era * 400 + (m <= 2 ? 1 : 0);
    return CalendarDay{static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

std::string CalendarDay::text() const {
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02d", year, month, day);
    return buffer.data();
}

namespace DailyChallenge {

std::uint32_t seedFor(CalendarDay day) {
    return fnv1a("daily " + day.text());
}

std::vector<Round> rounds(CalendarDay day) {
    const SeededDraws draws(seedFor(day));
    return drawRounds();
}

std::vector<std::unique_ptr<MiniGame>> miniGames(CalendarDay day) {
    const SeededDraws draws(seedFor(day));
    std::vector<std::unique_ptr<MiniGame>> out;
    for (const Round& round : drawRounds()) {
        out.push_back(std::make_unique<MiniGame>(round.difficulty, commandKeyword(round.command),
                                                 std::string(MiniGame::typeKeyword(round.type)),
                                                 0.0f));
    }
    return out;
}

std::string checkCode(CalendarDay day, int score, std::string_view outcomes) {
    static constexpr std::string_view kLetters = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    std::uint32_t hash =
        fnv1a(day.text() + "|" + std::to_string(score) + "|" + std::string(outcomes));
    std::string code;
    for (int i = 0; i < 6; ++i) {
        code += kLetters[hash % 32u];
        hash /= 32u;
    }
    return code;
}

}  // namespace DailyChallenge

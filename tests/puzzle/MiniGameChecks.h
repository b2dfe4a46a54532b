// Shared checks of the puzzle tests: whether a generated mini-game is well formed, and a
// tolerance test for observed frequencies.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "puzzle/Gameplay.h"

namespace puzzle_test {

// Rebuilds what a mini-game claims from its texts and compares it with the stored answer,
// reporting the first mismatch as a message. wellFormedError parses the four panels, checks them
// against the answer type, then the shape of correctAnswer, and only then the rules of the
// command. Arithmetic games take one more path: the question text becomes a Question, evaluate
// works it out, and the result must equal the value of the panel the answer names. Nothing is kept
// between calls. The order of the checks matters, because later ones index the panels with digits
// that earlier ones have validated.
inline std::optional<long long> parseInteger(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "12a" stops at the 'a' and is rejected, as are an empty
    // text and a number too large for long long. A leading minus is accepted.
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

inline bool isArithmetic(MINIGAME_COMMAND command) {
    return command == MINIGAME_COMMAND::ADD || command == MINIGAME_COMMAND::SUBTRACT ||
           command == MINIGAME_COMMAND::MULTIPLY || command == MINIGAME_COMMAND::DIVIDE ||
           command == MINIGAME_COMMAND::RANDOM_OPERATION;
}

// The operator a question uses and its two operands.
struct Question {
    MINIGAME_COMMAND operation;
    long long left;
    long long right;
};

inline std::optional<Question> parseQuestion(const std::string& text) {
    static constexpr std::array<std::pair<std::string_view, MINIGAME_COMMAND>, 4> kOperators{{
        {" x ", MINIGAME_COMMAND::MULTIPLY},
        {"+", MINIGAME_COMMAND::ADD},
        {"/", MINIGAME_COMMAND::DIVIDE},
        {"-", MINIGAME_COMMAND::SUBTRACT},
    }};
    // Each operator is tried in turn, and one whose sides are not both integers gives way to the
    // next. In "12+7" the " x " is not found, "+" is found at index 2, and the result is ADD with
    // 12 and 7.
    for (const auto& [symbol, operation] : kOperators) {
        // Operands are never negative, so the first '-' is the operator.
        const std::size_t at = text.find(symbol);
        // An operator at index 0 has no left operand, so "-5" is not taken for a subtraction.
        if (at == std::string::npos || at == 0) {
            continue;
        }
        const auto left = parseInteger(std::string_view(text).substr(0, at));
        const auto right = parseInteger(std::string_view(text).substr(at + symbol.size()));
        if (left && right) {
            return Question{operation, *left, *right};
        }
    }
    return std::nullopt;
}

inline std::optional<long long> evaluate(const Question& q) {
    switch (q.operation) {
        case MINIGAME_COMMAND::ADD:
            return q.left + q.right;
        case MINIGAME_COMMAND::SUBTRACT:
            return q.left - q.right;
        case MINIGAME_COMMAND::MULTIPLY:
            return q.left * q.right;
        default:
            // DIVIDE arrives here. The divisor is tested first, so the remainder is never taken by
            // zero. 12/3 gives 4, while 7/2 leaves a remainder and has no result.
            if (q.right < 1 || q.left % q.right != 0) {
                return std::nullopt;
            }
            return q.left / q.right;
    }
}

// Clock values are minutes, from 0 to 719 on a twelve-hour face and to 1439 on a digital one.
// Types without a case, NUMBERS among them, accept any integer.
inline bool inDomain(MINIGAME_ANSWERS_TYPE type, long long value) {
    switch (type) {
        case MINIGAME_ANSWERS_TYPE::ROMAN:
            return value >= 1 && value <= 50;
        case MINIGAME_ANSWERS_TYPE::CLOCKS:
            return value >= 0 && value < 12LL * 60;
        case MINIGAME_ANSWERS_TYPE::DIGITAL_CLOCKS:
            return value >= 0 && value < 24LL * 60;
        case MINIGAME_ANSWERS_TYPE::SHAPES:
            return value >= 2 && value <= 10;
        case MINIGAME_ANSWERS_TYPE::ANIMALS:
            return value >= 0 && value <= 4;
        default:
            return true;
    }
}

// Empty when the mini-game is well formed, else what is wrong with it.
inline std::string wellFormedError(const MiniGame& game) {
    // Kept in panel order as numbers, since as text "10" would sort before "9".
    std::array<long long, 4> values{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto value = parseInteger(game.answers[i]);
        if (!value) {
            return "panel " + std::to_string(i + 1) + " is not an integer: '" + game.answers[i] +
                   "'";
        }
        if (!inDomain(game.type, *value)) {
            return "panel value " + game.answers[i] + " outside the type's domain";
        }
        values[i] = *value;
    }
    // Written as a negation so that a NaN time is rejected too.
    if (!(game.time > 0.0f)) {
        return "time not positive";
    }
    const bool fourDigits =
        game.command == MINIGAME_COMMAND::ARRANGE || game.command == MINIGAME_COMMAND::PAIR;
    const std::string& answer = game.correctAnswer;
    if (answer.size() != (fourDigits ? 4u : 1u)) {
        return "correctAnswer '" + answer + "' has the wrong length";
    }
    // The digits index the panel values below, so this must come before the first use of at().
    for (char c : answer) {
        if (c < '1' || c > '4') {
            return "correctAnswer '" + answer + "' has a digit outside 1-4";
        }
    }
    // Value of the panel named by the k-th digit. With panels 20, 30, 10, 40 and the answer
    // "3124", at(0) is the third panel's 10 and at(1) the first panel's 20.
    const auto at = [&](std::size_t k) {
        return values[static_cast<std::size_t>(answer[k] - '1')];
    };
    if (fourDigits) {
        std::string sorted = answer;
        std::sort(sorted.begin(), sorted.end());
        if (sorted != "1234") {
            return "correctAnswer '" + answer + "' is not a permutation of the panels";
        }
    }
    switch (game.command) {
        case MINIGAME_COMMAND::ARRANGE:
            for (std::size_t k = 1; k < 4; ++k) {
                // Strict, because two equal values would leave more than one right order.
                if (!(at(k - 1) < at(k))) {
                    return "ARRANGE answer not strictly ascending";
                }
            }
            return "";
        case MINIGAME_COMMAND::PAIR: {
            std::map<long long, int> counts;
            for (long long v : values) {
                ++counts[v];
            }
            // Checking one count is enough: with two distinct values among four panels, if the
            // first occurs twice so does the other.
            if (counts.size() != 2 || counts.begin()->second != 2) {
                return "PAIR panels are not two values twice each";
            }
            // The second pair must also name its panels in ascending order: for 5, 8, 5, 8 the
            // answer "1324" passes and "1342" does not.
            if (at(0) != at(1) || at(2) != at(3) || answer[2] > answer[3]) {
                return "PAIR correctAnswer '" + answer + "' does not pair the values";
            }
            return "";
        }
        case MINIGAME_COMMAND::DIFFERENT: {
            const long long odd = at(0);
            int same = 0;
            for (long long v : values) {
                same += v == odd ? 1 : 0;
            }
            // Any panel but the odd one: panel 1, or panel 2 when the answer is "1". For 7, 7, 3,
            // 7 with the answer "3", the odd value 3 occurs once and the common 7 three times.
            const long long common = values[answer[0] == '1' ? 1 : 0];
            int commons = 0;
            for (long long v : values) {
                commons += v == common ? 1 : 0;
            }
            if (same != 1 || commons != 3) {
                return "DIFFERENT panels are not three equal and one odd";
            }
            return "";
        }
        default:
            break;
    }
    if (!isArithmetic(game.command)) {
        return "unexpected command";
    }
    if (game.type != MINIGAME_ANSWERS_TYPE::NUMBERS) {
        return "arithmetic with a type other than NUMBERS";
    }
    const auto question = parseQuestion(game.question);
    if (!question) {
        return "question '" + game.question + "' not understood";
    }
    const auto result = evaluate(*question);
    if (!result) {
        return "question '" + game.question + "' has no whole result";
    }
    if (at(0) != *result) {
        return "question '" + game.question + "' does not give the correct panel's value";
    }
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = i + 1; j < 4; ++j) {
            if (values[i] == values[j]) {
                return "arithmetic panels repeat a value";
            }
        }
        // Zero may appear only on the correct panel, as in a question like 7-7.
        if (values[i] == 0 && static_cast<char>('1' + i) != answer[0]) {
            return "a wrong value is 0";
        }
    }
    return "";
}

inline std::string describe(const MiniGame& game) {
    std::string text = "command " + std::to_string(static_cast<int>(game.command)) + " type " +
                       std::to_string(static_cast<int>(game.type)) + " difficulty " +
                       std::to_string(game.difficulty) + " question '" + game.question +
                       "' answers";
    for (const std::string& a : game.answers) {
        text += " " + a;
    }
    return text + " correct " + game.correctAnswer;
}

// Whether `count` out of `trials` is within 4 standard deviations of probability `p`.
inline ::testing::AssertionResult withinTolerance(long long count, long long trials, double p) {
    const double expected = static_cast<double>(trials) * p;
    const double sigma = std::sqrt(static_cast<double>(trials) * p * (1.0 - p));
    // The extra 1 keeps a margin when sigma is 0, as for p = 0 or 1. For 1000 trials at p = 0.5,
    // sigma is about 15.8 and counts from 436 to 564 pass.
    if (std::abs(static_cast<double>(count) - expected) <= 4.0 * sigma + 1.0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << count << " of " << trials << " is not within 4 sigma (" << sigma << ") of p = " << p;
}

}  // namespace puzzle_test

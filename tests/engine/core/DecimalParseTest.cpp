// parseDecimal stands in for the floating-point std::from_chars where a C++ library lacks it;
// here, where the library has it, both must read every text alike: the same end, the same
// error and the same bits.
#include "engine/core/DecimalParse.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

namespace {

constexpr const char* kTexts[] = {
    "1.5",      "-2.25e3",   "abc",       "",    "+1",      " 1",     "1e400",
    "1e-400",   "inf",       "-infinity", "nan", "nan(12)", "0x1p3",  "-0x10",
    ".5",       "5.",        "1e",        "1e+", "3.4e38",  "3.5e38", "1e-45",
    "1e-50",    "7.0000001", "1,5",       "-",   "-.",      ".",      "12abc",
    "0.1e-310", "NaN",       "INF",       "in",  "infx",    "-nan",   "0.30000000000000004",
};

template <class T>
void expectSameAsFromChars(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    T expected = 42;
    T actual = 42;
    const auto want = std::from_chars(first, last, expected);
    const auto got = engine::parseDecimal(first, last, actual);
    EXPECT_EQ(got.ptr - first, want.ptr - first) << '"' << text << '"';
    EXPECT_EQ(got.ec, want.ec) << '"' << text << '"';
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << '"' << text << '"';
    } else {
        // The same bits: -0 and 0, or two neighbouring values, are told apart.
        using Bits = std::conditional_t<sizeof(T) == 8, std::uint64_t, std::uint32_t>;
        EXPECT_EQ(std::bit_cast<Bits>(actual), std::bit_cast<Bits>(expected))
            << '"' << text << "\": " << actual << " for " << expected;
    }
}

TEST(DecimalParseTest, ReadsAsTheLibrarysFromChars) {
    for (const char* text : kTexts) {
        expectSameAsFromChars<double>(text);
        expectSameAsFromChars<float>(text);
    }
}

}  // namespace

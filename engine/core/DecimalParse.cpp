#include "engine/core/DecimalParse.h"

#include <locale.h>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The C locale, so a process that set another (a decimal comma) still reads points.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    return locale;
}

template <class T>
std::from_chars_result parse(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p != last && *p == '-') {
        ++p;
    }
    if (p == last ||
        !(isDigit(*p) || *p == '.' || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N')) {
        return {first, std::errc::invalid_argument};
    }
    // strtod would read "0x1p3" as hexadecimal; from_chars reads its "0" and stops.
    if (p + 1 < last && *p == '0' && (p[1] == 'x' || p[1] == 'X')) {
        value = p == first ? T(0) : -T(0);
        return {p + 1, std::errc{}};
    }
    const std::string text(first, last);  // strtod needs the terminating zero
    char* end = nullptr;
    errno = 0;
    T parsed{};
    if constexpr (sizeof(T) < sizeof(double)) {
        parsed = strtof_l(text.c_str(), &end, cLocale());
    } else {
        parsed = strtod_l(text.c_str(), &end, cLocale());
    }
    if (end == text.c_str()) {
        return {first, std::errc::invalid_argument};
    }
    const char* stop = first + (end - text.c_str());
    // Out of range: too large for the type, or so small it reads as zero. (A subnormal
    // result is a value.)
    if (errno == ERANGE && (std::isinf(parsed) || parsed == T(0))) {
        return {stop, std::errc::result_out_of_range};
    }
    value = parsed;
    return {stop, std::errc{}};
}

}  // namespace

std::from_chars_result parseDecimal(const char* first, const char* last, double& value) {
    return parse(first, last, value);
}

std::from_chars_result parseDecimal(const char* first, const char* last, float& value) {
    return parse(first, last, value);
}

}  // namespace engine

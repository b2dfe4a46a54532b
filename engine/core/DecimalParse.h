// std::from_chars for floating point, written over strtod: some C++ libraries (a browser
// build's among them) have only the integer forms. Reads as from_chars does in its general
// format: the longest prefix of [first, last) that is a decimal number, "inf", "infinity" or
// "nan", with an optional '-' and never a leading space, a '+' or a hexadecimal "0x" form; the
// C locale's point, whatever the process' locale. `value` is left alone on an error.
#pragma once

#include <charconv>

namespace engine {

std::from_chars_result parseDecimal(const char* first, const char* last, double& value);
std::from_chars_result parseDecimal(const char* first, const char* last, float& value);

}  // namespace engine

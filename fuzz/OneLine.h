// What the readers promise of an error: one printable line, which the fuzz targets check.
#pragma once

#include <string>

namespace fuzz {

inline bool isOneCleanLine(const std::string& line) {
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return !line.empty();
}

}  // namespace fuzz

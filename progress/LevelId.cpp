/*
 * Converts level ids between four-digit text and a world and level pair; a text that parse accepts
 * comes back unchanged from format.
 */
#include "progress/LevelId.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Both characters must already be known digits inside the text, which parse checks before calling.
int twoDigitsAt(std::string_view text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

}  // namespace

std::optional<LevelId> LevelId::parse(std::string_view text) {
    if (text.size() != 4) {
        return std::nullopt;
    }
    for (char c : text) {
        if (!isDigit(c)) {
            return std::nullopt;
        }
    }
    return LevelId(twoDigitsAt(text, 0), twoDigitsAt(text, 2));
}

std::string LevelId::format() const {
    const char text[] = {static_cast<char>('0' + world_ / 10), static_cast<char>('0' + world_ % 10),
                         static_cast<char>('0' + level_ / 10),
                         static_cast<char>('0' + level_ % 10)};
    return std::string(text, sizeof text);
}

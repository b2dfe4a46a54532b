// Line-oriented text files of the script driver (scripts, key-binding tables): each line
// with its number, trimmed of blanks and a trailing CR; blank and '#' lines skipped.
#pragma once

#include <string_view>

namespace engine {

inline std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Calls fn(lineNumber, line) for every line that is not blank or a comment, until fn returns
// false; returns false then.
template <class Fn>
bool forEachCommandLine(std::string_view text, Fn&& fn) {
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            nl = text.size();
        }
        const std::string_view line = trimBlanks(text.substr(pos, nl - pos));
        pos = nl + 1;
        ++lineNo;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (!fn(lineNo, line)) {
            return false;
        }
    }
    return true;
}

}  // namespace engine

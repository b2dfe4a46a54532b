/*
 * Turns locale names into a LanguageType and picks the one to use. currentLanguage() returns the
 * override if one is set; otherwise it hands the first non-empty name, from the system source and
 * then the environment, to languageFromLocale(), which looks it up in one table. languageCode()
 * reads the same table backwards. The override and the source are function-local statics without a
 * lock, so setting them must not overlap with reading them.
 */
#include "engine/platform/Language.h"

#include <cstdlib>
#include <optional>

namespace engine {
namespace {

struct Entry {
    const char* code;
    LanguageType language;
};

// Order matters for NORWEGIAN: nb, no and nn all map to it, and languageCode() returns the first
// match, "nb". OTHER has no row, which is why its code is empty.
constexpr Entry kLanguages[] = {
    {"en", LanguageType::ENGLISH},   {"zh", LanguageType::CHINESE},
    {"fr", LanguageType::FRENCH},    {"it", LanguageType::ITALIAN},
    {"de", LanguageType::GERMAN},    {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},
    {"ko", LanguageType::KOREAN},    {"ja", LanguageType::JAPANESE},
    {"hu", LanguageType::HUNGARIAN}, {"pt", LanguageType::PORTUGUESE},
    {"ar", LanguageType::ARABIC},    {"nb", LanguageType::NORWEGIAN},
    {"no", LanguageType::NORWEGIAN}, {"nn", LanguageType::NORWEGIAN},
    {"pl", LanguageType::POLISH},    {"tr", LanguageType::TURKISH},
    {"uk", LanguageType::UKRAINIAN}, {"ro", LanguageType::ROMANIAN},
    {"bg", LanguageType::BULGARIAN},
};

std::optional<LanguageType>& languageOverride() {
    static std::optional<LanguageType> language;
    return language;
}

std::function<std::vector<std::string>()>& systemSource() {
    static std::function<std::vector<std::string>()> source;
    return source;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

LanguageType languageFromLocale(std::string_view locale) {
    // Without a separator find_first_of() gives npos and substr() keeps the whole name.
    // "pt_BR@euro" becomes "pt" and "C.UTF-8" becomes "C".
    std::string_view base = locale.substr(0, locale.find_first_of("_-.@"));
    if (base == "C" || base == "POSIX") {
        return LanguageType::ENGLISH;
    }
    if (base.size() != 2) {
        return LanguageType::OTHER;
    }
    char code[3] = {lower(base[0]), lower(base[1]), '\0'};
    for (const Entry& entry : kLanguages) {
        if (code[0] == entry.code[0] && code[1] == entry.code[1]) {
            return entry.language;
        }
    }
    return LanguageType::OTHER;
}

const char* languageCode(LanguageType language) {
    for (const Entry& entry : kLanguages) {
        if (entry.language == language) {
            return entry.code;
        }
    }
    return "";
}

LanguageType currentLanguage() {
    if (languageOverride()) {
        return *languageOverride();
    }
    if (systemSource()) {
        for (const std::string& locale : systemSource()()) {
            if (!locale.empty()) {
                // The first non-empty entry settles it even when it maps to OTHER; later entries
                // and the environment are then not asked.
                return languageFromLocale(locale);
            }
        }
    }
    // POSIX order for messages; an empty variable counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return languageFromLocale(value);
        }
    }
    return LanguageType::ENGLISH;
}

bool setLanguageOverride(std::string_view locale) {
    LanguageType language = languageFromLocale(locale);
    if (language == LanguageType::OTHER) {
        return false;
    }
    languageOverride() = language;
    return true;
}

void clearLanguageOverride() {
    languageOverride().reset();
}

void setSystemLocaleSource(std::function<std::vector<std::string>()> source) {
    systemSource() = std::move(source);
}

}  // namespace engine

// The device language: an override (--lang), else what the system reports through the
// backend (its preferred locales), else the POSIX locale variables LC_ALL, LC_MESSAGES, LANG.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LanguageType {
    ENGLISH,
    CHINESE,
    FRENCH,
    ITALIAN,
    GERMAN,
    SPANISH,
    DUTCH,
    RUSSIAN,
    KOREAN,
    JAPANESE,
    HUNGARIAN,
    PORTUGUESE,
    ARABIC,
    NORWEGIAN,
    POLISH,
    TURKISH,
    UKRAINIAN,
    ROMANIAN,
    BULGARIAN,
    OTHER,
};

// The language of a locale name: "fr_FR.UTF-8", "es-ES", "pt_BR@euro", "de" ... by its
// two-letter language part, in any case. "C" and "POSIX" are English; anything unknown,
// empty or malformed is OTHER.
LanguageType languageFromLocale(std::string_view locale);
// "en", "es", ...; "" for OTHER.
const char* languageCode(LanguageType language);

// The language the game should use, from the sources in the order above; English when no
// source names one.
LanguageType currentLanguage();

// --lang CODE: a locale name as above. Returns false (and changes nothing) for a name that
// is not a known language.
bool setLanguageOverride(std::string_view locale);
void clearLanguageOverride();

// The backend's list of preferred locales, most preferred first; the first non-empty entry
// decides. An empty function removes the source.
void setSystemLocaleSource(std::function<std::vector<std::string>()> source);

}  // namespace engine

/*
 * Checks how locale names map to languages and which source decides the current one. An override
 * wins over the system's list of preferred locales, and that list wins over the environment
 * variables, which apply when it offers nothing. The environment fixture restores the variables
 * and clears the override and the system source, because these settings would otherwise outlast
 * the test that made them.
 */
#include "engine/platform/Language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace engine {
namespace {

TEST(LanguageTest, LocaleNamesMapByTheirLanguagePart) {
    struct Case {
        const char* locale;
        LanguageType expected;
    };
    // The part before _, -, . or @ decides, in upper or lower case. Apart from C and POSIX, which
    // count as English, it must have two letters: e and eng_GB give OTHER, as does sv, which is
    // well formed but has no language of its own here.
    const Case cases[] = {
        {"fr_FR.UTF-8", LanguageType::FRENCH},
        {"es_ES.UTF-8", LanguageType::SPANISH},
        {"es-419", LanguageType::SPANISH},
        {"ES", LanguageType::SPANISH},
        {"en_US", LanguageType::ENGLISH},
        {"en", LanguageType::ENGLISH},
        {"de_DE@euro", LanguageType::GERMAN},
        {"pt_BR", LanguageType::PORTUGUESE},
        {"nb_NO.UTF-8", LanguageType::NORWEGIAN},
        {"zh_CN.GB18030", LanguageType::CHINESE},
        {"C", LanguageType::ENGLISH},
        {"C.UTF-8", LanguageType::ENGLISH},
        {"POSIX", LanguageType::ENGLISH},
        {"sv_SE", LanguageType::OTHER},
        {"", LanguageType::OTHER},
        {"e", LanguageType::OTHER},
        {"eng_GB", LanguageType::OTHER},
        {"_FR", LanguageType::OTHER},
        {"\xff\xfe", LanguageType::OTHER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(languageFromLocale(c.locale), c.expected) << c.locale;
    }
    EXPECT_STREQ(languageCode(LanguageType::SPANISH), "es");
    EXPECT_STREQ(languageCode(LanguageType::ENGLISH), "en");
    EXPECT_STREQ(languageCode(LanguageType::OTHER), "");
}

// Sets the three locale variables for one test and restores them after.
class LanguageEnvTest : public ::testing::Test {
  protected:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            const char* value = std::getenv(kNames[i]);
            // Copied into a string, because a later setenv may invalidate the pointer from getenv.
            // No value means unset, which differs from set but empty.
            saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    void TearDown() override {
        for (int i = 0; i < 3; ++i) {
            set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        }
        // The system source may refer to a local variable of the test that set it, so it must not
        // stay installed.
        clearLanguageOverride();
        setSystemLocaleSource(nullptr);
    }
    // Null removes the variable, while an empty string sets it to empty, which the tests need as a
    // separate case.
    static void set(const char* name, const char* value) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    static void setAll(const char* lcAll, const char* lcMessages, const char* lang) {
        set("LC_ALL", lcAll);
        set("LC_MESSAGES", lcMessages);
        set("LANG", lang);
    }

  private:
    std::optional<std::string> saved_[3];
};

TEST_F(LanguageEnvTest, EnvironmentInPosixOrder) {
    struct Case {
        const char *lcAll, *lcMessages, *lang;
        LanguageType expected;
    };
    // The first non-empty one of LC_ALL, LC_MESSAGES and LANG decides: C in LC_ALL hides es_ES in
    // LANG. With none set the result is ENGLISH, while sv_SE gives OTHER and does not fall back to
    // English.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, LanguageType::ENGLISH},
        {nullptr, nullptr, "fr_FR.UTF-8", LanguageType::FRENCH},
        {nullptr, "es_ES.UTF-8", "fr_FR.UTF-8", LanguageType::SPANISH},
        {"de_DE", "es_ES", "fr_FR", LanguageType::GERMAN},
        {"", "", "es_ES", LanguageType::SPANISH},  // empty counts as unset
        {nullptr, nullptr, "sv_SE", LanguageType::OTHER},
        {"C", nullptr, "es_ES", LanguageType::ENGLISH},
    };
    for (const Case& c : cases) {
        setAll(c.lcAll, c.lcMessages, c.lang);
        EXPECT_EQ(currentLanguage(), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

TEST_F(LanguageEnvTest, SystemSourceBeforeEnvironmentAndOverrideBeforeBoth) {
    setAll(nullptr, nullptr, "fr_FR.UTF-8");
    std::vector<std::string> preferred = {"", "es_ES", "de"};
    // Captures by reference, so later changes to preferred show at the next call to
    // currentLanguage(), which asks the source again. The empty first entry is skipped, and es_ES
    // comes before de.
    setSystemLocaleSource([&] { return preferred; });
    EXPECT_EQ(currentLanguage(), LanguageType::SPANISH);
    preferred = {};
    EXPECT_EQ(currentLanguage(), LanguageType::FRENCH);  // nothing from the system

    EXPECT_TRUE(setLanguageOverride("en"));
    preferred = {"es_ES"};
    EXPECT_EQ(currentLanguage(), LanguageType::ENGLISH);
    EXPECT_TRUE(setLanguageOverride("es"));
    EXPECT_EQ(currentLanguage(), LanguageType::SPANISH);
    // An unknown name is refused and keeps the override in force.
    EXPECT_FALSE(setLanguageOverride("xx"));
    EXPECT_FALSE(setLanguageOverride(""));
    EXPECT_EQ(currentLanguage(), LanguageType::SPANISH);
    clearLanguageOverride();
    preferred = {"de_AT"};
    EXPECT_EQ(currentLanguage(), LanguageType::GERMAN);
}

}  // namespace
}  // namespace engine

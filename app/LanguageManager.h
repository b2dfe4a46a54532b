// Localised texts by key, from the language file of the language the player chose in the
// options, or of the device language until they choose ("en.json" or "es.json"), read when
// the first text is asked for and again after a new choice.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class LanguageManager {
  public:
    static constexpr const char* kEnglishFile = "en.json";
    static constexpr const char* kSpanishFile = "es.json";

    // The one instance, created on the first call from the chosen or the device language.
    static LanguageManager* getInstance();
    // getInstance()->getStringForKey(key).
    static std::string getString(const std::string& key);

    // The text of the first top-level member named exactly key (a key given twice is named in
    // one line when the file is read). A key the file lacks, or whose value is not a string,
    // gives the key itself, so a missing text shows up on screen as its key, not as a blank.
    std::string getStringForKey(const std::string& key) const;

    // The file the instance read.
    const std::string& getFileName() const { return fileName_; }

    // The player's choice: "en" or "es", "" for the device language (any other code counts
    // as ""). A choice that names another file than the one read makes the next text come
    // from the new file.
    static void setChosenLanguage(const std::string& code);
    // The code of the language the texts are in: "es" for "es.json", else "en".
    static std::string currentLanguageCode();

    // Tests: forget the instance and the choice, so that the next getInstance() reads the
    // device language again.
    static void resetInstance();

  private:
    explicit LanguageManager(std::string fileName);

    std::string fileName_;
    // nullopt for a member whose value is not a string.
    std::unordered_map<std::string, std::optional<std::string>> texts_;

    static const char* fileFor(const std::string& chosen);

    static std::unique_ptr<LanguageManager> instance_;
    static std::string chosen_;
};

// Localised texts by key, from the language file of the device language ("en.json" or
// "es.json"), chosen once when the first text is asked for.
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

    // The one instance, created on the first call from the device language.
    static LanguageManager* getInstance();
    // getInstance()->getStringForKey(key).
    static std::string getString(const std::string& key);

    // The text of the first top-level member named exactly key (a key given twice is named in
    // one line when the file is read). A key the file lacks, or whose value is not a string,
    // gives the key itself, so a missing text shows up on screen as its key, not as a blank.
    std::string getStringForKey(const std::string& key) const;

    // The file the instance read.
    const std::string& getFileName() const { return fileName_; }

    // Tests: forget the instance so that the next getInstance() reads the language again.
    static void resetInstance();

  private:
    explicit LanguageManager(std::string fileName);

    std::string fileName_;
    // nullopt for a member whose value is not a string.
    std::unordered_map<std::string, std::optional<std::string>> texts_;

    static std::unique_ptr<LanguageManager> instance_;
};

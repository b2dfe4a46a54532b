// Command-line options of the velomind executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velomind {

struct WindowSize {
    int width = 0;
    int height = 0;
};

struct Options {
    std::optional<WindowSize> window;
    std::string language;  // "" = the device language
    std::string dataDir;   // "" = the default data folder
    std::optional<uint32_t> seed;
    std::string date;  // --date YYYY-MM-DD: the local calendar day of the run ("" = today)
    bool noAds = false;
    bool headless = false;
    std::string script;
    std::string screenshot;
    // Design and QA: one screen over the first scene, a game at once, one layout alone, or
    // the development gallery as the first scene.
    std::string open;    // --open NAME
    std::string play;    // --play quick|daily|LEVELID
    std::string layout;  // --layout FILE.csb
    bool gallery = false;
    bool checkDamage = false;  // --check-damage (headless)
    // The player's data, without starting the game.
    std::string exportFile;     // --export FILE
    std::string importFile;     // --import FILE
    std::string exportCsvFile;  // --export-csv FILE
    bool help = false;
    bool version = false;
};

// The one-line reason an argument list was refused.
struct OptionError {
    std::string message;
};

// Accepts "--name value" and "--name=value"; a later repeat of an option wins.
std::variant<Options, OptionError> parseOptions(const std::vector<std::string>& args);

// "WxH" with both sides in 1..16384.
std::optional<WindowSize> parseWindowSize(const std::string& text);

const char* usageText();

}  // namespace velomind

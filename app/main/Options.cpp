/*
 * Turns the argument list into one Options value or the first reason to refuse it, and holds the
 * help text. The parser walks the arguments once, and two small helpers made anew for each
 * argument settle whether an option may or must carry a value. Numbers, window sizes and days are
 * checked as they are read, while options that exclude each other are compared after the walk,
 * when the final values are known. Nothing here prints or exits: the caller decides what to do
 * with the error or with a help request.
 */
#include "app/main/Options.h"

#include <charconv>
#include <limits>

#include "progress/History.h"

namespace velomind {

namespace {

// The limit is also written out in the --window error text below, so the two must change together.
constexpr int kMaxWindowSide = 16384;

// True only when the whole text is one decimal number that fits a long long. A minus sign is
// accepted, but a plus sign or a leading space is not. "12a" fails because ptr stops at the 'a',
// yet it has already put 12 in out, so callers use out only after true.
bool parseInt(std::string_view text, long long& out) {
    if (text.empty()) {
        return false;
    }
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// Splits at the first lower-case 'x': "800x600" gives "800" and "600". "800X600" has no split
// point, "x600" has an empty side, and "800x600x2" leaves "600x2" for the height, so all three are
// refused.
std::optional<WindowSize> parseWindowSize(const std::string& text) {
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return std::nullopt;
    }
    long long w = 0;
    long long h = 0;
    if (!parseInt(std::string_view(text).substr(0, x), w) ||
        !parseInt(std::string_view(text).substr(x + 1), h)) {
        return std::nullopt;
    }
    // The range is checked while the sides are still long long, so the casts to int below cannot
    // lose anything.
    if (w < 1 || h < 1 || w > kMaxWindowSide || h > kMaxWindowSide) {
        return std::nullopt;
    }
    return WindowSize{static_cast<int>(w), static_cast<int>(h)};
}

std::variant<Options, OptionError> parseOptions(const std::vector<std::string>& args) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so a value may hold more of them: "--data-dir=a=b" gives the
        // name "--data-dir" and the value "a=b". The rfind call at position 0 is a prefix test;
        // "-h=1" is not split and ends as an unknown option.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        auto flag = [&]() -> std::optional<OptionError> {
            if (inlineValue) {
                return OptionError{name + " takes no value"};
            }
            return std::nullopt;
        };
        std::string value;
        // Fills value from the text after '=' or else from the next argument. Moving i forward
        // keeps the loop from reading that value as an option, so this runs at most once per
        // argument. The next argument is taken whatever it looks like, so "--seed -1" reaches the
        // seed's own range check.
        auto takeValue = [&]() -> std::optional<OptionError> {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return OptionError{name + " needs a value"};
            }
            // An empty string in Options means the option was not given, so "--script=" has to be
            // refused here rather than stored.
            if (value.empty()) {
                return OptionError{name + " needs a value"};
            }
            return std::nullopt;
        };

        std::optional<OptionError> error;
        // Asking for help does not end the walk: a bad argument later in the list still returns
        // its error instead.
        if (name == "--help" || name == "-h") {
            error = flag();
            options.help = true;
        } else if (name == "--version") {
            error = flag();
            options.version = true;
        } else if (name == "--headless") {
            error = flag();
            options.headless = true;
        } else if (name == "--no-ads") {
            error = flag();
            options.noAds = true;
        } else if (name == "--window") {
            // The assignment inside the condition is intended: no error means value is ready to
            // use.
            if (!(error = takeValue())) {
                options.window = parseWindowSize(value);
                if (!options.window) {
                    error = OptionError{"--window wants WxH with sides from 1 to 16384, not '" +
                                        value + "'"};
                }
            }
        } else if (name == "--lang") {
            if (!(error = takeValue())) {
                if (value != "en" && value != "es") {
                    error = OptionError{"--lang wants en or es, not '" + value + "'"};
                }
                options.language = value;
            }
        } else if (name == "--data-dir") {
            if (!(error = takeValue())) {
                options.dataDir = value;
            }
        } else if (name == "--seed") {
            if (!(error = takeValue())) {
                long long seed = 0;
                // Read as a long long so that 4294967296 is seen as too large instead of wrapping
                // to 0 in 32 bits.
                if (!parseInt(value, seed) || seed < 0 ||
                    seed > std::numeric_limits<uint32_t>::max()) {
                    error = OptionError{"--seed wants a whole number from 0 to 4294967295, not '" +
                                        value + "'"};
                } else {
                    options.seed = static_cast<uint32_t>(seed);
                }
            }
        } else if (name == "--date") {
            if (!(error = takeValue())) {
                // The parsed day serves only as a check; the text itself is kept, and main parses
                // it again.
                if (!History::parseDay(value)) {
                    error = OptionError{"--date wants a day as YYYY-MM-DD from 1970 on, not '" +
                                        value + "'"};
                }
                options.date = value;
            }
        } else if (name == "--script") {
            if (!(error = takeValue())) {
                options.script = value;
            }
        } else if (name == "--check-damage") {
            error = flag();
            options.checkDamage = true;
        } else if (name == "--gallery") {
            error = flag();
            options.gallery = true;
        } else if (name == "--open") {
            if (!(error = takeValue())) {
                options.open = value;
            }
        } else if (name == "--play") {
            if (!(error = takeValue())) {
                options.play = value;
            }
        } else if (name == "--layout") {
            if (!(error = takeValue())) {
                options.layout = value;
            }
        } else if (name == "--export" || name == "--import" || name == "--export-csv") {
            // The conditional picks which of the three strings to assign to, not a value.
            if (!(error = takeValue())) {
                (name == "--export"   ? options.exportFile
                 : name == "--import" ? options.importFile
                                      : options.exportCsvFile) = value;
            }
        } else if (name == "--screenshot") {
            if (!(error = takeValue())) {
                options.screenshot = value;
            }
        } else {
            // The message quotes the argument as typed, with any "=value" part that name has lost.
            error = OptionError{"unknown option '" + args[i] + "'"};
        }
        if (error) {
            return *error;
        }
    }
    // Each bool counts as 0 or 1, so the sum is the number of these options in use: "--open shop
    // --gallery" gives 2 and is refused. Repeating --open still counts once.
    if (!options.open.empty() + !options.play.empty() + !options.layout.empty() + options.gallery >
        1) {
        return OptionError{"--open, --play, --layout and --gallery exclude each other"};
    }
    if (!options.exportFile.empty() + !options.importFile.empty() + !options.exportCsvFile.empty() >
        1) {
        return OptionError{"--export, --import and --export-csv exclude each other"};
    }
    return options;
}

// One string literal, so the caller must not free it. A new option needs its line added here by
// hand, since nothing ties this text to the parser.
const char* usageText() {
    return "usage: velomind [options]\n"
           "  --window WxH       window size in pixels (default: fit the desktop)\n"
           "  --lang en|es       the device language: the texts' until the player chooses one\n"
           "                     in the options (default: the system's)\n"
           "  --data-dir DIR     folder of the saved progress\n"
           "  --seed N           seed of the random engine (0..4294967295; default: a new one "
           "every run)\n"
           "  --date YYYY-MM-DD  the local calendar day of the run (the daily challenge)\n"
           "  --no-ads           no interstitial adverts\n"
           "  --headless         no window, no sound, virtual time\n"
           "  --script FILE      run the commands of FILE (see docs/gallery.md)\n"
           "  --screenshot FILE  write a PNG: at the end of the script, or once the first\n"
           "                     screen has settled when there is no script, then exit\n"
           "  --open NAME        open that screen over the first scene (shop, bonus, options, "
           "...)\n"
           "  --play quick|daily|ID  start a quick game, the day's challenge or the level ID\n"
           "                     (e.g. 0203) at once\n"
           "  --layout FILE.csb  show one layout alone, adapted and coloured\n"
           "  --gallery          the development gallery instead of the main menu\n"
           "  --check-damage     headless: draw every frame by damage and whole, and fail on\n"
           "                     the first pixel that differs\n"
           "  --export FILE      write the progress and the history to FILE (JSON), then exit\n"
           "  --import FILE      merge an export into the progress (best scores never go\n"
           "                     down, no game twice), then exit\n"
           "  --export-csv FILE  write every answer to FILE (CSV), then exit\n"
           "  --help             this text\n"
           "  --version          the version\n";
}

}  // namespace velomind

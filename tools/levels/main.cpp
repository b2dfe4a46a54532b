// velomind-levels: tools for the adventure's world data file.
//   velomind-levels check [FILE]      prints every problem of FILE (default: the game's own file)
//   velomind-levels simulate [FILE]   plays every level for a simulated player and prints how
//                                     often it passes and how many stars it earns
// Exit status: 0 sound, 1 problems found, 2 bad usage.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameIdentity.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Json.h"
#include "progress/WorldData.h"
#include "tools/levels/Simulate.h"

namespace {

constexpr int kOk = 0;
// Also the status when the file cannot be read, not just when its contents have problems.
constexpr int kProblems = 1;
constexpr int kUsage = 2;

using Args = std::vector<std::string_view>;

// One row of the command table. run gets the arguments after the command's name, and its result
// becomes the exit status.
struct Command {
    std::string_view name;
    std::string_view arguments;
    std::string_view summary;
    int (*run)(const Args& args);
};

// Declared ahead because the table below takes the addresses of both functions.
int runCheck(const Args& args);
int runSimulate(const Args& args);

// Both the dispatch in main and the list in printUsage read this table, so a new command needs
// only a row here and its function.
constexpr Command kCommands[] = {
    {"check", "[FILE]",
     "print every problem of a world data file, one a line (default: the game's "
     "resources/data/worldData.json); exit 1 if there is one",
     runCheck},
    {"simulate", "[FILE] [--accuracy P] [--reaction SECONDS] [--runs N] [--seed N]",
     "play every level of a world data file with the game's rules for a simulated player "
     "and print per level the share of runs passed, the mean score against the reference "
     "score and the shares reaching one, two and three stars",
     runSimulate},
};

// The caller picks the stream: standard output when help was asked for, standard error after a
// usage error.
void printUsage(std::ostream& out) {
    out << "Usage: velomind-levels COMMAND [ARGS]\n"
           "       velomind-levels --help\n\nCommands:\n";
    for (const Command& command : kCommands) {
        out << "  " << command.name << ' ' << command.arguments << "\n      " << command.summary
            << '\n';
    }
    out << "\nExit status: 0 when all is well, 1 when problems were found, 2 on bad usage.\n";
}

// Returns the exit status so that a caller can report and leave in one statement.
int usageError(const std::string& message) {
    std::cerr << "velomind-levels: " << message << '\n';
    printUsage(std::cerr);
    return kUsage;
}

bool isHelp(std::string_view arg) {
    return arg == "-h" || arg == "--help";
}

// The text of a file named on the command line, or one line saying why there is none.
std::optional<std::string> readNamedFile(const std::string& path, std::string& error) {
    // With an error code passed in, status reports a failure through it instead of throwing.
    std::error_code code;
    std::filesystem::file_status status = std::filesystem::status(path, code);
    if (code) {
        error = path + ": cannot be read: " + code.message();
        return std::nullopt;
    }
    // Turns away directories, pipes and devices before the open, which could block on a pipe.
    // status follows symbolic links, so a link to a regular file passes.
    if (!std::filesystem::is_regular_file(status)) {
        error = path + ": not a regular file";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read: " + std::strerror(errno);
        return std::nullopt;
    }
    // One byte past the cap is enough for the parser to refuse the file.
    std::string text(engine::json::kMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching the end of the file sets the fail and end flags on any file shorter than the
    // buffer, so only bad() marks a real read error here.
    if (in.bad()) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    // Cuts the zero-filled buffer to what was read: a file of 10 bytes leaves 10 characters. A
    // file over the cap keeps kMaxBytes + 1 of them, which is how the parser can tell it is too
    // long.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// The world data of the named file, or of the game's own file without a name; nullopt after
// printing on stdout the one line that says why there is none.
std::optional<WorldData> readWorldData(const std::optional<std::string_view>& named) {
    std::string path;
    if (!named) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->addSearchPath("data");
        path = files->fullPathForFilename(WorldData::kFileName);
        if (path.empty()) {
            std::cout << WorldData::kFileName << ": not found under " << files->getResourceRoot()
                      << "/data\n";
            return std::nullopt;
        }
    } else {
        path = std::string(*named);
    }
    std::string error;
    std::optional<std::string> text = readNamedFile(path, error);
    if (!text) {
        std::cout << error << '\n';
        return std::nullopt;
    }
    // Faults in the contents do not give nullopt: they travel inside the WorldData, and callers
    // ask getProblems() or isParsed() for them.
    return WorldData::parse(*text, path);
}

// A lone "-" is taken as a file name, as is an empty argument. A file whose name starts with a
// dash has to be given with a path, such as "./-x.json".
bool isOption(std::string_view arg) {
    return arg.size() > 1 && arg[0] == '-';
}

// Rejects bad arguments first, then reads the file and prints its problems on standard output. An
// unreadable file has already had its one line printed by readWorldData, so only the status is
// left to return.
int runCheck(const Args& args) {
    if (args.size() == 1 && isHelp(args[0])) {
        std::cout << "Usage: velomind-levels check [FILE]\n"
                     "Prints every problem of the world data file FILE, one a line, naming the "
                     "level and the member.\nWithout FILE the game's own worldData.json is "
                     "checked. Exit status 1 when there is a problem.\n";
        return kOk;
    }
    if (args.size() > 1) {
        return usageError("check takes at most one FILE");
    }
    if (!args.empty() && isOption(args[0])) {
        return usageError("unknown option \"" + std::string(args[0]) + "\" for check");
    }
    std::optional<WorldData> data =
        readWorldData(args.empty() ? std::nullopt : std::optional<std::string_view>(args[0]));
    if (!data) {
        return kProblems;
    }
    for (const std::string& problem : data->getProblems()) {
        std::cout << problem << '\n';
    }
    return data->getProblems().empty() ? kOk : kProblems;
}

// --- simulate --------------------------------------------------------------------------------

// A whole number or a decimal fraction in [lo, hi], nothing else.
std::optional<double> parseNumber(std::string_view text, double lo, double hi) {
    // strtod needs a terminating null, which a string_view does not promise.
    std::string copy(text);
    // strtod alone would also take signs, exponents, leading spaces, hexadecimal, "inf" and "nan";
    // this lets only digits and points through to it.
    if (copy.empty() || copy.find_first_not_of("0123456789.") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    double value = std::strtod(copy.c_str(), &end);
    // The end check refuses "1.2.3", where strtod stops after "1.2", and a lone ".", where it
    // converts nothing. The finite check catches a run of digits too long for a double. Both
    // bounds are allowed values.
    if (end != copy.c_str() + copy.size() || !std::isfinite(value) || value < lo || value > hi) {
        return std::nullopt;
    }
    return value;
}

// Rounds to the nearest whole per cent, halves upward: 1 of 8 is 12.5 and gives "13%". With
// nothing to divide by it gives "-".
std::string percent(int part, int whole) {
    if (whole <= 0) {
        return "-";
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d%%",
                  static_cast<int>(std::lround(100.0 * part / whole)));
    return buffer;
}

// "[#####.....] 12/64" on stderr, redrawn in place; only on a terminal.
class ProgressBar {
  public:
    // When standard error is redirected the bar stays silent, so logs get no carriage returns.
    ProgressBar() : shown_(isatty(STDERR_FILENO) != 0) {}
    // Overwrites the bar with kWidth + 24 = 64 blanks and returns to the line's start, so the next
    // output begins on a clear line. The brackets, spaces and the word "levels" take 10 of the 24,
    // which leaves 14 for the counts.
    ~ProgressBar() {
        if (shown_ && drawn_) {
            std::fprintf(stderr, "\r%*s\r", kWidth + 24, "");
            std::fflush(stderr);
        }
    }
    // A copy would wipe the line a second time when destroyed.
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(int done, int total) {
        if (!shown_ || total <= 0) {
            return;
        }
        // Multiplying before dividing keeps the integer fraction: 12 of 64 gives 40 * 12 / 64 = 7
        // marks and 33 dots. done must not exceed total, or the count of dots would turn negative.
        const int filled = kWidth * done / total;
        std::fprintf(stderr, "\r[%s%s] %d/%d levels", std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, '.').c_str(), done, total);
        std::fflush(stderr);
        drawn_ = true;
    }

  private:
    static constexpr int kWidth = 40;
    bool shown_;
    bool drawn_ = false;
};

// Prints one row per level and a summary after each world. stats must hold one entry per level in
// the order of data's worlds and levels, as simulateAll builds it, because entries are matched by
// position and not by id.
void printSimulation(const WorldData& data, const std::vector<simulate::LevelStats>& stats) {
    std::printf("%-5s %-16s %5s %5s %4s %5s %9s %6s %6s %6s %10s  %s\n", "level", "command",
                "tests", "lives", "time", "pass", "score/ref", "1 star", "2 star", "3 star",
                "opens next", "types");
    // Runs on across worlds and is not reset for each.
    std::size_t at = 0;
    std::size_t w = 0;
    for (const WorldInfo& world : data.getWorlds()) {
        // The start values lie outside 0 to 100, so the first level played replaces them. An id
        // that is still empty afterwards means no level qualified.
        int weakestPass = 101;
        int weakestOpen = 101;
        int mostThree = -1;
        int fewestThree = 101;
        std::string weakestPassId;
        std::string weakestOpenId;
        for (const LevelData& level : world.levels) {
            // The index moves on before the skip below, which keeps later rows matched to their
            // own stats.
            const simulate::LevelStats& s = stats[at++];
            std::printf("%-5s %-16s %5d %5d %4d ", level.id.c_str(), level.command.c_str(),
                        level.tests, level.lives, level.time);
            if (!s.skipped.empty()) {
                std::printf("skipped: %s  %s\n", s.skipped.c_str(), level.types.c_str());
                // A skipped level has no runs, so it must not reach the divisions by s.runs below
                // or count in the world's summary.
                continue;
            }
            // A mean of 450 against a reference of 600 shows as 75%. A reference of 0 shows as 0%
            // instead of dividing by it.
            const int meanShare =
                s.referenceScore > 0
                    ? static_cast<int>(std::lround(100.0 * s.meanPassedScore / s.referenceScore))
                    : 0;
            char mean[16];
            std::snprintf(mean, sizeof mean, "%d%%", meanShare);
            // stars counts runs by their exact result, while the columns show "at least": with 20,
            // 50, 80 and 50 of 200 runs at 0 to 3 stars, they read 90%, 65% and 25%.
            const int reaching1 = s.stars[1] + s.stars[2] + s.stars[3];
            const int reaching2 = s.stars[2] + s.stars[3];
            std::printf("%5s %9s %6s %6s %6s %10s  %s\n", percent(s.passed, s.runs).c_str(),
                        s.passed > 0 ? mean : "-", percent(reaching1, s.runs).c_str(),
                        percent(reaching2, s.runs).c_str(), percent(s.stars[3], s.runs).c_str(),
                        s.hardestRequirement < 0 ? "-" : percent(s.metRequirement, s.runs).c_str(),
                        level.types.c_str());
            const int pass = static_cast<int>(std::lround(100.0 * s.passed / s.runs));
            // The comparison is strict and uses the rounded share, so of several equally weak
            // levels the first in file order is named.
            if (pass < weakestPass) {
                weakestPass = pass;
                weakestPassId = level.id;
            }
            // A level that no other asks anything of cannot hold up progress, so it stays out of
            // the weakest opening.
            if (s.hardestRequirement >= 0) {
                const int open = static_cast<int>(std::lround(100.0 * s.metRequirement / s.runs));
                if (open < weakestOpen) {
                    weakestOpen = open;
                    weakestOpenId = level.id;
                }
            }
            const int three = static_cast<int>(std::lround(100.0 * s.stars[3] / s.runs));
            mostThree = std::max(mostThree, three);
            fewestThree = std::min(fewestThree, three);
        }
        std::printf("world %zu (%s):", ++w, world.name.c_str());
        if (weakestPassId.empty()) {
            std::printf(" no level played\n");
            continue;
        }
        std::printf(" weakest pass %s %d%%", weakestPassId.c_str(), weakestPass);
        if (!weakestOpenId.empty()) {
            std::printf(", weakest opening %s %d%%", weakestOpenId.c_str(), weakestOpen);
        }
        std::printf(", three stars %d%% to %d%%\n", fewestThree, mostThree);
    }
}

// Reads the options, loads the file, plays it and prints the table. Arguments are checked in full
// before the file is touched, so a usage error leaves standard output empty.
int runSimulate(const Args& args) {
    if (args.size() == 1 && isHelp(args[0])) {
        std::cout
            << "Usage: velomind-levels simulate [FILE] [--accuracy P] [--reaction SECONDS] "
               "[--runs N] [--seed N]\n"
               "Plays every level of the world data file FILE (default: the game's own) with "
               "the game's rules,\nheadless, for a simulated player who answers each mini-game "
               "after SECONDS (a quarter more\nper extra tap, one per cent more per point of the "
               "mini-game's difficulty, give or take a\nquarter) and is right with probability "
               "P; an answer at or past the time limit is a time-up.\n"
               "Prints per level the share of runs passed, the mean score of the passed runs "
               "against the\nreference score, the shares of runs reaching one, two and three "
               "stars, and the share\nreaching the score other levels ask of it (opens next); "
               "then one line per world.\n"
               "Defaults: --accuracy 0.85 --reaction 2.5 --runs 200 --seed 1. The same seed "
               "gives the same\nfigures. Exit status 1 when the file cannot be read.\n";
        return kOk;
    }
    simulate::Options options;
    std::optional<std::string_view> file;
    // FILE and options may come in any order, and the last value of a repeated option wins.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!isOption(arg)) {
            if (file) {
                return usageError("simulate takes at most one FILE");
            }
            file = arg;
            continue;
        }
        if (i + 1 >= args.size()) {
            return usageError("option \"" + std::string(arg) + "\" needs a value");
        }
        // Takes the next argument as the value whatever it looks like, so "--seed --runs" is
        // reported as a bad seed.
        const std::string_view value = args[++i];
        const auto bad = [&](const char* what) {
            return usageError("option \"" + std::string(arg) + "\" takes " + what + ", not \"" +
                              std::string(value) + "\"");
        };
        if (arg == "--accuracy") {
            std::optional<double> p = parseNumber(value, 0.0, 1.0);
            if (!p) {
                return bad("a share from 0 to 1");
            }
            options.player.accuracy = *p;
        } else if (arg == "--reaction") {
            std::optional<double> seconds = parseNumber(value, 0.0, 600.0);
            if (!seconds) {
                return bad("seconds from 0 to 600");
            }
            options.player.reaction = *seconds;
        } else if (arg == "--runs") {
            std::optional<double> runs = parseNumber(value, 1.0, 100000.0);
            // parseNumber also accepts fractions, so 2.5 is refused here, while "200.0" passes as
            // 200.
            if (!runs || *runs != std::floor(*runs)) {
                return bad("a whole number from 1 to 100000");
            }
            options.runs = static_cast<int>(*runs);
        } else if (arg == "--seed") {
            // The upper bound is the largest 32-bit unsigned value. A double holds it exactly, so
            // the cast below loses nothing.
            std::optional<double> seed = parseNumber(value, 0.0, 4294967295.0);
            if (!seed || *seed != std::floor(*seed)) {
                return bad("a whole number from 0 to 4294967295");
            }
            options.seed = static_cast<std::uint32_t>(*seed);
        } else {
            return usageError("unknown option \"" + std::string(arg) + "\" for simulate");
        }
    }
    std::optional<WorldData> data = readWorldData(file);
    if (!data) {
        return kProblems;
    }
    // Only a file that could not be parsed stops the command. A problem within a level just marks
    // that level as skipped in the table.
    if (!data->isParsed()) {
        for (const std::string& problem : data->getProblems()) {
            std::cout << problem << '\n';
        }
        return kProblems;
    }
    std::printf("%d runs a level, accuracy %.2f, reaction %.2f s, seed %u\n", options.runs,
                options.player.accuracy, options.player.reaction, options.seed);
    std::vector<simulate::LevelStats> stats;
    {
        // The enclosing block ends the bar's life before the table is printed, so its destructor
        // clears the line first. Capturing it by reference is sound because simulateAll calls the
        // function only while it runs.
        ProgressBar bar;
        stats = simulate::simulateAll(*data, options,
                                      [&bar](int done, int total) { bar.update(done, total); });
    }
    printSimulation(*data, stats);
    // Skipped levels do not change the status; check is the command that reports them through it.
    return kOk;
}

}  // namespace

// Sets up the engine context, then hands over to the first table row whose name equals the first
// argument. A missing or unknown command ends in usageError.
int main(int argc, char** argv) {
    // The game's identity names where its resources are installed (share/velomind) and the
    // environment variable that overrides them, as for the game itself.
    engine::Context context(gameIdentity());
    Args args(argv + 1, argv + argc);
    if (args.empty()) {
        return usageError("missing COMMAND");
    }
    if (isHelp(args[0])) {
        printUsage(std::cout);
        return kOk;
    }
    for (const Command& command : kCommands) {
        if (args[0] == command.name) {
            // Drops the command's name, so args[0] in a command is its own first argument.
            return command.run(Args(args.begin() + 1, args.end()));
        }
    }
    return usageError("unknown command \"" + std::string(args[0]) + "\"");
}

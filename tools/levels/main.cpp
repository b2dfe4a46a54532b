// velomind-levels: tools for the adventure's world data file.
//   velomind-levels check [FILE]   prints every problem of FILE (default: the game's own file)
// Exit status: 0 sound, 1 problems found, 2 bad usage.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Json.h"
#include "progress/WorldData.h"

namespace {

constexpr int kOk = 0;
constexpr int kProblems = 1;
constexpr int kUsage = 2;

using Args = std::vector<std::string_view>;

struct Command {
    std::string_view name;
    std::string_view arguments;
    std::string_view summary;
    int (*run)(const Args& args);
};

int runCheck(const Args& args);

// New commands (simulate, ...) join this table.
constexpr Command kCommands[] = {
    {"check", "[FILE]",
     "print every problem of a world data file, one a line (default: the game's "
     "resources/data/worldData.json); exit 1 if there is one",
     runCheck},
};

void printUsage(std::ostream& out) {
    out << "Usage: velomind-levels COMMAND [ARGS]\n"
           "       velomind-levels --help\n\nCommands:\n";
    for (const Command& command : kCommands) {
        out << "  " << command.name << ' ' << command.arguments << "\n      " << command.summary
            << '\n';
    }
    out << "\nExit status: 0 when all is well, 1 when problems were found, 2 on bad usage.\n";
}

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
    std::error_code code;
    std::filesystem::file_status status = std::filesystem::status(path, code);
    if (code) {
        error = path + ": cannot be read: " + code.message();
        return std::nullopt;
    }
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
    if (in.bad()) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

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
    if (!args.empty() && args[0].size() > 1 && args[0][0] == '-') {
        return usageError("unknown option \"" + std::string(args[0]) + "\" for check");
    }
    std::string path;
    if (args.empty()) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->addSearchPath("data");
        path = files->fullPathForFilename(WorldData::kFileName);
        if (path.empty()) {
            std::cout << WorldData::kFileName << ": not found under " << files->getResourceRoot()
                      << "/data\n";
            return kProblems;
        }
    } else {
        path = std::string(args[0]);
    }
    std::string error;
    std::optional<std::string> text = readNamedFile(path, error);
    if (!text) {
        std::cout << error << '\n';
        return kProblems;
    }
    WorldData data = WorldData::parse(*text, path);
    for (const std::string& problem : data.getProblems()) {
        std::cout << problem << '\n';
    }
    return data.getProblems().empty() ? kOk : kProblems;
}

}  // namespace

int main(int argc, char** argv) {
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
            return command.run(Args(args.begin() + 1, args.end()));
        }
    }
    return usageError("unknown command \"" + std::string(args[0]) + "\"");
}

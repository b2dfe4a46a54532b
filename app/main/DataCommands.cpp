/*
 * Moves the player's saved data between the settings store and a file named in the options, and
 * returns an exit status: 0 for success, 1 after an error line. An import is read and checked
 * first, and only then merged into the store; an export is built as text and handed to
 * writeFile(). A store that exists only in memory is refused before either starts.
 */
#include "app/main/DataCommands.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>

#include "engine/platform/SettingsStore.h"
#include "progress/PlayerData.h"

namespace velomind {
namespace {

int fail(const std::string& line) {
    std::fprintf(stderr, "velomind: %s\n", line.c_str());
    return 1;
}

// Written under a temporary name and renamed, so that FILE is never left half written.
bool writeFile(const std::string& path, const std::string& text, std::string& error) {
    // Placed beside the target, so the rename stays within one directory; the process id keeps two
    // runs from sharing a temporary file.
    const std::string temp = path + ".part-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the buffer, so the test below also catches a write that fails only then,
        // such as on a full disk.
        out.close();
        if (!out) {
            error = "cannot write " + temp;
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(temp, path, code);
    if (code) {
        error = "cannot write " + path + " (" + code.message() + ")";
        // The message above is built first because this call overwrites code.
        std::filesystem::remove(temp, code);
        return false;
    }
    return true;
}

}  // namespace

bool wantsDataCommand(const Options& options) {
    return !options.exportFile.empty() || !options.importFile.empty() ||
           !options.exportCsvFile.empty();
}

int runDataCommand(const Options& options) {
    engine::SettingsStore& store = *engine::SettingsStore::getInstance();
    store.database();  // opens it, saying so when it cannot
    if (store.isInMemory()) {
        return fail("the saved progress in " + engine::SettingsStore::dataDirectory() +
                    " cannot be used (see the line above); nothing was done");
    }
    // An import wins: when an export is asked for as well, this branch returns before reaching it.
    if (!options.importFile.empty()) {
        const std::string& file = options.importFile;
        std::error_code code;
        if (!std::filesystem::is_regular_file(file, code)) {
            return fail(file + " is not a file that can be read");
        }
        if (std::filesystem::file_size(file, code) > PlayerData::kMaxImportBytes) {
            return fail(file + " is larger than any export");
        }
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // An empty file marks only text as failed, not in, so it passes here and reaches
        // PlayerData::read() as empty text.
        if (!in) {
            return fail("cannot read " + file);
        }
        auto contents = PlayerData::read(text.str(), file);
        if (const auto* error = std::get_if<std::string>(&contents)) {
            return fail(*error + "; nothing was imported");
        }
        auto merged = PlayerData::merge(store, std::get<PlayerData::Contents>(contents));
        if (const auto* error = std::get_if<std::string>(&merged)) {
            return fail(*error);
        }
        const auto& result = std::get<PlayerData::Merged>(merged);
        std::printf("velomind: imported %s: %d games added, %d already there, %d records raised\n",
                    file.c_str(), result.gamesAdded, result.gamesKnown, result.valuesRaised);
        return 0;
    }
    // With both exports asked for, only the CSV file is written.
    const bool csv = !options.exportCsvFile.empty();
    const std::string& file = csv ? options.exportCsvFile : options.exportFile;
    std::string error;
    if (!writeFile(file, csv ? PlayerData::exportCsv(store) : PlayerData::exportJson(store),
                   error)) {
        return fail(error);
    }
    std::printf("velomind: wrote %s\n", file.c_str());
    return 0;
}

}  // namespace velomind

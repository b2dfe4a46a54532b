// The player's data out of the game and back: progress and history as versioned JSON, and the
// answers as CSV for a spreadsheet.
//
// An import reads and checks the whole file before anything changes, then merges in one
// commit: a record, a level's score, Rodude and batteries take the higher of the two, a
// tutorial seen on either side stays seen, and the games join the history by their ids (never
// lost, never twice). Options, the battery clock and the ad counters stay as they are.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "progress/History.h"

namespace engine {
class SettingsStore;
}

namespace PlayerData {

// The version this game writes and the newest it reads.
constexpr int kFormatVersion = 1;
constexpr const char* kFormatName = "velomind-progress";
// Export files larger than this are refused before reading.
constexpr std::size_t kMaxImportBytes = std::size_t{512} << 20;

// What an export holds, as read back.
struct Contents {
    std::map<std::string, int> values;   // records and counters, by their key
    std::map<std::string, int> levels;   // a level's score by its id
    std::vector<std::string> tutorials;  // tutorials seen
    std::vector<HistoryGame> games;
};

// The export's text of everything the store holds.
std::string exportJson(engine::SettingsStore& store);
// The answers as CSV, one row each, with its game's columns.
std::string exportCsv(engine::SettingsStore& store);

// Reads an export; the error is one line naming name, the place and what is wrong.
std::variant<Contents, std::string> read(std::string_view text, std::string_view name);

struct Merged {
    int gamesAdded = 0;
    int gamesKnown = 0;  // there already
    int valuesRaised = 0;
};
// Merges what was read into the store in one commit; the error is one line.
std::variant<Merged, std::string> merge(engine::SettingsStore& store, const Contents& contents);

// The keys an export carries, and the highest value each may hold. A wallet key (what the
// player holds to spend) is imported only into a folder never played on; the others are
// records, raised to the file's value when it is higher.
struct ValueKey {
    const char* key;
    int most;
    bool wallet = false;
};
const std::vector<ValueKey>& valueKeys();

}  // namespace PlayerData

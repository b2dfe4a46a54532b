// Player exports (--import): any bytes give contents or one printable line, never a crash;
// and what is accepted merges into a store whole, every game once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Context.h"
#include "engine/platform/SettingsStore.h"
#include "fuzz/OneLine.h"
#include "progress/HistorySchema.h"
#include "progress/PlayerData.h"

namespace {

engine::GameIdentity withHistory() {
    engine::GameIdentity identity;
    identity.storeSchema = historySchema();
    return identity;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = PlayerData::read(text, "fuzz.json");
    if (const auto* error = std::get_if<std::string>(&read)) {
        if (!fuzz::isOneCleanLine(*error)) {
            __builtin_trap();
        }
        return 0;
    }
    const auto& contents = std::get<PlayerData::Contents>(read);
    engine::Context context(withHistory());
    engine::SettingsStore store;
    store.openInMemory();
    auto merged = PlayerData::merge(store, contents);
    if (!std::holds_alternative<PlayerData::Merged>(merged) ||
        std::get<PlayerData::Merged>(merged).gamesAdded !=
            static_cast<int>(contents.games.size()) ||
        History(store).totals().games != static_cast<int>(contents.games.size())) {
        __builtin_trap();  // a file the reader accepted did not merge whole
    }
    return 0;
}

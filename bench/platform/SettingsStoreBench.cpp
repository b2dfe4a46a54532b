// One durable settings write with the store, beside the hand-written alternative it replaces:
// rewriting a whole file of 60 keys, fsync and rename.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/WallClock.h"
#include "engine/platform/SettingsStore.h"

namespace {

// A fresh folder on the same file system as the tests' (the system temp folder).
class TempFolder {
  public:
    // mkdtemp overwrites the X characters in place, which is why the pattern is a mutable string.
    // path_ is set only on success and otherwise stays empty.
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velomind-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder() {
        // The error_code overload reports failure without throwing a filesystem error out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

constexpr int kKeys = 60;

// One key of a store of kKeys set and flushed, every round.
void setAndFlush(benchmark::State& state) {
    TempFolder folder;
    engine::SettingsStore store;
    if (!store.open(folder.path())) {
        state.SkipWithError("cannot open the store");
        return;
    }
    for (int i = 0; i < kKeys; ++i) {
        store.setIntegerForKey("key" + std::to_string(i), i);
    }
    store.flush();
    int value = 0;
    for (auto _ : state) {
        store.setIntegerForKey("key7", ++value);
        store.flush();
    }
}

void BM_SettingsSetFlush(benchmark::State& state) {
    setAndFlush(state);
}
BENCHMARK(BM_SettingsSetFlush)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime();

// The same write when it also keeps the last good copy (once a minute in play; here at every
// flush, the wall clock moved a minute on each time): the copy's own cost is the difference.
void BM_SettingsSetFlushWithCopy(benchmark::State& state) {
    class MinuteClock final : public engine::WallClock {
      public:
        std::int64_t nowSeconds() const override { return now += 60; }
        mutable std::int64_t now = 0;
    } clock;
    engine::setWallClock(&clock);
    setAndFlush(state);
    engine::setWallClock(nullptr);
}
BENCHMARK(BM_SettingsSetFlushWithCopy)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime();

void BM_FileRewriteFsync(benchmark::State& state) {
    TempFolder folder;
    std::string target = folder.path() + "/settings.txt";
    std::string temp = target + ".tmp";
    int value = 0;
    for (auto _ : state) {
        ++value;
        std::string text;
        for (int i = 0; i < kKeys; ++i) {
            // Only key7 carries the changing value; the other keys keep their index.
            text += "key" + std::to_string(i) + "=" + std::to_string(i == 7 ? value : i) + "\n";
        }
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // The steps short-circuit in order, so the rename happens only after a full write, fsync
        // and close. A short write counts as a failure too.
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
}
BENCHMARK(BM_FileRewriteFsync)->Repetitions(10)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

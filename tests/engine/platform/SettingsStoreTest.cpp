#include "engine/platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/WallClock.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Counts newlines, so text without a final newline counts one less: "a\nb" gives 1. The tests use
// it to hold the store to one line on stderr per problem.
int linesIn(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The first column of the first row of sql on a read-only connection of its own. A file
// nothing writes to (the last good copy) is read as immutable, so no -wal or -shm is made.
std::string queryOnce(const std::string& file, const char* sql, bool immutable = false) {
    sqlite3* db = nullptr;
    std::string text = "(none)";
    const std::string name = immutable ? "file:" + file + "?immutable=1" : file;
    if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return text;
}

// Moved -wal and -shm files carry ".corrupt-" in their names too, so they are found as well.
// Directory iteration has no fixed order; after the sort a main file comes first, then its -shm,
// then its -wal, because a name sorts before longer names that begin with it.
std::vector<fs::path> asideFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(SettingsStoreTest, TypedValuesWithDefaults) {
    SettingsStore store;
    store.openInMemory();
    EXPECT_EQ(store.getIntegerForKey("absent"), 0);
    EXPECT_FALSE(store.getBoolForKey("absent"));
    EXPECT_EQ(store.getFloatForKey("absent"), 0.0f);
    EXPECT_EQ(store.getStringForKey("absent"), "");
    EXPECT_EQ(store.getIntegerForKey("absent", 7), 7);
    EXPECT_TRUE(store.getBoolForKey("absent", true));
    EXPECT_EQ(store.getStringForKey("absent", "dflt"), "dflt");

    store.setIntegerForKey("energy", 5);
    store.setIntegerForKey("neg", std::numeric_limits<int>::min());
    store.setBoolForKey("sound", true);
    store.setBoolForKey("first", false);
    store.setFloatForKey("volume", 0.25f);
    // One third has no exact binary form, so the exact comparison below holds only if the full
    // double is kept, not a float or a rounded decimal.
    store.setDoubleForKey("precise", 1.0 / 3.0);
    // NUL bytes inside and at the end (the literal's own terminator) are kept as they are.
    // NOLINTNEXTLINE(bugprone-string-constructor)
    store.setStringForKey("name", std::string_view("a\0b'; DROP TABLE settings; --", 30));
    store.setStringForKey("empty", "");
    EXPECT_EQ(store.getIntegerForKey("energy"), 5);
    EXPECT_EQ(store.getIntegerForKey("neg"), std::numeric_limits<int>::min());
    EXPECT_TRUE(store.getBoolForKey("sound"));
    // The default is the opposite of the stored value, so a lost false would show. The empty
    // string is read with "dflt" for the same reason.
    EXPECT_FALSE(store.getBoolForKey("first", true));
    EXPECT_EQ(store.getFloatForKey("volume"), 0.25f);
    EXPECT_EQ(store.getDoubleForKey("precise"), 1.0 / 3.0);
    const std::string_view expectedName =
        // NOLINTNEXTLINE(bugprone-string-constructor): the same bytes as set above
        std::string_view("a\0b'; DROP TABLE settings; --", 30);
    EXPECT_EQ(store.getStringForKey("name"), expectedName);
    EXPECT_EQ(store.getStringForKey("empty", "dflt"), "");

    // Overwriting changes value and type; a read with another type gives the default.
    store.setStringForKey("energy", "five");
    EXPECT_EQ(store.getStringForKey("energy"), "five");
    EXPECT_EQ(store.getIntegerForKey("energy", -1), -1);
    EXPECT_FALSE(store.getBoolForKey("volume"));
    // A bool is not an integer to the store: "sound" holds true, yet this read gives the default 9
    // and not 1.
    EXPECT_EQ(store.getIntegerForKey("sound", 9), 9);
    EXPECT_EQ(store.getStringForKey("neg", "d"), "d");

    // A NaN cannot be stored as a number: it reads as the default.
    store.setFloatForKey("nan", std::nanf(""));
    EXPECT_EQ(store.getFloatForKey("nan", 2.0f), 2.0f);

    store.deleteValueForKey("energy");
    EXPECT_EQ(store.getStringForKey("energy", "gone"), "gone");

    // Keys are data, never SQL; odd keys are ordinary keys.
    for (std::string_view key : {std::string_view("'"), std::string_view("k\0x", 3),
                                 std::string_view("k"), std::string_view("")}) {
        // The value is 100 plus the key length. If keys were cut at the NUL, "k\0x" and "k" would
        // share a row, and the later set of "k" would turn the 103 expected below into 101.
        store.setIntegerForKey(key, static_cast<int>(key.size()) + 100);
    }
    EXPECT_EQ(store.getIntegerForKey(std::string_view("k\0x", 3)), 103);
    EXPECT_EQ(store.getIntegerForKey("k"), 101);
    EXPECT_EQ(store.getIntegerForKey(""), 100);
    EXPECT_EQ(store.getIntegerForKey("'"), 101);
}

TEST(SettingsStoreTest, FlushPersistsAndCloseCommitsTheRest) {
    test::TempDir dir;
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(dir.str()));
        EXPECT_FALSE(store.isInMemory());
        EXPECT_EQ(store.path(), (dir.path() / SettingsStore::kFileName).string());
        store.setIntegerForKey("a", 1);
        store.flush();
        store.setIntegerForKey("b", 2);
        store.flush();
        // No flush follows this set, so "c" depends on close to commit it.
        store.setIntegerForKey("c", 3);
        // Reads see sets that are not flushed yet.
        EXPECT_EQ(store.getIntegerForKey("c"), 3);
        store.close();
    }
    // A second object shares no memory with the first, so these values must come from the file.
    SettingsStore store;
    ASSERT_TRUE(store.open(dir.str()));
    EXPECT_EQ(store.getIntegerForKey("a"), 1);
    EXPECT_EQ(store.getIntegerForKey("b"), 2);
    EXPECT_EQ(store.getIntegerForKey("c"), 3);
}

// A host whose files live in memory saves them when told: after each commit to a file, not
// after a flush with nothing to commit, a failed one or one in memory.
int flushesHeard = 0;
void hearFlush() {
    ++flushesHeard;
}

TEST(SettingsStoreTest, TheFlushObserverHearsEveryCommitToAFile) {
    test::TempDir dir;
    flushesHeard = 0;
    SettingsStore::setFlushObserver(hearFlush);
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(dir.str()));
        store.setIntegerForKey("a", 1);
        EXPECT_TRUE(store.flush());
        EXPECT_EQ(flushesHeard, 1);
        EXPECT_TRUE(store.flush());  // nothing to commit
        EXPECT_EQ(flushesHeard, 1);
        store.limitPagesForTesting(1);
        store.setStringForKey("big", std::string(std::size_t{64} * 1024, 'x'));
        EXPECT_FALSE(store.flush());
        EXPECT_EQ(flushesHeard, 1);
    }
    {
        SettingsStore memory;
        memory.openInMemory();
        memory.setIntegerForKey("a", 1);
        EXPECT_TRUE(memory.flush());
        EXPECT_EQ(flushesHeard, 1);
    }
    SettingsStore::setFlushObserver(nullptr);
}

TEST(SettingsStoreTest, UnflushedSetsAreInvisibleToOtherReaders) {
    test::TempDir dir;
    SettingsStore writer;
    ASSERT_TRUE(writer.open(dir.str()));
    writer.setIntegerForKey("k", 1);
    writer.flush();
    writer.setIntegerForKey("k", 2);

    // The writer would show its own new value at once, so the check goes through a separate
    // connection.
    auto readK = [&] {
        return queryOnce(writer.path(), "SELECT value FROM settings WHERE key = 'k'");
    };
    EXPECT_EQ(readK(), "1");
    writer.flush();
    EXPECT_EQ(readK(), "2");
}

TEST(SettingsStoreTest, FileUsesWalWithFullSyncAndOurIdentity) {
    test::TempDir dir;
    fs::path folder = dir.path() / "nested" / "velomind";
    SettingsStore store;
    ASSERT_TRUE(store.open(folder.string()));
    store.setIntegerForKey("x", 1);
    store.flush();

    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((dir.path() / "nested").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::exists(store.path() + "-wal"));
    EXPECT_FALSE(fs::exists(store.path() + ".new"));

    auto pragma = [&](const char* sql) { return queryOnce(store.path(), sql); };
    EXPECT_EQ(pragma("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma("PRAGMA application_id"), std::to_string(0x564C4D44));
    EXPECT_EQ(pragma("PRAGMA user_version"),
              std::to_string(1 + Context::current().identity().storeSchema.size()));
}

TEST(SettingsStoreTest, NotAStoreIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> make;
        bool sidecars;  // garbage -wal and -shm files lie beside it
    };
    auto writeBytes = [](const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    };
    auto truncatedStore = [](const fs::path& file) {
        {
            SettingsStore store;
            ASSERT_TRUE(store.open(file.parent_path().string()));
            for (int i = 0; i < 400; ++i) {
                store.setStringForKey("key" + std::to_string(i), std::string(200, 'v'));
            }
            store.close();
        }
        ASSERT_GT(fs::file_size(file), 3 * 4096u);
        fs::resize_file(file, fs::file_size(file) / 2);
        fs::remove(file.string() + ".last-good");  // no copy to bring back: a fresh store
    };
    auto foreignStore = [](const fs::path& file) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('mine')", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    };
    std::string garbage;
    for (int i = 0; i < 10000; ++i) {
        garbage += static_cast<char>((i * 7919 + 13) & 0xff);
    }
    const Case cases[] = {
        {"garbage", [&](const fs::path& f) { writeBytes(f, garbage); }, true},
        {"zero-length", [&](const fs::path& f) { writeBytes(f, ""); }, false},
        {"sqlite header only",
         [&](const fs::path& f) { writeBytes(f, std::string("SQLite format 3\0", 16)); }, false},
        {"truncated", truncatedStore, false},
        {"another program's database", foreignStore, false},
        {"our identity but other tables",
         [](const fs::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "PRAGMA application_id = 1447841092; CREATE TABLE notes (t TEXT)",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         false},
        {"a settings table of another shape",
         [](const fs::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db,
                          "PRAGMA application_id = 1447841092; "
                          "CREATE TABLE settings (name TEXT PRIMARY KEY, v)",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        fs::path file = dir.path() / SettingsStore::kFileName;
        c.make(file);
        if (c.sidecars) {
            writeBytes(file.string() + "-wal", "not a wal");
            writeBytes(file.string() + "-shm", "not a shm");
        }
        std::string before = test::readAll(file);

        testing::internal::CaptureStderr();
        SettingsStore store;
        bool opened = store.open(dir.str());
        std::string err = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(opened);
        EXPECT_FALSE(store.isInMemory());
        EXPECT_EQ(linesIn(err), 1) << err;
        EXPECT_NE(err.find("moved it to"), std::string::npos) << err;
        EXPECT_NE(err.find(file.string()), std::string::npos) << err;

        std::vector<fs::path> aside = asideFiles(dir.path());
        ASSERT_EQ(aside.size(), c.sidecars ? 3u : 1u);
        EXPECT_EQ(test::readAll(aside[0]), before);  // kept as it was
        if (c.sidecars) {
            EXPECT_EQ(test::readAll(aside[1]), "not a shm");
            EXPECT_EQ(test::readAll(aside[2]), "not a wal");
        }
        EXPECT_EQ(store.getIntegerForKey("key1", -1), -1);
        store.setIntegerForKey("fresh", 1);
        store.close();

        // The fresh store is a good one: reopening says nothing and keeps the value.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(store.open(dir.str()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(store.getIntegerForKey("fresh"), 1);
        EXPECT_EQ(asideFiles(dir.path()).size(), aside.size());
    }
}

// A kill between moving the file aside and moving its -wal: the -wal joins that same aside
// name at the next start, never a second one.
TEST(SettingsStoreTest, AnInterruptedMoveAsideIsFinishedUnderTheSameName) {
    test::TempDir dir;
    const fs::path file = dir.path() / SettingsStore::kFileName;
    // Two older aside files make the store choose: the stray -wal belongs to the later stamp,
    // 20261224, not to 20260101. There is no main file, just as after a move that stopped halfway.
    dir.write(std::string(SettingsStore::kFileName) + ".corrupt-20260101T000000Z", "old main");
    dir.write(std::string(SettingsStore::kFileName) + ".corrupt-20261224T000000Z", "main");
    dir.write(std::string(SettingsStore::kFileName) + "-wal", "its wal");
    SettingsStore store;
    ASSERT_TRUE(store.open(dir.str()));
    std::vector<fs::path> aside = asideFiles(dir.path());
    ASSERT_EQ(aside.size(), 3u);
    // The names sort as 20260101, 20261224 and 20261224-wal, so index 2 is the file that was just
    // moved.
    EXPECT_EQ(aside[2].filename().string(),
              std::string(SettingsStore::kFileName) + ".corrupt-20261224T000000Z-wal");
    EXPECT_EQ(test::readAll(aside[2]), "its wal");
    // The leftover had the very name that the new store's own -wal needs, so a write is tried once
    // it is out of the way.
    store.setIntegerForKey("fresh", 1);
    EXPECT_TRUE(store.flush());
}

TEST(SettingsStoreTest, AFolderWhereTheFileBelongsIsNamedAsTheReason) {
    test::TempDir dir;
    // The inner folder makes the obstacle non-empty, and its survival shows that open neither
    // replaced nor moved what it found.
    fs::create_directories(dir.path() / SettingsStore::kFileName / "inside");
    testing::internal::CaptureStderr();
    SettingsStore store;
    EXPECT_FALSE(store.open(dir.str()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesIn(err), 1) << err;
    EXPECT_NE(err.find("a folder of that name is in the way"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_directory(dir.path() / SettingsStore::kFileName / "inside"));  // untouched
    EXPECT_TRUE(asideFiles(dir.path()).empty());
}

// A full disk: the flush says so once, the values stay readable, later flushes retry, and the
// first one that can write says so and saves everything.
TEST(SettingsStoreTest, AFailedFlushKeepsTheValuesAndRetries) {
    test::TempDir dir;
    SettingsStore store;
    ASSERT_TRUE(store.open(dir.str()));
    store.setIntegerForKey("energy", 3);
    ASSERT_TRUE(store.flush());
    // Capping the file at the pages it already has leaves it no room to grow, which acts as a full
    // disk: the 64 KiB string below needs new pages.
    const int pages = std::stoi(queryOnce(store.path(), "PRAGMA page_count"));
    store.limitPagesForTesting(pages);

    testing::internal::CaptureStderr();
    store.setStringForKey("big", std::string(std::size_t{64} * 1024, 'x'));
    // Goes out in the same flush as the big string. The file still reads "3" afterwards, which
    // shows that a flush fails as a whole and not value by value.
    store.setIntegerForKey("energy", 4);
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesIn(err), 1) << err;  // said once, however often it is retried
    EXPECT_EQ(store.getIntegerForKey("energy"), 4);
    EXPECT_EQ(store.getStringForKey("big").size(), 64u * 1024u);
    EXPECT_EQ(queryOnce(store.path(), "SELECT value FROM settings WHERE key = 'energy'"), "3");

    // Raising the cap gives the disk room again. Nothing is set before the next flush, so what it
    // saves must be the values kept from the failed ones.
    store.limitPagesForTesting(1 << 20);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(store.flush());
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "settings: saving works again\n");
    // Closing and reopening takes the values kept in memory out of play, so the reads below show
    // what reached the file.
    store.close();
    ASSERT_TRUE(store.open(dir.str()));
    EXPECT_EQ(store.getIntegerForKey("energy"), 4);
    EXPECT_EQ(store.getStringForKey("big").size(), 64u * 1024u);
}

// The game's tables: a context whose identity names schema steps of its own.
class SchemaSteps {
  public:
    explicit SchemaSteps(std::vector<std::string> steps)
        : context_(identityWith(std::move(steps))) {}

  private:
    static GameIdentity identityWith(std::vector<std::string> steps) {
        GameIdentity identity = Context::current().identity();
        identity.storeSchema = std::move(steps);
        return identity;
    }
    Context context_;
};

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A store of an earlier version gains the steps it lacks, in order and once, keeping every
// value; one written by a newer game is left byte for byte where it is and the run is in
// memory, with one line.
TEST(SettingsStoreTest, SchemaStepsUpgradeAnOlderStoreAndLeaveANewerOneAlone) {
    test::TempDir dir;
    {
        SchemaSteps none({});
        SettingsStore store;
        ASSERT_TRUE(store.open(dir.str()));
        store.setIntegerForKey("neurons", 42);
        ASSERT_TRUE(store.flush());
    }
    const std::string file = (dir.path() / SettingsStore::kFileName).string();
    EXPECT_EQ(queryOnce(file, "PRAGMA user_version"), "1");
    {
        SchemaSteps two({"CREATE TABLE a (x)", "CREATE TABLE b (y); INSERT INTO b VALUES (7)"});
        SettingsStore store;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(store.open(dir.str()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(store.schemaVersion(), 3);
        EXPECT_EQ(store.getIntegerForKey("neurons"), 42);
        store.close();
        // Opening again runs nothing twice.
        ASSERT_TRUE(store.open(dir.str()));
        EXPECT_EQ(queryOnce(file, "SELECT count(*) FROM b"), "1");
    }
    EXPECT_EQ(queryOnce(file, "PRAGMA user_version"), "3");

    // This game knows one step only: the store is a newer game's.
    SchemaSteps one({"CREATE TABLE a (x)"});
    SettingsStore store;
    const std::string before = fileBytes(file);
    const std::string copyBefore = fileBytes(file + ".last-good");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.open(dir.str()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesIn(err), 1) << err;
    EXPECT_NE(err.find("newer version"), std::string::npos) << err;
    EXPECT_TRUE(store.isInMemory());
    store.setIntegerForKey("neurons", 1);
    store.flush();
    store.close();
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_TRUE(asideFiles(dir.path()).empty());
    EXPECT_EQ(fileBytes(file + ".last-good"), copyBefore);
    EXPECT_EQ(queryOnce(file, "SELECT value FROM settings WHERE key = 'neurons'"), "42");
}

// Staged rows reach the file with the flush; a failed commit keeps the work and writes it at
// the next commit that can; work that fails on its own is undone and dropped.
TEST(SettingsStoreTest, StagedWorkIsCommittedWithTheSettingsAndRetried) {
    SchemaSteps rows({"CREATE TABLE rows (id INTEGER PRIMARY KEY, text TEXT)"});
    test::TempDir dir;
    SettingsStore store;
    ASSERT_TRUE(store.open(dir.str()));
    auto insert = [](int id, std::size_t size) {
        return [id, size](sqlite3* db) {
            const std::string sql = "INSERT OR IGNORE INTO rows VALUES (" + std::to_string(id) +
                                    ", '" + std::string(size, 'x') + "')";
            return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        };
    };
    store.setIntegerForKey("energy", 3);
    ASSERT_TRUE(store.stage(insert(1, 10)));
    EXPECT_EQ(queryOnce(store.path(), "SELECT count(*) FROM rows"), "0");
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(queryOnce(store.path(), "SELECT count(*) FROM rows"), "1");

    EXPECT_FALSE(store.stage([](sqlite3* db) {
        sqlite3_exec(db, "INSERT INTO rows VALUES (5, 'half')", nullptr, nullptr, nullptr);
        return sqlite3_exec(db, "INSERT INTO nowhere VALUES (1)", nullptr, nullptr, nullptr) ==
               SQLITE_OK;
    }));
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(queryOnce(store.path(), "SELECT count(*) FROM rows WHERE id = 5"), "0");

    const int pages = std::stoi(queryOnce(store.path(), "PRAGMA page_count"));
    store.limitPagesForTesting(pages);
    testing::internal::CaptureStderr();
    store.setIntegerForKey("energy", 4);
    store.stage(insert(2, std::size_t{64} * 1024));
    EXPECT_FALSE(store.flush());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(queryOnce(store.path(), "SELECT count(*) FROM rows"), "1");

    store.limitPagesForTesting(1 << 20);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(store.flush());
    testing::internal::GetCapturedStderr();
    store.close();
    EXPECT_EQ(
        queryOnce((dir.path() / SettingsStore::kFileName).string(), "SELECT count(*) FROM rows"),
        "2");
    ASSERT_TRUE(store.open(dir.str()));
    EXPECT_EQ(store.getIntegerForKey("energy"), 4);
}

// What a child process wrote to stderr and the status it ended with.
struct ChildRun {
    int status = -1;
    std::string err;
};

ChildRun runInChild(const std::function<int()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[1]);
        ::_exit(body());
    }
    ::close(fds[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t n = 0; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        run.err.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The unix VFS's own write calls, failing as they do on a full disk.
ssize_t writeOnFullDisk(int /*fd*/, const void* /*data*/, std::size_t /*size*/) {
    errno = ENOSPC;
    return -1;
}
ssize_t pwriteOnFullDisk(int /*fd*/, const void* /*data*/, std::size_t /*size*/, off_t /*offset*/) {
    errno = ENOSPC;
    return -1;
}
int fallocateOnFullDisk(int /*fd*/, off_t /*offset*/, off_t /*size*/) {
    return ENOSPC;
}

// In this process only (a child's): every write SQLite makes fails with ENOSPC.
void fillTheDisk() {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    vfs->xSetSystemCall(vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(&writeOnFullDisk));
    for (const char* name : {"pwrite", "pwrite64"}) {
        vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(&pwriteOnFullDisk));
    }
    vfs->xSetSystemCall(vfs, "posix_fallocate",
                        reinterpret_cast<sqlite3_syscall_ptr>(&fallocateOnFullDisk));
}

// A player's store after a year: what the folder holds once the game has quit.
void makeAPlayersStore(const std::string& folder) {
    SettingsStore store;
    ASSERT_TRUE(store.open(folder));
    store.setIntegerForKey("neurons", 4321);
    store.setIntegerForKey("0101", 777);
    store.close();
}

void expectThePlayersStore(const std::string& folder) {
    testing::internal::CaptureStderr();
    SettingsStore store;
    EXPECT_TRUE(store.open(folder));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(store.getIntegerForKey("neurons"), 4321);
    EXPECT_EQ(store.getIntegerForKey("0101"), 777);
}

constexpr uid_t kPlainUser = 65534;  // nobody: permissions stop it, as they stop a player

// A store that is fine but cannot be opened this once stays where it is: the run is in memory
// after one line, writes nothing, and the next start finds every value.
TEST(SettingsStoreTest, AGoodStoreThatCannotBeOpenedIsLeftAsItIs) {
    test::TempDir outside;
    const fs::path target = outside.path() / "made-through-a-link";
    struct Case {
        const char* what;
        std::function<void(const std::string& file)> make;
        std::function<void(const std::string& file)> undo;
        bool fullDisk = false;
        bool asPlainUser = false;
    };
    auto removeIt = [](const std::string& suffix) {
        return [suffix](const std::string& file) { fs::remove_all(file + suffix); };
    };
    auto linkTo = [](const std::string& suffix, const fs::path& to) {
        return [suffix, to](const std::string& file) { fs::create_symlink(to, file + suffix); };
    };
    const Case cases[] = {
        {"a full disk", [](const std::string&) {}, [](const std::string&) {}, true},
        {"a folder as -wal", [](const std::string& f) { fs::create_directory(f + "-wal"); },
         removeIt("-wal")},
        {"-wal a link to /dev/zero", linkTo("-wal", "/dev/zero"), removeIt("-wal")},
        {"a FIFO as -shm", [](const std::string& f) { ::mkfifo((f + "-shm").c_str(), 0600); },
         removeIt("-shm")},
        {"-shm a link to /dev/zero", linkTo("-shm", "/dev/zero"), removeIt("-shm")},
        {"the copy's temporary name a link out of the folder", linkTo(".last-good.new", target),
         removeIt(".last-good.new")},
        {"a file of mode 000", [](const std::string& f) { ::chmod(f.c_str(), 0); },
         [](const std::string& f) { ::chmod(f.c_str(), 0600); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        makeAPlayersStore(dir.str());
        const std::string file = (dir.path() / SettingsStore::kFileName).string();
        const std::string before = test::readAll(file);
        c.make(file);
        if (c.asPlainUser && ::geteuid() == 0) {
            ASSERT_EQ(::chown(dir.str().c_str(), kPlainUser, kPlainUser), 0);
            ASSERT_EQ(::chown(file.c_str(), kPlainUser, kPlainUser), 0);
        }
        const ChildRun run = runInChild([&] {
            if (c.fullDisk) {
                fillTheDisk();
            }
            if (c.asPlainUser && ::geteuid() == 0 &&
                (::setgid(kPlainUser) != 0 || ::setuid(kPlainUser) != 0)) {
                return 3;
            }
            SettingsStore store;
            const bool opened = store.open(dir.str());
            // The game plays on in memory; nothing of it may reach the folder.
            store.setIntegerForKey("neurons", 10);
            store.setIntegerForKey("0101", 0);
            store.close();
            return !opened && !store.isOpen() ? 0 : 1;
        });
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(linesIn(run.err), 1) << run.err;
        EXPECT_NE(run.err.find("in memory"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
        EXPECT_TRUE(asideFiles(dir.path()).empty());
        EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        c.undo(file);
        EXPECT_EQ(test::readAll(file), before);
        expectThePlayersStore(dir.str());
    }
}

// A wall clock the test moves by hand.
class HandClock final : public WallClock {
  public:
    std::int64_t nowSeconds() const override { return now; }
    std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
};

// Overwrites the pages after the first with garbage, as a failing disk would.
void damage(const fs::path& file) {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(4096);
    const std::string garbage(4096, '\x5a');
    out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

TEST(SettingsStoreTest, TheLastGoodCopyBringsBackADamagedStore) {
    HandClock clock;
    setWallClock(&clock);
    test::TempDir dir;
    const fs::path file = dir.path() / SettingsStore::kFileName;
    const std::string copy = file.string() + ".last-good";
    auto inCopy = [&](const char* key) {
        return queryOnce(
            copy, (std::string("SELECT value FROM settings WHERE key = '") + key + "'").c_str(),
            true);
    };
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(dir.str()));
        store.setIntegerForKey("neurons", 4321);
        store.setIntegerForKey("0101", 777);
        ASSERT_TRUE(store.flush());
        EXPECT_FALSE(fs::exists(copy)) << "a copy before a minute of the run";
        store.close();
        EXPECT_EQ(inCopy("neurons"), "4321");  // the end of the run
    }
    {
        clock.now += 30;
        SettingsStore store;
        ASSERT_TRUE(store.open(dir.str()));
        store.setIntegerForKey("neurons", 4400);
        ASSERT_TRUE(store.flush());
        store.close();
        EXPECT_EQ(inCopy("neurons"), "4321") << "more than one copy a minute";
    }
    {
        clock.now += 30;
        SettingsStore store;
        ASSERT_TRUE(store.open(dir.str()));
        store.setIntegerForKey("0102", 5);
        clock.now += 60;
        ASSERT_TRUE(store.flush());
        // A run of a minute is copied while it runs, for a game that ends killed.
        EXPECT_EQ(inCopy("neurons"), "4400");
        EXPECT_EQ(inCopy("0102"), "5");
    }
    EXPECT_FALSE(fs::exists(copy + ".new"));
    damage(file);
    const std::string damaged = test::readAll(file);

    testing::internal::CaptureStderr();
    SettingsStore store;
    ASSERT_TRUE(store.open(dir.str()));
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<fs::path> aside = asideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(linesIn(err), 1) << err;
    EXPECT_NE(err.find("brought back the last good copy " + copy), std::string::npos) << err;
    EXPECT_NE(err.find(aside[0].string()), std::string::npos) << err;
    EXPECT_EQ(test::readAll(aside[0]), damaged);
    EXPECT_EQ(store.getIntegerForKey("neurons"), 4400);
    EXPECT_EQ(store.getIntegerForKey("0101"), 777);
    EXPECT_EQ(store.getIntegerForKey("0102"), 5);
    EXPECT_TRUE(fs::exists(copy));
    store.close();

    // A copy damaged as well: both are kept aside, and a fresh store starts.
    damage(file);
    damage(copy);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(store.open(dir.str()));
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesIn(err), 2) << err;
    EXPECT_NE(err.find("started a fresh store"), std::string::npos) << err;
    EXPECT_EQ(asideFiles(dir.path()).size(), 3u);
    EXPECT_EQ(store.getIntegerForKey("neurons", -1), -1);
    store.close();
    setWallClock(nullptr);
}

// A byte changed inside a key leaves a file SQLite finds sound, with a row gone: the checksum
// written with every commit tells it. A store of the version before checksums opens as it is
// and gets one at its first flush.
TEST(SettingsStoreTest, AByteChangedInsideAKeyIsCaughtByTheChecksum) {
    test::TempDir dir;
    const fs::path file = dir.path() / SettingsStore::kFileName;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                               "PRAGMA application_id = 1447841092; PRAGMA user_version = 1; "
                               "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type "
                               "INTEGER NOT NULL, value) WITHOUT ROWID; "
                               "INSERT INTO settings VALUES ('neurons', 1, 4321), ('0101', 1, 777)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    testing::internal::CaptureStderr();
    {
        SettingsStore store;
        ASSERT_TRUE(store.open(dir.str()));
        EXPECT_EQ(store.getIntegerForKey("neurons"), 4321);
        store.setBoolForKey("first", true);
        store.close();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(queryOnce(file, "SELECT value FROM checksum"), "(none)");

    std::string bytes = test::readAll(file);
    const std::size_t at = bytes.find("neurons");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 4] = 'x';
    std::ofstream(file, std::ios::binary) << bytes;
    ASSERT_EQ(queryOnce(file, "PRAGMA quick_check", true), "ok");

    testing::internal::CaptureStderr();
    SettingsStore store;
    ASSERT_TRUE(store.open(dir.str()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesIn(err), 1) << err;
    EXPECT_NE(err.find("(its values do not match their checksum)"), std::string::npos) << err;
    EXPECT_NE(err.find("brought back the last good copy"), std::string::npos) << err;
    EXPECT_EQ(store.getIntegerForKey("neurons"), 4321);
    EXPECT_EQ(store.getIntegerForKey("0101"), 777);
    EXPECT_TRUE(store.getBoolForKey("first"));
}

// A kill after the bad store was moved aside and before the copy took its place: the next
// start finishes the work.
TEST(SettingsStoreTest, AnInterruptedRestoreIsFinished) {
    test::TempDir dir;
    makeAPlayersStore(dir.str());
    const fs::path file = dir.path() / SettingsStore::kFileName;
    fs::rename(file, file.string() + ".corrupt-20261224T000000Z");
    fs::copy_file(file.string() + ".last-good", file.string() + ".restore");
    testing::internal::CaptureStderr();
    SettingsStore store;
    ASSERT_TRUE(store.open(dir.str()));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "settings: finished bringing back the last good copy " + file.string() +
                       ".last-good\n");
    EXPECT_EQ(store.getIntegerForKey("neurons"), 4321);
    EXPECT_FALSE(fs::exists(file.string() + ".restore"));
}

// Nothing but a regular file is the lock: a folder or a link of its name would let a second
// game in, or make a file outside the data folder.
TEST(SettingsStoreTest, TheLockIsARegularFileOrNothing) {
    test::TempDir outside;
    const fs::path target = outside.path() / "made-through-a-link";
    const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
        {"a folder", [](const fs::path& lock) { fs::create_directory(lock); }},
        {"a link", [&](const fs::path& lock) { fs::create_symlink(target, lock); }},
        {"a FIFO", [](const fs::path& lock) { ::mkfifo(lock.c_str(), 0600); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        test::TempDir dir;
        const fs::path lock = dir.path() / "velomind.lock";
        make(lock);
        std::string why;
        EXPECT_FALSE(SettingsStore::lockDataDirectory(dir.str(), &why));
        EXPECT_EQ(why,
                  lock.string() + " is " + what + ", not a file; remove it to play on this folder");
        EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        EXPECT_TRUE(fs::exists(fs::symlink_status(lock)));  // left as it was
    }
}

// A get cannot tell an absent key from a stored value equal to the default; presenceOf can. It
// follows a set or a delete at once, with no flush between.
TEST(SettingsStoreTest, PresenceTellsAnAbsentKeyFromAnyValue) {
    SettingsStore store;
    store.openInMemory();
    EXPECT_EQ(store.presenceOf("first"), SettingsStore::Presence::Absent);
    store.setIntegerForKey("first", 1);
    EXPECT_EQ(store.presenceOf("first"), SettingsStore::Presence::Present);
    store.deleteValueForKey("first");
    EXPECT_EQ(store.presenceOf("first"), SettingsStore::Presence::Absent);
}

// One game per data folder: a second process is refused while the first holds the folder,
// and a killed holder leaves nothing behind.
TEST(SettingsStoreTest, TheDataFolderLockAllowsOneGameAndDiesWithItsHolder) {
    test::TempDir dir;
    // The holder says on a pipe when it has the lock, however slow a loaded machine is.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(ready[0]);
        // A refused lock is reported as 'n' instead of ending the child, so the parent can tell it
        // from a child that died.
        const char got = SettingsStore::lockDataDirectory(dir.str()) ? 'y' : 'n';
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &got, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char got = 0;
    // The parent has closed its own write end, so a holder that dies early ends the pipe and the
    // read gives 0 instead of blocking.
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(got, 'y');

    auto lockInChild = [&] {
        // Each try runs in its own child, so a lock that is won ends with that child and the test
        // process does not hold it. The result is 0 for locked, 1 for refused and -1 for a child
        // that did not exit normally.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::_exit(SettingsStore::lockDataDirectory(dir.str()) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(lockInChild(), 1) << "a second game got the folder";
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The holder has been waited for by now. Without that wait this try could run before the
    // kernel has released the lock.
    EXPECT_EQ(lockInChild(), 0) << "a killed game left its lock behind";
}

TEST(SettingsStoreTest, UnwritableFolderRunsInMemoryAfterOneLine) {
    test::TempDir dir;
    dir.write("plain-file", "x");
    // The first path leads through a plain file, so no folder can be made there; the empty string
    // is what dataDirectory gives when it finds no place at all.
    std::vector<std::string> folders = {(dir.path() / "plain-file" / "velomind").string(), ""};
    if (::geteuid() != 0) {  // permissions do not stop root
        fs::path locked = dir.path() / "locked";
        fs::create_directories(locked);
        // The folder can be listed and entered, but no file can be created in it.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        folders.push_back(locked.string());
    }
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        testing::internal::CaptureStderr();
        SettingsStore store;
        EXPECT_FALSE(store.open(folder));
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(linesIn(err), 1) << err;
        EXPECT_NE(err.find("in memory"), std::string::npos) << err;
        EXPECT_TRUE(store.isInMemory());
        store.setIntegerForKey("energy", 4);
        store.flush();
        EXPECT_EQ(store.getIntegerForKey("energy"), 4);
    }
}

TEST(SettingsStoreTest, DataDirectoryFollowsTheOverrideThenXdgThenHome) {
    // The had flag keeps an unset variable apart from one set to an empty string, so that each can
    // be put back as it was.
    struct Env {
        const char* name;
        std::string saved;
        bool had;
    };
    Env envs[] = {{"XDG_DATA_HOME", "", false}, {"HOME", "", false}};
    for (Env& e : envs) {
        const char* value = std::getenv(e.name);
        e.had = value != nullptr;
        e.saved = e.had ? value : "";
    }
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    ::setenv("HOME", "/home/player", 1);
    // The override wins over both variables while it is not empty; setting it to "" takes it away,
    // and XDG_DATA_HOME decides next.
    SettingsStore::setDataDirectory("/given/dir");
    EXPECT_EQ(SettingsStore::dataDirectory(), "/given/dir");
    SettingsStore::setDataDirectory("");
    EXPECT_EQ(SettingsStore::dataDirectory(), "/xdg/data/velomind");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative XDG_DATA_HOME is treated as if it were unset, so HOME decides, with .local/share
    // put before the last folder.
    EXPECT_EQ(SettingsStore::dataDirectory(), "/home/player/.local/share/velomind");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SettingsStore::dataDirectory(), "/home/player/.local/share/velomind");
    ::unsetenv("HOME");
    EXPECT_EQ(SettingsStore::dataDirectory(), "");
    // The checks above use EXPECT, which goes on after a failure, so a failed one still reaches
    // this loop and later tests get the old environment back.
    for (const Env& e : envs) {
        if (e.had) {
            ::setenv(e.name, e.saved.c_str(), 1);
        } else {
            ::unsetenv(e.name);
        }
    }
}

TEST(SettingsStoreTest, TheGameStoreOpensItselfInTheDataDirectory) {
    test::TempDir dir;
    SettingsStore* store = SettingsStore::getInstance();
    // The instance is shared by the whole process and may be open on another folder. It is closed
    // before the data folder changes, so that the next set opens it in the new one.
    store->close();
    SettingsStore::setDataDirectory(dir.str());
    store->setIntegerForKey("k", 3);
    store->flush();
    EXPECT_EQ(store->path(), (dir.path() / SettingsStore::kFileName).string());
    store->close();
    SettingsStore::setDataDirectory("");
    // Left open in memory, so that nothing after this test touches the player's folder.
    store->openInMemory();
    EXPECT_EQ(store->getIntegerForKey("k"), 0);
}

// What the durability child writes with each counter value: a string whose length and letter
// change every time, so that a half-written row cannot pass for a whole one.
std::string textFor(int counter) {
    // Counter 1 gives 101 letters 'b'. Counter 700 is back at 100 letters, but of 'y' (700 % 26 is
    // 24).
    return std::string(static_cast<std::size_t>(100 + counter % 700),
                       static_cast<char>('a' + counter % 26));
}

// Runs in the forked child until it is killed: set and flush a rising counter with values
// that depend on it, then report the flushed value through the pipe.
[[noreturn]] void durabilityChild(const std::string& folder, int reportFd) {
    SettingsStore store;
    if (!store.open(folder)) {
        ::_exit(2);
    }
    // Counting goes on from the stored value, so the children together make one rising series; an
    // empty store starts at 0 and writes 1 first.
    int counter = store.getIntegerForKey("counter");
    for (;;) {
        ++counter;
        // The four values derive from one counter and share one flush, so the parent can check
        // them against each other: for 7 they are 7, 14, 107 letters 'h' and 3.5.
        store.setIntegerForKey("counter", counter);
        store.setIntegerForKey("b", counter * 2);
        store.setStringForKey("s", textFor(counter));
        store.setDoubleForKey("half", counter * 0.5);
        store.flush();
        // The report has to follow the flush: a number in the pipe then means that its values are
        // saved, and a kill between the two leaves the store just one ahead.
        if (::write(reportFd, &counter, sizeof counter) != static_cast<ssize_t>(sizeof counter)) {
            ::_exit(3);
        }
    }
}

// Reads whole int reports from fd into last until the timeout (ms) passes or the pipe
// closes; -1 waits for the close.
void readReports(int fd, int timeoutMs, std::string& pending, int& last) {
    // One deadline for the whole call, because reports keep arriving and a fresh timeout for each
    // poll would start the wait over.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // Held at 0 or above, since poll takes a negative wait as endless.
            wait = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        }
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, wait);
        if (ready <= 0) {
            return;  // timed out
        }
        char buffer[4096];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            return;  // closed
        }
        pending.append(buffer, static_cast<std::size_t>(n));
        // A read can bring many reports or part of one: with 4-byte ints, 10 bytes give two
        // reports and leave 2 bytes in pending for the next read. The newest report overwrites the
        // others.
        while (pending.size() >= sizeof(int)) {
            std::memcpy(&last, pending.data(), sizeof(int));
            pending.erase(0, sizeof(int));
        }
    }
}

TEST(SettingsStoreDurabilityTest, FlushedValuesSurviveSigkillAtRandomMoments) {
    std::uint32_t seed = std::random_device{}();
    if (const char* fixed = std::getenv("VELOMIND_TEST_SEED")) {
        seed = static_cast<std::uint32_t>(std::strtoul(fixed, nullptr, 10));
    }
    // The seed fixes the delays but not where the child is when the signal lands, so a rerun
    // repeats the schedule, not the exact moment.
    SCOPED_TRACE("seed " + std::to_string(seed) + " (rerun with VELOMIND_TEST_SEED)");
    std::mt19937 rng(seed);
    // Most kills land in the set-and-flush loop; some in start-up and creation.
    std::uniform_int_distribution<int> delayUs(0, 25000);

    test::TempDir dir;
    int lastReported = 0;
    int maxSeen = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            durabilityChild(dir.str(), fds[1]);
        }
        ::close(fds[1]);
        std::string pending;
        int delay = delayUs(rng);
        // The delay is split because poll counts in milliseconds: 12345 us becomes 12 ms of
        // reading reports and a sleep of 345 us.
        readReports(fds[0], delay / 1000, pending, lastReported);
        ::usleep(static_cast<useconds_t>(delay % 1000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Exit codes 2 and 3 mean that the child could not open the store or report, and must not
        // pass for a kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
        // Reports written before the kill can still be in the pipe and count too. Both write ends
        // are closed now, so the endless wait does end.
        readReports(fds[0], -1, pending, lastReported);
        ::close(fds[0]);
        // A pipe write this small happens whole or not at all, so no part of a report may be left
        // over.
        ASSERT_TRUE(pending.empty());

        testing::internal::CaptureStderr();
        SettingsStore store;
        bool opened = store.open(dir.str());
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(opened) << err;
        ASSERT_EQ(err, "");
        int counter = store.getIntegerForKey("counter");
        // At least what was reported flushed; at most one more (flushed, not yet reported).
        ASSERT_GE(counter, lastReported);
        ASSERT_LE(counter, lastReported + 1);
        ASSERT_EQ(store.getIntegerForKey("b"), counter * 2);
        // At counter 0 no flush has got through yet, so "s" is absent and reads as empty, while
        // textFor(0) would be 100 letters 'a'.
        ASSERT_EQ(store.getStringForKey("s"), counter == 0 ? "" : textFor(counter));
        ASSERT_EQ(store.getDoubleForKey("half"), counter * 0.5);
        store.close();
        // The store may be one ahead of the last report, and the next child counts on from there.
        // Without this line, two such kills in a row would look like a gap of two.
        lastReported = counter;
        maxSeen = std::max(maxSeen, counter);
    }
    EXPECT_TRUE(asideFiles(dir.path()).empty());
    // The kills did land among flushes, not only before the first one.
    EXPECT_GT(maxSeen, 200);
}

}  // namespace
}  // namespace engine

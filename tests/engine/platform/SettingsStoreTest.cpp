/*
 * Drives a settings store through its public calls and checks the outcome from outside: with a
 * second SQLite connection, the files in the folder, captured stderr and forked processes. A set
 * is readable at once in the same store but reaches the file with flush or close, so the tests
 * keep to the order open, set, flush or close, reopen. A file that is not a usable store has to
 * end up under an aside name, and an unusable folder leaves the store running in memory. The last
 * test kills a writing child repeatedly and checks that one whole flush is found each time.
 */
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
#include <limits>
#include <random>

#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Counts newlines, so text without a final newline counts one less: "a\nb" gives 1. The tests use
// it to hold the store to one line on stderr per problem.
int linesIn(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The first column of the first row of sql on a read-only connection of its own.
std::string queryOnce(const std::string& file, const char* sql) {
    // Starts as null because the close at the end runs whether or not the open worked. SQLite can
    // hand out a handle even for a failed open, and closing null does nothing.
    sqlite3* db = nullptr;
    std::string text = "(none)";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        // A statement that fails to prepare stays null, and stepping null returns an error code,
        // so a bad query ends as "(none)" just like an empty result.
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            // The text belongs to the statement and goes away with finalize, so it is copied here.
            // SQLite converts integers to text, which is why callers compare with "1" or "3".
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
    // Neither level exists yet: open has to create both, and both must get mode 0700, not just the
    // innermost one.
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
    // SQLite keeps the -wal file beside the database while a WAL connection is open, so this is
    // checked before the store closes.
    EXPECT_TRUE(fs::exists(store.path() + "-wal"));
    EXPECT_FALSE(fs::exists(store.path() + ".new"));

    // These three settings are kept in the database file itself, so a separate connection can read
    // them back.
    auto pragma = [&](const char* sql) { return queryOnce(store.path(), sql); };
    EXPECT_EQ(pragma("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma("PRAGMA application_id"), std::to_string(0x564C4D44));
    EXPECT_EQ(pragma("PRAGMA user_version"), "1");
}

TEST(SettingsStoreTest, NotAStoreIsMovedAsideAndAFreshStoreStarts) {
    struct Case {
        const char* what;
        // Puts the bad file in place before the store opens; file is the full path the store will
        // use.
        std::function<void(const fs::path& file)> make;
        bool sidecars;  // garbage -wal and -shm files lie beside it
    };
    auto writeBytes = [](const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    };
    // Makes a real store, then cuts it in half. The 400 values of 200 bytes are 80,000 bytes, well
    // over the 12,288 asked for below, so the cut takes away many pages that the header still
    // counts.
    auto truncatedStore = [](const fs::path& file) {
        {
            SettingsStore store;
            ASSERT_TRUE(store.open(file.parent_path().string()));
            for (int i = 0; i < 400; ++i) {
                store.setStringForKey("key" + std::to_string(i), std::string(200, 'v'));
            }
            // Closing comes before the size check: in WAL mode rows can still lie in the -wal
            // file, and closing the last connection moves them into the main file.
            store.close();
        }
        ASSERT_GT(fs::file_size(file), 3 * 4096u);
        fs::resize_file(file, fs::file_size(file) / 2);
    };
    // A readable SQLite database with a table the store does not know: being able to open a file
    // is not reason enough to write into it.
    auto foreignStore = [](const fs::path& file) {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('mine')", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    };
    std::string garbage;
    // A fixed formula instead of random bytes, so each run tests the same content; it begins with
    // 13 and 252 (7932 & 0xff).
    for (int i = 0; i < 10000; ++i) {
        garbage += static_cast<char>((i * 7919 + 13) & 0xff);
    }
    // SQLite alone would accept a zero-length file as a new, empty database, yet here it has to be
    // moved aside like the others. Just the first row brings sidecars, so it expects three aside
    // files where the rest expect one.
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
             sqlite3_exec(db, "PRAGMA application_id = 1448889668; CREATE TABLE notes (t TEXT)",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         false},
        {"a settings table of another shape",
         [](const fs::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db,
                          "PRAGMA application_id = 1448889668; "
                          "CREATE TABLE settings (name TEXT PRIMARY KEY, v)",
                          nullptr, nullptr, nullptr);
             sqlite3_close(db);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case keeps the aside files of one case out of the count of the
        // next.
        test::TempDir dir;
        fs::path file = dir.path() / SettingsStore::kFileName;
        c.make(file);
        if (c.sidecars) {
            writeBytes(file.string() + "-wal", "not a wal");
            writeBytes(file.string() + "-shm", "not a shm");
        }
        // Read before open, because open renames the file; the bytes are compared with the aside
        // file later.
        std::string before = test::readAll(file);

        testing::internal::CaptureStderr();
        SettingsStore store;
        bool opened = store.open(dir.str());
        std::string err = testing::internal::GetCapturedStderr();

        // A bad file does not make open fail: it returns true and the store works on disk. The one
        // stderr line is what tells the user, so it must name the path and the move.
        EXPECT_TRUE(opened);
        EXPECT_FALSE(store.isInMemory());
        EXPECT_EQ(linesIn(err), 1) << err;
        EXPECT_NE(err.find("moved it to"), std::string::npos) << err;
        EXPECT_NE(err.find(file.string()), std::string::npos) << err;

        std::vector<fs::path> aside = asideFiles(dir.path());
        // Asserted rather than expected, because the reads below index into the list.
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

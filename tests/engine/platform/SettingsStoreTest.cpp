#include "engine/platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>

#include "TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

int linesIn(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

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
    store.setDoubleForKey("precise", 1.0 / 3.0);
    store.setStringForKey("name", std::string_view("a\0b'; DROP TABLE settings; --", 30));
    store.setStringForKey("empty", "");
    EXPECT_EQ(store.getIntegerForKey("energy"), 5);
    EXPECT_EQ(store.getIntegerForKey("neg"), std::numeric_limits<int>::min());
    EXPECT_TRUE(store.getBoolForKey("sound"));
    EXPECT_FALSE(store.getBoolForKey("first", true));
    EXPECT_EQ(store.getFloatForKey("volume"), 0.25f);
    EXPECT_EQ(store.getDoubleForKey("precise"), 1.0 / 3.0);
    EXPECT_EQ(store.getStringForKey("name"),
              std::string_view("a\0b'; DROP TABLE settings; --", 30));
    EXPECT_EQ(store.getStringForKey("empty", "dflt"), "");

    // Overwriting changes value and type; a read with another type gives the default.
    store.setStringForKey("energy", "five");
    EXPECT_EQ(store.getStringForKey("energy"), "five");
    EXPECT_EQ(store.getIntegerForKey("energy", -1), -1);
    EXPECT_FALSE(store.getBoolForKey("volume"));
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
        store.setIntegerForKey("c", 3);
        // Reads see sets that are not flushed yet.
        EXPECT_EQ(store.getIntegerForKey("c"), 3);
        store.close();
    }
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

    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(writer.path().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    auto readK = [&] {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(reader, "SELECT value FROM settings WHERE key = 'k'", -1, &stmt,
                           nullptr);
        int value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return value;
    };
    EXPECT_EQ(readK(), 1);
    writer.flush();
    EXPECT_EQ(readK(), 2);
    sqlite3_close(reader);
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

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(store.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    auto pragma = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        std::string text = sqlite3_step(stmt) == SQLITE_ROW
                               ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                               : "";
        sqlite3_finalize(stmt);
        return text;
    };
    EXPECT_EQ(pragma("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma("PRAGMA application_id"), std::to_string(0x564C4D44));
    EXPECT_EQ(pragma("PRAGMA user_version"), "1");
    sqlite3_close(db);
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

TEST(SettingsStoreTest, UnwritableFolderRunsInMemoryAfterOneLine) {
    test::TempDir dir;
    dir.write("plain-file", "x");
    std::vector<std::string> folders = {(dir.path() / "plain-file" / "velomind").string(), ""};
    if (::geteuid() != 0) {  // permissions do not stop root
        fs::path locked = dir.path() / "locked";
        fs::create_directories(locked);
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
    SettingsStore::setDataDirectory("/given/dir");
    EXPECT_EQ(SettingsStore::dataDirectory(), "/given/dir");
    SettingsStore::setDataDirectory("");
    EXPECT_EQ(SettingsStore::dataDirectory(), "/xdg/data/velomind");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(SettingsStore::dataDirectory(), "/home/player/.local/share/velomind");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SettingsStore::dataDirectory(), "/home/player/.local/share/velomind");
    ::unsetenv("HOME");
    EXPECT_EQ(SettingsStore::dataDirectory(), "");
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

}  // namespace
}  // namespace engine

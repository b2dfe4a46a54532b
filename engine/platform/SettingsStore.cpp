#include "engine/platform/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "engine/core/WallClock.h"

namespace engine {
namespace {

// "VLMD" in the database header tells our store from any other SQLite file.
constexpr int kApplicationId = 0x564C4D44;
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kSchema =
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
    "WITHOUT ROWID";

std::string& dataDirectoryOverride() {
    static std::string folder;
    return folder;
}

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// mkdir -p with mode 0700 for every folder it creates; existing folders keep their mode.
bool makeFolders(const std::string& folder, std::string& error) {
    for (std::size_t i = 1; i <= folder.size(); ++i) {
        if (i != folder.size() && folder[i] != '/') {
            continue;
        }
        std::string prefix = folder.substr(0, i);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            error = std::strerror(errno);
            return false;
        }
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "not a folder";
        return false;
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// Binds text by its length (NUL bytes included); an empty view may have no data pointer, which
// sqlite would bind as NULL.
void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs a one-row pragma or query and gives its first column as text; rc is the step result.
std::string queryText(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    std::string text;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            const unsigned char* value = sqlite3_column_text(stmt, 0);
            text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(stmt);
    return text;
}

bool isCorruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

enum class Verdict { Usable, NotAStore, Unusable };

// Reads the database header ourselves before sqlite opens the file: sqlite would delete a
// -wal file lying beside a file it cannot read, and that file is to be kept aside too. The
// application id (big-endian at offset 68) is set when the store is made and never changes.
Verdict inspectHeader(const std::string& path, std::string& reason) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        reason = std::strerror(errno);
        return Verdict::Unusable;
    }
    unsigned char header[100] = {};
    ssize_t n = ::read(fd, header, sizeof header);
    ::close(fd);
    if (n != static_cast<ssize_t>(sizeof header)) {
        reason = n == 0 ? "empty file" : "too short";
        return Verdict::NotAStore;
    }
    if (std::memcmp(header, "SQLite format 3", 16) != 0) {
        reason = "not a database";
        return Verdict::NotAStore;
    }
    std::uint32_t id = (std::uint32_t{header[68]} << 24) | (std::uint32_t{header[69]} << 16) |
                       (std::uint32_t{header[70]} << 8) | std::uint32_t{header[71]};
    if (id != static_cast<std::uint32_t>(kApplicationId)) {
        reason = "not a settings store";
        return Verdict::NotAStore;
    }
    return Verdict::Usable;
}

// Decides, reading only, whether an existing file is our store.
Verdict inspect(sqlite3* db, std::string& reason) {
    int rc = SQLITE_OK;
    std::string id = queryText(db, "PRAGMA application_id", rc);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        return isCorruption(rc) ? Verdict::NotAStore : Verdict::Unusable;
    }
    if (id != std::to_string(kApplicationId)) {
        reason = "not a settings store";
        return Verdict::NotAStore;
    }
    std::string check = queryText(db, "PRAGMA quick_check", rc);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        return isCorruption(rc) ? Verdict::NotAStore : Verdict::Unusable;
    }
    if (check != "ok") {
        reason = "damaged: " + check;
        return Verdict::NotAStore;
    }
    std::string tables = queryText(
        db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'settings'", rc);
    if (rc != SQLITE_OK || tables != "1") {
        reason = "no settings table";
        return Verdict::NotAStore;
    }
    return Verdict::Usable;
}

// The name the file is moved aside to: "<path>.corrupt-20250102T030405Z", made unique.
std::string asideName(const std::string& path) {
    std::time_t now = static_cast<std::time_t>(wallClock().nowSeconds());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    for (int n = 2; pathExists(name) || pathExists(name + "-wal"); ++n) {
        name = base + "-" + std::to_string(n);
    }
    return name;
}

bool moveAside(const std::string& path, std::string& aside) {
    aside = asideName(path);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        return false;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string from = path + suffix;
        if (pathExists(from)) {
            ::rename(from.c_str(), (aside + suffix).c_str());
        }
    }
    syncFolder(folderOf(path));
    return true;
}

// Builds an empty store under a temporary name and renames it into place, so that a crash
// while creating never leaves a half-made file where the store belongs.
bool createStore(const std::string& path, std::string& error) {
    std::string temp = path + ".new";
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        ::unlink((temp + suffix).c_str());
    }
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool ok = rc == SQLITE_OK && exec(db, "PRAGMA journal_mode = WAL") &&
              exec(db, "PRAGMA synchronous = FULL") && exec(db, "BEGIN") && exec(db, kSchema) &&
              exec(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str()) &&
              exec(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str()) &&
              exec(db, "COMMIT");
    if (!ok) {
        error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    // Closing the last connection checkpoints the WAL into the file and removes it.
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        ok = false;
        error = "cannot close";
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

}  // namespace

SettingsStore::~SettingsStore() {
    close();
}

SettingsStore* SettingsStore::getInstance() {
    static SettingsStore instance;
    instance.autoOpen_ = true;
    return &instance;
}

void SettingsStore::setDataDirectory(std::string folder) {
    dataDirectoryOverride() = std::move(folder);
}

std::string SettingsStore::dataDirectory() {
    if (!dataDirectoryOverride().empty()) {
        return dataDirectoryOverride();
    }
    // Relative values of XDG_DATA_HOME are to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/velomind";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/velomind";
    }
    return {};
}

bool SettingsStore::open(const std::string& folder) {
    close();
    if (openFile(folder)) {
        return true;
    }
    openInMemory();
    return false;
}

bool SettingsStore::openFile(const std::string& folder) {
    std::string error;
    if (folder.empty()) {
        std::fprintf(stderr,
                     "settings: no data folder (set --data-dir, XDG_DATA_HOME or HOME); "
                     "progress is kept in memory only\n");
        return false;
    }
    if (!makeFolders(folder, error)) {
        std::fprintf(stderr,
                     "settings: cannot write the data folder %s (%s); progress is kept in "
                     "memory only\n",
                     folder.c_str(), error.c_str());
        return false;
    }
    std::string path = folder + (folder.back() == '/' ? "" : "/") + kFileName;
    // Two rounds at most: the file as found, then a fresh one after moving a bad one aside.
    for (int round = 0; round < 2; ++round) {
        if (!pathExists(path) && !createStore(path, error)) {
            std::fprintf(stderr,
                         "settings: cannot create %s (%s); progress is kept in memory only\n",
                         path.c_str(), error.c_str());
            return false;
        }
        std::string reason;
        Verdict verdict = inspectHeader(path, reason);
        if (verdict == Verdict::Usable) {
            int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
            if (rc != SQLITE_OK) {
                verdict = isCorruption(rc) ? Verdict::NotAStore : Verdict::Unusable;
                reason = sqlite3_errstr(rc);
            } else if (sqlite3_db_readonly(db_, "main") == 1) {
                verdict = Verdict::Unusable;
                reason = "read-only";
            } else {
                sqlite3_busy_timeout(db_, kBusyTimeoutMs);
                verdict = inspect(db_, reason);
            }
        }
        if (verdict == Verdict::Usable) {
            path_ = path;
            if (!prepare()) {
                std::fprintf(stderr,
                             "settings: cannot use %s (%s); progress is kept in memory only\n",
                             path.c_str(), sqlite3_errmsg(db_));
                finalize();
                return false;
            }
            return true;
        }
        sqlite3_close(db_);
        db_ = nullptr;
        std::string aside;
        if (verdict == Verdict::Unusable || round == 1 || !moveAside(path, aside)) {
            std::fprintf(stderr, "settings: cannot use %s (%s); progress is kept in memory only\n",
                         path.c_str(), reason.c_str());
            return false;
        }
        std::fprintf(stderr,
                     "settings: %s was not a readable settings store (%s); moved it to %s and "
                     "started a fresh store\n",
                     path.c_str(), reason.c_str(), aside.c_str());
    }
    return false;
}

void SettingsStore::openInMemory() {
    close();
    sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (!exec(db_, kSchema) || !prepare()) {
        // Only an out-of-memory can get here; there is nothing left to fall back to.
        std::fprintf(stderr, "settings: cannot create a store in memory (%s)\n",
                     sqlite3_errmsg(db_));
        std::abort();
    }
}

bool SettingsStore::prepare() {
    if (!path_.empty()) {
        // The mode is checked as it stands after the pragma: a file system without shared
        // memory keeps another journal, whose commits are still atomic and durable.
        int rc = SQLITE_OK;
        std::string mode = queryText(db_, "PRAGMA journal_mode = WAL", rc);
        if (rc != SQLITE_OK) {
            return false;
        }
        if (mode != "wal") {
            std::fprintf(stderr, "settings: %s keeps journal mode %s, not WAL\n", path_.c_str(),
                         mode.c_str());
        }
        exec(db_, "PRAGMA synchronous = FULL");
        if (queryText(db_, "PRAGMA synchronous", rc) != "2" || rc != SQLITE_OK) {
            return false;
        }
    }
    return sqlite3_prepare_v2(db_, "SELECT type, value FROM settings WHERE key = ?1", -1, &select_,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_,
                              "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
                              "ON CONFLICT (key) DO UPDATE SET type = excluded.type, "
                              "value = excluded.value",
                              -1, &upsert_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &remove_, nullptr) ==
               SQLITE_OK;
}

void SettingsStore::finalize() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    select_ = upsert_ = remove_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
    path_.clear();
    inTransaction_ = false;
}

void SettingsStore::close() {
    if (db_ == nullptr) {
        return;
    }
    flush();
    finalize();
}

void SettingsStore::ensureOpen() {
    if (db_ == nullptr && autoOpen_) {
        open(dataDirectory());
    } else if (db_ == nullptr) {
        openInMemory();
    }
}

void SettingsStore::fail(const char* what) {
    if (!failureReported_) {
        failureReported_ = true;
        std::fprintf(stderr, "settings: %s failed (%s)\n", what, sqlite3_errmsg(db_));
    }
}

void SettingsStore::ensureTransaction() {
    if (!inTransaction_) {
        if (exec(db_, "BEGIN")) {
            inTransaction_ = true;
        } else {
            fail("starting a transaction");
        }
    }
}

void SettingsStore::flush() {
    if (db_ == nullptr || !inTransaction_) {
        return;
    }
    if (exec(db_, "COMMIT")) {
        failureReported_ = false;
    } else {
        fail("saving the settings");
    }
    // A busy database keeps the transaction open for the next flush to retry.
    inTransaction_ = sqlite3_get_autocommit(db_) == 0;
}

sqlite3_stmt* SettingsStore::find(std::string_view key, Type type) {
    ensureOpen();
    sqlite3_reset(select_);
    bindText(select_, 1, key);
    int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW && sqlite3_column_int(select_, 0) == static_cast<int>(type) &&
        sqlite3_column_type(select_, 1) != SQLITE_NULL) {
        return select_;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        fail("reading a setting");
    }
    sqlite3_reset(select_);
    return nullptr;
}

template <class T, class Extract>
T SettingsStore::read(std::string_view key, Type type, T defaultValue, Extract extract) {
    sqlite3_stmt* row = find(key, type);
    if (row == nullptr) {
        return defaultValue;
    }
    T value = extract(row);
    sqlite3_reset(row);
    return value;
}

int SettingsStore::getIntegerForKey(std::string_view key, int defaultValue) {
    return read(key, Type::Integer, defaultValue, [](sqlite3_stmt* row) {
        constexpr sqlite3_int64 lo = std::numeric_limits<int>::min();
        constexpr sqlite3_int64 hi = std::numeric_limits<int>::max();
        sqlite3_int64 value = sqlite3_column_int64(row, 1);
        return static_cast<int>(value < lo ? lo : value > hi ? hi : value);
    });
}

bool SettingsStore::getBoolForKey(std::string_view key, bool defaultValue) {
    return read(key, Type::Bool, defaultValue,
                [](sqlite3_stmt* row) { return sqlite3_column_int64(row, 1) != 0; });
}

double SettingsStore::getDoubleForKey(std::string_view key, double defaultValue) {
    return read(key, Type::Double, defaultValue,
                [](sqlite3_stmt* row) { return sqlite3_column_double(row, 1); });
}

float SettingsStore::getFloatForKey(std::string_view key, float defaultValue) {
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

std::string SettingsStore::getStringForKey(std::string_view key, std::string_view defaultValue) {
    return read(key, Type::String, std::string(defaultValue), [](sqlite3_stmt* row) {
        const void* text = sqlite3_column_blob(row, 1);
        auto size = static_cast<std::size_t>(sqlite3_column_bytes(row, 1));
        return text != nullptr ? std::string(static_cast<const char*>(text), size) : std::string();
    });
}

template <class Bind>
void SettingsStore::write(std::string_view key, Type type, Bind bindValue) {
    ensureOpen();
    ensureTransaction();
    sqlite3_reset(upsert_);
    bindText(upsert_, 1, key);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(type));
    bindValue(upsert_);
    if (sqlite3_step(upsert_) != SQLITE_DONE) {
        fail("writing a setting");
    }
    sqlite3_reset(upsert_);
}

void SettingsStore::setIntegerForKey(std::string_view key, int value) {
    write(key, Type::Integer, [value](sqlite3_stmt* s) { sqlite3_bind_int64(s, 3, value); });
}

void SettingsStore::setBoolForKey(std::string_view key, bool value) {
    write(key, Type::Bool, [value](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, value ? 1 : 0); });
}

void SettingsStore::setDoubleForKey(std::string_view key, double value) {
    write(key, Type::Double, [value](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, value); });
}

void SettingsStore::setFloatForKey(std::string_view key, float value) {
    setDoubleForKey(key, static_cast<double>(value));
}

void SettingsStore::setStringForKey(std::string_view key, std::string_view value) {
    write(key, Type::String, [value](sqlite3_stmt* s) { bindText(s, 3, value); });
}

void SettingsStore::deleteValueForKey(std::string_view key) {
    ensureOpen();
    ensureTransaction();
    sqlite3_reset(remove_);
    bindText(remove_, 1, key);
    if (sqlite3_step(remove_) != SQLITE_DONE) {
        fail("removing a setting");
    }
    sqlite3_reset(remove_);
}

}  // namespace engine

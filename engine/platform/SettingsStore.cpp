#include "engine/platform/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "engine/core/WallClock.h"

namespace engine {
namespace {

// "VLMD" in the database header tells our store from any other SQLite file.
constexpr int kApplicationId = 0x564C4D44;
constexpr int kSchemaVersion = 1;
// How long sqlite keeps retrying on a lock held by another connection before it reports
// SQLITE_BUSY, which isBusy() then recognises.
constexpr int kBusyTimeoutMs = 2000;

// The version of a store holding every step of the game's schema.
int knownVersion() {
    return kSchemaVersion + static_cast<int>(Context::current().identity().storeSchema.size());
}

constexpr const char* kSchema =
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
    "WITHOUT ROWID";
// One row: a digest of every row of settings, written in the commit that changes them. SQLite's
// quick check proves the file's structure only; a byte changed inside a key or a value on the
// disk leaves a sound file with a row missing or wrong, which the digest tells.
constexpr const char* kChecksumSchema =
    "CREATE TABLE IF NOT EXISTS checksum (id INTEGER PRIMARY KEY CHECK (id = 1), "
    "value INTEGER NOT NULL)";

void (*flushObserver)() = nullptr;

std::string& dataDirectoryOverride() {
    static std::string folder;
    return folder;
}

// lstat() does not follow links, so a dangling symbolic link counts as existing and its name is
// not taken for a free one.
bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// mkdir -p with mode 0700 for every folder it creates; existing folders keep their mode.
bool makeFolders(const std::string& folder, std::string& error) {
    // Stops before each slash and at the end: "/a/b" makes "/a" (i = 2) and then "/a/b" (i = 4).
    // Starting at 1 avoids an empty prefix for the leading slash.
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
    // mkdir() also reports EEXIST when a plain file has the name, so the final path still has to
    // prove to be a folder.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "not a folder";
        return false;
    }
    // An existing folder keeps its mode, which may forbid creating files; sqlite needs to add its
    // -wal and -shm files here, not just write the database.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

// A rename survives a power cut only once the folder holding the name is synced. This is best
// effort: a folder that cannot be opened is skipped without an error.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// "/a/b" gives "/a", "/b" gives "/" (the slash at 0 is kept), and a bare "b" gives ".".
std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// Binds text by its length (NUL bytes included); an empty view may have no data pointer, which
// sqlite would bind as NULL.
void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // SQLITE_TRANSIENT makes sqlite copy the bytes during the call, so the view need not outlive
    // it.
    sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Text of SQLite's made fit for one line (a quick check's report spans several).
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = ' ';
        }
    }
    return text;
}

// Runs a one-row pragma or query and gives its first column as text; rc is the step result.
std::string queryText(sqlite3* db, const char* sql, int& rc) {
    // A query without rows gives an empty text and SQLITE_OK, so callers must compare the text as
    // well as rc. The column pointer dies with the statement, hence the copy before
    // sqlite3_finalize(), which also accepts the null left by a failed prepare.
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

// FNV-1a over every column of every row in key order, numbers by their bytes low first, so
// that the digest is the same on every machine. False (rc set) when the rows cannot be read.
bool digestOf(sqlite3* db, std::int64_t& digest, int& rc) {
    std::uint64_t hash = 14695981039346656037ull;
    auto mixByte = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    auto mixNumber = [&mixByte](std::uint64_t number) {
        for (int i = 0; i < 8; ++i) {
            mixByte(static_cast<unsigned char>(number >> (8 * i)));
        }
    };
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings ORDER BY key", -1, &stmt,
                            nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_ROW) {
            break;
        }
        for (int column = 0; column < 3; ++column) {
            const int type = sqlite3_column_type(stmt, column);
            mixByte(static_cast<unsigned char>(type));
            if (type == SQLITE_INTEGER) {
                mixNumber(static_cast<std::uint64_t>(sqlite3_column_int64(stmt, column)));
            } else if (type == SQLITE_FLOAT) {
                const double real = sqlite3_column_double(stmt, column);
                std::uint64_t bits = 0;
                std::memcpy(&bits, &real, sizeof bits);
                mixNumber(bits);
            } else if (type != SQLITE_NULL) {
                const auto* bytes =
                    static_cast<const unsigned char*>(sqlite3_column_blob(stmt, column));
                const int size = sqlite3_column_bytes(stmt, column);
                mixNumber(static_cast<std::uint64_t>(size));
                for (int i = 0; i < size; ++i) {
                    mixByte(bytes[i]);
                }
            }
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        return false;
    }
    rc = SQLITE_OK;
    digest = static_cast<std::int64_t>(hash);
    return true;
}

// Sets the checksum row to the digest of the rows as they stand (inside the caller's
// transaction), making the table in a store of an earlier version.
bool writeChecksum(sqlite3* db) {
    std::int64_t digest = 0;
    int rc = SQLITE_OK;
    return exec(db, kChecksumSchema) && digestOf(db, digest, rc) &&
           exec(db, ("INSERT INTO checksum (id, value) VALUES (1, " + std::to_string(digest) +
                     ") ON CONFLICT (id) DO UPDATE SET value = excluded.value")
                        .c_str());
}

// Only what SQLite itself finds damaged or foreign makes a file not a store. Every other error
// (I/O, permission, lock, full disk, out of memory) says nothing about the file, which is then
// left where it is.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Decides the file's fate in openFile(): Usable is opened, NotAStore is moved aside and replaced
// (once per open), Unusable is left where it is while the settings go to memory.
enum class Verdict { Usable, NotAStore, Unusable };

Verdict verdictOf(int rc) {
    return isDamage(rc) ? Verdict::NotAStore : Verdict::Unusable;
}

// What lies at a name the store uses, without following a link: "" for nothing or a regular
// file, else what it is. SQLite would follow a link or open a FIFO or device as its journal
// (writes into /dev/zero vanish), so anything else stops the store before SQLite sees it.
std::string oddObject(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return errno == ENOENT ? "" : std::string("unreadable (") + std::strerror(errno) + ")";
    }
    if (S_ISREG(st.st_mode)) {
        return "";
    }
    if (S_ISDIR(st.st_mode)) {
        return "a folder";
    }
    if (S_ISLNK(st.st_mode)) {
        return "a link";
    }
    if (S_ISFIFO(st.st_mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        return "a device";
    }
    return "not a file";
}

std::string copyNameOf(const std::string& path) {
    return path + ".last-good";
}

std::string restoreNameOf(const std::string& path) {
    return path + ".restore";
}

// Every name the store and its copies live under, but the per-process names of a store being
// made (createStore checks those itself).
std::vector<std::string> namesOfTheStore(const std::string& path) {
    const std::string copy = copyNameOf(path);
    return {path, path + "-wal", path + "-shm",      path + "-journal",
            copy, copy + ".new", restoreNameOf(path)};
}

bool fsyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Makes an empty regular file under a name that must not exist yet, following no link.
bool createEmpty(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    ::close(fd);
    return true;
}

// Reads the database header ourselves before sqlite opens the file: sqlite would delete a
// -wal file lying beside a file it cannot read, and that file is to be kept aside too. The
// application id (big-endian at offset 68) is set when the store is made and never changes.
// A file that cannot be opened or read is Unusable, never NotAStore: it may be a good store.
Verdict inspectHeader(const std::string& path, std::string& reason) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        reason = std::strerror(errno);
        return Verdict::Unusable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        reason = "not a file";
        return Verdict::Unusable;
    }
    unsigned char header[100] = {};
    ssize_t n = ::read(fd, header, sizeof header);
    const int readError = errno;
    ::close(fd);
    if (n < 0) {
        reason = std::strerror(readError);
        return Verdict::Unusable;
    }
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

// Decides, reading only, whether an open file is our store.
Verdict inspect(sqlite3* db, std::string& reason) {
    int rc = SQLITE_OK;
    std::string id = queryText(db, "PRAGMA application_id", rc);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        return verdictOf(rc);
    }
    if (id != std::to_string(kApplicationId)) {
        reason = "not a settings store";
        return Verdict::NotAStore;
    }
    // Before any check of its shape: a newer game may have changed it, and its store is never
    // taken for damage.
    const std::string version = queryText(db, "PRAGMA user_version", rc);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        return verdictOf(rc);
    }
    if (std::atoi(version.c_str()) > knownVersion()) {
        reason = "written by a newer version of the game: store version " + version +
                 ", this one reads up to " + std::to_string(knownVersion());
        return Verdict::Unusable;
    }
    std::string check = queryText(db, "PRAGMA quick_check", rc);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        return verdictOf(rc);
    }
    if (check != "ok") {
        reason = "damaged: " + oneLine(check);
        return Verdict::NotAStore;
    }
    std::string tables = queryText(
        db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'settings'", rc);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        return verdictOf(rc);
    }
    if (tables != "1") {
        reason = "no settings table";
        return Verdict::NotAStore;
    }
    // A table of another shape would fail every read and write.
    std::string columns = queryText(db,
                                    "SELECT group_concat(name, ',') FROM (SELECT name FROM "
                                    "pragma_table_info('settings') ORDER BY cid)",
                                    rc);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        return verdictOf(rc);
    }
    if (columns != "key,type,value") {
        reason = "a settings table of another shape";
        return Verdict::NotAStore;
    }
    // A store of an earlier version has no checksum yet; its first flush makes one.
    const std::string checksums = queryText(
        db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'checksum'", rc);
    if (rc != SQLITE_OK) {
        reason = sqlite3_errstr(rc);
        return verdictOf(rc);
    }
    if (checksums != "1") {
        return Verdict::Usable;
    }
    const std::string stored = queryText(db, "SELECT value FROM checksum WHERE id = 1", rc);
    std::int64_t digest = 0;
    if (rc != SQLITE_OK || !digestOf(db, digest, rc)) {
        reason = sqlite3_errstr(rc);
        return verdictOf(rc);
    }
    if (stored != std::to_string(digest)) {
        reason = "its values do not match their checksum";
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
    // The -wal name is tested too because moveAside() renames that file along with the store, and
    // rename() would silently replace an existing one. A second file in the same second gets "-2",
    // the next "-3".
    for (int n = 2; pathExists(name) || pathExists(name + "-wal"); ++n) {
        name = base + "-" + std::to_string(n);
    }
    return name;
}

// A kill between moving the file aside and moving its -wal and -shm leaves those beside the
// missing file: they join the newest aside file that lacks them, never a second aside name.
void finishInterruptedMove(const std::string& path) {
    // While the main file exists, a -wal or -shm beside it belongs to it and must stay.
    if (pathExists(path)) {
        return;
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string orphan = path + suffix;
        if (!pathExists(orphan)) {
            continue;
        }
        const std::filesystem::path file(path);
        const std::string prefix = file.filename().string() + ".corrupt-";
        std::string newest;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
            const std::string name = entry.path().filename().string();
            const bool companion = name.ends_with("-wal") || name.ends_with("-shm");
            // The stamp has a fixed width and starts with the year, so comparing names as text
            // compares times: "20250102T030405Z" sorts before "20250103T000000Z". A candidate that
            // already has this suffix is passed over, as the rename would overwrite its file.
            if (name.rfind(prefix, 0) == 0 && !companion && name > newest &&
                !pathExists(entry.path().string() + suffix)) {
                newest = name;
            }
        }
        // With no aside file to join, the orphan gets a freshly stamped name. Either way it leaves
        // the store's path, so a new database does not start out beside the log of an old one.
        const std::string target = newest.empty()
                                       ? asideName(path) + suffix
                                       : (file.parent_path() / (newest + suffix)).string();
        ::rename(orphan.c_str(), target.c_str());
    }
    syncFolder(folderOf(path));
}

bool moveAside(const std::string& path, std::string& aside) {
    // The main file goes first: its absence is what tells finishInterruptedMove() that a move was
    // cut short. In the other order a kill would leave a database without its log. On failure
    // aside still holds the name tried, but nothing has moved.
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

// Copies the last good copy, byte for byte and synced, to the name it is renamed from into
// the store's place once the bad store is aside. The copy itself stays as it is.
bool prepareRestore(const std::string& path, std::string& error) {
    const std::string copy = copyNameOf(path);
    const std::string temp = restoreNameOf(path);
    const int in = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0) {
        error = std::strerror(errno);
        return false;
    }
    const int out =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        error = std::strerror(errno);
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (::write(out, buffer, static_cast<std::size_t>(n)) != n) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        error = std::strerror(errno);
    }
    ok = ok && ::fsync(out) == 0;
    ::close(in);
    ::close(out);
    if (!ok) {
        ::unlink(temp.c_str());
    }
    return ok;
}

// A kill while the store was being replaced by its copy: the prepared copy is put in place
// when the store is already aside, and dropped (it is only a copy) when the store is there.
void finishInterruptedRestore(const std::string& path) {
    const std::string temp = restoreNameOf(path);
    if (!pathExists(temp)) {
        return;
    }
    if (pathExists(path)) {
        ::unlink(temp.c_str());
    } else if (::rename(temp.c_str(), path.c_str()) == 0) {
        std::fprintf(stderr, "settings: finished bringing back the last good copy %s\n",
                     copyNameOf(path).c_str());
    }
    syncFolder(folderOf(path));
}

// Makes a database under a temporary name (a new regular file of ours, never reached through
// a link), fills it without a journal, syncs it whole and renames it over target: a kill or a
// failure at any point leaves target as it was.
bool buildAndRename(const std::string& temp, const std::string& target,
                    const std::function<bool(sqlite3*)>& fill, std::string& error) {
    if (std::string odd = oddObject(temp); !odd.empty()) {
        error = temp + " is " + odd;
        return false;
    }
    ::unlink(temp.c_str());  // left by a process killed while making it
    if (!createEmpty(temp, error)) {
        return false;
    }
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    bool ok = rc == SQLITE_OK && exec(db, "PRAGMA journal_mode = OFF") && fill(db);
    if (!ok) {
        error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        ok = false;
        error = "cannot close";
    }
    if (ok && !fsyncFile(temp)) {
        ok = false;
        error = std::strerror(errno);
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folderOf(target));
    return true;
}

// Builds an empty store under a temporary name and renames it into place, so that a crash
// while creating never leaves a half-made file where the store belongs.
bool createStore(const std::string& path, std::string& error) {
    // Unique, so two processes building a store at once never share a half-made file.
    static int counter = 0;
    const std::string temp =
        path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    return buildAndRename(
        temp, path,
        [](sqlite3* db) {
            return exec(db, "BEGIN") && exec(db, kSchema) && writeChecksum(db) &&
                   exec(db,
                        ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str()) &&
                   exec(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str()) &&
                   exec(db, "COMMIT");
        },
        error);
}

// The online backup of an open store into its last good copy, so that a kill or a full disk
// leaves the old copy whole. A store that fails the checks of an open now is not copied: the
// copy is the last good state.
bool keepCopy(sqlite3* source, const std::string& path, std::string& error) {
    if (std::string reason; inspect(source, reason) != Verdict::Usable) {
        error = "the store fails its check: " + reason;
        return false;
    }
    const std::string copy = copyNameOf(path);
    if (std::string odd = oddObject(copy); !odd.empty()) {
        error = copy + " is " + odd;
        return false;
    }
    return buildAndRename(
        copy + ".new", copy,
        [source](sqlite3* db) {
            sqlite3_backup* backup = sqlite3_backup_init(db, "main", source, "main");
            const bool done = backup != nullptr && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
            return sqlite3_backup_finish(backup) == SQLITE_OK && done;
        },
        error);
}

}  // namespace

// Closing flushes, so values set since the last flush() get a last attempt at being committed.
SettingsStore::~SettingsStore() {
    close();
}

std::unique_ptr<Service> SettingsStore::makeDefault() {
    auto store = std::make_unique<SettingsStore>();
    // The flag delays the work: the file in dataDirectory() is opened by the first read or write.
    // A store made without it gets a memory store there, unless open() was called before.
    store->autoOpen_ = true;
    return store;
}

SettingsStore* SettingsStore::getInstance() {
    return &Context::current().get<SettingsStore>();
}

// Commits but leaves the store open, so later reads and writes still work; close() is what
// releases the connection.
void SettingsStore::shutDown() {
    flush();
}

void SettingsStore::setDataDirectory(std::string folder) {
    dataDirectoryOverride() = std::move(folder);
}

std::string SettingsStore::dataDirectory() {
    // The override is used as it stands, without the identity's dataFolder that is appended to the
    // two environment folders below.
    if (!dataDirectoryOverride().empty()) {
        return dataDirectoryOverride();
    }
    // Relative values of XDG_DATA_HOME are to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/" + Context::current().identity().dataFolder;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/" + Context::current().identity().dataFolder;
    }
    // An empty result tells openFile() that there is no place for the file, and it reports that
    // before the store falls back to memory.
    return {};
}

// The store can be used after either result; false means that the settings will not outlive the
// process. Whatever was open before is flushed and closed first.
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
    for (const std::string& name : namesOfTheStore(path)) {
        const std::string odd = oddObject(name);
        if (odd == "a folder" && name == path) {
            std::fprintf(stderr,
                         "settings: cannot use %s (a folder of that name is in the way); "
                         "progress is kept in memory only\n",
                         path.c_str());
            return false;
        }
        if (!odd.empty()) {
            std::fprintf(stderr,
                         "settings: cannot use %s (%s is %s, not a file; nothing was moved); "
                         "progress is kept in memory only\n",
                         path.c_str(), name.c_str(), odd.c_str());
            return false;
        }
    }
    finishInterruptedMove(path);
    finishInterruptedRestore(path);
    // The file as found; then, when it is bad, the last good copy put in its place or else a
    // fresh store; then a fresh store after a copy that turned out bad as well.
    bool restored = false;  // the file in place is the last good copy, brought back
    for (int attempt = 0; attempt < 3; ++attempt) {
        const bool created = !pathExists(path);
        if (created && !createStore(path, error)) {
            std::fprintf(stderr,
                         "settings: cannot create %s (%s); progress is kept in memory only\n",
                         path.c_str(), error.c_str());
            return false;
        }
        std::string reason;
        Verdict verdict = inspectHeader(path, reason);
        if (verdict == Verdict::Usable) {
            int rc = sqlite3_open_v2(path.c_str(), &db_,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
            if (rc != SQLITE_OK) {
                verdict = verdictOf(rc);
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
            if (!upgradeSchema(schemaVersion())) {
                std::fprintf(stderr,
                             "settings: cannot bring %s up to date (%s); it is left as it is and "
                             "progress is kept in memory only\n",
                             path.c_str(), sqlite3_errmsg(db_));
                finalize();
                return false;
            }
            struct stat st {};
            lastCopyAt_ = ::lstat(copyNameOf(path).c_str(), &st) == 0
                              ? static_cast<std::int64_t>(st.st_mtime)
                              : kNoCopy;
            openedAt_ = wallClock().nowSeconds();
            return true;
        }
        sqlite3_close(db_);
        db_ = nullptr;
        if (verdict == Verdict::Unusable || created) {
            std::fprintf(stderr,
                         "settings: cannot use %s (%s); it is left as it is and progress is kept "
                         "in memory only\n",
                         path.c_str(), reason.c_str());
            return false;
        }
        // The copy is prepared before the bad file moves, so that a kill in between leaves
        // either the bad file in place or the prepared copy ready (finishInterruptedRestore).
        const std::string copy = copyNameOf(path);
        const std::string prepared = restoreNameOf(path);
        std::string copyReason;
        const bool useCopy = !restored && pathExists(copy) &&
                             inspectHeader(copy, copyReason) == Verdict::Usable &&
                             prepareRestore(path, error);
        std::string aside;
        if (!moveAside(path, aside)) {
            ::unlink(prepared.c_str());
            std::fprintf(stderr,
                         "settings: cannot use %s (%s) nor move it aside; progress is kept in "
                         "memory only\n",
                         path.c_str(), reason.c_str());
            return false;
        }
        if (useCopy && ::rename(prepared.c_str(), path.c_str()) == 0) {
            syncFolder(folderOf(path));
            restored = true;
            std::fprintf(stderr,
                         "settings: %s was not a readable settings store (%s); moved it to %s "
                         "and brought back the last good copy %s\n",
                         path.c_str(), reason.c_str(), aside.c_str(), copy.c_str());
            continue;
        }
        ::unlink(prepared.c_str());
        if (restored) {
            std::fprintf(stderr,
                         "settings: the last good copy %s was not readable either (%s); moved "
                         "what was brought back to %s and started a fresh store\n",
                         copy.c_str(), reason.c_str(), aside.c_str());
        } else {
            std::fprintf(stderr,
                         "settings: %s was not a readable settings store (%s); moved it to %s "
                         "and started a fresh store\n",
                         path.c_str(), reason.c_str(), aside.c_str());
        }
        restored = false;
    }
    return false;
}

void SettingsStore::openInMemory() {
    close();
    sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (!exec(db_, kSchema) || !prepare() || !upgradeSchema(kSchemaVersion)) {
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
    // Compiled once and kept until finalize(). The upsert replaces the type along with the value,
    // so a key has one type at a time: setting a string over an integer makes the integer getter
    // return its default.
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

bool SettingsStore::upgradeSchema(int from) {
    const std::vector<std::string>& steps = Context::current().identity().storeSchema;
    const int known = knownVersion();
    from = std::max(from, kSchemaVersion);
    if (from >= known) {
        return true;
    }
    if (!exec(db_, "BEGIN IMMEDIATE")) {
        return false;
    }
    bool ok = true;
    for (int version = from; ok && version < known; ++version) {
        ok = exec(db_, steps[static_cast<std::size_t>(version - kSchemaVersion)].c_str());
    }
    ok = ok && exec(db_, ("PRAGMA user_version = " + std::to_string(known)).c_str()) &&
         exec(db_, "COMMIT");
    if (!ok && sqlite3_get_autocommit(db_) == 0) {
        exec(db_, "ROLLBACK");
    }
    return ok;
}

int SettingsStore::schemaVersion() {
    ensureOpen();
    int rc = SQLITE_OK;
    return std::atoi(queryText(db_, "PRAGMA user_version", rc).c_str());
}

sqlite3* SettingsStore::database() {
    ensureOpen();
    return db_;
}

namespace {

// Failures that say nothing about the work itself: it may succeed when tried again.
bool isTransient(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_BUSY ||
           primary == SQLITE_LOCKED || primary == SQLITE_NOMEM;
}

// Runs work inside a savepoint; false with nothing of it left when it fails.
bool runInSavepoint(sqlite3* db, const std::function<bool(sqlite3*)>& work) {
    if (!exec(db, "SAVEPOINT stage")) {
        return false;
    }
    if (work(db) && exec(db, "RELEASE stage")) {
        return true;
    }
    if (sqlite3_get_autocommit(db) == 0) {
        exec(db, "ROLLBACK TO stage");
        exec(db, "RELEASE stage");
    }
    return false;
}

}  // namespace

bool SettingsStore::stage(std::function<bool(sqlite3*)> work) {
    ensureOpen();
    ensureTransaction();
    if (inTransaction_ && runInSavepoint(db_, work)) {
        staged_.push_back(std::move(work));
        return true;
    }
    const int rc = sqlite3_errcode(db_);
    if (inTransaction_ && !isTransient(rc)) {
        return false;  // the work itself is wrong: running it again would fail again
    }
    fail("writing the game's data");
    writeFailed_ = true;
    noteRollback();
    staged_.push_back(std::move(work));
    return false;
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
    writeFailed_ = false;
    flushedSinceCopy_ = false;
    lastCopyAt_ = kNoCopy;
    openedAt_ = kNoCopy;
    pending_.clear();
    staged_.clear();
}

void SettingsStore::close() {
    if (db_ == nullptr) {
        return;
    }
    flush();
    keepCopyIfDue(true);
    finalize();
}

void SettingsStore::keepCopyIfDue(bool endOfRun) {
    if (path_.empty() || !flushedSinceCopy_ || inTransaction_ || writeFailed_) {
        return;
    }
    // The end of a run copies what it saved; during a run, a copy waits for a minute of it, so
    // that a short run's first save does not take the minute its end needs.
    std::int64_t since = lastCopyAt_;
    if (!endOfRun) {
        since = lastCopyAt_ == kNoCopy ? openedAt_ : std::max(lastCopyAt_, openedAt_);
    }
    const std::int64_t now = wallClock().nowSeconds();
    // A clock set back counts as time gone by: the copy is never held back for long.
    if (since != kNoCopy && now - since < kCopyIntervalSeconds &&
        since - now < kCopyIntervalSeconds) {
        return;
    }
    lastCopyAt_ = now;
    std::string error;
    if (keepCopy(db_, path_, error)) {
        flushedSinceCopy_ = false;
        copyFailureReported_ = false;
    } else if (!copyFailureReported_) {
        copyFailureReported_ = true;
        std::fprintf(stderr, "settings: cannot keep the last good copy %s (%s)\n",
                     copyNameOf(path_).c_str(), error.c_str());
    }
}

// Called at the start of reads and writes, so that the code after it can use db_ and the
// statements without a check.
void SettingsStore::ensureOpen() {
    if (db_ == nullptr && autoOpen_) {
        open(dataDirectory());
    } else if (db_ == nullptr) {
        openInMemory();
    }
}

void SettingsStore::fail(const char* what) {
    // One line per run of failures: the flag is lowered when flush() commits, so a full disk does
    // not print a line for every set.
    if (!failureReported_) {
        failureReported_ = true;
        std::fprintf(stderr, "settings: %s failed (%s)\n", what, sqlite3_errmsg(db_));
    }
}

void SettingsStore::ensureTransaction() {
    // The transaction stays open after the write that began it; later writes join it and flush()
    // commits them together. Until then other connections can read but not write.
    if (!inTransaction_) {
        // Immediate: the write lock is taken at once, so two writers never interleave and
        // drop each other's sets.
        if (exec(db_, "BEGIN IMMEDIATE")) {
            inTransaction_ = true;
        } else {
            fail("starting a transaction");
        }
    }
}

bool SettingsStore::flush() {
    if (db_ == nullptr) {
        return true;
    }
    if (writeFailed_) {
        ensureTransaction();
        if (!inTransaction_ || !replayPending()) {
            fail("saving the settings");
            return false;
        }
    }
    if (!inTransaction_) {
        return true;
    }
    if ((!path_.empty() && !writeChecksum(db_)) || !exec(db_, "COMMIT")) {
        fail("saving the settings");
        writeFailed_ = true;
        // A failed commit may have rolled the transaction back (a full disk does); a busy
        // database keeps it open. Either way the pending values are written again next time.
        inTransaction_ = sqlite3_get_autocommit(db_) == 0;
        return false;
    }
    inTransaction_ = false;
    pending_.clear();
    staged_.clear();
    flushedSinceCopy_ = true;
    keepCopyIfDue(false);
    if (failureReported_) {
        std::fprintf(stderr, "settings: saving works again\n");
    }
    failureReported_ = false;
    writeFailed_ = false;
    if (flushObserver != nullptr && !path_.empty()) {
        flushObserver();
    }
    return true;
}

void SettingsStore::setFlushObserver(void (*observer)()) {
    flushObserver = observer;
}

bool SettingsStore::replayPending() {
    for (const auto& [key, value] : pending_) {
        sqlite3_stmt* stmt = value.removed ? remove_ : upsert_;
        sqlite3_reset(stmt);
        bindText(stmt, 1, key);
        if (!value.removed) {
            sqlite3_bind_int(stmt, 2, static_cast<int>(value.type));
            bindPending(stmt, value);
        }
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        if (rc != SQLITE_DONE) {
            noteRollback();
            return false;
        }
    }
    for (const auto& work : staged_) {
        if (!runInSavepoint(db_, work)) {
            noteRollback();
            return false;
        }
    }
    return true;
}

void SettingsStore::noteRollback() {
    // Some failures (a full disk among them) roll the whole transaction back; the next write
    // must then begin a new one instead of running on its own, committed at once.
    if (sqlite3_get_autocommit(db_) != 0) {
        inTransaction_ = false;
    }
}

std::vector<std::string> SettingsStore::keys() {
    ensureOpen();
    std::vector<std::string> found;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key FROM settings ORDER BY key", -1, &stmt, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const void* text = sqlite3_column_blob(stmt, 0);
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0));
            found.push_back(text != nullptr ? std::string(static_cast<const char*>(text), size)
                                            : std::string());
        }
    }
    sqlite3_finalize(stmt);
    if (writeFailed_) {
        // Values not written yet are the truth.
        for (const auto& [key, value] : pending_) {
            const auto at = std::lower_bound(found.begin(), found.end(), key);
            const bool there = at != found.end() && *at == key;
            if (value.removed && there) {
                found.erase(at);
            } else if (!value.removed && !there) {
                found.insert(at, key);
            }
        }
    }
    return found;
}

// Looks at the key alone and not its type: a string under a key is Present even though the integer
// getter would return its default.
SettingsStore::Presence SettingsStore::presenceOf(std::string_view key) {
    ensureOpen();
    // Before any failure the table is enough, since a connection sees its own uncommitted writes.
    // After one, pending_ is newer than the table.
    if (writeFailed_) {
        if (auto it = pending_.find(key); it != pending_.end()) {
            return it->second.removed ? Presence::Absent : Presence::Present;
        }
    }
    sqlite3_reset(select_);
    bindText(select_, 1, key);
    const int rc = sqlite3_step(select_);
    sqlite3_reset(select_);
    if (rc == SQLITE_ROW) {
        return Presence::Present;
    }
    if (rc == SQLITE_DONE) {
        return Presence::Absent;
    }
    fail("reading a setting");
    // Kept apart from Absent so that a caller does not mistake a read error for a setting that was
    // never made.
    return Presence::Unreadable;
}

bool SettingsStore::lockDataDirectory(const std::string& folder, std::string* why) {
    // Held open for the life of the process; the kernel releases it when the process ends.
    static std::map<std::string, int> held;
    if (held.count(folder) != 0) {
        return true;
    }
    std::string error;
    if (folder.empty() || !makeFolders(folder, error)) {
        return true;
    }
    const std::string lock = folder + (folder.back() == '/' ? "" : "/") +
                             Context::current().identity().dataFolder + ".lock";
    auto refuse = [&](const std::string& what) {
        if (why != nullptr) {
            *why = lock + " is " + what + ", not a file; remove it to play on this folder";
        }
        return false;
    };
    // Nothing but a regular file is a lock: a folder cannot be locked for writing and a link
    // would make the file elsewhere; either would let a second game in.
    if (std::string odd = oddObject(lock); !odd.empty()) {
        return refuse(odd);
    }
    const int fd =
        ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        // A name that turned odd since the look above is refused; a folder that cannot be
        // written runs the game in memory (the store says so), where no lock is needed.
        if (errno == ELOOP || errno == EISDIR || errno == ENXIO) {
            return refuse(errno == EISDIR ? "a folder" : "a link");
        }
        return true;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse("not a regular file");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        if (taken && why != nullptr) {
            *why = "another game is running on the data folder " + folder;
        }
        return !taken;
    }
    held.emplace(folder, fd);
    return true;
}

void SettingsStore::limitPagesForTesting(int pages) {
    // A write that needs more pages than this fails with SQLITE_FULL, as on a full disk. The limit
    // belongs to the connection and is not saved in the file.
    ensureOpen();
    exec(db_, ("PRAGMA max_page_count = " + std::to_string(pages)).c_str());
}

// On a match the statement is returned still standing on its row, and the caller must reset it
// after reading. Another type or a NULL value counts as missing; sqlite stores a NaN as NULL, so a
// NaN reads back as the default.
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

// The one path behind the getters: extract takes the value from a table row, fromPending from a
// value not yet saved, and both must give the same answer for the same setting.
template <class T, class Extract, class FromPending>
T SettingsStore::read(std::string_view key, Type type, T defaultValue, Extract extract,
                      FromPending fromPending) {
    if (writeFailed_) {
        if (auto it = pending_.find(key); it != pending_.end()) {
            const Pending& value = it->second;
            // A removed or differently typed pending value gives the default at once; falling
            // through to the table would bring back the older value.
            return value.removed || value.type != type ? defaultValue : fromPending(value);
        }
    }
    sqlite3_stmt* row = find(key, type);
    if (row == nullptr) {
        return defaultValue;
    }
    // Copied out before the reset, which invalidates the row's text pointers.
    T value = extract(row);
    sqlite3_reset(row);
    return value;
}

int SettingsStore::getIntegerForKey(std::string_view key, int defaultValue) {
    // The column holds 64 bits, so a stored 3000000000 reads as 2147483647 instead of wrapping to
    // a negative number.
    auto clamp = [](sqlite3_int64 value) {
        constexpr sqlite3_int64 lo = std::numeric_limits<int>::min();
        constexpr sqlite3_int64 hi = std::numeric_limits<int>::max();
        return static_cast<int>(value < lo ? lo : value > hi ? hi : value);
    };
    return read(
        key, Type::Integer, defaultValue,
        [clamp](sqlite3_stmt* row) { return clamp(sqlite3_column_int64(row, 1)); },
        [clamp](const Pending& value) { return clamp(value.integer); });
}

// Bool and Integer are separate types though both are stored as integers: a 1 written by
// setIntegerForKey() gives the default here.
bool SettingsStore::getBoolForKey(std::string_view key, bool defaultValue) {
    return read(
        key, Type::Bool, defaultValue,
        [](sqlite3_stmt* row) { return sqlite3_column_int64(row, 1) != 0; },
        [](const Pending& value) { return value.integer != 0; });
}

double SettingsStore::getDoubleForKey(std::string_view key, double defaultValue) {
    return read(
        key, Type::Double, defaultValue,
        [](sqlite3_stmt* row) { return sqlite3_column_double(row, 1); },
        [defaultValue](const Pending& value) {
            // Matches the table path, where a NaN has become NULL and find() reports it as
            // missing.
            return std::isnan(value.real) ? defaultValue : value.real;
        });
}

float SettingsStore::getFloatForKey(std::string_view key, float defaultValue) {
    // Floats are stored as Double. Widening a float to double is exact, so the value comes back
    // unchanged.
    return static_cast<float>(getDoubleForKey(key, defaultValue));
}

std::string SettingsStore::getStringForKey(std::string_view key, std::string_view defaultValue) {
    return read(
        key, Type::String, std::string(defaultValue),
        [](sqlite3_stmt* row) {
            // Read by length, so NUL bytes inside the text survive. sqlite gives a null pointer
            // for a zero-length value, which becomes an empty string.
            const void* text = sqlite3_column_blob(row, 1);
            auto size = static_cast<std::size_t>(sqlite3_column_bytes(row, 1));
            return text != nullptr ? std::string(static_cast<const char*>(text), size)
                                   : std::string();
        },
        [](const Pending& value) { return value.text; });
}

// Fills parameter 3 of the upsert; the caller has already bound the key and type. Not for
// removals, whose statement has just one parameter.
void SettingsStore::bindPending(sqlite3_stmt* stmt, const Pending& value) {
    switch (value.type) {
        case Type::Integer:
        case Type::Bool:
            sqlite3_bind_int64(stmt, 3, value.integer);
            break;
        case Type::Double:
            sqlite3_bind_double(stmt, 3, value.real);
            break;
        case Type::String:
            bindText(stmt, 3, value.text);
            break;
    }
}

void SettingsStore::write(std::string_view key, Pending value) {
    ensureOpen();
    ensureTransaction();
    sqlite3_stmt* stmt = value.removed ? remove_ : upsert_;
    sqlite3_reset(stmt);
    bindText(stmt, 1, key);
    if (!value.removed) {
        sqlite3_bind_int(stmt, 2, static_cast<int>(value.type));
        bindPending(stmt, value);
    }
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        // The message is taken before the reset and before noteRollback(), while the connection
        // still holds this step's error.
        fail(value.removed ? "removing a setting" : "writing a setting");
        writeFailed_ = true;
        noteRollback();
    }
    sqlite3_reset(stmt);
    // Kept until a flush commits it: a failed write or commit is written again from here.
    if (auto it = pending_.find(key); it != pending_.end()) {
        // A newer value replaces the older one, so pending_ grows with the number of keys changed
        // since the last commit, not with the number of writes.
        it->second = std::move(value);
    } else {
        pending_.emplace(std::string(key), std::move(value));
    }
}

void SettingsStore::setIntegerForKey(std::string_view key, int value) {
    write(key, Pending{Type::Integer, false, value, 0.0, {}});
}

void SettingsStore::setBoolForKey(std::string_view key, bool value) {
    write(key, Pending{Type::Bool, false, value ? 1 : 0, 0.0, {}});
}

void SettingsStore::setDoubleForKey(std::string_view key, double value) {
    write(key, Pending{Type::Double, false, 0, value, {}});
}

void SettingsStore::setFloatForKey(std::string_view key, float value) {
    setDoubleForKey(key, static_cast<double>(value));
}

void SettingsStore::setStringForKey(std::string_view key, std::string_view value) {
    write(key, Pending{Type::String, false, 0, 0.0, std::string(value)});
}

void SettingsStore::deleteValueForKey(std::string_view key) {
    // The type is a filler here: removed is tested before the type wherever a pending value is
    // read or written. The entry must stay in pending_ so that a retry repeats the removal.
    write(key, Pending{Type::Integer, true, 0, 0.0, {}});
}

}  // namespace engine

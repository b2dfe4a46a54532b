// The player's persistent key-value settings: one SQLite database in the data folder.
// set* writes inside an open transaction and flush() commits it, so a flushed value survives
// the process being killed (WAL journal, synchronous FULL). Reads see every set, flushed or not.
//
// Each key holds one typed value. Reading a key with another type than it was written with
// gives the default, as an absent key does (an int written as "energy" reads as the default
// through getStringForKey). Floats are kept as doubles; a NaN reads as the default.
//
// Every commit also writes a checksum of all rows, checked at open with SQLite's quick check:
// the quick check proves the file's structure, the checksum its keys and values. Only a file
// that SQLite reads and finds damaged, whose rows do not match their checksum, or that is not
// a store of ours (garbage, truncated, empty, another program's SQLite file, a settings
// table of another shape) is moved aside, as "<file>.corrupt-<UTC time>" with its -wal and
// -shm files; nothing moved aside is ever deleted. The last good copy then takes its place
// when there is one, else a fresh store starts; one line on stderr says which.
//
// Any other failure at open (an I/O, permission, lock or full-disk error, a data folder that
// cannot be written, or a folder, link, FIFO or device at a name the store uses: the file,
// its -wal, -shm and -journal, the copy and the temporary names) leaves every file as it is,
// gives one line and an in-memory store: the game runs, progress lasts until it quits, and
// the next start opens the store as it was.
//
// The last good copy ("<file>.last-good"): at close when something was flushed, and during a
// run after each minute of it, at most once a minute, a store that passes the checks of an
// open is copied by SQLite's online backup into a temporary file, which is synced and renamed
// over the copy.
//
// A flush that cannot write (a full disk, a read-only folder) says so once, keeps every value
// set since the last good flush (reads see them), retries at each flush and says when writing
// works again.
//
// The game's own tables (GameIdentity::storeSchema) live in the same database: an open brings
// a store of an earlier version up to date in one transaction, and leaves a store written by a
// newer game exactly as it is (one line, progress in memory). stage() writes their rows in the
// commit of the next flush, with the settings set around them.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Context.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore final : public Service {
  public:
    static constexpr ServiceSlot kSlot = ServiceSlot::Store;
    // The game's store: opens itself on first use.
    static std::unique_ptr<Service> makeDefault();

    static constexpr const char* kFileName = "settings.db";

    SettingsStore() = default;
    ~SettingsStore() override;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The store of the game, the current context's. Opened on first use in dataDirectory()
    // unless open() or openInMemory() came first. (Any other instance used before an open is
    // in memory.)
    static SettingsStore* getInstance();

    // --data-dir: the folder used by the first implicit open. "" restores the default,
    // $XDG_DATA_HOME/NAME or else $HOME/.local/share/NAME, NAME being the data folder of the
    // game's identity.
    static void setDataDirectory(std::string folder);
    static std::string dataDirectory();

    // Opens (creating with mode 0700) the store in folder; closes any store open before.
    // Returns false when it fell back to memory (the line has been printed).
    bool open(const std::string& folder);
    void openInMemory();
    // Commits what was set since the last flush, then closes.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    bool isInMemory() const { return isOpen() && path_.empty(); }
    // The database file, "" in memory.
    const std::string& path() const { return path_; }

    int getIntegerForKey(std::string_view key, int defaultValue = 0);
    bool getBoolForKey(std::string_view key, bool defaultValue = false);
    float getFloatForKey(std::string_view key, float defaultValue = 0.0f);
    double getDoubleForKey(std::string_view key, double defaultValue = 0.0);
    std::string getStringForKey(std::string_view key, std::string_view defaultValue = {});

    void setIntegerForKey(std::string_view key, int value);
    void setBoolForKey(std::string_view key, bool value);
    void setFloatForKey(std::string_view key, float value);
    void setDoubleForKey(std::string_view key, double value);
    void setStringForKey(std::string_view key, std::string_view value);

    // Commits every set since the last flush (durably, for a file store). False when the
    // values could not be written; they are kept and the next flush tries again.
    bool flush();

    // Called after every commit a flush makes to a file: a host whose files live in memory
    // (a browser's) saves them then. nullptr: none.
    static void setFlushObserver(void (*observer)());

    void deleteValueForKey(std::string_view key);
    // Every key that holds a value, in order.
    std::vector<std::string> keys();

    // Whether a key holds a value, for code that must tell an absent key from one it cannot
    // read (the first-run check never resets progress on a failed read).
    enum class Presence { Absent, Present, Unreadable };
    Presence presenceOf(std::string_view key);

    // One game per data folder: takes the folder's lock file ("NAME.lock") for the life of
    // the process. False when another process holds it; the kernel drops the lock of a process
    // that dies, so a killed game leaves nothing behind. A folder that cannot be made or
    // written is not refused here (the store then reports it and runs in memory). The lock is
    // opened without following a link and must be a regular file: a folder, a link, a FIFO or
    // a device of that name is refused. When false, why (if given) gets the line to print.
    static bool lockDataDirectory(const std::string& folder, std::string* why = nullptr);

    // Runs work on the database inside the transaction the next flush() commits, so that rows
    // of the game's own tables reach the disk in one commit with the settings set around them.
    // work runs inside a savepoint: when it fails, what it did is undone, it is dropped and
    // stage() is false. A commit that fails keeps it, as it keeps the values set, and runs it
    // again before the next commit; so work must be safe to run twice (INSERT OR IGNORE on a
    // unique key).
    bool stage(std::function<bool(sqlite3*)> work);
    // The open database, for reads of the game's own tables (opened on first use).
    sqlite3* database();
    // The version the open database has (1 + the schema steps it holds).
    int schemaVersion();

    // Tests: caps the database at this many pages, so writes fail as on a full disk.
    void limitPagesForTesting(int pages);

  private:
    // The context's shutdown: what was set is committed while the other services are there.
    void shutDown() override;

    enum class Type { Integer = 1, Bool = 2, Double = 3, String = 4 };

    bool openFile(const std::string& folder);
    // Runs the schema steps the database lacks, in one transaction.
    bool upgradeSchema(int from);
    bool prepare();
    void finalize();
    void ensureOpen();
    void ensureTransaction();
    // The row's value statement positioned on key with the right type, or nullptr.
    sqlite3_stmt* find(std::string_view key, Type type);
    struct Pending;
    template <class T, class Extract, class FromPending>
    T read(std::string_view key, Type type, T defaultValue, Extract extract,
           FromPending fromPending);
    void write(std::string_view key, Pending value);
    static void bindPending(sqlite3_stmt* stmt, const Pending& value);
    void fail(const char* what);
    // Writes again, inside the open transaction, every value set since the last good flush.
    bool replayPending();
    void noteRollback();
    // The last good copy, when something was flushed since the last one and a minute passed
    // since it (and, during a run, since the open).
    void keepCopyIfDue(bool endOfRun);

    // A value set since the last good flush, or a removal.
    struct Pending {
        Type type = Type::Integer;
        bool removed = false;
        long long integer = 0;
        double real = 0.0;
        std::string text;
    };

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::string path_;
    bool autoOpen_ = false;  // the game's store opens itself on first use
    bool inTransaction_ = false;
    bool failureReported_ = false;
    // Set when a write or a commit failed: the pending values are then the truth, and the next
    // flush writes them again.
    bool writeFailed_ = false;
    std::map<std::string, Pending, std::less<>> pending_;
    // Work staged since the last good flush, run again when a commit failed.
    std::vector<std::function<bool(sqlite3*)>> staged_;
    static constexpr std::int64_t kNoCopy = std::numeric_limits<std::int64_t>::min();
    static constexpr std::int64_t kCopyIntervalSeconds = 60;
    std::int64_t lastCopyAt_ = kNoCopy;  // wall-clock seconds of the last copy
    std::int64_t openedAt_ = kNoCopy;
    bool flushedSinceCopy_ = false;
    bool copyFailureReported_ = false;
};

}  // namespace engine

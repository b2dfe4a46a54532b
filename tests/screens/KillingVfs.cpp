/*
 * A SQLite VFS layer that passes calls to the default one and can end the process at a chosen
 * change to the disk. SQLite calls the functions here through two tables, one for the VFS and one
 * for open files, which install() fills and registers. Writes, truncations, syncs and deletions
 * first pass through count(), which exits once the armed number is reached. The state is global,
 * so the count covers all files opened through this layer. Call install() before opening the
 * database, then arm() and disarm() around the work under test.
 */
#include "tests/screens/KillingVfs.h"

#include <sqlite3.h>
#include <unistd.h>

namespace killing_vfs {
namespace {

// The VFS that was the default before install(); null means not installed yet.
sqlite3_vfs* real = nullptr;
sqlite3_vfs vfs{};
sqlite3_io_methods methods{};
bool counting = false;
int killAt = 0;
int counted = 0;

// Our file: the real one follows it in the same allocation.
struct File {
    // Must stay the first member: SQLite only knows a sqlite3_file pointer, which is cast to File
    // and back.
    sqlite3_file base;
    sqlite3_file* inner;
};

sqlite3_file* inner(sqlite3_file* file) {
    return reinterpret_cast<File*>(file)->inner;
}

// Runs before the operation is forwarded, so the fatal one never reaches the disk. With arm(3),
// two operations go through and the third ends the process. _exit runs no destructors or atexit
// handlers, so SQLite cannot roll back or close its files; what earlier calls handed to the system
// remains.
void count() {
    if (!counting) {
        return;
    }
    ++counted;
    if (killAt > 0 && counted >= killAt) {
        ::_exit(kKilledStatus);
    }
}

int xClose(sqlite3_file* f) {
    return inner(f)->pMethods->xClose(inner(f));
}
int xRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    return inner(f)->pMethods->xRead(inner(f), buf, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    count();
    return inner(f)->pMethods->xWrite(inner(f), buf, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    count();
    return inner(f)->pMethods->xTruncate(inner(f), size);
}
// Counted as a step of its own, so the process can also end between a write and its sync.
int xSync(sqlite3_file* f, int flags) {
    count();
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return inner(f)->pMethods->xFileSize(inner(f), size);
}
int xLock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xLock(inner(f), level);
}
int xUnlock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xUnlock(inner(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return inner(f)->pMethods->xSectorSize(inner(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return inner(f)->pMethods->xShmMap(inner(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
    inner(f)->pMethods->xShmBarrier(inner(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
    return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return inner(f)->pMethods->xFetch(inner(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return inner(f)->pMethods->xUnfetch(inner(f), offset, page);
}

// SQLite allocates szOsFile bytes for the file, and ours + 1 is the address just after our header,
// where the real layer builds its own. The real VFS is passed as self because its functions expect
// their own structure, not ours.
int xOpen(sqlite3_vfs* /*self*/, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* ours = reinterpret_cast<File*>(file);
    ours->inner = reinterpret_cast<sqlite3_file*>(ours + 1);
    ours->base.pMethods = nullptr;
    const int rc = real->xOpen(real, name, ours->inner, flags, outFlags);
    // SQLite may call xClose even after a failed open if pMethods is set, so ours is set exactly
    // when the real layer set its own. Otherwise a close would go through a null table, or the
    // real file would be left unclosed.
    if (ours->inner->pMethods != nullptr) {
        ours->base.pMethods = &methods;
    }
    return rc;
}

// The rest goes to the real layer as it is; removing a file (a journal) counts as a write.
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    count();
    return real->xDelete(real, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return real->xAccess(real, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return real->xFullPathname(real, name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) {
    return real->xDlOpen(real, name);
}
void xDlError(sqlite3_vfs*, int size, char* out) {
    real->xDlError(real, size, out);
}
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return real->xDlSym(real, handle, symbol);
}
void xDlClose(sqlite3_vfs*, void* handle) {
    real->xDlClose(real, handle);
}
int xRandomness(sqlite3_vfs*, int size, char* out) {
    return real->xRandomness(real, size, out);
}
int xSleep(sqlite3_vfs*, int micro) {
    return real->xSleep(real, micro);
}
int xCurrentTime(sqlite3_vfs*, double* out) {
    return real->xCurrentTime(real, out);
}
int xGetLastError(sqlite3_vfs*, int size, char* out) {
    return real->xGetLastError(real, size, out);
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return real->xCurrentTimeInt64(real, out);
}

}  // namespace

// Repeated calls do nothing. Without that check a second lookup would return this very VFS, now
// the default, and forwarding would recurse endlessly.
void install() {
    if (real != nullptr) {
        return;
    }
    real = sqlite3_vfs_find(nullptr);
    // Version 3 announces the shared memory and xFetch entries as well. The forwards call the
    // matching entry directly, so the real file's table must provide it.
    methods = sqlite3_io_methods{3,
                                 xClose,
                                 xRead,
                                 xWrite,
                                 xTruncate,
                                 xSync,
                                 xFileSize,
                                 xLock,
                                 xUnlock,
                                 xCheckReservedLock,
                                 xFileControl,
                                 xSectorSize,
                                 xDeviceCharacteristics,
                                 xShmMap,
                                 xShmLock,
                                 xShmBarrier,
                                 xShmUnmap,
                                 xFetch,
                                 xUnfetch};
    // Version 2 is the one that adds xCurrentTimeInt64, the last entry filled in below.
    vfs.iVersion = 2;
    // Room for both parts: with a 16-byte File and a real size of 120, SQLite allocates 136 bytes
    // and the real file starts at offset 16.
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs.mxPathname = real->mxPathname;
    vfs.zName = "killing";
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    vfs.xAccess = xAccess;
    vfs.xFullPathname = xFullPathname;
    vfs.xDlOpen = xDlOpen;
    vfs.xDlError = xDlError;
    vfs.xDlSym = xDlSym;
    vfs.xDlClose = xDlClose;
    vfs.xRandomness = xRandomness;
    vfs.xSleep = xSleep;
    vfs.xCurrentTime = xCurrentTime;
    vfs.xGetLastError = xGetLastError;
    vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    // The 1 makes this the default, so connections that name no VFS use it. SQLite keeps the
    // pointer, which is why vfs has static storage.
    sqlite3_vfs_register(&vfs, 1);
}

// Starts again from zero. With n at 0 or below nothing is killed and operations are only counted,
// so a first run can measure how many kill points there are.
void arm(int n) {
    counting = true;
    killAt = n;
    counted = 0;
}

// Returns the operations counted since arm(); the total stays readable until the next arm() clears
// it.
int disarm() {
    counting = false;
    killAt = 0;
    return counted;
}

}  // namespace killing_vfs

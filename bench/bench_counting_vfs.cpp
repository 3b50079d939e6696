/*
 * Counts the bytes SQLite asks to read from main database files by placing a thin layer over the
 * default VFS. Once installCountingVfs has registered that layer as the new default, xOpen wraps
 * each file it opens, and the file methods pass their calls on to the wrapped file, with xRead
 * adding to a counter on the way. The counter is shared by the whole process, so a measurement
 * resets it, runs the work and then reads it, and other connections reading meanwhile are counted
 * too.
 */
#include "bench_counting_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace bench {
namespace {

// Atomic because connections on different threads may read at the same time.
std::atomic<qint64> g_bytesRead{0};
sqlite3_vfs g_vfs;
// Null until installation; the VFS functions below call through it without checking.
sqlite3_vfs *g_base = nullptr;

struct CountingFile {
    sqlite3_file base;  // must be first: SQLite sees this
    sqlite3_file *real; // the wrapped file, allocated after this struct
    bool mainDb;
};

const sqlite3_io_methods *realMethods(sqlite3_file *f) { return reinterpret_cast<CountingFile *>(f)->real->pMethods; }
sqlite3_file *realFile(sqlite3_file *f) { return reinterpret_cast<CountingFile *>(f)->real; }

int xClose(sqlite3_file *f)
{
    const int rc = realMethods(f)->xClose(realFile(f));
    return rc;
}
int xRead(sqlite3_file *f, void *buf, int amt, sqlite3_int64 ofst)
{
    // Journals, WAL and temporary files are left out. The requested size is added before the read,
    // so a short or failed read counts in full: two requests of 4096 bytes add 8192.
    if (reinterpret_cast<CountingFile *>(f)->mainDb)
        g_bytesRead += amt;
    return realMethods(f)->xRead(realFile(f), buf, amt, ofst);
}
int xWrite(sqlite3_file *f, const void *buf, int amt, sqlite3_int64 ofst)
{
    return realMethods(f)->xWrite(realFile(f), buf, amt, ofst);
}
int xTruncate(sqlite3_file *f, sqlite3_int64 size) { return realMethods(f)->xTruncate(realFile(f), size); }
int xSync(sqlite3_file *f, int flags) { return realMethods(f)->xSync(realFile(f), flags); }
int xFileSize(sqlite3_file *f, sqlite3_int64 *size) { return realMethods(f)->xFileSize(realFile(f), size); }
int xLock(sqlite3_file *f, int l) { return realMethods(f)->xLock(realFile(f), l); }
int xUnlock(sqlite3_file *f, int l) { return realMethods(f)->xUnlock(realFile(f), l); }
int xCheckReservedLock(sqlite3_file *f, int *out) { return realMethods(f)->xCheckReservedLock(realFile(f), out); }
int xFileControl(sqlite3_file *f, int op, void *arg) { return realMethods(f)->xFileControl(realFile(f), op, arg); }
int xSectorSize(sqlite3_file *f) { return realMethods(f)->xSectorSize(realFile(f)); }
int xDeviceCharacteristics(sqlite3_file *f) { return realMethods(f)->xDeviceCharacteristics(realFile(f)); }

// Version 1 offers SQLite no shared-memory or memory-mapping methods, so database pages can't be
// fetched through a mapping that would bypass the count in xRead.
const sqlite3_io_methods g_methods = {
    1,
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
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *cf = reinterpret_cast<CountingFile *>(file);
    cf->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + sizeof(CountingFile));
    cf->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    // Cleared so that the pMethods test below sees null if the base VFS never sets it.
    std::memset(cf->real, 0, size_t(g_base->szOsFile));
    const int rc = g_base->xOpen(g_base, name, cf->real, flags, outFlags);
    // A null pMethods tells SQLite there is no open file here to call xClose on.
    cf->base.pMethods = (rc == SQLITE_OK && cf->real->pMethods) ? &g_methods : nullptr;
    return rc;
}

// The forwarders hand over g_base, not the VFS they were called with, because the base functions
// may use fields of their own VFS object.
int xDelete(sqlite3_vfs *, const char *name, int syncDir) { return g_base->xDelete(g_base, name, syncDir); }
int xAccess(sqlite3_vfs *, const char *name, int flags, int *out) { return g_base->xAccess(g_base, name, flags, out); }
int xFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return g_base->xFullPathname(g_base, name, n, out);
}
void *xDlOpen(sqlite3_vfs *, const char *name) { return g_base->xDlOpen(g_base, name); }
void xDlError(sqlite3_vfs *, int n, char *msg) { g_base->xDlError(g_base, n, msg); }
void (*xDlSym(sqlite3_vfs *, void *h, const char *sym))(void) { return g_base->xDlSym(g_base, h, sym); }
void xDlClose(sqlite3_vfs *, void *h) { g_base->xDlClose(g_base, h); }
int xRandomness(sqlite3_vfs *, int n, char *out) { return g_base->xRandomness(g_base, n, out); }
int xSleep(sqlite3_vfs *, int us) { return g_base->xSleep(g_base, us); }
int xCurrentTime(sqlite3_vfs *, double *t) { return g_base->xCurrentTime(g_base, t); }
int xGetLastError(sqlite3_vfs *, int n, char *buf)
{
    return g_base->xGetLastError ? g_base->xGetLastError(g_base, n, buf) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *t) { return g_base->xCurrentTimeInt64(g_base, t); }

} // namespace

void installCountingVfs()
{
    // After the first call the default VFS is g_vfs itself, so a second lookup would make the
    // layer forward to itself without end.
    if (g_base)
        return;
    g_base = sqlite3_vfs_find(nullptr);
    std::memset(&g_vfs, 0, sizeof g_vfs);
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes per file, room for both structs: with 24 for CountingFile
    // and 120 for the base, it allocates 144 and the real file starts at byte 24.
    g_vfs.szOsFile = int(sizeof(CountingFile)) + g_base->szOsFile;
    g_vfs.mxPathname = g_base->mxPathname;
    g_vfs.zName = "kalvet-counting";
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.xDlOpen = xDlOpen;
    g_vfs.xDlError = xDlError;
    g_vfs.xDlSym = xDlSym;
    g_vfs.xDlClose = xDlClose;
    g_vfs.xRandomness = xRandomness;
    g_vfs.xSleep = xSleep;
    g_vfs.xCurrentTime = xCurrentTime;
    g_vfs.xGetLastError = xGetLastError;
    g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    // The 1 makes this the default VFS. Connections already open keep the one they started with,
    // so install before opening the database to be measured.
    sqlite3_vfs_register(&g_vfs, 1);
}

qint64 databaseBytesRead() { return g_bytesRead.load(); }
void resetDatabaseBytesRead() { g_bytesRead = 0; }

} // namespace bench

// Pieces of the database layer shared between its source files; not for callers.
#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

struct sqlite3;

namespace db::detail {

// Registers the user's sort order (UNICODE_NOCASE) and the Unicode case-blind LIKE on a connection.
void registerCaseFolding(sqlite3 *db);
// Puts the Unicode case-blind comparison under the name NOCASE too, as earlier versions did.
void registerUnicodeNoCase(sqlite3 *db);

// What a failure with SQLite's primary result code means to the user and what they can do, for
// the codes where the engine's own words say too little (a full disk, a lock, a read-only file);
// empty for the others.
QString plainReason(int code);

// The file a path names, links followed; empty when there is none.
QString resolveFile(const QString &path);
// Whether the file and its folder may be written (see Connection::isReadOnly).
bool fileIsWritable(const QString &file);

// The first complaint in PRAGMA quick_check's answer, without its "*** in database main ***"
// heading; empty for "ok".
QString firstComplaint(const QString &answer);

// Stops the background checks of a file (BackgroundCheck), whose read lock would hold up a write.
void yieldChecksOf(const QString &file);

// Flushes a file (or a folder's entries) to stable storage; throws db::Error on failure.
void syncToDisk(const QString &path, bool isFolder = false);

// Holds a file open while it is replaced or removed, and lets it go when destroyed: a large one on
// another thread. Freeing a large file's blocks takes a noticeable time, paid by whoever closes its
// last handle. Closing any handle of a file drops all of the process's locks on it: on a database
// file it must outlive the engine's use of the file.
class HeldFile {
public:
    explicit HeldFile(const QString &path);
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

private:
    int m_fd;
};

// Starts writing a file's changed pages to the disk while the engine is still at work on it (the
// engine calls back every so often), so that the sync at the end waits only for the last of them
// instead of all. It goes through a handle the process already has on the file, never one of its
// own, whose closing would drop the engine's locks, and on another thread, as it can wait.
class EarlyWriteback {
public:
    EarlyWriteback(sqlite3 *db, const QString &file);
    ~EarlyWriteback();
    EarlyWriteback(const EarlyWriteback &) = delete;
    EarlyWriteback &operator=(const EarlyWriteback &) = delete;

private:
    static int progress(void *self);
    sqlite3 *m_db;
    QByteArray m_file;
    QElapsedTimer m_clock;
    qint64 m_lastStart = 0;
};

} // namespace db::detail

// Whole-file operations on a database: compaction and backup. Both write a complete new file
// beside the target, flush it to disk and only then rename it over the target, so a crash at any
// moment leaves either the old file or the new one, never a half-written one.
#include "platform/db.h"
#include "platform/dbinternal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <functional>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace db {

namespace detail {

QString firstComplaint(const QString &answer)
{
    for (const QString &line : answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1String("***")))
            return text == QLatin1String("ok") ? QString() : text;
    }
    return QString();
}

void syncToDisk(const QString &path, bool isFolder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (isFolder ? O_DIRECTORY : 0));
    if (fd < 0)
        throw Error(QStringLiteral("Could not open '%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        throw Error(
            QStringLiteral("Could not flush '%1' to disk: %2").arg(path, QString::fromLocal8Bit(std::strerror(err))));
}

} // namespace detail

namespace {

// An unfinished new file is locked (flock) by the process writing it for as long as it works on
// it, so that a later start can tell a file whose writer was killed from one still being written.
// The lock is the file's own and never meets the engine's locks, which are of another kind.
// Returns the locked descriptor, or -1; *held tells that another process holds the lock.
int lockFile(const QString &path, bool wait, bool *held = nullptr)
{
    if (held)
        *held = false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        if (held)
            *held = errno == EWOULDBLOCK;
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reserves an empty, uniquely named file in the folder of target, its name the target's followed
// by ".XXXXXX" and the suffix, and locks it.
QString reserveBeside(const QString &target, const char *suffix, int *lock)
{
    const QFileInfo info(target);
    QTemporaryFile file(
        info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX") + QLatin1String(suffix)));
    file.setAutoRemove(false);
    if (!file.open())
        throw Error(QStringLiteral("Could not create a file beside '%1': %2").arg(target, file.errorString()));
    file.close();
    *lock = lockFile(file.fileName(), true);
    return file.fileName();
}

void copyMode(const QString &from, const QString &to)
{
    struct stat st {};
    if (::stat(QFile::encodeName(from).constData(), &st) == 0)
        ::chmod(QFile::encodeName(to).constData(), st.st_mode & 07777);
}

// Renames from over to, for good (the folder synced). The caller holds the replaced file.
void moveOver(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        const int err = errno;
        throw Error(QStringLiteral("Could not replace '%1': %2").arg(to, QString::fromLocal8Bit(std::strerror(err))));
    }
    detail::syncToDisk(QFileInfo(to).absolutePath(), true);
}

void renameOver(const QString &from, const QString &to)
{
    const detail::HeldFile old(to);
    moveOver(from, to);
}

// A new file this module makes: removed again when a step after its creation failed, and locked
// until it is finished with (after the engine has let go of it).
struct MadeFile {
    QString path;
    int lock = -1;
    MadeFile(const QString &target, const char *suffix) { path = reserveBeside(target, suffix, &lock); }
    MadeFile(const MadeFile &) = delete;
    MadeFile &operator=(const MadeFile &) = delete;
    // The file is in its place: nothing to remove any more.
    void finished() { path.clear(); }
    ~MadeFile()
    {
        if (!path.isEmpty()) {
            QFile::remove(path + QStringLiteral("-journal"));
            QFile::remove(path);
        }
        if (lock >= 0)
            ::close(lock);
    }
};

std::function<void(CompactionStep)> &compactionHook()
{
    static std::function<void(CompactionStep)> hook;
    return hook;
}

// The compaction's wait for another program's write to end: up to 10 s, as that program needs.
int waitForWriter(void *, int attempt)
{
    if (attempt == 0 && compactionHook())
        compactionHook()(CompactionStep::WaitingForWriter);
    if (attempt >= 500)
        return 0;
    ::usleep(20000);
    return 1;
}

// The first complaint of PRAGMA quick_check on an open handle; empty when the file is sound. A
// file that cannot be checked at all (not a database, unreadable) raises an Error.
QString quickCheck(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1);", -1, &st, nullptr);
    QString result;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    }
    const int code = sqlite3_errcode(db) & 0xff;
    const QString why = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    if (rc == SQLITE_ROW)
        return detail::firstComplaint(result);
    if (code == SQLITE_CORRUPT)
        return why;
    throw Error(why, code);
}

// The file a database path names (a link followed), or an error when there is none.
QString existingFile(const QString &path)
{
    const QString file = detail::resolveFile(path);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        throw Error(QStringLiteral("Could not find file '%1'.").arg(path), SQLITE_CANTOPEN);
    return file;
}

} // namespace

void compactFile(const QString &path)
{
    // The new file goes beside the file itself, not beside a link to it, and replaces the file.
    const QString file = existingFile(path);
    if (!detail::fileIsWritable(file))
        throw Error(QStringLiteral("'%1' is read-only: it is not compacted.").arg(path), SQLITE_READONLY);
    std::unique_ptr<Connection> source = Connection::open(file);
    // A second connection holds the file's write lock from before the copy until the copy has
    // replaced the file, so no other program can commit into the old file in between (its work
    // would go with the old file). A writer that waited for the lock and still has the old file
    // open is then refused by the engine (the file has moved) instead of losing its work.
    std::unique_ptr<Connection> writeLock = Connection::open(file);
    sqlite3_busy_handler(writeLock->handle(), waitForWriter, nullptr);
    writeLock->execute(QStringLiteral("BEGIN IMMEDIATE;"));
    MadeFile target(file, ".compact");
    // The new file inherits this connection's sync setting. It is synced once, whole, below,
    // before it can replace anything, so syncing it along the way would only cost time; its
    // pages are only started on their way to the disk during the copy.
    source->execute(QStringLiteral("PRAGMA synchronous=OFF;"));
    {
        const detail::EarlyWriteback writeback(source->handle(), target.path);
        source->execute(QStringLiteral("VACUUM INTO ?;"), {target.path});
    }
    source->close();
    detail::syncToDisk(target.path);
    copyMode(file, target.path);
    if (compactionHook())
        compactionHook()(CompactionStep::Copied);
    // Held until the write lock's connection has let go of the replaced file too, so that the
    // lock stays until then (closing a handle drops the process's locks on the file).
    const detail::HeldFile replaced(file);
    moveOver(target.path, file);
    target.finished();
    writeLock->close();
}

void setCompactionHook(std::function<void(CompactionStep)> hook) { compactionHook() = std::move(hook); }

namespace {

// What a backup carries of the catalogue it was made from: the CRC-32 of the catalogue file's full
// path (links followed), in the copy's application id, a header field the engine keeps for the
// application and never reads itself. Written into the copy before it replaces anything, the mark
// is part of the file it describes, so the two never disagree; never 0, which means "unmarked".
qint32 backupMark(const QString &file)
{
    const QByteArray path = QFile::encodeName(file);
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(path.constData()), uInt(path.size())));
    return qint32(crc == 0 ? 1 : crc);
}

// The mark of an existing backup file; 0 when it has none (made before backups were marked, or not
// a database at all).
qint32 markOfBackup(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(100);
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3", 16)))
        return 0;
    const auto *b = reinterpret_cast<const uchar *>(head.constData()) + 68;
    return qint32((quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]));
}

// Keeps the backup at `path` under a name of its own that tells when it was made
// ("data.mdb.2026-01-05_10-30-00.bak"), beside it. The old file keeps its place until the new
// backup replaces it (a second name first, where the file system has them), so no moment is
// without it. Returns the name it is kept under.
QString keepAside(const QString &path)
{
    const QFileInfo info(path);
    QString base = info.fileName();
    if (base.endsWith(QLatin1String(".bak"), Qt::CaseInsensitive))
        base.chop(4);
    base += QLatin1Char('.') + info.lastModified().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QString kept = info.absoluteDir().filePath(base + QStringLiteral(".bak"));
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = info.absoluteDir().filePath(base + QStringLiteral("-%1.bak").arg(n));
    const QByteArray from = QFile::encodeName(path), to = QFile::encodeName(kept);
    if (::link(from.constData(), to.constData()) != 0 && ::rename(from.constData(), to.constData()) != 0)
        throw Error(QStringLiteral("Could not keep the backup '%1' of another catalogue as '%2': %3")
                        .arg(path, kept, QString::fromLocal8Bit(std::strerror(errno))));
    return kept;
}

} // namespace

QString backupFile(const QString &sourcePath, const QString &destinationPath, OtherBackup other)
{
    std::unique_ptr<Connection> source = Connection::open(sourcePath);
    // One read transaction over the whole copy: another program's commit then waits for the copy
    // (as long as that program waits for a lock) instead of sending it back to its first page, which
    // a program that commits more often than the copy takes would do for ever.
    source->execute(QStringLiteral("BEGIN;"));
    source->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master;"));
    MadeFile target(destinationPath, ".tmp");
    sqlite3 *dest = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(target.path).constData(), &dest, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK) {
        const QString why = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QStringLiteral("out of memory");
        sqlite3_close_v2(dest);
        throw Error(QStringLiteral("Could not create the backup '%1': %2").arg(target.path, why));
    }
    // The new file is nobody's database until the rename: it needs no journal, and it is synced
    // once, whole, before the rename.
    sqlite3_exec(dest, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    sqlite3_backup *backup = sqlite3_backup_init(dest, "main", source->handle(), "main");
    if (!backup) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(dest));
        sqlite3_close_v2(dest);
        throw Error(QStringLiteral("Could not start the backup: %1").arg(why));
    }
    int rc;
    // Copies a bounded number of pages per step so that memory stays flat for any file size; a
    // writer elsewhere that holds the lock is waited for.
    do {
        rc = sqlite3_backup_step(backup, 1024);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            QThread::msleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    const int finalCode = sqlite3_errcode(dest);
    const QString why = QString::fromUtf8(sqlite3_errmsg(dest));
    // The copy holds the pages as they are, damage and all: it replaces the previous backup only
    // when it is sound, so a damaged catalogue never takes the last good copy with it.
    QString damage;
    const qint32 mark = backupMark(source->filePath());
    try {
        if (rc == SQLITE_DONE && finalCode == SQLITE_OK) {
            damage = quickCheck(dest);
            sqlite3_exec(dest, QStringLiteral("PRAGMA application_id=%1;").arg(mark).toUtf8().constData(), nullptr,
                         nullptr, nullptr);
        }
    } catch (const Error &) {
        sqlite3_close_v2(dest);
        throw;
    }
    sqlite3_close_v2(dest);
    if ((rc & 0xff) == SQLITE_FULL || (finalCode & 0xff) == SQLITE_FULL)
        throw Error(
            QStringLiteral("the disk that holds \"%1\" is full.").arg(QDir::toNativeSeparators(destinationPath)),
            SQLITE_FULL);
    if (rc != SQLITE_DONE || finalCode != SQLITE_OK)
        throw Error(QStringLiteral("The backup failed: %1")
                        .arg(rc == SQLITE_DONE ? why : QString::fromUtf8(sqlite3_errstr(rc))),
                    rc);
    if (!damage.isEmpty())
        throw Error(damage, SQLITE_CORRUPT);
    source->close();
    detail::syncToDisk(target.path);
    copyMode(source->filePath(), target.path);
    QString kept;
    if (other == OtherBackup::Keep && QFileInfo(destinationPath).isFile() && markOfBackup(destinationPath) != mark)
        kept = keepAside(destinationPath);
    renameOver(target.path, destinationPath);
    target.finished();
    return kept;
}

QString quickCheckFile(const QString &path)
{
    const QString file = existingFile(path);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw Error(QStringLiteral("Could not open the database '%1': %2").arg(path, why), rc & 0xff);
    }
    sqlite3_busy_timeout(db, 5000);
    QString problem;
    try {
        problem = quickCheck(db);
    } catch (const Error &) {
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
    return problem;
}

QStringList removeUnfinishedCopies(const QString &databasePath, const QString &backupFolder)
{
    QStringList failed;
    // Removes the files of a folder whose names match, with their journals, when no one holds them.
    const auto sweep = [&failed](const QString &folder, const QRegularExpression &pattern) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QRegularExpressionMatch match = pattern.match(name);
            if (!match.hasMatch())
                continue;
            const QString path = dir.filePath(match.captured(1));
            const bool journalOnly = !match.captured(2).isEmpty();
            if (journalOnly && QFileInfo::exists(path))
                continue; // goes with its file below
            bool held = false;
            const int lock = journalOnly ? -1 : lockFile(path, false, &held);
            if (held)
                continue; // a running compaction or backup is writing it
            for (const QString &doomed : {path + QStringLiteral("-journal"), path}) {
                if (QFileInfo(doomed).isSymLink() || QFileInfo::exists(doomed)) {
                    if (!QFile::remove(doomed))
                        failed << doomed;
                }
            }
            if (lock >= 0)
                ::close(lock);
        }
    };
    const QString file = detail::resolveFile(databasePath);
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        sweep(info.absolutePath(), QRegularExpression(QStringLiteral("^(%1\\.[A-Za-z0-9]{6}\\.compact)(-journal)?$")
                                                          .arg(QRegularExpression::escape(info.fileName()))));
    }
    if (!backupFolder.isEmpty())
        sweep(backupFolder, QRegularExpression(QStringLiteral("^(.+\\.bak\\.[A-Za-z0-9]{6}\\.tmp)(-journal)?$")));
    return failed;
}

} // namespace db

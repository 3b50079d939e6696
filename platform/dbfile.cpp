// Whole-file operations on a database: compaction and backup. Both write a complete new file
// beside the target, flush it to disk and only then rename it over the target, so a crash at any
// moment leaves either the old file or the new one, never a half-written one.
#include "platform/db.h"
#include "platform/dbinternal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace db {

namespace detail {

void syncToDisk(const QString &path, bool isFolder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (isFolder ? O_DIRECTORY : 0));
    if (fd < 0)
        throw Error(QStringLiteral("Could not open '%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        throw Error(QStringLiteral("Could not flush '%1' to disk: %2").arg(path, QString::fromLocal8Bit(std::strerror(err))));
}

} // namespace detail

namespace {

// Reserves an empty, uniquely named file in the folder of target; its name starts with the target's.
QString reserveBeside(const QString &target, const char *suffix)
{
    const QFileInfo info(target);
    QTemporaryFile file(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX") +
                                                    QLatin1String(suffix)));
    file.setAutoRemove(false);
    if (!file.open())
        throw Error(QStringLiteral("Could not create a file beside '%1': %2").arg(target, file.errorString()));
    file.close();
    return file.fileName();
}

// Gives the new file the permissions of the one it replaces (a new temporary file is private).
void copyMode(const QString &from, const QString &to)
{
    struct stat st {};
    if (::stat(QFile::encodeName(from).constData(), &st) == 0)
        ::chmod(QFile::encodeName(to).constData(), st.st_mode & 07777);
}

void renameOver(const QString &from, const QString &to)
{
    // Freeing the replaced file's blocks can take a noticeable time for a large file. Holding it
    // open across the rename and letting it go on another thread keeps that off the caller's path.
    const int old = ::open(QFile::encodeName(to).constData(), O_RDONLY | O_CLOEXEC);
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        const int err = errno;
        if (old >= 0)
            ::close(old);
        throw Error(QStringLiteral("Could not replace '%1': %2").arg(to, QString::fromLocal8Bit(std::strerror(err))));
    }
    if (old >= 0)
        std::thread([old] { ::close(old); }).detach();
    detail::syncToDisk(QFileInfo(to).absolutePath(), true);
}

// Removes a file this module made, when a step after its creation failed.
struct MadeFile {
    QString path;
    ~MadeFile()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

void compactFile(const QString &path)
{
    std::unique_ptr<Connection> source = Connection::open(path);
    MadeFile target{reserveBeside(path, ".compact")};
    // The new file inherits this connection's sync setting. It is synced once, whole, below,
    // before it can replace anything, so syncing it along the way would only cost time.
    source->execute(QStringLiteral("PRAGMA synchronous=OFF;"));
    source->execute(QStringLiteral("VACUUM INTO ?;"), {target.path});
    source->close();
    detail::syncToDisk(target.path);
    copyMode(path, target.path);
    renameOver(target.path, path);
    target.path.clear();
}

void backupFile(const QString &sourcePath, const QString &destinationPath)
{
    std::unique_ptr<Connection> source = Connection::open(sourcePath);
    MadeFile target{reserveBeside(destinationPath, ".tmp")};
    sqlite3 *dest = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(target.path).constData(), &dest, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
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
    sqlite3_close_v2(dest);
    if (rc != SQLITE_DONE || finalCode != SQLITE_OK)
        throw Error(QStringLiteral("The backup failed: %1").arg(rc == SQLITE_DONE ? why : QString::fromUtf8(sqlite3_errstr(rc))), rc);
    source->close();
    detail::syncToDisk(target.path);
    copyMode(sourcePath, target.path);
    renameOver(target.path, destinationPath);
    target.path.clear();
}

} // namespace db

#include "updater/UpdateInstaller.h"

#include "platform/vberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kBackupFolder = QStringLiteral(".patchwell-backup");
// The list of what a swap does, one line per file: "replaced<TAB>name" or "new<TAB>name".
const QString kSwapList = QStringLiteral("swap.lst");

QByteArray native(const QString &path) { return QFile::encodeName(path); }

void syncPath(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

// Removes a folder this module made and what lies directly in it; a link of that name is
// removed itself, never followed.
void removeOwnFolder(const QString &path)
{
    struct stat st {};
    if (::lstat(native(path).constData(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(native(path).constData());
        return;
    }
    const QStringList entries =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QString child = QDir(path).filePath(entry);
        struct stat cs {};
        if (::lstat(native(child).constData(), &cs) == 0 && S_ISDIR(cs.st_mode))
            removeOwnFolder(child);
        else
            ::unlink(native(child).constData());
    }
    ::rmdir(native(path).constData());
}

void writeSwapList(const QString &path, const QByteArray &text)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        raiseFileSystemError(errno, false);
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            raiseFileSystemError(error);
        }
        done += n;
    }
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!synced)
        raiseFileSystemError(error);
}

// Undoes a swap described by the backup folder's list, then removes the backup folder.
void restoreBackup(const QString &folder)
{
    const QString backup = QDir(folder).filePath(kBackupFolder);
    struct stat st {};
    if (::lstat(native(backup).constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        QFile list(QDir(backup).filePath(kSwapList));
        // Without its list no file had moved yet: the backup only goes.
        if (list.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : list.readAll().split('\n')) {
                const qsizetype tab = line.indexOf('\t');
                const QString name = QString::fromUtf8(line.mid(tab + 1));
                if (tab < 0 || !isPlainName(name))
                    continue;
                const QString target = QDir(folder).filePath(name);
                if (line.left(tab) == "replaced")
                    ::rename(native(QDir(backup).filePath(name)).constData(), native(target).constData());
                else if (line.left(tab) == "new")
                    ::unlink(native(target).constData());
            }
            syncPath(folder);
        }
    }
    removeOwnFolder(backup);
}
} // namespace

void InstallStagedFiles(const QString &folder, const QList<StagedFile> &files)
{
    restoreBackup(folder);
    const QDir dir(folder);
    const QString backup = dir.filePath(kBackupFolder);

    // The new files get their modes and reach the disk before anything is replaced.
    for (const StagedFile &f : files) {
        if (!isPlainName(f.name))
            raiseError(75);
        struct stat old {};
        const bool replaces = ::lstat(native(dir.filePath(f.name)).constData(), &old) == 0 && S_ISREG(old.st_mode);
        const mode_t mode = replaces ? (old.st_mode & 0777) : (f.executable ? 0755 : 0644);
        const int fd = ::open(native(f.staged).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            raiseFileSystemError(errno);
        const bool ok = ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
        const int error = errno;
        ::close(fd);
        if (!ok)
            raiseFileSystemError(error);
    }

    // What is replaced is kept, and the list of the swap written, before the first rename.
    if (::mkdir(native(backup).constData(), 0700) != 0)
        raiseFileSystemError(errno, false);
    QByteArray list;
    try {
        for (const StagedFile &f : files) {
            struct stat st {};
            const QString target = dir.filePath(f.name);
            if (::lstat(native(target).constData(), &st) == 0) {
                if (::link(native(target).constData(), native(QDir(backup).filePath(f.name)).constData()) != 0)
                    raiseFileSystemError(errno);
                list += "replaced\t" + f.name.toUtf8() + '\n';
            } else {
                list += "new\t" + f.name.toUtf8() + '\n';
            }
        }
        writeSwapList(QDir(backup).filePath(kSwapList), list);
        syncPath(backup);
        syncPath(folder);
    } catch (const VbError &) {
        removeOwnFolder(backup);
        throw;
    }

    for (const StagedFile &f : files) {
        if (::rename(native(f.staged).constData(), native(dir.filePath(f.name)).constData()) != 0) {
            const int error = errno;
            restoreBackup(folder);
            raiseFileSystemError(error);
        }
    }
    syncPath(folder);
    // The swap is complete once its list is gone.
    ::unlink(native(QDir(backup).filePath(kSwapList)).constData());
    syncPath(backup);
    removeOwnFolder(backup);
}

void RecoverInterruptedInstall(const QString &folder)
{
    restoreBackup(folder);
    const QDir dir(folder);
    const QStringList stale = dir.entryList({QString::fromLatin1(kStagingPrefix) + QLatin1Char('*')},
                                            QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : stale)
        removeOwnFolder(dir.filePath(name));
}

#include "updater/UpdateInstaller.h"

#include "platform/vberror.h"
#include "updater/ReleaseFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
const QString kBackupFolder = QStringLiteral(".patchwell-backup");
// The list of what a swap does, one line per file: "replaced<TAB>name" or "new<TAB>name".
const QString kSwapList = QStringLiteral("swap.lst");

QByteArray native(const QString &path) { return QFile::encodeName(path); }

QString errnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Raises a file failure whose description names the file and the reason.
[[noreturn]] void raiseFor(const QString &name, int code, const QString &what)
{
    long number = vberr::PathFileAccessError;
    try {
        raiseFileSystemError(code);
    } catch (const VbError &e) {
        number = e.number();
    }
    raiseError(number, what.arg(name) + QStringLiteral(" (") + errnoText(code) + QStringLiteral(")"));
}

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

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The SHA-256 digest (lower-case hex) of everything an open file holds, read from its start.
QByteArray digestOf(int fd, int *error)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[1 << 16];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errno;
            return QByteArray();
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer, n));
        offset += n;
    }
    return hash.result().toHex();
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
        raiseFor(path, errno, QStringLiteral("The list of the swap %1 cannot be made"));
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            raiseFor(path, error, QStringLiteral("The list of the swap %1 cannot be written"));
        }
        done += n;
    }
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!synced)
        raiseFor(path, error, QStringLiteral("The list of the swap %1 cannot be written"));
}

// Undoes a swap described by the backup folder's list, then removes the backup folder. When a
// file cannot be put back, the backup stays for the next try and the result says which and why.
QString restoreBackup(const QString &folder)
{
    const QString backup = QDir(folder).filePath(kBackupFolder);
    struct stat st {};
    if (::lstat(native(backup).constData(), &st) != 0)
        return QString();
    if (S_ISDIR(st.st_mode)) {
        const QString listPath = QDir(backup).filePath(kSwapList);
        QFile list(listPath);
        // Without its list no file had moved yet: the backup only goes.
        if (list.open(QIODevice::ReadOnly)) {
            QString failure;
            for (const QByteArray &line : list.readAll().split('\n')) {
                const qsizetype tab = line.indexOf('\t');
                const QString name = QString::fromUtf8(line.mid(tab + 1));
                if (tab < 0 || !isPlainName(name))
                    continue;
                const QString target = QDir(folder).filePath(name);
                if (line.left(tab) == "replaced") {
                    const QString kept = QDir(backup).filePath(name);
                    struct stat ks {};
                    // Put back already (a former try): nothing is left to move.
                    if (::lstat(native(kept).constData(), &ks) != 0 && errno == ENOENT)
                        continue;
                    if (::rename(native(kept).constData(), native(target).constData()) != 0 && failure.isEmpty())
                        failure = QStringLiteral("%1 (%2)").arg(name, errnoText(errno));
                } else if (line.left(tab) == "new") {
                    if (::unlink(native(target).constData()) != 0 && errno != ENOENT && failure.isEmpty())
                        failure = QStringLiteral("%1 (%2)").arg(name, errnoText(errno));
                }
            }
            syncPath(folder);
            if (!failure.isEmpty())
                return failure;
        } else if (QFileInfo::exists(listPath)) {
            return QStringLiteral("%1 (%2)").arg(listPath, list.errorString());
        }
    }
    removeOwnFolder(backup);
    return QString();
}

std::function<void()> &swapCheckpoint()
{
    static std::function<void()> checkpoint;
    return checkpoint;
}

// One staged file, held open from its check to its rename.
struct HeldFile {
    int fd = -1;
    struct stat st {};
};
} // namespace

void InstallStagedFiles(const QString &folder, const QList<StagedFile> &files)
{
    if (const QString failure = restoreBackup(folder); !failure.isEmpty())
        raiseError(vberr::PathFileAccessError, QStringLiteral("An earlier update cannot be undone: ") + failure);
    const QDir dir(folder);
    const QString backup = dir.filePath(kBackupFolder);

    std::vector<HeldFile> held(size_t(files.size()));
    const auto closeAll = qScopeGuard([&held] {
        for (HeldFile &h : held)
            if (h.fd >= 0)
                ::close(h.fd);
    });

    // Each staged file is opened once and its digest taken from that open file: these bytes,
    // and no file put under the staged name later, are what is installed. The new files get
    // their modes and reach the disk before anything is replaced.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const StagedFile &f = files[i];
        if (!isPlainName(f.name))
            raiseError(vberr::PathFileAccessError, QStringLiteral("%1 is not a plain file name").arg(f.name));
        HeldFile &h = held[size_t(i)];
        h.fd = ::open(native(f.staged).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (h.fd < 0)
            raiseFor(f.name, errno, QStringLiteral("The downloaded file %1 cannot be opened"));
        if (::fstat(h.fd, &h.st) != 0 || !S_ISREG(h.st.st_mode))
            raiseError(vberr::PathFileAccessError, QStringLiteral("The downloaded file %1 is not a file").arg(f.name));
        int error = 0;
        const QByteArray digest = digestOf(h.fd, &error);
        if (error)
            raiseFor(f.name, error, QStringLiteral("The downloaded file %1 cannot be read"));
        if (digest != f.sha256)
            throw InstallRefused(QStringLiteral("the downloaded file %1 changed after its SHA-256 digest was checked").arg(f.name));
        struct stat old {};
        const bool replaces = ::lstat(native(dir.filePath(f.name)).constData(), &old) == 0 && S_ISREG(old.st_mode);
        const mode_t mode = replaces ? (old.st_mode & 0777) : mode_t(NewFileMode(f.name));
        if (::fchmod(h.fd, mode) != 0 || ::fsync(h.fd) != 0)
            raiseFor(f.name, errno, QStringLiteral("The downloaded file %1 cannot be made ready"));
    }

    if (swapCheckpoint())
        swapCheckpoint()();

    // What is replaced is kept, and the list of the swap written, before the first rename.
    if (::mkdir(native(backup).constData(), 0700) != 0)
        raiseFor(backup, errno, QStringLiteral("The backup folder %1 cannot be made"));
    QByteArray list;
    try {
        for (const StagedFile &f : files) {
            struct stat st {};
            const QString target = dir.filePath(f.name);
            if (::lstat(native(target).constData(), &st) == 0) {
                if (::link(native(target).constData(), native(QDir(backup).filePath(f.name)).constData()) != 0)
                    raiseFor(f.name, errno, QStringLiteral("The installed file %1 cannot be kept for a return"));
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

    // Puts back what moved; the error thrown goes on unless that fails too.
    const auto undo = [&folder](const VbError &e) {
        const QString failure = restoreBackup(folder);
        if (!failure.isEmpty())
            raiseError(e.number(), e.description() + QStringLiteral("; the files already moved cannot be put back: ")
                                       + failure);
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        const StagedFile &f = files[i];
        const HeldFile &h = held[size_t(i)];
        const QString target = dir.filePath(f.name);
        try {
            struct stat now {};
            if (::lstat(native(f.staged).constData(), &now) != 0 || !sameFile(now, h.st))
                throw InstallRefused(
                    QStringLiteral("the downloaded file %1 was replaced after its SHA-256 digest was checked").arg(f.name));
            if (::rename(native(f.staged).constData(), native(target).constData()) != 0)
                raiseFor(f.name, errno, QStringLiteral("The new %1 cannot take its place"));
            // The name now holds the very file that was checked, or the swap goes back.
            if (::lstat(native(target).constData(), &now) != 0 || !sameFile(now, h.st))
                throw InstallRefused(
                    QStringLiteral("the downloaded file %1 was replaced after its SHA-256 digest was checked").arg(f.name));
        } catch (const VbError &e) {
            undo(e);
            throw;
        }
    }
    syncPath(folder);
    // The swap is complete once its list is gone.
    ::unlink(native(QDir(backup).filePath(kSwapList)).constData());
    syncPath(backup);
    removeOwnFolder(backup);
}

bool RecoverInterruptedInstall(const QString &folder, QString *error)
{
    const QString failure = restoreBackup(folder);
    if (error)
        *error = failure;
    if (!failure.isEmpty())
        return false;
    const QDir dir(folder);
    const QStringList stale = dir.entryList({QString::fromLatin1(kStagingPrefix) + QLatin1Char('*')},
                                            QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : stale)
        removeOwnFolder(dir.filePath(name));
    return true;
}

void SetSwapCheckpointForTesting(std::function<void()> checkpoint)
{
    swapCheckpoint() = std::move(checkpoint);
}

bool InterruptedInstallPending(const QString &folder)
{
    struct stat st {};
    return ::lstat(native(QDir(folder).filePath(kBackupFolder)).constData(), &st) == 0;
}

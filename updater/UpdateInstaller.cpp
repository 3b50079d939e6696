#include "updater/UpdateInstaller.h"

#include "platform/vberror.h"
#include "updater/ReleaseFiles.h"
#include "updater/SwapList.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
const QString kBackupFolder = QStringLiteral(".patchwell-backup");
// The list of a swap under way: a later start undoes what it names.
const QString kSwapList = QStringLiteral("swap.lst");
// The same list once the swap is complete: what it kept may go.
const QString kSwappedList = QStringLiteral("swapped.lst");
// Far more than any list of a release's files takes.
constexpr qint64 kSwapListBytes = 1 << 20;

QByteArray native(const QString &path) { return QFile::encodeName(path); }

QString errnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

QString failureText(const QString &name, int code) { return QStringLiteral("%1 (%2)").arg(name, errnoText(code)); }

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

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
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

void writeSwapList(const HeldFolder &backup, const QByteArray &text)
{
    const QString path = backup.filePath(kSwapList);
    const int fd = backup.openFile(kSwapList, O_WRONLY | O_CREAT | O_EXCL, 0600);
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

enum class ListState { Missing, Whole, NotWhole };

// Reads a list of the backup folder, without following a link. Whole only when every byte is as
// a swap writes it and every name is one an update may replace.
ListState readList(const HeldFolder &backup, const QString &name, const QString &folder, QList<SwapEntry> *entries)
{
    entries->clear();
    struct stat st {};
    const int state = backup.statEntry(name, &st);
    if (state == ENOENT)
        return ListState::Missing;
    QByteArray text;
    if (state != 0 || !backup.readFile(name, kSwapListBytes, &text) || !ParseSwapList(text, entries))
        return ListState::NotWhole;
    for (const SwapEntry &e : *entries) {
        if (!RefusedReleaseName(e.name, folder).isEmpty()) {
            entries->clear();
            return ListState::NotWhole;
        }
    }
    return ListState::Whole;
}

// Puts back one file of a swap: "" when done (or nothing was left to do), else which and why.
// A name too long to exist counts as absent.
QString undoEntry(const HeldFolder &program, const HeldFolder &backup, const SwapEntry &e)
{
    struct stat now {};
    const int there = program.statEntry(e.name, &now);
    if (there != 0 && there != ENOENT && there != ENAMETOOLONG)
        return failureText(e.name, there);
    const bool holdsNew = there == 0 && quint64(now.st_dev) == e.device && quint64(now.st_ino) == e.inode;
    if (e.isNew) {
        // Only the very file the swap put there goes.
        if (!holdsNew)
            return QString();
        const int removed = program.removeFile(e.name);
        return removed == 0 || removed == ENOENT ? QString() : failureText(e.name, removed);
    }
    struct stat kept {};
    const int keptState = backup.statEntry(e.name, &kept);
    // Put back already (a former try).
    if (keptState == ENOENT || keptState == ENAMETOOLONG)
        return QString();
    if (keptState != 0)
        return failureText(e.name, keptState);
    // A folder is nothing a swap keeps; the name still holding the kept file means the swap never
    // reached it.
    if (S_ISDIR(kept.st_mode) || (there == 0 && SameFile(now, kept)))
        return QString();
    if (::renameat(backup.fd(), native(e.name).constData(), program.fd(), native(e.name).constData()) != 0)
        return failureText(e.name, errno);
    return QString();
}

// Moves the backup folder to a new visible name of the program folder; that name, or "" when it
// cannot be moved.
QString setAside(const HeldFolder &program, const HeldFolder &backup)
{
    if (!backup.nameHoldsIt())
        return QString();
    const QString base = QStringLiteral("Update leftovers ")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    for (int n = 1; n < 100; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
        struct stat st {};
        if (program.statEntry(name, &st) != ENOENT)
            continue;
        // Never over anything that is there.
        if (::renameat2(program.fd(), native(kBackupFolder).constData(), program.fd(), native(name).constData(),
                        RENAME_NOREPLACE)
            == 0)
            return name;
        if (errno == EINVAL
            && ::renameat(program.fd(), native(kBackupFolder).constData(), program.fd(), native(name).constData()) == 0)
            return name;
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

// Finishes or undoes the swap the backup folder describes, then clears the folder: a whole list
// of a swap under way is undone; a whole list of a complete swap lets the files it kept go. Any
// other entry goes only when it is a second name of the installed file of that name (nothing is
// lost); whatever is left stays, with the folder set aside under a visible name.
RecoveryReport settle(const HeldFolder &program, HeldFolder &backup, const QString &folder)
{
    RecoveryReport report;
    QList<SwapEntry> entries;
    const ListState swap = readList(backup, kSwapList, folder, &entries);
    QSet<QString> accounted;
    if (swap == ListState::Whole) {
        for (const SwapEntry &e : entries) {
            const QString failure = undoEntry(program, backup, e);
            if (report.failure.isEmpty())
                report.failure = failure;
        }
        program.sync();
        if (!report.failure.isEmpty())
            return report;
    } else if (swap == ListState::Missing) {
        QList<SwapEntry> swapped;
        if (readList(backup, kSwappedList, folder, &swapped) == ListState::Whole) {
            for (const SwapEntry &e : swapped)
                if (!e.isNew)
                    accounted.insert(e.name);
        } else {
            report.listDamaged = true;
        }
    } else {
        report.listDamaged = true;
    }

    // The lists go last, so a start cut off in the middle of this finds them again.
    QStringList left;
    for (const QString &name : backup.entryNames()) {
        if (name == kSwapList || name == kSwappedList)
            continue;
        struct stat kept {
        }, installed{};
        if (backup.statEntry(name, &kept) != 0)
            continue;
        const bool secondName =
            !S_ISDIR(kept.st_mode) && program.statEntry(name, &installed) == 0 && SameFile(kept, installed);
        if (!S_ISDIR(kept.st_mode) && (accounted.contains(name) || secondName) && backup.removeFile(name) == 0)
            continue;
        left << name;
    }
    backup.sync();
    if (left.isEmpty()) {
        backup.removeFile(kSwapList);
        backup.removeFile(kSwappedList);
        backup.sync();
        if (backup.nameHoldsIt() && ::unlinkat(program.fd(), native(kBackupFolder).constData(), AT_REMOVEDIR) == 0) {
            program.sync();
            backup.close();
            return report;
        }
        // An empty folder that cannot go now is tried again at the next start.
        left = backup.entryNames();
        if (left.isEmpty()) {
            backup.close();
            return report;
        }
    }
    left.sort();
    const QString aside = setAside(program, backup);
    program.sync();
    report.leftFolder = aside.isEmpty() ? backup.path() : program.filePath(aside);
    report.leftFiles = left;
    backup.close();
    return report;
}

// Settles whatever is at the backup folder's name.
RecoveryReport settleBackup(const HeldFolder &program, const QString &folder)
{
    RecoveryReport report;
    struct stat st {};
    const int state = program.statEntry(kBackupFolder, &st);
    if (state == ENOENT)
        return report;
    if (state != 0) {
        report.failure = failureText(program.filePath(kBackupFolder), state);
        return report;
    }
    int error = 0;
    HeldFolder backup = S_ISDIR(st.st_mode) ? HeldFolder::openIn(program, kBackupFolder, &error) : HeldFolder();
    if (backup.isValid())
        return settle(program, backup, folder);
    // A link or a file at the backup folder's name holds nothing of an update: the name goes,
    // never what it points to.
    if (!S_ISDIR(st.st_mode) || error == ELOOP || error == ENOTDIR) {
        program.removeFile(kBackupFolder);
        return report;
    }
    report.failure = failureText(program.filePath(kBackupFolder), error);
    return report;
}

// One staged file, held open from its check to its rename.
struct HeldFile {
    int fd = -1;
    struct stat st {};
};
} // namespace

void InstallStagedFiles(const QString &folder, const HeldFolder &staging, const QList<StagedFile> &files,
                        const std::function<void()> &beforeSwap)
{
    int error = 0;
    const HeldFolder program = HeldFolder::open(folder, &error);
    if (!program.isValid())
        raiseFor(folder, error, QStringLiteral("The program folder %1 cannot be opened"));
    if (const RecoveryReport earlier = settleBackup(program, folder); !earlier.failure.isEmpty())
        raiseError(vberr::PathFileAccessError,
                   QStringLiteral("An earlier update cannot be undone: ") + earlier.failure);
    if (!staging.nameHoldsIt())
        throw InstallRefused(QStringLiteral("the staging folder %1 was replaced while the update ran")
                                 .arg(QDir::toNativeSeparators(staging.path())));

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
        h.fd = staging.openFile(f.staged, O_RDONLY);
        if (h.fd < 0)
            raiseFor(f.name, errno, QStringLiteral("The downloaded file %1 cannot be opened"));
        if (::fstat(h.fd, &h.st) != 0 || !S_ISREG(h.st.st_mode))
            raiseError(vberr::PathFileAccessError, QStringLiteral("The downloaded file %1 is not a file").arg(f.name));
        int readError = 0;
        const QByteArray digest = digestOf(h.fd, &readError);
        if (readError)
            raiseFor(f.name, readError, QStringLiteral("The downloaded file %1 cannot be read"));
        if (digest != f.sha256)
            throw InstallRefused(
                QStringLiteral("the downloaded file %1 changed after its SHA-256 digest was checked").arg(f.name));
        struct stat old {};
        const bool replaces = program.statEntry(f.name, &old) == 0 && S_ISREG(old.st_mode);
        const mode_t mode = replaces ? (old.st_mode & 0777) : mode_t(NewFileMode(f.name));
        if (::fchmod(h.fd, mode) != 0 || ::fsync(h.fd) != 0)
            raiseFor(f.name, errno, QStringLiteral("The downloaded file %1 cannot be made ready"));
    }

    if (beforeSwap)
        beforeSwap();

    // What is replaced is kept, and the list of the swap written, before the first rename.
    HeldFolder backup = HeldFolder::makeIn(program, kBackupFolder, &error);
    if (!backup.isValid())
        raiseFor(program.filePath(kBackupFolder), error, QStringLiteral("The backup folder %1 cannot be made"));
    try {
        QList<SwapEntry> list;
        for (qsizetype i = 0; i < files.size(); ++i) {
            const StagedFile &f = files[i];
            const HeldFile &h = held[size_t(i)];
            struct stat st {};
            const int state = program.statEntry(f.name, &st);
            if (state == 0) {
                if (::linkat(program.fd(), native(f.name).constData(), backup.fd(), native(f.name).constData(), 0) != 0)
                    raiseFor(f.name, errno, QStringLiteral("The installed file %1 cannot be kept for a return"));
            } else if (state != ENOENT) {
                raiseFor(f.name, state, QStringLiteral("The installed file %1 cannot be examined"));
            }
            list.append({state != 0, quint64(h.st.st_dev), quint64(h.st.st_ino), f.name});
        }
        writeSwapList(backup, SwapListText(list));
        backup.sync();
        program.sync();
    } catch (const VbError &) {
        // Nothing has moved yet: every file kept is a second name of an installed one.
        settle(program, backup, folder);
        throw;
    }

    // Puts back what moved; the error thrown goes on unless that fails too.
    const auto undo = [&](const VbError &e) {
        const RecoveryReport back = settle(program, backup, folder);
        if (!back.failure.isEmpty())
            raiseError(e.number(), e.description() + QStringLiteral("; the files already moved cannot be put back: ")
                                       + back.failure);
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        const StagedFile &f = files[i];
        const HeldFile &h = held[size_t(i)];
        try {
            struct stat now {};
            if (staging.statEntry(f.staged, &now) != 0 || !SameFile(now, h.st))
                throw InstallRefused(
                    QStringLiteral("the downloaded file %1 was replaced after its SHA-256 digest was checked")
                        .arg(f.name));
            if (::renameat(staging.fd(), native(f.staged).constData(), program.fd(), native(f.name).constData()) != 0)
                raiseFor(f.name, errno, QStringLiteral("The new %1 cannot take its place"));
            // The name now holds the very file that was checked, or the swap goes back.
            if (program.statEntry(f.name, &now) != 0 || !SameFile(now, h.st))
                throw InstallRefused(
                    QStringLiteral("the downloaded file %1 was replaced after its SHA-256 digest was checked")
                        .arg(f.name));
        } catch (const VbError &e) {
            undo(e);
            throw;
        }
    }
    program.sync();
    // The swap is complete once its list says so.
    if (::renameat(backup.fd(), native(kSwapList).constData(), backup.fd(), native(kSwappedList).constData()) != 0) {
        const int code = errno;
        try {
            raiseFor(backup.filePath(kSwapList), code, QStringLiteral("The list of the swap %1 cannot be closed"));
        } catch (const VbError &e) {
            undo(e);
            throw;
        }
    }
    backup.sync();
    settle(program, backup, folder);
}

RecoveryReport RecoverInterruptedInstall(const QString &folder)
{
    int error = 0;
    const HeldFolder program = HeldFolder::open(folder, &error);
    if (!program.isValid()) {
        RecoveryReport report;
        report.failure = failureText(folder, error);
        return report;
    }
    RecoveryReport report = settleBackup(program, folder);
    if (!report.failure.isEmpty())
        return report;
    // Staging folders of ended processes; a link at such a name is not followed.
    for (const QString &name : program.entryNames()) {
        if (!name.startsWith(QLatin1String(kStagingPrefix)))
            continue;
        HeldFolder staging = HeldFolder::openIn(program, name);
        if (staging.isValid())
            staging.remove();
    }
    return report;
}

QString LeftoversNotice(const RecoveryReport &report)
{
    if (report.leftFiles.isEmpty())
        return QString();
    const QString where = QDir::toNativeSeparators(report.leftFolder);
    const QString names = report.leftFiles.join(QStringLiteral(", "));
    if (report.listDamaged)
        return QStringLiteral("An update of Kalvet was cut off, and the list of the files it swapped is missing or "
                              "damaged, so they were not put back. The files it kept from the version before it are "
                              "now in \"%1\": %2.\r\n\r\nIf Kalvet does not work as before, copy them into the program "
                              "folder, replacing the files there, or install Kalvet again.")
            .arg(where, names);
    return QStringLiteral("An update of Kalvet left files in its backup folder that it did not keep there itself. "
                          "They were not deleted and are now in \"%1\": %2.")
        .arg(where, names);
}

bool InterruptedInstallPending(const QString &folder)
{
    struct stat st {};
    return ::lstat(native(QDir(folder).filePath(kBackupFolder)).constData(), &st) == 0;
}

/*
 * Guards the program folder with a non-blocking flock and, under that guard, undoes a cut-off
 * update at program start. FinishInterruptedUpdate first looks for something at the backup
 * folder's name, then takes the lock, and only then runs the recovery, whose report it turns into
 * the user's message. The lock lives as long as the UpdateLock object that holds its descriptor.
 */
#include "updater/UpdateLock.h"

#include "updater/UpdateInstaller.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

UpdateLock::UpdateLock(const QString &folder) : m_path(QDir(folder).filePath(QStringLiteral(".patchwell.lock"))) {}

UpdateLock::~UpdateLock()
{
    // Closing the descriptor drops the lock. The file stays, since unlinking it could let two
    // processes lock different files under one name.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool UpdateLock::tryLock(QString *error)
{
    if (m_fd >= 0)
        return true;
    // O_CLOEXEC keeps a program executed from this process from inheriting the descriptor, and the
    // lock with it.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("the lock file %1 cannot be made (%2)")
                         .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may overwrite errno.
        const int code = errno;
        ::close(fd);
        if (error)
            *error = code == EWOULDBLOCK ? QStringLiteral("KalvetPatchwell is running")
                                         : QString::fromLocal8Bit(std::strerror(code));
        return false;
    }
    m_fd = fd;
    return true;
}

bool FinishInterruptedUpdate(const QString &folder, QString *message)
{
    if (message)
        message->clear();
    if (!InterruptedInstallPending(folder))
        return true;
    // Held until this function returns, so the recovery cannot overlap an installer holding the
    // same lock.
    UpdateLock lock(folder);
    QString why;
    if (!lock.tryLock(&why)) {
        if (message)
            *message = QStringLiteral("KalvetPatchwell is installing an update of Kalvet in %1 (%2).\r\n\r\n"
                                      "Wait until KalvetPatchwell shows that the update is complete, close it, "
                                      "and start Kalvet again.")
                           .arg(QDir::toNativeSeparators(folder), why);
        return false;
    }
    const RecoveryReport report = RecoverInterruptedInstall(folder);
    if (!report.failure.isEmpty()) {
        if (message)
            *message = QStringLiteral("An update of Kalvet was cut off, and the files of the version installed "
                                      "before it cannot be put back: %1.\r\n\r\n"
                                      "Make the program folder %2 and the files in it writable for you, then start "
                                      "Kalvet again; it will finish putting them back.")
                           .arg(report.failure, QDir::toNativeSeparators(folder));
        return false;
    }
    if (message)
        *message = LeftoversNotice(report);
    return true;
}

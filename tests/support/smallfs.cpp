/*
 * Mounts file systems for the length of an object's life: the constructor tries the mount and
 * notes success or the system's error text, and the destructor unmounts only what was mounted.
 */
#include "support/smallfs.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallFileSystem::SmallFileSystem(const QString &folder, qint64 bytes) : m_folder(folder)
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    // The size option caps the tmpfs in bytes: 65536 gives "size=65536,mode=0755".
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        == 0)
        m_mounted = true;
    else
        m_reason = QStringLiteral("a small file system cannot be mounted here (%1)")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallFileSystem::~SmallFileSystem()
{
    // MNT_DETACH takes the mount out of the tree at once even while files on it are still open,
    // where a plain unmount would fail as busy.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void SmallFileSystem::fill(const QString &name)
{
    const int fd = ::open(QFile::encodeName(QDir(m_folder).filePath(name)).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'f');
    // Ends when write returns 0 or -1; a short write counts as progress, and the single bytes
    // below then use up what a 4096-byte block could not.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // The last partial block too.
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
}

void SmallFileSystem::unfill(const QString &name) { QFile::remove(QDir(m_folder).filePath(name)); }

BindMount::BindMount(const QString &source, const QString &target) : m_target(target)
{
    if (::mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(), nullptr, MS_BIND, nullptr)
        == 0)
        m_mounted = true;
    else
        m_reason =
            QStringLiteral("a file cannot be mounted here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

BindMount::~BindMount()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_target).constData(), MNT_DETACH);
}

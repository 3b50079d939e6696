#include "updater/TransferFile.h"

#include "platform/vberror.h"
#include "platform/writeback.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Bytes gathered before one write to the file.
constexpr qsizetype kBufferBytes = 256 * 1024;
// Every this many bytes the written part is sent on its way to disk, so that whoever makes the
// file durable later (an installer, before it swaps files in) waits for little.
constexpr qint64 kWritebackBytes = 1 << 20;
// Suffix of the transfer file written beside the destination until the body is complete.
const QString kTransferSuffix = QStringLiteral(".part");

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

} // namespace

TransferFile::~TransferFile()
{
    if (!m_committed)
        discard();
}

QString TransferFile::pathFor(const QString &destination) { return destination + kTransferSuffix; }

void TransferFile::create(const QString &destination)
{
    const qsizetype slash = destination.lastIndexOf(QLatin1Char('/'));
    const QString folderPath = slash < 0    ? QStringLiteral(".")
                               : slash == 0 ? QStringLiteral("/")
                                            : destination.left(slash);
    const QString name = destination.mid(slash + 1);
    int error = 0;
    const HeldFolder folder = HeldFolder::open(folderPath, &error);
    if (!folder.isValid())
        raiseFileSystemError(error, false);
    create(folder, name);
}

void TransferFile::create(const HeldFolder &folder, const QString &name)
{
    discard();
    m_committed = false;
    m_written = m_writtenBack = 0;
    m_buffer.clear();
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        raiseError(vberr::PathFileAccessError);
    m_folder = folder.duplicate();
    if (!m_folder.isValid())
        raiseFileSystemError(errno, false);
    m_name = name;
    m_partName = pathFor(name);
    // A leftover of an earlier attempt goes; a link is removed itself, never followed.
    if (const int removed = m_folder.removeFile(m_partName); removed != 0 && removed != ENOENT)
        raiseFileSystemError(removed, false);
    const int fd = m_folder.openFile(m_partName, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        raiseFileSystemError(errno, false);
    m_fd = fd;
    m_path = m_folder.filePath(m_partName);
    m_buffer.reserve(kBufferBytes);
}

void TransferFile::append(const char *data, qint64 size)
{
    if (m_fd < 0)
        raiseError(vberr::PathFileAccessError);
    m_buffer.append(data, qsizetype(size));
    if (m_buffer.size() >= kBufferBytes)
        writeOut();
}

void TransferFile::writeOut()
{
    const char *p = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            m_buffer.clear();
            raiseFileSystemError(error);
        }
        p += n;
        left -= n;
        m_written += n;
    }
    m_buffer.resize(0);
    if (m_written - m_writtenBack >= kWritebackBytes) {
        StartWriteback(m_fd, m_writtenBack, m_written - m_writtenBack);
        m_writtenBack = m_written;
    }
}

void TransferFile::finish()
{
    if (m_fd < 0)
        raiseError(vberr::PathFileAccessError);
    writeOut();
}

void TransferFile::commit()
{
    if (m_fd < 0)
        raiseError(vberr::PathFileAccessError);
    // The name must still hold the file made here: nothing put in its place is ever moved.
    if (!nameHoldsMine())
        raiseError(vberr::PathFileAccessError);
    // A replaced program keeps its mode, execute bits included.
    struct stat old {};
    if (m_folder.statEntry(m_name, &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_fd, old.st_mode & 0777);
    if (::renameat(m_folder.fd(), encoded(m_partName).constData(), m_folder.fd(), encoded(m_name).constData()) != 0)
        raiseFileSystemError(errno);
    m_committed = true;
    close();
    m_folder.close();
}

void TransferFile::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool TransferFile::nameHoldsMine() const
{
    struct stat mine {
    }, named{};
    return m_fd >= 0 && !m_partName.isEmpty() && ::fstat(m_fd, &mine) == 0
           && m_folder.statEntry(m_partName, &named) == 0 && S_ISREG(named.st_mode) && SameFile(mine, named);
}

void TransferFile::discard()
{
    unlinkName();
    close();
    m_folder.close();
    m_path.clear();
    m_partName.clear();
    m_buffer.clear();
}

void TransferFile::unlinkName()
{
    if (!m_committed && nameHoldsMine())
        m_folder.removeFile(m_partName);
}

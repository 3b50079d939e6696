#include "updater/TransferFile.h"

#include "platform/vberror.h"
#include "platform/writeback.h"

#include <QFile>

#include <cerrno>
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

QString TransferFile::pathFor(const QString &destination)
{
    return destination + kTransferSuffix;
}

void TransferFile::create(const QString &destination)
{
    discard();
    m_committed = false;
    m_written = m_writtenBack = 0;
    m_buffer.clear();
    const QString path = pathFor(destination);
    const QByteArray name = encoded(path);
    // A leftover of an earlier attempt goes; a link is removed itself, never followed.
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        raiseFileSystemError(errno, false);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        raiseFileSystemError(errno, false);
    m_fd = fd;
    m_path = path;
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

void TransferFile::commit(const QString &destination)
{
    if (m_fd < 0)
        raiseError(vberr::PathFileAccessError);
    // The name must still hold the file made here: nothing put in its place is ever moved.
    if (!nameHoldsMine())
        raiseError(vberr::PathFileAccessError);
    // A replaced program keeps its mode, execute bits included.
    struct stat old {};
    if (::lstat(encoded(destination).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_fd, old.st_mode & 0777);
    if (::rename(encoded(m_path).constData(), encoded(destination).constData()) != 0)
        raiseFileSystemError(errno);
    m_committed = true;
    close();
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
    struct stat mine {}, named {};
    return m_fd >= 0 && !m_path.isEmpty() && ::fstat(m_fd, &mine) == 0
           && ::lstat(encoded(m_path).constData(), &named) == 0 && S_ISREG(named.st_mode)
           && mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

void TransferFile::discard()
{
    unlinkName();
    close();
    m_path.clear();
    m_buffer.clear();
}

void TransferFile::unlinkName()
{
    if (!m_committed && nameHoldsMine())
        ::unlink(encoded(m_path).constData());
}

/*
 * Keeps a folder open by descriptor and does the work on its entries relative to that descriptor,
 * so renaming the folder or putting another at its path does not redirect those calls. A chain
 * starts with open() on a path; openIn() and makeIn() go one level down from a held parent, and
 * makeUniqueIn() feeds random names to makeIn(). Folders reached through a parent also keep a
 * descriptor of that parent and their name in it, which remove() needs. The device and inode
 * recorded at opening let nameHoldsIt() tell whether the name still leads to the same folder.
 */
#include "platform/heldfolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
QByteArray native(const QString &name) { return QFile::encodeName(name); }

void setError(int *error, int value)
{
    if (error)
        *error = value;
}

// close() may change errno, so the value of the failure being handled is put back afterwards; a
// negative fd is accepted for opens that failed.
int closeKeepingErrno(int fd)
{
    const int saved = errno;
    if (fd >= 0)
        ::close(fd);
    errno = saved;
    return -1;
}
} // namespace

HeldFolder::~HeldFolder() { close(); }

HeldFolder::HeldFolder(HeldFolder &&other) noexcept
    : m_fd(other.m_fd), m_parentFd(other.m_parentFd), m_path(std::move(other.m_path)), m_name(std::move(other.m_name)),
      m_device(other.m_device), m_inode(other.m_inode)
{
    // The source gives up its descriptors; otherwise its destructor would close the ones now held
    // here.
    other.m_fd = other.m_parentFd = -1;
}

HeldFolder &HeldFolder::operator=(HeldFolder &&other) noexcept
{
    // On self-assignment close() would shut the very descriptors about to be taken over.
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_parentFd = other.m_parentFd;
        m_path = std::move(other.m_path);
        m_name = std::move(other.m_name);
        m_device = other.m_device;
        m_inode = other.m_inode;
        other.m_fd = other.m_parentFd = -1;
    }
    return *this;
}

void HeldFolder::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_parentFd >= 0)
        ::close(m_parentFd);
    // Resetting to -1 makes a second call harmless, as when the destructor runs after remove().
    m_fd = m_parentFd = -1;
}

HeldFolder HeldFolder::open(const QString &path, int *error)
{
    HeldFolder folder;
    // A link at the path is followed here, unlike in openIn(), and no parent descriptor is set.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        setError(error, errno);
        closeKeepingErrno(fd);
        return folder;
    }
    folder.m_fd = fd;
    folder.m_path = path;
    folder.m_device = st.st_dev;
    folder.m_inode = st.st_ino;
    setError(error, 0);
    return folder;
}

HeldFolder HeldFolder::openIn(const HeldFolder &parent, const QString &name, int *error)
{
    HeldFolder folder;
    // O_NOFOLLOW guards just the last part of a path, so a name with a slash is refused: links in
    // its earlier parts would be followed.
    if (!parent.isValid() || name.isEmpty() || name.contains(QLatin1Char('/'))) {
        setError(error, EINVAL);
        return folder;
    }
    const int fd = ::openat(parent.m_fd, native(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        setError(error, errno);
        closeKeepingErrno(fd);
        return folder;
    }
    // A descriptor of its own for the parent keeps this folder usable after the parent object is
    // closed or destroyed.
    const int parentFd = ::fcntl(parent.m_fd, F_DUPFD_CLOEXEC, 0);
    if (parentFd < 0) {
        setError(error, errno);
        closeKeepingErrno(fd);
        return folder;
    }
    folder.m_fd = fd;
    folder.m_parentFd = parentFd;
    folder.m_path = parent.filePath(name);
    folder.m_name = name;
    folder.m_device = st.st_dev;
    folder.m_inode = st.st_ino;
    setError(error, 0);
    return folder;
}

HeldFolder HeldFolder::makeIn(const HeldFolder &parent, const QString &name, int *error)
{
    if (!parent.isValid() || name.isEmpty() || name.contains(QLatin1Char('/'))) {
        setError(error, EINVAL);
        return HeldFolder();
    }
    // An existing entry gives EEXIST, which makeUniqueIn() takes as the sign to try another name.
    if (::mkdirat(parent.m_fd, native(name).constData(), 0700) != 0) {
        setError(error, errno);
        return HeldFolder();
    }
    HeldFolder folder = openIn(parent, name, error);
    // Someone else's folder put at the name in the instant since it was made is not ours.
    struct stat st {};
    if (folder.isValid() && (::fstat(folder.m_fd, &st) != 0 || st.st_uid != ::geteuid())) {
        folder.close();
        setError(error, EPERM);
    }
    return folder;
}

HeldFolder HeldFolder::makeUniqueIn(const HeldFolder &parent, const QString &prefix, int *error)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Starting at EEXIST lets the loop begin; makeIn() then overwrites it, so a taken name leads
    // to another try while a different error ends the loop at once.
    int why = EEXIST;
    for (int attempt = 0; attempt < 100 && why == EEXIST; ++attempt) {
        QString name = prefix;
        // sizeof counts the closing NUL, so the bound is 62 and the index runs from 0 to 61. Six
        // letters give 62^6, about 56.8 billion names.
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
        HeldFolder folder = makeIn(parent, name, &why);
        if (folder.isValid()) {
            setError(error, 0);
            return folder;
        }
    }
    setError(error, why);
    return HeldFolder();
}

HeldFolder HeldFolder::duplicate() const
{
    HeldFolder copy;
    if (m_fd < 0)
        return copy;
    copy.m_fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    copy.m_parentFd = m_parentFd >= 0 ? ::fcntl(m_parentFd, F_DUPFD_CLOEXEC, 0) : -1;
    // A copy is complete or invalid: if either descriptor cannot be duplicated, the other is
    // closed too.
    if (copy.m_fd < 0 || (m_parentFd >= 0 && copy.m_parentFd < 0)) {
        copy.close();
        return copy;
    }
    copy.m_path = m_path;
    copy.m_name = m_name;
    copy.m_device = m_device;
    copy.m_inode = m_inode;
    return copy;
}

// Built from the path recorded at opening, so it does not follow a later rename of the folder.
QString HeldFolder::filePath(const QString &name) const { return QDir(m_path).filePath(name); }

long HeldFolder::nameMax() const
{
    const long max = m_fd >= 0 ? ::fpathconf(m_fd, _PC_NAME_MAX) : -1;
    // 255 stands in when the folder is closed or the system reports no limit.
    return max > 0 ? max : 255;
}

bool HeldFolder::nameHoldsIt() const
{
    if (m_fd < 0)
        return false;
    struct stat st {};
    // With a parent, a link at the name counts as a mismatch; without one, links are followed just
    // as open() did.
    const int result = m_parentFd >= 0 ? ::fstatat(m_parentFd, native(m_name).constData(), &st, AT_SYMLINK_NOFOLLOW)
                                       : ::stat(native(m_path).constData(), &st);
    return result == 0 && S_ISDIR(st.st_mode) && st.st_dev == m_device && st.st_ino == m_inode;
}

// An empty list may also mean that the folder is closed or could not be read.
QStringList HeldFolder::entryNames() const
{
    QStringList names;
    if (m_fd < 0)
        return names;
    // A descriptor of its own, so reading the entries moves no position the holder relies on.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    // On success the stream owns fd and closedir() closes it; fd is closed directly just when this
    // call fails.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << QFile::decodeName(name);
    }
    ::closedir(dir);
    return names;
}

int HeldFolder::statEntry(const QString &name, struct stat *st) const
{
    if (m_fd < 0)
        return EBADF;
    return ::fstatat(m_fd, native(name).constData(), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// The caller owns the returned descriptor; on failure the result is -1 with the reason in errno,
// not an error number as from statEntry() and removeFile().
int HeldFolder::openFile(const QString &name, int flags, mode_t mode) const
{
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    return ::openat(m_fd, native(name).constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

int HeldFolder::removeFile(const QString &name) const
{
    if (m_fd < 0)
        return EBADF;
    // With flags 0 a folder is refused, and a link is removed itself rather than its target.
    return ::unlinkat(m_fd, native(name).constData(), 0) == 0 ? 0 : errno;
}

bool HeldFolder::readFile(const QString &name, qint64 maxBytes, QByteArray *bytes, int *error) const
{
    bytes->clear();
    // Not blocking on the open, so a pipe put at the name cannot hold the reader up.
    const int fd = openFile(name, O_RDONLY | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        setError(error, errno);
        closeKeepingErrno(fd);
        return false;
    }
    // The type is taken from the open descriptor, so it belongs to the very file that is read
    // below.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        setError(error, EINVAL);
        return false;
    }
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            setError(error, errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes->append(buffer, n);
        // Counting the bytes read, not trusting st_size, also limits a file that grows meanwhile.
        // With maxBytes 20000, a 20000-byte file passes (16384, then 3616), while one byte more
        // gives EFBIG and leaves the bytes read so far in the buffer.
        if (bytes->size() > maxBytes) {
            ::close(fd);
            setError(error, EFBIG);
            return false;
        }
    }
    ::close(fd);
    setError(error, 0);
    return true;
}

void HeldFolder::sync() const
{
    // Syncing a folder makes its entries durable, such as names just created or removed, not the
    // contents of the files.
    if (m_fd >= 0)
        ::fsync(m_fd);
}

// Deletes the entries that are not folders, then the folder itself. A subfolder makes the last
// step fail, with the files already gone. The object is closed whatever the result, and a folder
// without a parent descriptor is emptied but gives false.
bool HeldFolder::remove()
{
    if (m_fd < 0)
        return false;
    for (const QString &name : entryNames()) {
        struct stat st {};
        if (statEntry(name, &st) == 0 && !S_ISDIR(st.st_mode))
            removeFile(name);
    }
    // Only an empty folder can go this way, and a link at the name is never removed as a folder.
    const bool gone =
        m_parentFd >= 0 && nameHoldsIt() && ::unlinkat(m_parentFd, native(m_name).constData(), AT_REMOVEDIR) == 0;
    close();
    return gone;
}

/*
 * Does the program's work on files and folders: path text, copying, moving and deleting, a private
 * temporary folder, and a writer that puts a whole new file in place of an old one. The file calls
 * raise numbered errors, while the writer returns false and keeps an error text. The temporary
 * folder is made at the first request, marked by a locked file while the process lives and removed
 * at exit; a sweep removes folders whose lock has come free. The writer is used in the order open,
 * write, commit: bytes gather in a temporary file beside the target, and only commit makes them
 * the target's content.
 */
#include "platform/fs.h"

#include "platform/apppath.h"
#include "platform/vberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <utility>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stdfs = std::filesystem;

namespace {
QByteArray native(const QString &path) { return QFile::encodeName(path); }

// Empty until PrivateTempFolder has made the folder, and still empty if that failed. The exit
// handler and the sweep read it too.
std::string s_privateFolder;
std::once_flag s_privateOnce;

// The name of the lock file in a private temporary folder; its owner holds an flock on it.
constexpr char kAliveName[] = ".alive";
const QRegularExpression &privateFolderPattern()
{
    // Matches the names mkdtemp makes from the template in PrivateTempFolder; the two must change
    // together, or the sweep finds nothing.
    static const QRegularExpression pattern(QStringLiteral("^kalvet-[A-Za-z0-9]{6}$"));
    return pattern;
}

// Locks the folder for this process's life. The lock file is locked under a passing name and
// then renamed into place, so a lock file that a sweep can see is always already locked.
void holdFolderLock(const std::string &folder)
{
    const std::string passing = folder + "/.alive-new";
    // O_EXCL and O_NOFOLLOW refuse anything already under this name, a link included. O_CLOEXEC
    // matters for the lock: a started program that inherited the descriptor would keep the folder
    // locked after this process had ended.
    const int fd = ::open(passing.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    // An flock belongs to the open file and not to its name, so it survives the rename.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(passing.c_str(), (folder + "/" + kAliveName).c_str()) != 0) {
        ::unlink(passing.c_str());
        ::close(fd);
        // The folder stays usable without its lock file, but a later sweep will pass it over.
        return;
    }
    // The descriptor stays open (and locked) until the process ends.
}

void removePrivateFolder()
{
    // Runs as an exit handler, where an escaping exception would terminate the process; hence the
    // form of remove_all that reports through an error code.
    if (!s_privateFolder.empty()) {
        std::error_code ec;
        stdfs::remove_all(s_privateFolder, ec);
    }
}
} // namespace

QString PrivateTempFolder()
{
    // Threads asking at the same time wait for one folder. A failed mkdtemp also counts as the one
    // run, so it is not tried again and later calls raise PathNotFound as well.
    std::call_once(s_privateOnce, [] {
        QByteArray tmpl = QFile::encodeName(QDir::tempPath()) + "/kalvet-XXXXXX";
        if (char *made = mkdtemp(tmpl.data())) { // mkdtemp makes the folder with mode 0700
            s_privateFolder = made;
            holdFolderLock(s_privateFolder);
            std::atexit(removePrivateFolder);
        }
    });
    if (s_privateFolder.empty())
        raiseError(vberr::PathNotFound);
    return QFile::decodeName(QByteArray::fromStdString(s_privateFolder));
}

QString FileSystemObject::BuildPath(const QString &path, const QString &name) const
{
    if (path.isEmpty())
        return name;
    if (name.isEmpty())
        return path;
    // Leading slashes of the name are dropped, so "/tmp" and "/a" give "/tmp/a".
    QString n = name;
    while (n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    return path.endsWith(QLatin1Char('/')) ? path + n : path + QLatin1Char('/') + n;
}

QString FileSystemObject::GetFileName(const QString &path) const
{
    QString p = path;
    // The size test keeps "/" from being emptied. "/a/b/" gives "b", while "/" gives an empty
    // name.
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p.section(QLatin1Char('/'), -1);
}

QString FileSystemObject::GetBaseName(const QString &path) const
{
    const QString name = GetFileName(path);
    // The last dot decides: "a.tar.gz" has the base name "a.tar" and the extension "gz", and
    // ".profile" has an empty base name.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString FileSystemObject::GetExtensionName(const QString &path) const
{
    const QString name = GetFileName(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString FileSystemObject::GetParentFolderName(const QString &path) const
{
    // Works on the text alone: "/a/b/" gives "/a", "/a" gives "/", and a bare "a" gives an empty
    // string. The root is its own parent, so a loop walking upwards must stop there.
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : p.left(slash);
}

QString FileSystemObject::GetAbsolutePathName(const QString &path) const
{
    // ".." is resolved in the text without looking at links: "/a/link/../b" becomes "/a/b"
    // wherever the link leads.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool FileSystemObject::FileExists(const QString &path) const
{
    struct stat st;
    // stat follows links, so a link to nothing does not exist and a link to a folder counts as a
    // folder. Whatever else is not a folder counts as a file here, devices and sockets included.
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FileSystemObject::FolderExists(const QString &path) const
{
    struct stat st;
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

void FileSystemObject::CopyFile(const QString &source, const QString &destination, bool overwrite) const
{
    if (!FileExists(source))
        raiseError(vberr::FileNotFound);
    QString dest = destination;
    if (dest.endsWith(QLatin1Char('/')) || FolderExists(dest))
        dest = BuildPath(dest, GetFileName(source));
    if (FileExists(dest) && !overwrite)
        raiseError(vberr::FileAlreadyExists);
    // The path is made absolute first because a bare "b.txt" has an empty parent, which
    // FolderExists would refuse.
    if (!FolderExists(GetParentFolderName(GetAbsolutePathName(dest))))
        raiseError(vberr::PathNotFound);
    std::error_code ec;
    stdfs::copy_file(native(source).toStdString(), native(dest).toStdString(), stdfs::copy_options::overwrite_existing,
                     ec);
    if (ec) {
        // A read-only destination is replaced as the original's copy did: unlink, then copy.
        if (ec.value() == EACCES && FileExists(dest) && ::unlink(native(dest).constData()) == 0) {
            ec.clear();
            stdfs::copy_file(native(source).toStdString(), native(dest).toStdString(), ec);
        }
        if (ec)
            raiseFileSystemError(ec.value());
    }
}

void FileSystemObject::MoveFile(const QString &source, const QString &destination) const
{
    if (!FileExists(source) && !FolderExists(source))
        raiseError(vberr::FileNotFound);
    QString dest = destination;
    // Only a trailing slash means "into this folder". A destination that names an existing folder
    // without the slash is refused below, where CopyFile would have put the file inside it. An
    // existing plain file is replaced by the rename.
    if (dest.endsWith(QLatin1Char('/')))
        dest = BuildPath(dest, GetFileName(source));
    if (FolderExists(dest))
        raiseError(vberr::FileAlreadyExists);
    if (::rename(native(source).constData(), native(dest).constData()) == 0)
        return;
    if (errno != EXDEV)
        raiseFileSystemError(errno, false);
    // Another file system: copy, then remove the source.
    std::error_code ec;
    stdfs::copy(native(source).toStdString(), native(dest).toStdString(),
                stdfs::copy_options::overwrite_existing | stdfs::copy_options::recursive, ec);
    if (ec)
        raiseFileSystemError(ec.value());
    // Reached only after the whole copy has succeeded, so a failed copy leaves the source as it
    // was.
    stdfs::remove_all(native(source).toStdString(), ec);
    if (ec)
        raiseFileSystemError(ec.value());
}

void FileSystemObject::DeleteFile(const QString &path, bool force) const
{
    struct stat st;
    // lstat looks at the entry itself, so a link is deleted rather than its target, and a link to
    // nothing can be deleted too.
    if (::lstat(native(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        raiseError(vberr::FileNotFound);
    // The read-only attribute is the owner's missing write permission (root included).
    if (!force && !S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
        raiseError(vberr::PermissionDenied);
    if (::unlink(native(path).constData()) != 0)
        raiseFileSystemError(errno);
}

void FileSystemObject::DeleteFolder(const QString &path, bool force) const
{
    if (!FolderExists(path))
        raiseError(vberr::PathNotFound);
    struct stat st;
    // Only the folder's own write permission is looked at; read-only files inside it do not stop
    // the deletion.
    if (!force && ::stat(native(path).constData(), &st) == 0 && !(st.st_mode & S_IWUSR))
        raiseError(vberr::PermissionDenied);
    std::error_code ec;
    stdfs::remove_all(native(path).toStdString(), ec);
    if (ec)
        raiseFileSystemError(ec.value(), false);
}

void FileSystemObject::CreateFolder(const QString &path) const
{
    // Makes a single level: the parent must exist already, and an existing folder is an error.
    // CreateFolderPath makes the missing parents and accepts a folder that is there.
    if (FolderExists(path) || FileExists(path))
        raiseError(vberr::FileAlreadyExists);
    if (::mkdir(native(path).constData(), 0777) != 0)
        raiseFileSystemError(errno, false);
}

void FileSystemObject::CreateFolderPath(const QString &path) const
{
    if (FolderExists(path))
        return;
    std::error_code ec;
    stdfs::create_directories(native(path).toStdString(), ec);
    if (ec)
        raiseFileSystemError(ec.value(), false);
}

QString FileSystemObject::GetSpecialFolder(SpecialFolder which) const
{
    return which == TemporaryFolder ? PrivateTempFolder() : AppPath();
}

QString FileSystemObject::GetTempName() const
{
    // The upper bound is excluded, so the number has at most five hexadecimal digits: 0x2A gives
    // "rad0002A.tmp". Nothing checks whether the name is free; CreateUniqueFile does that.
    const quint32 n = QRandomGenerator::global()->bounded(0x100000u);
    return QStringLiteral("rad") + QString::number(n, 16).toUpper().rightJustified(5, QLatin1Char('0'))
           + QStringLiteral(".tmp");
}

QString FileSystemObject::CreateUniqueFile(const QString &extension, const QString &folder) const
{
    const QString dir = folder.isEmpty() ? PrivateTempFolder() : folder;
    if (!FolderExists(dir))
        raiseError(vberr::PathNotFound);
    for (int attempt = 0; attempt < 100000; ++attempt) {
        // GetBaseName drops the ".tmp", so the extension passed in must bring its own dot: ".pdf"
        // gives "rad0002A.pdf".
        const QString path = BuildPath(dir, GetBaseName(GetTempName()) + extension);
        // With O_EXCL, creating the file is itself the test for a free name, so two processes
        // cannot be given the same one. A taken name only leads to another attempt; other errors
        // end the search.
        const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            raiseFileSystemError(errno, false);
    }
    raiseError(vberr::FileAlreadyExists);
}

int RemoveAbandonedTempFolders()
{
    const QDir temp(QDir::tempPath());
    int removed = 0;
    for (const QString &name : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!privateFolderPattern().match(name).hasMatch())
            continue;
        const QByteArray folder = native(temp.filePath(name));
        if (folder == QByteArray::fromStdString(s_privateFolder))
            continue;
        struct stat st;
        // lstat rejects a link that carries a matching name, and folders of other users are left
        // alone.
        if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        const int fd = ::open((folder + '/' + kAliveName).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue; // not made by this program (or still being made): not ours to judge
        // The system drops an flock when its holder ends, so getting the lock means the owner is
        // gone; LOCK_NB makes a living owner's folder fail at once instead of waiting. The lock is
        // kept during the removal, so a second sweep running beside this one skips the folder.
        const bool abandoned = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (abandoned) {
            std::error_code ec;
            stdfs::remove_all(folder.toStdString(), ec);
            // Counts only folders removed without an error.
            removed += !ec;
        }
        ::close(fd);
    }
    return removed;
}

namespace {
WholeFileCalls &wholeFileCalls()
{
    // One set serves all writers of the process and is read without a lock, so it must not be
    // exchanged while a file is being written.
    static WholeFileCalls calls;
    return calls;
}

ssize_t writeAt(int fd, const char *data, size_t size, qint64 offset)
{
    const WholeFileCalls &calls = wholeFileCalls();
    // The system's write takes no offset: it continues at the descriptor's own position, which
    // matches because the writer goes from the start without gaps.
    return calls.write ? calls.write(fd, data, size, offset) : ::write(fd, data, size);
}

int renameFile(const char *from, const char *to)
{
    const WholeFileCalls &calls = wholeFileCalls();
    return calls.rename ? calls.rename(from, to) : ::rename(from, to);
}

QString describe(int err)
{
    if (err == ENOSPC || err == EDQUOT)
        return QStringLiteral("the disk is full");
    return QString::fromLocal8Bit(std::strerror(err));
}
} // namespace

// Returns the previous set, so that a caller can put it back.
WholeFileCalls SetWholeFileCalls(WholeFileCalls calls) { return std::exchange(wholeFileCalls(), std::move(calls)); }

// Follows the links step by step, so that a link to a file not yet made still gives that file's
// path. With "/a/cfg" linked to "../b/cfg", the first pass yields "/a/../b/cfg" and the second
// finds no link there and returns "/b/cfg". Empty when a folder on the way does not exist or the
// links do not end.
QString WriteThroughTarget(const QString &path)
{
    QString current = path;
    // As many links as the system itself follows in one path.
    for (int hop = 0; hop <= 40; ++hop) {
        // Each step starts from a folder without links, so that a relative link's ".." means
        // what the system takes it to mean.
        const QFileInfo info(current);
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (folder.isEmpty())
            return QString();
        current = QDir(folder).filePath(info.fileName());
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(native(current).constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return current; // not a link (or not there yet): this is the file
        const QString next = QFile::decodeName(target.left(n));
        current = QDir::isAbsolutePath(next) ? next : QDir(folder).filePath(next);
    }
    // Forty links may be followed and one more pass finds the file itself; a path still giving a
    // link then is a loop or too long a chain.
    return QString();
}

WholeFileWriter::WholeFileWriter(const QString &destination, Links links)
    : m_destination(destination), m_target(destination), m_links(links)
{
}

WholeFileWriter::~WholeFileWriter()
{
    // Without a commit this discards the temporary file and the destination stays as it was. After
    // a successful commit there is nothing left for it to undo.
    cancel();
    if (isOpen())
        QIODevice::close();
}

bool WholeFileWriter::fail(int err, const QString &what)
{
    // The error number comes in by value, so the close and unlink in cancel cannot change what is
    // reported. The text names the destination the caller asked for, not the temporary file.
    m_errno = err;
    m_error = QStringLiteral("Could not %1 \"%2\": %3").arg(what, m_destination, describe(err));
    setErrorString(m_error);
    cancel();
    return false;
}

void WholeFileWriter::cancel()
{
    // Both members are reset once released, so repeated calls do no harm. The QIODevice itself may
    // stay open; writeData and commit therefore test m_fd.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(native(m_temp).constData());
        m_temp.clear();
    }
}

bool WholeFileWriter::open(OpenMode)
{
    // The mode passed in is ignored: the file is opened for writing only. Opening again drops an
    // uncommitted attempt and starts from nothing.
    cancel();
    if (isOpen())
        QIODevice::close();
    m_written = 0;
    m_error.clear();
    m_errno = 0;
    m_target = m_destination;
    if (m_links == Links::WriteThrough) {
        m_target = WriteThroughTarget(m_destination);
        // No target was found: reported as ELOOP if the name itself is a link, otherwise as ENOENT
        // for a missing folder.
        if (m_target.isEmpty())
            return fail(QFileInfo(m_destination).isSymLink() ? ELOOP : ENOENT, QStringLiteral("write"));
        // A file whose owner took every write permission away is theirs to keep as it is.
        struct stat st;
        // The permission bits are tested because a rename needs write permission only on the
        // folder and would replace a read-only file without complaint.
        if (::stat(native(m_target).constData(), &st) == 0 && S_ISREG(st.st_mode)
            && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            // Called for its clean-up and error number; the text it sets is then replaced by a
            // plainer one.
            fail(EACCES, QStringLiteral("write"));
            m_error = QStringLiteral("Could not write \"%1\": the file is read-only").arg(m_destination);
            setErrorString(m_error);
            return false;
        }
    }
    const QFileInfo info(m_target);
    // The temporary file lies in the target's own folder because a rename cannot cross file
    // systems. "/d/a.txt" gives "/d/.a.txt.XXXXXX", whose last six characters mkostemp fills in.
    const QByteArray pattern =
        native(info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".XXXXXX")));
    QByteArray name = pattern;
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0)
        return fail(errno, QStringLiteral("write"));
    m_temp = QFile::decodeName(name);
    // The new file takes the permissions of the file it replaces, or the usual ones for a new file.
    struct stat st;
    mode_t mode;
    if (::stat(native(m_target).constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 turns
        // 0666 into 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(m_fd, mode);
    // Unbuffered, so each write reaches writeData directly and commit has no bytes left to flush.
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 WholeFileWriter::writeData(const char *data, qint64 size)
{
    const qint64 asked = size;
    // After a failure the first error is kept, and later writes just return -1.
    if (m_fd < 0)
        return m_error.isEmpty() ? (fail(EBADF, QStringLiteral("write")), -1) : -1;
    while (size > 0) {
        // One call may take only part of the data: if 4 of 10 bytes are taken, the next round
        // offers the remaining 6 at an offset 4 higher.
        const ssize_t n = writeAt(m_fd, data, size_t(size), m_written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return (fail(errno, QStringLiteral("write")), -1);
        }
        // Treated as a full disk; going round again could loop for ever.
        if (n == 0)
            return (fail(ENOSPC, QStringLiteral("write")), -1);
        data += n;
        size -= n;
        m_written += n;
    }
    return asked;
}

bool WholeFileWriter::commit()
{
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(EBADF, QStringLiteral("write")) : false;
    // The data must be on disk before the rename. In the other order, a power cut could leave the
    // new name on a file whose contents never arrived.
    if (::fsync(m_fd) != 0)
        return fail(errno, QStringLiteral("write"));
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return fail(errno, QStringLiteral("write"));
    // Compares what the file system holds with what the writes reported, so a short file does not
    // replace a good one.
    if (qint64(st.st_size) != m_written)
        return fail(ENOSPC, QStringLiteral("write"));
    // Closing can still report a failed write, on network file systems for example, so its result
    // is checked before the old file is touched. m_fd is cleared whatever the result, so that
    // cancel does not close the descriptor twice.
    const int closed = ::close(m_fd);
    m_fd = -1;
    QIODevice::close();
    if (closed != 0)
        return fail(errno, QStringLiteral("write"));
    if (m_links == Links::WriteThrough) {
        // A rename would part this name from the file's other names.
        struct stat target;
        // The 0 says that no rename was tried, which decides the wording if writing in place
        // fails.
        if (::lstat(native(m_target).constData(), &target) == 0 && S_ISREG(target.st_mode) && target.st_nlink > 1)
            return writeInPlace(0);
    }
    if (renameFile(native(m_temp).constData(), native(m_target).constData()) != 0) {
        // Saved at once, as later calls may change errno. EBUSY or EXDEV can mean that the target
        // is itself a mount point, which can be written to but not replaced.
        const int err = errno;
        if (m_links == Links::WriteThrough && (err == EBUSY || err == EXDEV))
            return writeInPlace(err);
        return fail(err, QStringLiteral("write"));
    }
    // The temporary name is gone after the rename; cleared so that cancel does not try to delete
    // it.
    m_temp.clear();
    // The new name is made durable too, so that a power cut cannot bring the old file back.
    const int dir = ::open(native(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a failure here does not turn the commit into a failed
    // one.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

namespace {
// The whole contents of an open file; false on a read error (errno set).
bool readAllFrom(int fd, QByteArray *bytes)
{
    bytes->clear();
    char block[65536];
    for (off_t at = 0;;) {
        // pread leaves the descriptor's position alone, so one descriptor can be read, rewritten
        // and read again from the start. A short read just continues; only a read of 0 bytes ends
        // the loop.
        const ssize_t n = ::pread(fd, block, sizeof block, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes->append(block, n);
        at += n;
    }
}

// Makes the open file hold exactly `bytes`, on disk; 0 or the system's error number.
int putInPlace(int fd, const QByteArray &bytes)
{
    for (qint64 at = 0; at < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + at, size_t(bytes.size() - at), off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        at += n;
    }
    // Cutting comes after writing: 3 new bytes over an old 10 replace the first three, and the
    // rest is then cut off. Empty `bytes` skip the loop and leave an empty file.
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        return errno;
    return 0;
}
} // namespace

bool WholeFileWriter::writeInPlace(int refusedRename)
{
    // The new file beside it is whole and on disk: its bytes are copied into the file itself.
    QByteArray bytes;
    const int in = ::open(native(m_temp).constData(), O_RDONLY | O_CLOEXEC);
    const bool read = in >= 0 && readAllFrom(in, &bytes);
    // Kept before the close below, which may change errno.
    const int readErr = errno;
    if (in >= 0)
        ::close(in);
    if (!read)
        return fail(readErr, QStringLiteral("write"));
    // Opened for reading as well, for the old contents and the check afterwards, and without
    // O_TRUNC, which would destroy the old contents before they are read.
    const int fd = ::open(native(m_target).constData(), O_RDWR | O_CLOEXEC);
    QByteArray old;
    int err = fd < 0 ? errno : 0;
    // The old contents must be in memory before the first byte is overwritten; if they cannot be
    // read, the file is left untouched.
    if (!err && !readAllFrom(fd, &old))
        err = errno;
    if (!err) {
        err = putInPlace(fd, bytes);
        // Checked: the file reads back as exactly the bytes meant for it.
        QByteArray back;
        if (!err && (!readAllFrom(fd, &back) || back != bytes))
            err = EIO;
        // Half a file is worse than the old one: that goes back.
        if (err)
            putInPlace(fd, old);
    }
    if (fd >= 0)
        ::close(fd);
    if (err) {
        // Also deletes the temporary file. If a refused rename led here, the text is then replaced
        // by one giving both reasons.
        fail(err, QStringLiteral("write"));
        if (refusedRename != 0) {
            m_error = QStringLiteral("Could not write \"%1\": it cannot be replaced (%2), and writing it in place "
                                     "failed too: %3")
                          .arg(m_destination, QString::fromLocal8Bit(std::strerror(refusedRename)), describe(err));
            setErrorString(m_error);
        }
        return false;
    }
    ::unlink(native(m_temp).constData());
    m_temp.clear();
    return true;
}

bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error, WholeFileWriter::Links links)
{
    WholeFileWriter file(path, links);
    // Each step runs only if the one before succeeded, so a short write is not committed, and the
    // writer's destructor clears away what is left. Empty `bytes` are valid and give an empty
    // file.
    const bool ok = file.open() && file.write(bytes) == bytes.size() && file.commit();
    if (!ok && error)
        *error = file.failure();
    return ok;
}

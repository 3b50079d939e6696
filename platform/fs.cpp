#include "platform/fs.h"

#include "platform/apppath.h"
#include "platform/vberror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace stdfs = std::filesystem;

namespace {
QByteArray native(const QString &path) { return QFile::encodeName(path); }

std::string s_privateFolder;
std::once_flag s_privateOnce;

void removePrivateFolder()
{
    if (!s_privateFolder.empty()) {
        std::error_code ec;
        stdfs::remove_all(s_privateFolder, ec);
    }
}
} // namespace

QString PrivateTempFolder()
{
    std::call_once(s_privateOnce, [] {
        QByteArray tmpl = QFile::encodeName(QDir::tempPath()) + "/kalvet-XXXXXX";
        if (char *made = mkdtemp(tmpl.data())) {   // mkdtemp makes the folder with mode 0700
            s_privateFolder = made;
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
    QString n = name;
    while (n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    return path.endsWith(QLatin1Char('/')) ? path + n : path + QLatin1Char('/') + n;
}

QString FileSystemObject::GetFileName(const QString &path) const
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p.section(QLatin1Char('/'), -1);
}

QString FileSystemObject::GetBaseName(const QString &path) const
{
    const QString name = GetFileName(path);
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
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool FileSystemObject::FileExists(const QString &path) const
{
    struct stat st;
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FileSystemObject::FolderExists(const QString &path) const
{
    struct stat st;
    return !path.isEmpty() && ::stat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

qint64 FileSystemObject::FileSize(const QString &path) const
{
    struct stat st;
    if (::stat(native(path).constData(), &st) != 0)
        raiseFileSystemError(errno);
    return qint64(st.st_size);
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
    if (!FolderExists(GetParentFolderName(GetAbsolutePathName(dest))))
        raiseError(vberr::PathNotFound);
    std::error_code ec;
    stdfs::copy_file(native(source).toStdString(), native(dest).toStdString(),
                     stdfs::copy_options::overwrite_existing, ec);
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
    stdfs::remove_all(native(source).toStdString(), ec);
    if (ec)
        raiseFileSystemError(ec.value());
}

void FileSystemObject::DeleteFile(const QString &path, bool force) const
{
    struct stat st;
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
    if (!force && ::stat(native(path).constData(), &st) == 0 && !(st.st_mode & S_IWUSR))
        raiseError(vberr::PermissionDenied);
    std::error_code ec;
    stdfs::remove_all(native(path).toStdString(), ec);
    if (ec)
        raiseFileSystemError(ec.value(), false);
}

void FileSystemObject::CreateFolder(const QString &path) const
{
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
        const QString path = BuildPath(dir, GetBaseName(GetTempName()) + extension);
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

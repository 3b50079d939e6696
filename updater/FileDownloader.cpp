#include "updater/FileDownloader.h"

#include "platform/net.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"
#include "platform/writeback.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {
constexpr qint64 kChunkBytes = 1024;
constexpr qint64 kPumpIntervalMs = 5;
// Every this many bytes the written part of the transfer file is sent on its way to disk, so
// that making the whole file durable before it replaces the destination takes little time.
constexpr qint64 kWritebackBytes = 1 << 20;
// Suffix of the transfer file written beside the destination until the body is complete.
const QString kTransferSuffix = QStringLiteral(".part");

const QString kConnectionReset = QStringLiteral("The connection with the server was reset.");
const QString kNothingToDownload = QStringLiteral("Nothing to download!");

QString fileFailureText(const VbError &e)
{
    return QStringLiteral("Cannot write file to disk.\r\rError ") + QString::number(e.number()) + QStringLiteral(": ")
           + e.description();
}

[[noreturn]] void raiseFileError(const QFile &file)
{
    switch (file.error()) {
    case QFileDevice::PermissionsError: raiseError(vberr::PermissionDenied);
    case QFileDevice::ResourceError: raiseError(vberr::DiskFull);
    case QFileDevice::WriteError: raiseError(57); // device I/O error
    default: raiseError(75);                      // path/file access error
    }
}

// The announced length: the leading number of the header's value; -1 when there is none, so
// the body is read to its end.
qint64 announcedLength(const QString &text)
{
    const QString value = text.trimmed();
    qsizetype digits = 0;
    while (digits < value.size() && value[digits].isDigit() && value[digits].unicode() < 128)
        ++digits;
    if (digits == 0)
        return -1;
    if (digits > 18)
        raiseError(vberr::Overflow);
    return value.left(digits).toLongLong();
}

void syncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

void ReplaceFileAtomically(const QString &source, const QString &target)
{
    namespace fs = std::filesystem;
    const fs::path from(QFile::encodeName(source).toStdString());
    const fs::path to(QFile::encodeName(target).toStdString());
    std::error_code ec;
    const fs::file_status old = fs::status(to, ec);
    if (!ec && fs::exists(old)) {
        // The new program must start as the one it replaces did.
        constexpr fs::perms exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        const fs::perms mine = fs::status(from, ec).permissions();
        if (!ec)
            fs::permissions(from, (mine & ~exec) | (old.permissions() & exec), ec);
    }
    syncPath(source);
    ec.clear();
    fs::rename(from, to, ec);
    if (ec)
        raiseError(ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ? vberr::PermissionDenied
                                                                                                 : 75);
    syncPath(QFileInfo(target).absolutePath());
}

FileDownloader::FileDownloader(QWidget *parent) : QWidget(parent), m_inet(new InetTransfer(this))
{
    // 1020 x 945 twips; a control without a face of its own, never shown.
    setFixedSize(68, 63);
    hide();
}

FileDownloader::~FileDownloader()
{
    closeTransferFile();
}

void FileDownloader::Cancel()
{
    m_cancelRequested = true;
    // A download sleeping in its wait looks at the flag at once.
    if (m_running)
        m_inet->Wake();
}

void FileDownloader::setTransferTimeout(int milliseconds)
{
    m_inet->setTransferTimeout(milliseconds);
}

void FileDownloader::pumpMessages()
{
    // Pending events are handled at least every few milliseconds: often enough for a click or
    // a close to be seen at once, without an event-loop pass for every 1 KB of a fast body.
    if (m_sincePump.isValid() && m_sincePump.elapsed() < kPumpIntervalMs)
        return;
    QCoreApplication::processEvents();
    m_sincePump.start();
}

void FileDownloader::closeTransferFile()
{
    if (m_transfer) {
        m_transfer->close();
        delete m_transfer;
        m_transfer = nullptr;
    }
}

void FileDownloader::removeTransferFile()
{
    closeTransferFile();
    if (!m_transferPath.isEmpty())
        QFile::remove(m_transferPath);
    m_transferPath.clear();
}

void FileDownloader::DiscardTransferFile()
{
    // The open file stays with the running call, which may still write to it: only its name goes.
    if (!m_transferPath.isEmpty())
        QFile::remove(m_transferPath);
}

bool FileDownloader::DownloadFile(const QString &strURL, const QString &strDestination, const QString &UserName,
                                  const QString &Password)
{
    if (m_running)
        return false;
    m_running = true;
    const auto running = qScopeGuard([this] { m_running = false; });

    m_cancelRequested = false;
    qint64 announced = -1; // unknown until the header says
    qint64 received = 0;
    bool failed = false;   // an error was reported: no completion may follow

    // The request, up to the first byte of the body. Returns False where the call goes
    // straight to its ending.
    const auto request = [&]() -> bool {
        try {
            emit DownloadEvents(QStringLiteral("Getting file information"));
            pumpMessages();
            m_inet->URL = strURL;
            m_inet->UserName = UserName;
            m_inet->Password = Password;
            m_inet->Execute(QStringLiteral("GET"), QByteArrayLiteral("Range: bytes=0-\r\n"));
            while (m_inet->StillExecuting()) {
                if (m_cancelRequested)
                    return false;
                m_inet->WaitForActivity();
            }
            if (m_cancelRequested)
                return false;
            if (m_inet->TimedOut()) {
                emit DownloadErrors(kConnectionReset);
                m_cancelRequested = failed = true;
                return false;
            }

            const QString header = m_inet->GetHeader();
            const QString status = header.mid(9, 3);
            QString error;
            if (status == QLatin1String("200") || status == QLatin1String("206")) {
            } else if (status == QLatin1String("204")) {
                error = kNothingToDownload;
            } else if (status == QLatin1String("401")) {
                error = QStringLiteral("Authorization failed!");
            } else if (status == QLatin1String("404")) {
                error = QStringLiteral("The file, \"") + m_inet->URL + QStringLiteral("\" was not found!");
            } else if (status == QLatin1String("\r\n")) {
                error = QStringLiteral("Cannot establish connection.");
            } else {
                const qsizetype cr = header.indexOf(QLatin1Char('\r'));
                error = QStringLiteral("The server returned the following response:\r\r")
                        + (cr < 0 ? QStringLiteral("<nothing>") : header.left(cr + 1));
            }
            if (!error.isEmpty()) {
                emit DownloadErrors(error);
                m_cancelRequested = failed = true;
                return false;
            }

            if (m_inet->HasHeader(QStringLiteral("Content-Length")))
                announced = announcedLength(m_inet->GetHeader(QStringLiteral("Content-Length")));
            if (announced == 0) {
                emit DownloadErrors(kNothingToDownload);
                m_cancelRequested = failed = true;
                return false;
            }

            if (announced > 0) {
                // The folder may not exist yet: the volume is the one of its nearest existing parent.
                QString folder = QFileInfo(PathPart(strDestination, false, false)).absoluteFilePath();
                while (!QFileInfo(folder).isDir() && QDir::cleanPath(folder) != QDir::rootPath())
                    folder = QFileInfo(QDir::cleanPath(folder)).absolutePath();
                if (DiskFreeBytes(folder) < double(announced)) {
                    emit DownloadErrors(QStringLiteral("There is not enough free space on disk for this file."));
                    failed = true;
                    return false;
                }
            }
            pumpMessages();
            return true;
        } catch (const VbError &e) {
            emit DownloadErrors(QStringLiteral("Error: ") + e.description() + QStringLiteral(" occurred."));
            failed = true;
            return false;
        }
    };

    // The body, into the transfer file.
    const auto transfer = [&] {
        try {
            const QString folder = PathPart(strDestination, false, false);
            if (folder != strDestination && !folder.isEmpty() && !QFileInfo(folder).isDir()) {
                if (!QDir().mkdir(folder))
                    raiseError(vberr::PathNotFound);
            }
            if (PathPart(strDestination, true, false).isEmpty() || QFileInfo(strDestination).isDir())
                raiseError(75);

            m_transferPath = strDestination + kTransferSuffix;
            m_transfer = new QFile(m_transferPath);
            // A leftover of an earlier attempt is replaced.
            if (!m_transfer->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                const QFileDevice::FileError error = m_transfer->error();
                delete m_transfer;
                m_transfer = nullptr;
                m_transferPath.clear();
                raiseError(error == QFileDevice::PermissionsError ? vberr::PermissionDenied : 75);
            }
            char chunk[kChunkBytes];
            qint64 writtenBack = 0;
            qint64 shownPercent = -1; // the text is made again only when the number changes
            QString percentText;
            for (;;) {
                const qint64 length = m_inet->GetChunk(chunk, kChunkBytes);
                if (length > 0 && m_transfer->write(chunk, length) != length)
                    raiseFileError(*m_transfer);
                if (m_cancelRequested)
                    break;
                received += length;
                if (received - writtenBack >= kWritebackBytes) {
                    if (!m_transfer->flush())
                        raiseFileError(*m_transfer);
                    StartWriteback(m_transfer->handle(), writtenBack, received - writtenBack);
                    writtenBack = received;
                }
                if (announced > 0) {
                    const double percent = double(received) / double(announced) * 100.0;
                    const qint64 whole = qint64(RoundHalfEven(percent));
                    if (whole != shownPercent) {
                        shownPercent = whole;
                        percentText = QString::number(whole);
                    }
                    emit DownloadProgress(percentText);
                }
                // The empty chunk at the end of the body is reported like the others; only the
                // end of the body ends the loop, whatever the size of a chunk.
                if (length == 0)
                    break;
                pumpMessages();
            }
            if (!m_transfer->flush())
                raiseFileError(*m_transfer);
            closeTransferFile();
        } catch (const VbError &e) {
            emit DownloadErrors(fileFailureText(e));
            m_cancelRequested = failed = true;
        }
    };

    if (request())
        transfer();

    // Ending: every path of the call comes here.
    closeTransferFile();
    const bool haveTransfer = !m_transferPath.isEmpty();
    bool complete = false;
    if (haveTransfer && !failed && !m_cancelRequested && !m_inet->BodyFailed()
        && (announced < 0 || received == announced)) {
        try {
            ReplaceFileAtomically(m_transferPath, strDestination);
            m_transferPath.clear();
            complete = true;
        } catch (const VbError &e) {
            emit DownloadErrors(fileFailureText(e));
            m_cancelRequested = true;
        }
    } else if (!haveTransfer) {
        m_cancelRequested = true;
    } else if (!m_cancelRequested) {
        emit DownloadErrors(kConnectionReset);
    }
    if (!complete)
        removeTransferFile();
    m_inet->Cancel();
    if (complete)
        emit DowloadComplete();
    return complete;
}

QString FileDownloader::PathPart(const QString &path, bool wantFile, bool isURL)
{
    Q_UNUSED(isURL); // URLs and local paths share the separator here
    const qsizetype sep = path.lastIndexOf(QLatin1Char('/'));
    if (sep < 0)
        return path;
    return wantFile ? path.mid(sep + 1) : path.left(sep + 1);
}

double FileDownloader::DiskFreeBytes(const QString &root)
{
    std::error_code ec;
    const std::filesystem::space_info info =
        std::filesystem::space(std::filesystem::path(QFile::encodeName(root).toStdString()), ec);
    if (ec || info.available == static_cast<std::uintmax_t>(-1))
        return 0;
    return double(info.available);
}

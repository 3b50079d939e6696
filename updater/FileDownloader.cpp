/*
 * Runs one HTTP download inside a blocking call while events are still handled between steps. The
 * request step checks the answer, the announced length and the disk space; the transfer step then
 * copies the body in chunks into a transfer file. Both fall through to one ending, which commits
 * the file only if everything arrived and otherwise discards it. Because event handlers can run
 * during the call, m_running refuses nested downloads and m_cancelRequested carries a stop request
 * into the loops.
 */
#include "updater/FileDownloader.h"

#include "platform/net.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <filesystem>
#include <sys/stat.h>

namespace {
constexpr qint64 kChunkBytes = 1024;
constexpr qint64 kPumpIntervalMs = 5;
// Counts are signed 32-bit: no file can be larger than this.
constexpr qint64 kLargestFile = 2147483647;

// Also reported when the transfer times out and when the body ends short of its announced length.
const QString kConnectionReset = QStringLiteral("The connection with the server was reset.");
const QString kNothingToDownload = QStringLiteral("Nothing to download!");
const QString kInvalidLength = QStringLiteral("The server sent an answer with an invalid length.");

// Builds the message for errors raised while the transfer file is created, written or committed.
QString fileFailureText(const VbError &e)
{
    return QStringLiteral("Cannot write file to disk.\r\rError ") + QString::number(e.number()) + QStringLiteral(": ")
           + e.description();
}

// "512 MB", "4 KB" or "1000 bytes".
QString sizeText(qint64 bytes)
{
    // A unit is used only when it divides the size exactly, so the stated limit is never rounded:
    // 1,572,864 gives "1536 KB" and 1536 gives "1536 bytes".
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MB");
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QString::number(bytes / 1024) + QStringLiteral(" KB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}
} // namespace

FileDownloader::FileDownloader(QWidget *parent) : QWidget(parent), m_inet(new InetTransfer(this))
{
    // 1020 x 945 twips; a control without a face of its own, never shown.
    setFixedSize(68, 63);
    hide();
}

FileDownloader::~FileDownloader() = default;

void FileDownloader::Cancel()
{
    // The flag is set before the wake, so the woken loop finds it. DownloadFile clears it when it
    // starts, so a Cancel made before a download does not stop it.
    m_cancelRequested = true;
    // A download sleeping in its wait looks at the flag at once.
    if (m_running)
        m_inet->Wake();
}

void FileDownloader::setTransferTimeout(int milliseconds) { m_inet->setTransferTimeout(milliseconds); }

// Values outside the range are clamped, not refused: -5 becomes 0 and 3,000,000,000 becomes
// 2,147,483,647.
void FileDownloader::setMaximumSize(qint64 bytes) { m_inet->setMaxBodyBytes(qBound<qint64>(0, bytes, kLargestFile)); }

qint64 FileDownloader::maximumSize() const { return m_inet->maxBodyBytes(); }

void FileDownloader::setDeadline(int milliseconds) { m_inet->setDeadline(milliseconds); }

int FileDownloader::deadline() const { return m_inet->deadline(); }

void FileDownloader::setHeaderTimeout(int milliseconds) { m_inet->setHeaderTimeout(milliseconds); }

void FileDownloader::setMinimumRate(int bytesPerSecond, int seconds)
{
    m_inet->setMinimumRate(bytesPerSecond, seconds);
}

void FileDownloader::pumpMessages()
{
    // Pending events are handled at least every few milliseconds: often enough for a click or
    // a close to be seen at once, without an event-loop pass for every 1 KB of a fast body.
    if (m_sincePump.isValid() && m_sincePump.elapsed() < kPumpIntervalMs)
        return;
    // Handlers run here may call back into this object, for example Cancel or DownloadFile, so
    // callers must look at m_cancelRequested again afterwards.
    QCoreApplication::processEvents();
    // The timer restarts after the events are handled, so the time spent in handlers does not
    // count towards the interval.
    m_sincePump.start();
}

void FileDownloader::DiscardTransferFile()
{
    // The open file stays with the running call, which may still write to it: only its name goes.
    m_transfer.unlinkName();
}

bool FileDownloader::DownloadFile(const QString &strURL, const QString &strDestination, const QString &UserName,
                                  const QString &Password)
{
    return download(strURL, strDestination, nullptr, QString(), UserName, Password);
}

// The body goes through the held folder and the name; the joined path serves only the check for
// free disk space.
bool FileDownloader::DownloadFile(const QString &strURL, const HeldFolder &folder, const QString &name)
{
    return download(strURL, folder.filePath(name), &folder, name, QString(), QString());
}

bool FileDownloader::download(const QString &strURL, const QString &strDestination, const HeldFolder *heldFolder,
                              const QString &heldName, const QString &UserName, const QString &Password)
{
    // An event handler can call in again while a download runs. This return stands before the
    // guard below, so a refused call does not clear the flag of the running one.
    if (m_running)
        return false;
    m_running = true;
    // Clears the flag on every way out, including an exception that leaves the call.
    const auto running = qScopeGuard([this] { m_running = false; });

    m_cancelRequested = false;
    // Cleared at the start, so a failed download cannot leave the digest of an earlier file
    // behind.
    m_sha256.clear();
    qint64 announced = -1; // unknown until the header says
    qint64 received = 0;
    bool failed = false; // an error was reported: no completion may follow
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QString tooLarge = QStringLiteral("The file is too large to download: it is larger than ")
                             + sizeText(m_inet->maxBodyBytes()) + QStringLiteral(".");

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
            // Waits for the answer's header. Cancel wakes the wait, and the flag is tested both in
            // the loop and after it, since the request may finish just as the cancel arrives.
            while (m_inet->StillExecuting()) {
                if (m_cancelRequested)
                    return false;
                m_inet->WaitForActivity();
            }
            if (m_cancelRequested)
                return false;
            QString error;
            switch (m_inet->failure()) {
            case InetTransfer::Failure::TooLarge: error = tooLarge; break;
            case InetTransfer::Failure::InvalidLength: error = kInvalidLength; break;
            case InetTransfer::Failure::TimedOut: error = kConnectionReset; break;
            default: break;
            }

            const QString header = m_inet->GetHeader();
            // In "HTTP/1.1 206 Partial Content" the status code takes the three characters from
            // index 9.
            const QString status = header.mid(9, 3);
            // An error found by the transfer itself wins over the status. The two empty branches
            // let the call go on: 206 answers the Range header, 200 comes from a server that
            // ignores it.
            if (!error.isEmpty()) {
            } else if (status == QLatin1String("200") || status == QLatin1String("206")) {
            } else if (status == QLatin1String("204")) {
                error = kNothingToDownload;
            } else if (status == QLatin1String("401")) {
                error = QStringLiteral("Authorization failed!");
            } else if (status == QLatin1String("404")) {
                error = QStringLiteral("The file, \"") + m_inet->URL + QStringLiteral("\" was not found!");
            } else if (status == QLatin1String("\r\n")) {
                error = QStringLiteral("Cannot establish connection.");
            } else {
                // Only the status line is shown, up to and including its carriage return; a header
                // without one is reported as "<nothing>".
                const qsizetype cr = header.indexOf(QLatin1Char('\r'));
                error = QStringLiteral("The server returned the following response:\r\r")
                        + (cr < 0 ? QStringLiteral("<nothing>") : header.left(cr + 1));
            }
            if (!error.isEmpty()) {
                emit DownloadErrors(error);
                m_cancelRequested = failed = true;
                return false;
            }

            // A negative length means the server announced none. The disk check and the percentage
            // are then skipped, and the end of the body alone decides when the download is done.
            announced = m_inet->ContentLength();
            if (announced == 0) {
                emit DownloadErrors(kNothingToDownload);
                m_cancelRequested = failed = true;
                return false;
            }

            if (announced > 0) {
                // The folder may not exist yet: the volume is the one of its nearest existing parent.
                QString folder = QFileInfo(PathPart(strDestination, false, false)).absoluteFilePath();
                // With "/data/new/sub/" and only "/data" present, this climbs to "/data".
                // cleanPath drops the trailing slash, without which absolutePath would return the
                // same folder, and the root test ends the climb.
                while (!QFileInfo(folder).isDir() && QDir::cleanPath(folder) != QDir::rootPath())
                    folder = QFileInfo(QDir::cleanPath(folder)).absolutePath();
                // DiskFreeBytes gives 0 when the volume cannot be queried, so such a download is
                // refused here too.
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
            if (heldFolder) {
                struct stat st {};
                // A folder that already has this name cannot be replaced by a file, so the call
                // stops before a transfer file is made.
                if (heldFolder->statEntry(heldName, &st) == 0 && S_ISDIR(st.st_mode))
                    raiseError(vberr::PathFileAccessError);
                m_transfer.create(*heldFolder, heldName);
            } else {
                const QString folder = PathPart(strDestination, false, false);
                // PathPart returns the whole text when there is no separator, and a bare file name
                // needs no folder. mkdir makes one level only: if the parent is missing too, the
                // call fails with PathNotFound.
                if (folder != strDestination && !folder.isEmpty() && !QFileInfo(folder).isDir()) {
                    if (!QDir().mkdir(folder))
                        raiseError(vberr::PathNotFound);
                }
                // The file part is empty when the destination ends in "/", which names a folder
                // and not a file.
                if (PathPart(strDestination, true, false).isEmpty() || QFileInfo(strDestination).isDir())
                    raiseError(vberr::PathFileAccessError);
                m_transfer.create(strDestination);
            }
            char chunk[kChunkBytes];
            qint64 shownPercent = -1; // the text is made again only when the number changes
            QString percentText;
            for (;;) {
                const qint64 length = m_inet->GetChunk(chunk, kChunkBytes);
                if (length > 0)
                    m_transfer.append(chunk, length);
                // A cancel from a signal handler or an event pass ends the loop here, before the
                // chunk is counted, hashed or reported. The bytes already written go when the
                // ending discards the file.
                if (m_cancelRequested)
                    break;
                received += length;
                if (m_computeSha256 && length > 0)
                    hash.addData(QByteArrayView(chunk, length));
                if (announced > 0) {
                    const double percent = double(received) / double(announced) * 100.0;
                    // After 1024 of 8192 bytes the value is 12.5, which rounds to the even 12. The
                    // signal goes out for each chunk, even when the number has not changed.
                    const qint64 whole = qint64(RoundHalfEven(percent));
                    if (whole != shownPercent) {
                        shownPercent = whole;
                        percentText = QString::number(whole);
                    }
                    emit DownloadProgress(percentText);
                } else if (length > 0) {
                    emit DownloadReceived(received);
                }
                // The empty chunk at the end of the body is reported like the others; only the
                // end of the body ends the loop, whatever the size of a chunk.
                if (length == 0)
                    break;
                pumpMessages();
            }
            // Skipped for a cancelled or broken body, which the ending discards anyway. An error
            // raised here is reported as a file failure by the handler below.
            if (!m_cancelRequested && !m_inet->BodyFailed())
                m_transfer.finish();
        } catch (const VbError &e) {
            emit DownloadErrors(fileFailureText(e));
            m_cancelRequested = failed = true;
        }
    };

    // A refused request never opens the transfer file, and the ending uses that to tell the cases
    // apart.
    if (request())
        transfer();

    // Ending: every path of the call comes here.
    const bool haveTransfer = m_transfer.isOpen();
    bool complete = false;
    // With an announced length the count must match exactly: 3000 bytes of an announced 4096 are
    // not committed, even if the transfer itself reported no failure.
    if (haveTransfer && !failed && !m_cancelRequested && !m_inet->BodyFailed()
        && (announced < 0 || received == announced)) {
        try {
            m_transfer.commit();
            complete = true;
            // Stored only after the commit succeeded, so a digest always belongs to a file that is
            // in place.
            if (m_computeSha256)
                m_sha256 = hash.result().toHex();
        } catch (const VbError &e) {
            emit DownloadErrors(fileFailureText(e));
            m_cancelRequested = true;
        }
    } else if (!haveTransfer) {
        // No file was opened, so the request was cancelled or its error already reported. Setting
        // the flag makes CancelRequested true for these endings as well.
        m_cancelRequested = true;
    } else if (!m_cancelRequested) {
        // Reached only when the body failed or its length did not match, because the other errors
        // set the cancel flag and were reported where they arose.
        emit DownloadErrors(m_inet->failure() == InetTransfer::Failure::TooLarge ? tooLarge : kConnectionReset);
    }
    if (!complete)
        m_transfer.discard();
    // Ends the transfer object's work on success and failure alike, before the completion signal
    // goes out.
    m_inet->Cancel();
    // Raised last, when the file and its digest are ready. The call is still marked as running, so
    // a handler that starts the next download directly from this signal is refused.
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

// Reports the space available to an unprivileged user, which can be less than all free space.
double FileDownloader::DiskFreeBytes(const QString &root)
{
    std::error_code ec;
    const std::filesystem::space_info info =
        std::filesystem::space(std::filesystem::path(QFile::encodeName(root).toStdString()), ec);
    // The standard library marks a value it cannot determine with -1; it is treated like a failed
    // query.
    if (ec || info.available == static_cast<std::uintmax_t>(-1))
        return 0;
    return double(info.available);
}

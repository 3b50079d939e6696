/*
 * Fetches a small file into a temporary folder first and passes it on only once the transfer is
 * complete. The caller's downloader is lent other limits for one transfer, then the bytes are read
 * back and go to the caller, to the destination through TransferFile, or to both.
 */
#include "mainwindow/UpdateCheckDownload.h"

#include "platform/fs.h"
#include "platform/vberror.h"
#include "updater/FileDownloader.h"
#include "updater/TransferFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

bool DownloadSmallFile(FileDownloader &downloader, const QString &url, const QString &destination,
                       const UpdateCheckLimits &limits, QByteArray *contents)
{
    // Removed with its contents on return; the file object declared later is closed before that.
    QTemporaryDir folder(QDir(PrivateTempFolder()).filePath(QStringLiteral("update-XXXXXX")));
    if (!folder.isValid())
        return false;
    const QString name = destination.isEmpty() ? QStringLiteral("download") : QFileInfo(destination).fileName();
    const QString download = folder.filePath(name);

    const qint64 usualSize = downloader.maximumSize();
    const int usualDeadline = downloader.deadline();
    downloader.setMaximumSize(limits.maxBytes);
    downloader.setDeadline(limits.deadlineMs);
    const bool complete = downloader.DownloadFile(url, download);
    // Put back before the result is tested, so a failed transfer restores the downloader's limits
    // too.
    downloader.setMaximumSize(usualSize);
    downloader.setDeadline(usualDeadline);
    if (!complete)
        return false;

    QFile file(download);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(limits.maxBytes + 1);
    // Filled before the store, so a false return can still have changed it.
    if (contents)
        *contents = bytes;
    if (destination.isEmpty())
        return true;
    // A new file made beside the destination (exclusively, not through a link) takes its name.
    try {
        TransferFile target;
        target.create(destination);
        target.append(bytes.constData(), bytes.size());
        target.finish();
        target.commit();
    } catch (const VbError &) {
        return false;
    }
    return true;
}

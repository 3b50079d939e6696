#include "mainwindow/UpdateCheckDownload.h"

#include "platform/fs.h"
#include "updater/FileDownloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

bool DownloadSmallFile(FileDownloader &downloader, const QString &url, const QString &destination,
                       const UpdateCheckLimits &limits)
{
    QTemporaryDir folder(QDir(PrivateTempFolder()).filePath(QStringLiteral("update-XXXXXX")));
    if (!folder.isValid())
        return false;
    const QString download = folder.filePath(QFileInfo(destination).fileName());

    const qint64 usualSize = downloader.maximumSize();
    const int usualDeadline = downloader.deadline();
    downloader.setMaximumSize(limits.maxBytes);
    downloader.setDeadline(limits.deadlineMs);
    const bool complete = downloader.DownloadFile(url, download);
    downloader.setMaximumSize(usualSize);
    downloader.setDeadline(usualDeadline);
    if (!complete)
        return false;

    QFile file(download);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray contents = file.readAll();
    return WriteWholeFile(destination, contents);
}

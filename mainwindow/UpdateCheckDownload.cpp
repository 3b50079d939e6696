#include "mainwindow/UpdateCheckDownload.h"

#include "platform/fs.h"
#include "updater/FileDownloader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Interval of the size watch while the body arrives; progress events only come when the
// server announces a length.
constexpr int kWatchIntervalMs = 20;

// Bytes held by the files in `folder`: the download and whatever transfer file it writes.
qint64 bytesIn(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

} // namespace

bool DownloadSmallFile(FileDownloader &downloader, const QString &url, const QString &destination,
                       const UpdateCheckLimits &limits)
{
    QTemporaryDir folder(QDir(PrivateTempFolder()).filePath(QStringLiteral("update-XXXXXX")));
    if (!folder.isValid())
        return false;
    const QString download = folder.filePath(QFileInfo(destination).fileName());

    bool stopped = false;
    const auto stop = [&] {
        if (!stopped) {
            stopped = true;
            downloader.Cancel();
        }
    };
    const auto watchSize = [&] {
        if (bytesIn(folder.path()) > limits.maxBytes)
            stop();
    };

    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, stop);
    QTimer watch;
    watch.setInterval(kWatchIntervalMs);
    QObject::connect(&watch, &QTimer::timeout, watchSize);
    const QMetaObject::Connection progress =
        QObject::connect(&downloader, &FileDownloader::DownloadProgress, watchSize);

    deadline.start(limits.deadlineMs);
    watch.start();
    const bool complete = downloader.DownloadFile(url, download);
    watch.stop();
    deadline.stop();
    QObject::disconnect(progress);

    if (!complete || stopped)
        return false;
    QFile file(download);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limits.maxBytes)
        return false;
    const QByteArray contents = file.readAll();
    QSaveFile target(destination);
    if (!target.open(QIODevice::WriteOnly) || target.write(contents) != contents.size())
        return false;
    return target.commit();
}

// The update check's downloads: two small text files from the update server, each held to a
// size cap and a deadline of its own, whatever the downloader underneath does with a server
// that sends too much or sends it too slowly.
#pragma once
#include <QString>

class FileDownloader;

struct UpdateCheckLimits {
    // A version file is a few lines; a server that sends more is not sending one.
    qint64 maxBytes = 8 * 1024;
    // A download still running after this long is cancelled.
    int deadlineMs = 20000;
};

// Downloads `url` with `downloader` into a private temporary folder, cancelling it once more
// than limits.maxBytes have arrived or limits.deadlineMs have passed; only a file that
// arrived whole within both then replaces `destination`. True when it did.
bool DownloadSmallFile(FileDownloader &downloader, const QString &url, const QString &destination,
                       const UpdateCheckLimits &limits);

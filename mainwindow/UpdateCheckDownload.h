// The update check's downloads: small text files from the update server, each held to a size
// cap and a deadline of its own, so a server that sends too much or too slowly cannot hold the
// check.
#pragma once
#include <QByteArray>
#include <QString>

class FileDownloader;

struct UpdateCheckLimits {
    // A version file is a few lines; a server that sends more is not sending one.
    qint64 maxBytes = 8 * 1024;
    // A download still running after this long is cancelled.
    int deadlineMs = 20000;
};

// Downloads `url` with `downloader` into a private temporary folder under the downloader's own
// limits set to these (a longer announced length is refused before a byte is written, a body
// without one ends when it passes the cap, and the whole download ends at the deadline). Only a
// file that arrived whole within both then replaces `destination` (when one is given): a new file
// is made beside it, never through a link, and renamed over it, so a link planted at
// `destination` is replaced itself and nothing outside the folder is written. True when it
// arrived whole (and was stored); `contents` then holds its bytes.
bool DownloadSmallFile(FileDownloader &downloader, const QString &url, const QString &destination,
                       const UpdateCheckLimits &limits, QByteArray *contents = nullptr);

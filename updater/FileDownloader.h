// Fetches one file over HTTP into one local file, inside one call, while the caller's events
// keep running; reports through four events. Both programs use this one class.
#pragma once
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class InetTransfer;
class QFile;

class FileDownloader : public QWidget {
    Q_OBJECT
public:
    explicit FileDownloader(QWidget *parent = nullptr);
    ~FileDownloader() override;

    // Asks a running DownloadFile to stop at its next look at the flag.
    void Cancel();

    // Downloads strURL to strDestination and returns when the transfer has ended: True only
    // when the whole body arrived and replaced the destination (DowloadComplete was raised).
    // The destination is replaced by one atomic rename of a complete transfer file written
    // beside it, so a failed or cancelled download leaves the old file as it was. A second
    // call while one runs is refused (False, no event).
    bool DownloadFile(const QString &strURL, const QString &strDestination, const QString &UserName = QString(),
                      const QString &Password = QString());

    bool CancelRequested() const { return m_cancelRequested; }
    bool IsDownloading() const { return m_running; }

    // Removes the transfer file of a running download; for a caller that ends the process
    // before the download call can clean up after itself.
    void DiscardTransferFile();

    // Idle time after which a transfer that receives nothing fails (default 30 s).
    void setTransferTimeout(int milliseconds);

    // The text after the last separator (wantFile) or up to and including it; the text itself
    // when it holds none. URLs and local paths both use "/".
    static QString PathPart(const QString &path, bool wantFile, bool isURL);
    // Bytes free for this user on the volume of root; 0 when it cannot be queried.
    static double DiskFreeBytes(const QString &root);

signals:
    void DownloadErrors(const QString &strError);
    void DownloadEvents(const QString &strEvent);
    void DowloadComplete();
    void DownloadProgress(const QString &intPercent);

private:
    void pumpMessages();
    void closeTransferFile();
    void removeTransferFile();

    InetTransfer *m_inet;
    bool m_cancelRequested = false;
    bool m_running = false;
    QFile *m_transfer = nullptr;
    QString m_transferPath;
    QElapsedTimer m_sincePump;
};

// Replaces target by source in one rename on the same volume, after giving source the execute
// bits of the file it replaces and syncing it to disk. Raises VbError on failure; the target
// is then untouched.
void ReplaceFileAtomically(const QString &source, const QString &target);

// Fetches one file over HTTP into one local file, inside one call, while the caller's events
// keep running; reports through four events. Both programs use this one class.
#pragma once
#include "updater/TransferFile.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>

class InetTransfer;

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

    // The same into the file `name` of a folder held open: the body is written, and renamed into
    // place, inside that very folder, whatever its name holds meanwhile.
    bool DownloadFile(const QString &strURL, const HeldFolder &folder, const QString &name);

    bool CancelRequested() const { return m_cancelRequested; }

    // Removes the transfer file of a running download; for a caller that ends the process
    // before the download call can clean up after itself.
    void DiscardTransferFile();

    // Limits of every later download. A download that passes one ends with an error and leaves
    // the destination as it was.
    // Idle time after which a transfer that receives nothing fails (default 30 s).
    void setTransferTimeout(int milliseconds);
    // The largest file (default 512 MB, at most 2,147,483,647 bytes): a longer announced length
    // is refused before a byte is written, a body without a length fails when it passes it.
    void setMaximumSize(qint64 bytes);
    qint64 maximumSize() const;
    // Time for the whole download from the request on; 0 (the default) sets none.
    void setDeadline(int milliseconds);
    int deadline() const;
    // Time for the answer's header to arrive (default 60 s).
    void setHeaderTimeout(int milliseconds);
    // The slowest body accepted: fewer than bytesPerSecond on average over `seconds` fails
    // (default 1 KB/s over 60 s).
    void setMinimumRate(int bytesPerSecond, int seconds);

    // With this on, the SHA-256 digest of each body is computed as it arrives.
    void setComputeSha256(bool on) { m_computeSha256 = on; }
    // The digest (lower-case hex) of the file the last successful download stored; empty when
    // it was not computed.
    QByteArray Sha256() const { return m_sha256; }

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
    // For a body whose length the server did not announce (no percentage can be known): the
    // bytes received so far, after each piece.
    void DownloadReceived(qint64 bytes);

private:
    bool download(const QString &strURL, const QString &strDestination, const HeldFolder *heldFolder,
                  const QString &heldName, const QString &UserName, const QString &Password);
    void pumpMessages();

    InetTransfer *m_inet;
    bool m_cancelRequested = false;
    bool m_running = false;
    bool m_computeSha256 = false;
    QByteArray m_sha256;
    TransferFile m_transfer;
    QElapsedTimer m_sincePump;
};

// HTTP transfers in the shape the downloader was written against (the Internet Transfer
// Control): start a request, ask whether it still runs, read the raw header text, then pull
// the body in chunks. HTTP/1.1 spoken directly over a Qt socket (TLS for https) on the caller's
// thread, so the body goes from the socket's buffer straight into the caller's chunk.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QEventLoop;
class QTcpSocket;

// Error the transfer raises for an address it cannot request (not http or https).
constexpr long kInetBadUrl = 35751;

class InetTransfer : public QObject {
    Q_OBJECT
public:
    explicit InetTransfer(QObject *parent = nullptr);
    ~InetTransfer() override;

    QString URL;
    QString UserName;
    QString Password;

    // No byte for this long (waiting for the answer or inside the body) ends the request as
    // timed out: StillExecuting() turns False and the body ends early.
    void setTransferTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    int transferTimeout() const { return m_timeoutMs; }

    // Starts the request for URL without waiting for it. requestHeaders holds extra header
    // lines ("Name: value" ending in CR LF). Redirects are not followed and the body is never
    // decoded (Accept-Encoding: identity). Raises kInetBadUrl for an address that is not
    // http or https.
    void Execute(const QString &operation, const QByteArray &requestHeaders);

    // True until the response's header has arrived or the request has failed.
    bool StillExecuting() const;

    // The response header as one text: the status line, then every header line, each ending
    // in CR LF, then an empty line. When no response arrived (no connection, refused, TLS
    // failure) only the protocol field and CR LF: "HTTP/1.1 " CR LF.
    QString GetHeader() const;
    // One header's value; "" when absent.
    QString GetHeader(const QString &name) const;
    bool HasHeader(const QString &name) const;

    // The next part of the body, at most maxBytes; waits (running the caller's events) until
    // some arrives. Empty at the end of the body, after a failure and after Wake().
    QByteArray GetChunk(qint64 maxBytes);
    // The same into the caller's buffer: the number of bytes put there, 0 at the end.
    qint64 GetChunk(char *into, qint64 maxBytes);

    // True when the body ended because the connection failed or timed out, not at its end.
    bool BodyFailed() const;
    bool TimedOut() const { return m_timedOut; }

    // Ends the current request and forgets it.
    void Cancel();

    // Sleeps until something happens to the request (header, data, end, time-out) or Wake()
    // is called, while the caller's own events (clicks, timers, closing) run. Returns False
    // when Wake() ended it.
    bool WaitForActivity();
    // Ends a running (or the next) WaitForActivity at once; for a caller that cancels.
    void Wake();

private:
    enum class Framing { None, Length, Chunked, UntilClose };
    enum class ChunkState { Size, Data, DataEnd, Trailer };

    void startRequest();
    void onReadyRead();
    void onDisconnected();
    void onTimeout();
    void fail();
    void quitWait();
    bool parseHeader();
    qint64 readRaw(char *into, qint64 maxBytes);
    bool readLine(QByteArray &line);
    qint64 readBody(char *into, qint64 maxBytes);

    QPointer<QTcpSocket> m_socket; // a QSslSocket for https
    QTimer m_idle;
    QEventLoop *m_wait = nullptr;
    int m_timeoutMs = 30000;
    QByteArray m_requestHeaders;
    QByteArray m_header;
    QByteArray m_pending;     // bytes read past the header, served before the socket's
    qsizetype m_pendingPos = 0;
    QByteArray m_line;        // a chunk-size or trailer line being collected
    QHash<QByteArray, QByteArray> m_fields; // header fields by lower-case name, first one wins
    Framing m_framing = Framing::None;
    ChunkState m_chunkState = ChunkState::Size;
    qint64 m_remaining = 0;   // of the body (Length) or of the current chunk (Chunked)
    bool m_headerArrived = false;
    bool m_bodyDone = false;
    bool m_disconnected = false;
    bool m_finished = false;
    bool m_failed = false;
    bool m_timedOut = false;
    bool m_woken = false;
    bool m_authTried = false;
};

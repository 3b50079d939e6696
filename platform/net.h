// HTTP transfers in the shape the downloader was written against (the Internet Transfer
// Control): start a request, ask whether it still runs, read the raw header text, then pull
// the body in chunks. Spoken by libcurl (HTTP/1.1, TLS for https with the peer's certificate
// checked), driven on the caller's thread by its event loop, so the caller's events keep running
// while a request waits.
//
// Answers are held to RFC 9112: a Content-Length that is not a number, that is given twice with
// different values or beside Transfer-Encoding, and body bytes beyond the announced length all
// end the request as failed. Every request is bounded: a largest body, a deadline for the
// header, a time without any byte, a minimum rate and, when the caller asks, a deadline for
// the whole request.
#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

class QEventLoop;
class QSocketNotifier;

// Error the transfer raises for an address it cannot request (not http or https).
constexpr long kInetBadUrl = 35751;

class InetTransfer : public QObject {
    Q_OBJECT
public:
    // Why a request ended early.
    enum class Failure {
        None,
        Connection,   // no connection, refused, TLS failure, not an HTTP answer, a body cut
                      // off or longer than announced
        TimedOut,     // one of the time limits below
        TooLarge,     // the announced length, or the body without one, passes the largest body
        InvalidLength // Content-Length not a number, contradicting itself or beside Transfer-Encoding
    };

    // Largest body by default: room for the program, far below what a 32-bit count holds.
    static constexpr qint64 kDefaultMaxBody = 512LL * 1024 * 1024;

    explicit InetTransfer(QObject *parent = nullptr);
    ~InetTransfer() override;

    QString URL;
    QString UserName;
    QString Password;

    // No byte for this long (connecting, waiting for the answer or inside the body) ends the
    // request as timed out (default 30 s).
    void setTransferTimeout(int milliseconds) { m_idleMs = milliseconds; }
    int transferTimeout() const { return m_idleMs; }
    // The whole header must have arrived this long after the request started (default 60 s).
    void setHeaderTimeout(int milliseconds) { m_headerMs = milliseconds; }
    // Fewer than bytesPerSecond on average over any `seconds` ends the request as timed out
    // (default 1 KB/s over 60 s); 0 turns the check off.
    void setMinimumRate(int bytesPerSecond, int seconds)
    {
        m_minRate = bytesPerSecond;
        m_minRateSeconds = seconds;
    }
    // The whole request, body included, must end within this time; 0 (the default) sets none.
    void setDeadline(int milliseconds) { m_deadlineMs = milliseconds; }
    int deadline() const { return m_deadlineMs; }
    // The largest body accepted: a longer announced length fails before a byte of the body is
    // handed out, a body without a length fails when it passes this size.
    void setMaxBodyBytes(qint64 bytes) { m_maxBody = bytes; }
    qint64 maxBodyBytes() const { return m_maxBody; }

    // Certificates (PEM) trusted for https besides the system's, for every later request of
    // this process; for a private update server.
    static void AddTrustedCertificates(const QByteArray &pem);

    // Starts the request for URL without waiting for it. requestHeaders holds extra header
    // lines ("Name: value" ending in CR LF). Redirects are not followed and the body is never
    // decoded (Accept-Encoding: identity); credentials are offered once, when the server asks
    // for them with a Basic challenge. Raises kInetBadUrl for an address that is not http or https.
    void Execute(const QString &operation, const QByteArray &requestHeaders);

    // True until the response's header has arrived or the request has failed.
    bool StillExecuting() const;

    // The response header as one text: the status line, then every header line, each ending
    // in CR LF, then an empty line. When no response arrived (no connection, refused, TLS
    // failure) only the protocol field and CR LF: "HTTP/1.1 " CR LF.
    QString GetHeader() const;
    // One header's value (the first when repeated); "" when absent.
    QString GetHeader(const QString &name) const;
    // The checked Content-Length of the answer; -1 when it announces none.
    qint64 ContentLength() const { return m_headerArrived ? m_announced : -1; }

    // The next part of the body, at most maxBytes; waits (running the caller's events) until
    // some arrives. Empty at the end of the body, after a failure and after Wake().
    QByteArray GetChunk(qint64 maxBytes);
    // The same into the caller's buffer: the number of bytes put there, 0 at the end.
    qint64 GetChunk(char *into, qint64 maxBytes);

    // True when the request ended before its body was complete (failure() says why).
    bool BodyFailed() const { return m_failure != Failure::None; }
    bool TimedOut() const { return m_failure == Failure::TimedOut; }
    Failure failure() const { return m_failure; }

    // Ends the current request and forgets it.
    void Cancel();

    // Sleeps until something happens to the request (header, data, end, time-out) or Wake()
    // is called, while the caller's own events (clicks, timers, closing) run. Returns False
    // when Wake() ended it.
    bool WaitForActivity();
    // Ends a running (or the next) WaitForActivity at once; for a caller that cancels.
    void Wake();

private:
    struct Watch;
    friend struct InetCallbacks;

    // libcurl's callbacks.
    size_t onHeaderLine(const char *data, size_t size);
    size_t onBodyData(const char *data, size_t size);
    void onSocketChange(int fd, int what);
    void onCurlTimerChange(long milliseconds);

    // Lets libcurl act on a socket (or its timers with fd -1), then takes in finished requests.
    void drive(int fd, int eventMask);
    void takeFinished();
    // Ends the request in libcurl's hands: abortRequest as failed (unless it already failed),
    // endRequest as it stands.
    void abortRequest(Failure why);
    // Takes the transfer off the engine and stops its timers.
    void detachTransfer();
    void endRequest();
    void checkIdle();
    bool parseFinalHeader();
    void quitWait();
    qint64 buffered() const { return m_buffer.size() - m_bufferPos; }
    void removeWatches();

    void *m_multi = nullptr;      // CURLM
    void *m_easy = nullptr;       // CURL
    void *m_headerList = nullptr; // curl_slist
    QHash<int, Watch *> m_watches;
    int m_bodyFd = -1; // the socket the answer comes in on
    QTimer m_curlTimer;
    QTimer m_idleTimer;
    QTimer m_headerTimer;
    QTimer m_closeGrace;
    QElapsedTimer m_sinceByte;
    QEventLoop *m_wait = nullptr;

    int m_idleMs = 30000;
    int m_headerMs = 60000;
    int m_minRate = 1024;
    int m_minRateSeconds = 60;
    int m_deadlineMs = 0;
    qint64 m_maxBody = kDefaultMaxBody;

    QByteArray m_header;                    // the header of the latest answer, as received
    QHash<QByteArray, QByteArray> m_fields; // by lower-case name, first one wins
    int m_status = 0;
    bool m_headerComplete = false; // the latest answer's header has ended
    bool m_headerArrived = false;  // the final answer is here: its body has begun or it ended
    qint64 m_announced = -1;
    qint64 m_bodyBytes = 0;
    QByteArray m_buffer; // body bytes received and not yet handed out
    qsizetype m_bufferPos = 0;
    bool m_paused = false;
    bool m_active = false; // a request is in libcurl's hands
    bool m_finished = false;
    bool m_woken = false;
    bool m_activity = false;
    int m_inCurl = 0;
    Failure m_failure = Failure::None;
};

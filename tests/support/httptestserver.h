// A real HTTP/1.1 server on 127.0.0.1 for tests and benchmarks, scripted per route.
//
//     HttpTestServer server;
//     QVERIFY(server.listen());
//     HttpTestResponse ok;
//     ok.body = QByteArray(2500, 'x');
//     server.route("/patchwell/kalvet/Kalvet.exe", ok);
//     downloader.DownloadFile(server.url("/patchwell/kalvet/Kalvet.exe"), dest);
//     QCOMPARE(server.requests().first().header("Range"), QByteArray("bytes=0-"));
//
// Every answer closes its connection ("Connection: close"). A target without a route gets
// 404 Not Found. The server may live in another thread (a benchmark's): routes and the request
// log are guarded, and the object must be created in, or moved to, the thread that runs it
// before listen().
#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;

struct HttpTestResponse {
    static constexpr qint64 kBodySize = -1; // Content-Length: the body's size
    static constexpr qint64 kNoLength = -2; // no Content-Length header at all

    int status = 200;
    QByteArray reason = "OK";
    // Extra header lines, sent in this order after Content-Length / Transfer-Encoding.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // kBodySize, kNoLength, or any value to announce (one more than the body: a short body).
    qint64 contentLength = kBodySize;
    // Chunked transfer coding (no Content-Length unless one is forced): every write is one chunk
    // of at most chunkSize bytes.
    bool chunked = false;
    int chunkSize = 1024;
    // The body goes out in these first pieces, each flushed on its own and followed by a pause
    // of pauseMs; the rest follows at once.
    QList<qint64> pieces;
    int pauseMs = 50;
    // After this many body bytes the server stops sending for stallMs (-1: until the client
    // goes away) and emits stalled().
    qint64 stallAfter = -1;
    int stallMs = -1;
    // Sent as is instead of everything above (a malformed answer), then the connection closes.
    QByteArray raw;
    // After its first line, the answer (raw, or header and body) goes out one byte at a time,
    // this many ms apart.
    int trickleMs = -1;
    // The body never ends: it is sent again and again until the client goes away.
    bool endless = false;
};

struct HttpTestRequest {
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    // A header's value by name (without regard to case); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

class HttpTestServer : public QObject {
    Q_OBJECT
public:
    explicit HttpTestServer(QObject *parent = nullptr);
    ~HttpTestServer() override;

    // Listens on 127.0.0.1 on a free port.
    bool listen();
    // The same over TLS with this certificate: the server speaks https.
    bool listenTls(const QSslCertificate &certificate, const QSslKey &key);
    quint16 port() const { return m_port; }
    // "127.0.0.1:PORT" ("https://127.0.0.1:PORT" over TLS), the form config.ini's UpdateHost takes.
    QString hostAndPort() const;
    // "http://127.0.0.1:PORT" + path (https over TLS).
    QString url(const QString &path) const;

    // Answers requests whose target (path and query) is exactly `target`.
    void route(const QByteArray &target, const HttpTestResponse &response);
    void clearRoutes();

    QList<HttpTestRequest> requests() const;
    void clearRequests();

    // A port on 127.0.0.1 where nothing listens (for refused connections).
    static quint16 unusedPort();

signals:
    void requestReceived(const QByteArray &target);
    // A response reached its stall point.
    void stalled(const QByteArray &target);

private:
    struct Connection;
    void onNewConnection();
    using ConnectionPtr = std::shared_ptr<Connection>;
    void onReadyRead(const ConnectionPtr &c);
    void startResponse(const ConnectionPtr &c);
    void sendMore(ConnectionPtr c);
    void resumeLater(const ConnectionPtr &c, int ms);
    void trickle(const ConnectionPtr &c);
    void finishConnection(const ConnectionPtr &c);

    bool startListening();

    QTcpServer *m_server = nullptr;
    bool m_tls = false;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QHash<QByteArray, HttpTestResponse> m_routes;
    QList<HttpTestRequest> m_requests;
    QHash<QTcpSocket *, ConnectionPtr> m_connections;
};

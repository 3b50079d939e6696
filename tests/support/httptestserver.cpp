/*
 * Serves scripted HTTP answers from the event loop of the server's thread. Each accepted socket
 * gets a Connection record; onReadyRead collects input until the header is complete, logs the
 * request, copies the matching route and calls startResponse. From there the answer is written
 * whole (raw), byte by byte (trickle) or in slices by sendMore, which bytesWritten and the pause
 * timers call again until the body is out. The routes and the request log are shared between
 * threads under m_mutex; the connections belong to the server's thread alone.
 */
#include "support/httptestserver.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
// Bytes kept queued in the socket before waiting for the peer to read.
constexpr qint64 kQueueBytes = 4 * 1024 * 1024;
// Largest single write of an unchunked body. The queue is checked between writes, so less than 5
// MiB of such a body waits in the socket.
constexpr qint64 kSliceBytes = 1024 * 1024;
} // namespace

// The first match wins when a header is repeated.
QByteArray HttpTestRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

bool HttpTestRequest::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// State of one client's connection. m_connections holds the lasting reference; signal handlers and
// timers keep weak ones, so a late timer finds nothing once the client has gone.
struct HttpTestServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray input;
    bool answering = false;
    bool done = false;
    bool paused = false;
    QByteArray target;
    HttpTestResponse response;
    qint64 sent = 0;
    // Body offsets where sending pauses, with the pause in ms (-1: for good).
    QList<QPair<qint64, int>> breaks;
    // A trickled answer and how much of it went out.
    QByteArray trickled;
    qsizetype trickledSent = 0;
};

HttpTestServer::HttpTestServer(QObject *parent) : QObject(parent) {}

HttpTestServer::~HttpTestServer()
{
    // The table is emptied and the handlers cut off before abort(), which raises disconnected and
    // would otherwise change the table during this loop.
    const QHash<QTcpSocket *, ConnectionPtr> open = std::exchange(m_connections, {});
    for (const ConnectionPtr &c : open) {
        c->done = true;
        if (c->socket) {
            c->socket->disconnect(this);
            c->socket->abort();
        }
    }
}

bool HttpTestServer::listen()
{
    m_server = new QTcpServer(this);
    return startListening();
}

bool HttpTestServer::listenTls(const QSslCertificate &certificate, const QSslKey &key)
{
    auto *server = new QSslServer(this);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate);
    config.setPrivateKey(key);
    server->setSslConfiguration(config);
    m_server = server;
    m_tls = true;
    return startListening();
}

bool HttpTestServer::startListening()
{
    // A TLS connection is handed over once its handshake is done.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &HttpTestServer::onNewConnection);
    // Port 0 lets the system pick a free port, so parallel test runs do not collide.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        return false;
    m_port = m_server->serverPort();
    return true;
}

QString HttpTestServer::hostAndPort() const
{
    return (m_tls ? QStringLiteral("https://") : QString()) + QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString HttpTestServer::url(const QString &path) const
{
    // The path is added after arg(), so a percent sequence in it is not taken for a placeholder.
    // It must bring its own leading slash.
    return (m_tls ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1")).arg(m_port) + path;
}

void HttpTestServer::route(const QByteArray &target, const HttpTestResponse &response)
{
    QMutexLocker lock(&m_mutex);
    m_routes.insert(target, response);
}

void HttpTestServer::clearRoutes()
{
    QMutexLocker lock(&m_mutex);
    m_routes.clear();
}

QList<HttpTestRequest> HttpTestServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void HttpTestServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

quint16 HttpTestServer::unusedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void HttpTestServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto c = std::make_shared<Connection>();
        c->socket = socket;
        m_connections.insert(socket, c);
        const std::weak_ptr<Connection> weak = c;
        connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
            if (ConnectionPtr alive = weak.lock())
                onReadyRead(alive);
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, weak] {
            if (ConnectionPtr alive = weak.lock())
                sendMore(alive);
        });
        // The record leaves the table here, whichever side closed. The socket is deleted later
        // because it is still raising this signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            socket->disconnect(this);
            if (ConnectionPtr gone = m_connections.take(socket))
                gone->done = true;
            socket->deleteLater();
        });
    }
}

void HttpTestServer::onReadyRead(const ConnectionPtr &c)
{
    c->input += c->socket->readAll();
    if (c->answering)
        return;
    // A header may arrive in several reads, so the input is kept until its blank line. Input after
    // the first request is stored but never answered.
    const qsizetype end = c->input.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = c->input.left(end).split('\n');
    HttpTestRequest request;
    // "GET /a?b=1 HTTP/1.1" gives the method GET and the target /a?b=1; value() gives empty texts
    // when parts are missing.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    c->target = request.target;
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        if (m_routes.contains(request.target)) {
            // A copy, so changing or clearing the routes does not disturb an answer under way.
            c->response = m_routes.value(request.target);
        } else {
            c->response = HttpTestResponse();
            c->response.status = 404;
            c->response.reason = "Not Found";
            c->response.body = "<html><body>Not Found</body></html>";
        }
    }
    c->answering = true;
    // Raised after the lock is released: the mutex is not recursive, and a directly connected slot
    // may call requests() or route().
    emit requestReceived(request.target);
    startResponse(c);
}

void HttpTestServer::startResponse(const ConnectionPtr &c)
{
    const HttpTestResponse &r = c->response;
    if (!r.raw.isEmpty() && r.trickleMs < 0) {
        c->socket->write(r.raw);
        finishConnection(c);
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    // A 2500-byte body is announced as 2500 by default. A contentLength of 2501 is sent as given,
    // even with chunked, and kNoLength meets neither condition.
    if (r.contentLength == HttpTestResponse::kBodySize && !r.chunked)
        head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    else if (r.contentLength >= 0)
        head += "Content-Length: " + QByteArray::number(r.contentLength) + "\r\n";
    if (r.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    for (const auto &[name, value] : r.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (r.trickleMs >= 0) {
        c->trickled = r.raw.isEmpty() ? head + r.body : r.raw;
        // For "HTTP/1.1 200 OK\r\n" this is 17, so the status line goes out in one write. Without
        // a newline it is 0 and every byte is trickled.
        const qsizetype firstLine = c->trickled.indexOf('\n') + 1;
        c->socket->write(c->trickled.left(firstLine));
        c->trickledSent = firstLine;
        trickle(c);
        return;
    }
    c->socket->write(head);

    qint64 offset = 0;
    // Piece sizes become running offsets: pieces of 100 and 200 bytes pause at 100 and 300.
    for (qint64 piece : r.pieces) {
        offset += piece;
        c->breaks.append({offset, r.pauseMs});
    }
    if (r.stallAfter >= 0)
        c->breaks.append({r.stallAfter, r.stallMs});
    // The stall was added last but may come before a piece's end, and sendMore looks only at the
    // first break.
    std::sort(c->breaks.begin(), c->breaks.end());
    sendMore(c);
}

void HttpTestServer::resumeLater(const ConnectionPtr &c, int ms)
{
    QTimer::singleShot(ms, this, [this, weak = std::weak_ptr<Connection>(c)] {
        if (ConnectionPtr alive = weak.lock()) {
            alive->paused = false;
            sendMore(alive);
        }
    });
}

void HttpTestServer::trickle(const ConnectionPtr &c)
{
    if (c->done || !c->socket)
        return;
    if (c->trickledSent >= c->trickled.size()) {
        finishConnection(c);
        return;
    }
    c->socket->write(c->trickled.constData() + c->trickledSent, 1);
    // Pushes the byte out now, so that it is not gathered with the next one.
    c->socket->flush();
    ++c->trickledSent;
    QTimer::singleShot(c->response.trickleMs, this, [this, weak = std::weak_ptr<Connection>(c)] {
        if (ConnectionPtr alive = weak.lock())
            trickle(alive);
    });
}

void HttpTestServer::sendMore(ConnectionPtr c)
{
    // c stays alive for this call even when a write lets the peer's close through.
    if (!c->answering || c->done || c->paused || !c->socket || !c->trickled.isEmpty())
        return;
    const HttpTestResponse &r = c->response;
    // Pieces and stalls play no part here. When the queue is full the call returns, and
    // bytesWritten brings it back.
    if (r.endless && !r.body.isEmpty()) {
        // The body again and again, as fast as the client takes it.
        while (!c->done && c->socket && c->socket->bytesToWrite() < kQueueBytes)
            c->socket->write(r.body);
        return;
    }
    const qint64 total = r.body.size();
    while (c->sent < total && c->socket->bytesToWrite() < kQueueBytes) {
        qint64 limit = total;
        // Drops breaks already passed, such as a second one at the same offset. At 0 nothing is
        // dropped, so a stall before the first body byte still happens.
        while (!c->breaks.isEmpty() && c->breaks.first().first <= c->sent && c->sent > 0)
            c->breaks.removeFirst();
        if (!c->breaks.isEmpty())
            limit = std::min(limit, c->breaks.first().first);
        // A write never crosses the next break: with 1000 bytes and breaks at 100 and 300, the
        // unchunked writes are 100, 200 and 700 bytes.
        const qint64 n = std::min(limit - c->sent, r.chunked ? qint64(r.chunkSize) : kSliceBytes);
        if (n > 0) {
            // Chunk sizes are hexadecimal: 1024 bytes are announced as 400.
            if (r.chunked)
                c->socket->write(QByteArray::number(n, 16) + "\r\n");
            c->socket->write(r.body.constData() + c->sent, n);
            if (r.chunked)
                c->socket->write("\r\n");
            c->sent += n;
        }
        if (c->done || !c->socket)
            return;
        if (!c->breaks.isEmpty() && c->sent == c->breaks.first().first) {
            const int pause = c->breaks.takeFirst().second;
            // Set before flush(), which can raise bytesWritten and so enter sendMore again.
            c->paused = true;
            c->socket->flush();
            if (c->done || !c->socket)
                return;
            if (r.stallAfter == c->sent)
                emit stalled(c->target);
            // A negative pause starts no timer, so the connection stays paused until the client
            // leaves.
            if (pause >= 0)
                resumeLater(c, pause);
            return;
        }
    }
    // An empty body comes straight here. A chunked one still needs the zero-size chunk that marks
    // its end.
    if (c->sent >= total && !c->done && c->socket) {
        if (r.chunked)
            c->socket->write("0\r\n\r\n");
        finishConnection(c);
    }
}

void HttpTestServer::finishConnection(const ConnectionPtr &c)
{
    if (c->done)
        return;
    // Set first, so that signals raised while closing cannot send more or finish twice.
    c->done = true;
    // Closes once everything queued has gone out.
    if (c->socket)
        c->socket->disconnectFromHost();
}

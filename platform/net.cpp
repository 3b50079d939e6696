#include "platform/net.h"

#include "platform/vberror.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QUrl>

namespace {
// What an answer without a status line reads as: the protocol field and nothing behind it.
const QByteArray kNoResponse = QByteArrayLiteral("HTTP/1.1 \r\n");
// Bytes the socket may hold for us ahead of the reader; bounds memory on a slow consumer.
constexpr qint64 kReadAhead = 1 << 20;
// A header larger than this is not an HTTP answer we can use.
constexpr qsizetype kMaxHeader = 256 * 1024;

int statusOf(const QByteArray &statusLine)
{
    // "HTTP/1.1 200 OK": the three digits after the first space.
    const qsizetype space = statusLine.indexOf(' ');
    return space < 0 ? 0 : statusLine.mid(space + 1, 3).toInt();
}
} // namespace

InetTransfer::InetTransfer(QObject *parent) : QObject(parent)
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &InetTransfer::onTimeout);
}

InetTransfer::~InetTransfer()
{
    Cancel();
}

void InetTransfer::Execute(const QString &operation, const QByteArray &requestHeaders)
{
    Cancel();
    const QUrl url(URL, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        raiseError(kInetBadUrl, QStringLiteral("URL is malformed"));

    // The request line and the fields every request carries; the body is stored byte for byte,
    // so no compressed transfer is asked for, and every answer ends with its connection.
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    if (url.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(url.port());
    QByteArray head = operation.toLatin1().toUpper() + ' ' + target + " HTTP/1.1\r\nHost: " + host
                      + "\r\nAccept-Encoding: identity\r\nConnection: close\r\n";
    for (const QByteArray &line : requestHeaders.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.indexOf(':') > 0 && !trimmed.contains('\r'))
            head += trimmed + "\r\n";
    }
    m_requestHeaders = head;
    m_authTried = false;
    startRequest();
}

void InetTransfer::startRequest()
{
    m_header.clear();
    m_pending.clear();
    m_pendingPos = 0;
    m_line.clear();
    m_fields.clear();
    m_framing = Framing::None;
    m_chunkState = ChunkState::Size;
    m_remaining = 0;
    m_headerArrived = m_bodyDone = m_disconnected = m_finished = m_failed = m_timedOut = m_woken = false;

    const QUrl url(URL, QUrl::StrictMode);
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QByteArray request = m_requestHeaders;
    if (m_authTried)
        request += "Authorization: Basic " + (UserName + QLatin1Char(':') + Password).toUtf8().toBase64() + "\r\n";
    request += "\r\n";

    // Plain http reads the TCP socket itself: a TLS socket in plain mode would copy every byte
    // once more.
    QSslSocket *secure = tls ? new QSslSocket(this) : nullptr;
    m_socket = secure ? secure : new QTcpSocket(this);
    m_socket->setReadBufferSize(kReadAhead);
    connect(m_socket, &QIODevice::readyRead, this, &InetTransfer::onReadyRead);
    connect(m_socket, &QAbstractSocket::disconnected, this, &InetTransfer::onDisconnected);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The far end closing after its answer is how every answer ends, not a failure.
        if (error == QAbstractSocket::RemoteHostClosedError)
            onDisconnected();
        else
            fail();
    });
    const quint16 port = quint16(url.port(tls ? 443 : 80));
    if (secure) {
        connect(secure, &QSslSocket::sslErrors, this, [this] { fail(); });
        secure->connectToHostEncrypted(url.host(), port);
    } else
        m_socket->connectToHost(url.host(), port);
    m_socket->write(request); // held until the connection (and TLS) is up
    if (m_timeoutMs > 0)
        m_idle.start(m_timeoutMs);
}

void InetTransfer::onReadyRead()
{
    if (!m_socket)
        return;
    if (m_timeoutMs > 0 && !m_finished)
        m_idle.start(m_timeoutMs);
    if (!m_headerArrived && !parseHeader())
        return;
    quitWait();
}

// Collects the header from the socket. True once a final (non-1xx) header is complete.
bool InetTransfer::parseHeader()
{
    for (;;) {
        m_header += m_socket->readAll();
        // Something that is not an HTTP answer counts as no answer at all.
        if (m_header.size() >= 5 && !m_header.startsWith("HTTP/")) {
            fail();
            return false;
        }
        const qsizetype end = m_header.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_header.size() > kMaxHeader)
                fail();
            return false;
        }
        m_pending = m_header.mid(end + 4);
        m_pendingPos = 0;
        m_header.truncate(end + 4);
        const int status = statusOf(m_header.left(m_header.indexOf("\r\n")));
        if (status >= 100 && status < 200) {
            // An interim answer ("100 Continue"): the real one follows.
            m_header = m_pending;
            m_pending.clear();
            continue;
        }
        const QList<QByteArray> lines = m_header.split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) {
                const QByteArray name = line.left(colon).trimmed().toLower();
                if (!m_fields.contains(name))
                    m_fields.insert(name, line.mid(colon + 1).trimmed());
            }
        }
        if (status == 401 && !UserName.isEmpty() && !m_authTried) {
            // Credentials are offered once, when the server asks for them; a second refusal is
            // passed on as the answer.
            m_authTried = true;
            m_socket->disconnect(this);
            m_socket->abort();
            m_socket->deleteLater();
            startRequest();
            return false;
        }
        bool lengthOk = false;
        const qint64 length = m_fields.value("content-length").toLongLong(&lengthOk);
        if (status == 204 || status == 304) {
            m_framing = Framing::None;
        } else if (m_fields.value("transfer-encoding").toLower().contains("chunked")) {
            m_framing = Framing::Chunked;
        } else if (lengthOk && length >= 0) {
            m_framing = Framing::Length;
            m_remaining = length;
        } else {
            m_framing = Framing::UntilClose;
        }
        m_bodyDone = m_framing == Framing::None || (m_framing == Framing::Length && m_remaining == 0);
        m_headerArrived = true;
        return true;
    }
}

void InetTransfer::onDisconnected()
{
    if (!m_socket || m_disconnected)
        return;
    m_disconnected = true;
    if (!m_headerArrived) {
        // Whatever arrived before the close may still complete the header.
        if (!parseHeader()) {
            fail();
            return;
        }
    }
    quitWait();
}

void InetTransfer::fail()
{
    if (m_finished)
        return;
    m_finished = true;
    m_failed = true;
    m_idle.stop();
    quitWait();
}

void InetTransfer::onTimeout()
{
    if (!m_socket || m_finished || m_bodyDone)
        return;
    m_timedOut = true;
    m_socket->disconnect(this);
    m_socket->abort();
    fail();
}

bool InetTransfer::StillExecuting() const
{
    return m_socket && !m_headerArrived && !m_finished;
}

QString InetTransfer::GetHeader() const
{
    return QString::fromLatin1(m_headerArrived ? m_header : kNoResponse);
}

QString InetTransfer::GetHeader(const QString &name) const
{
    if (!m_headerArrived)
        return QString();
    return QString::fromLatin1(m_fields.value(name.toLatin1().toLower()));
}

bool InetTransfer::HasHeader(const QString &name) const
{
    return m_headerArrived && m_fields.contains(name.toLatin1().toLower());
}

qint64 InetTransfer::readRaw(char *into, qint64 maxBytes)
{
    if (m_pendingPos < m_pending.size()) {
        const qint64 n = qMin<qint64>(maxBytes, m_pending.size() - m_pendingPos);
        memcpy(into, m_pending.constData() + m_pendingPos, size_t(n));
        m_pendingPos += n;
        if (m_pendingPos == m_pending.size()) {
            m_pending.clear();
            m_pendingPos = 0;
        }
        return n;
    }
    return m_socket ? qMax<qint64>(m_socket->read(into, maxBytes), 0) : 0;
}

bool InetTransfer::readLine(QByteArray &line)
{
    char c;
    while (readRaw(&c, 1) == 1) {
        if (c == '\n') {
            line = m_line.trimmed();
            m_line.clear();
            return true;
        }
        if (m_line.size() > 8192) { // no chunk-size line is this long
            fail();
            return false;
        }
        m_line += c;
    }
    return false;
}

// The next body bytes that have arrived, decoded; 0 when none are here yet or the body is over.
qint64 InetTransfer::readBody(char *into, qint64 maxBytes)
{
    while (!m_bodyDone && !m_failed) {
        switch (m_framing) {
        case Framing::None:
            m_bodyDone = true;
            break;
        case Framing::UntilClose: {
            const qint64 n = readRaw(into, maxBytes);
            if (n > 0)
                return n;
            if (m_disconnected)
                m_bodyDone = true;
            return 0;
        }
        case Framing::Length: {
            const qint64 n = readRaw(into, qMin(maxBytes, m_remaining));
            m_remaining -= n;
            if (m_remaining == 0)
                m_bodyDone = true;
            return n;
        }
        case Framing::Chunked: {
            QByteArray line;
            switch (m_chunkState) {
            case ChunkState::Data: {
                const qint64 n = readRaw(into, qMin(maxBytes, m_remaining));
                m_remaining -= n;
                if (m_remaining == 0)
                    m_chunkState = ChunkState::DataEnd;
                return n;
            }
            case ChunkState::Size: {
                if (!readLine(line))
                    return 0;
                bool ok = false;
                const qsizetype semicolon = line.indexOf(';');
                m_remaining = (semicolon < 0 ? line : line.left(semicolon)).trimmed().toLongLong(&ok, 16);
                if (!ok || m_remaining < 0) {
                    fail();
                    return 0;
                }
                m_chunkState = m_remaining == 0 ? ChunkState::Trailer : ChunkState::Data;
                break;
            }
            case ChunkState::DataEnd:
                if (!readLine(line))
                    return 0;
                m_chunkState = ChunkState::Size;
                break;
            case ChunkState::Trailer:
                if (!readLine(line))
                    return 0;
                if (line.isEmpty())
                    m_bodyDone = true;
                break;
            }
            break;
        }
        }
    }
    return 0;
}

QByteArray InetTransfer::GetChunk(qint64 maxBytes)
{
    QByteArray chunk(qMax<qint64>(maxBytes, 0), Qt::Uninitialized);
    chunk.truncate(GetChunk(chunk.data(), chunk.size()));
    return chunk;
}

qint64 InetTransfer::GetChunk(char *into, qint64 maxBytes)
{
    for (;;) {
        if (!m_socket || maxBytes <= 0)
            return 0;
        if (m_headerArrived) {
            const qint64 n = readBody(into, maxBytes);
            if (n > 0)
                return n;
            if (m_bodyDone) {
                m_finished = true;
                m_idle.stop();
                return 0;
            }
            // The far end went away in the middle of the body.
            if (m_disconnected && m_socket->bytesAvailable() == 0 && m_pending.isEmpty()) {
                fail();
                return 0;
            }
        }
        if (m_finished)
            return 0;
        if (!WaitForActivity())
            return 0;
    }
}

bool InetTransfer::BodyFailed() const
{
    return m_failed;
}

void InetTransfer::Cancel()
{
    m_idle.stop();
    if (m_socket) {
        QTcpSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    quitWait();
}

bool InetTransfer::WaitForActivity()
{
    if (!m_woken) {
        // Sleeps in the event dispatcher; any event of the caller or of the request wakes it.
        QEventLoop loop;
        QEventLoop *outer = m_wait;
        m_wait = &loop;
        loop.exec();
        m_wait = outer;
    }
    const bool woken = m_woken;
    m_woken = false;
    return !woken;
}

void InetTransfer::Wake()
{
    m_woken = true;
    quitWait();
}

void InetTransfer::quitWait()
{
    if (m_wait)
        m_wait->quit();
}

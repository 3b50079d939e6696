#include "platform/net.h"

#include "platform/vberror.h"

#include <QEventLoop>
#include <QMutex>
#include <QSocketNotifier>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <mutex>

namespace {
// What an answer without a status line reads as: the protocol field and nothing behind it.
const QByteArray kNoResponse = QByteArrayLiteral("HTTP/1.1 \r\n");
// Body bytes held for the reader before libcurl is asked to pause; bounds memory on a slow reader.
constexpr qint64 kReadAhead = 1 << 20;
// What libcurl reads from the socket at once.
constexpr long kReceiveBuffer = 512 * 1024;
// A header larger than this is not an HTTP answer we can use.
constexpr qsizetype kMaxHeader = 64 * 1024;
// How long a server that has sent the whole announced body may keep the connection open
// before the body counts as complete anyway (bytes in that time are more than announced).
constexpr int kCloseGraceMs = 2000;
// Digits of the largest length a 64-bit count holds safely.
constexpr int kMaxLengthDigits = 18;

CURLM *multiOf(void *p) { return static_cast<CURLM *>(p); }
CURL *easyOf(void *p) { return static_cast<CURL *>(p); }

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QMutex &trustMutex()
{
    static QMutex m;
    return m;
}
QByteArray &trustedPem()
{
    static QByteArray pem;
    return pem;
}

int statusOf(const QByteArray &statusLine)
{
    // "HTTP/1.1 200 OK": the three digits after the first space.
    const qsizetype space = statusLine.indexOf(' ');
    return space < 0 ? 0 : statusLine.mid(space + 1, 3).toInt();
}

bool isDigits(const QByteArray &s)
{
    if (s.isEmpty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Hosts reached without a proxy: those of no_proxy, and always the loopback addresses.
QByteArray noProxyList()
{
    QByteArray list = qgetenv("no_proxy");
    if (list.isEmpty())
        list = qgetenv("NO_PROXY");
    if (list.trimmed() == "*")
        return list.trimmed();
    if (!list.isEmpty())
        list += ',';
    return list + "localhost,127.0.0.1,::1";
}
} // namespace

// libcurl calls back through these plain functions.
struct InetCallbacks {
    static size_t header(char *data, size_t size, size_t count, void *self)
    {
        return static_cast<InetTransfer *>(self)->onHeaderLine(data, size * count);
    }
    static size_t body(char *data, size_t size, size_t count, void *self)
    {
        return static_cast<InetTransfer *>(self)->onBodyData(data, size * count);
    }
    static int socket(CURL *, curl_socket_t fd, int what, void *self, void *)
    {
        static_cast<InetTransfer *>(self)->onSocketChange(int(fd), what);
        return 0;
    }
    static int timer(CURLM *, long milliseconds, void *self)
    {
        static_cast<InetTransfer *>(self)->onCurlTimerChange(milliseconds);
        return 0;
    }
    // Adds the certificates this process trusts besides the system's to the TLS context.
    static CURLcode sslContext(CURL *, void *context, void *)
    {
        QByteArray pem;
        {
            QMutexLocker lock(&trustMutex());
            pem = trustedPem();
        }
        X509_STORE *store = SSL_CTX_get_cert_store(static_cast<SSL_CTX *>(context));
        BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        if (store && bio) {
            while (X509 *cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
                X509_STORE_add_cert(store, cert); // a certificate already there is no failure
                X509_free(cert);
            }
        }
        BIO_free(bio);
        ERR_clear_error(); // the end of the PEM text reads as an error
        return CURLE_OK;
    }
};

struct InetTransfer::Watch {
    QSocketNotifier *read = nullptr;
    QSocketNotifier *write = nullptr;
};

InetTransfer::InetTransfer(QObject *parent) : QObject(parent)
{
    initCurlOnce();
    m_multi = curl_multi_init();
    curl_multi_setopt(multiOf(m_multi), CURLMOPT_SOCKETFUNCTION, &InetCallbacks::socket);
    curl_multi_setopt(multiOf(m_multi), CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multiOf(m_multi), CURLMOPT_TIMERFUNCTION, &InetCallbacks::timer);
    curl_multi_setopt(multiOf(m_multi), CURLMOPT_TIMERDATA, this);

    m_curlTimer.setSingleShot(true);
    connect(&m_curlTimer, &QTimer::timeout, this, [this] { drive(-1, 0); });
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &InetTransfer::checkIdle);
    m_headerTimer.setSingleShot(true);
    connect(&m_headerTimer, &QTimer::timeout, this, [this] {
        if (m_active && !m_headerComplete)
            abortRequest(Failure::TimedOut);
    });
    m_closeGrace.setSingleShot(true);
    connect(&m_closeGrace, &QTimer::timeout, this, [this] {
        // The whole announced body is here and nothing more came: complete, whatever the
        // server does with its connection.
        if (m_active)
            endRequest();
    });
}

InetTransfer::~InetTransfer()
{
    Cancel();
    if (m_easy)
        curl_easy_cleanup(easyOf(m_easy));
    curl_multi_cleanup(multiOf(m_multi));
    curl_slist_free_all(static_cast<curl_slist *>(m_headerList));
    removeWatches();
}

void InetTransfer::AddTrustedCertificates(const QByteArray &pem)
{
    QMutexLocker lock(&trustMutex());
    trustedPem() += pem;
    if (!trustedPem().endsWith('\n'))
        trustedPem() += '\n';
}

void InetTransfer::Execute(const QString &operation, const QByteArray &requestHeaders)
{
    Cancel();
    const QUrl url(URL, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        raiseError(kInetBadUrl, QStringLiteral("URL is malformed"));

    m_header.clear();
    m_fields.clear();
    m_status = 0;
    m_headerComplete = m_headerArrived = false;
    m_announced = -1;
    m_bodyBytes = 0;
    m_buffer.resize(0);
    m_bufferPos = 0;
    m_paused = m_finished = m_woken = m_activity = false;
    m_failure = Failure::None;

    if (!m_easy)
        m_easy = curl_easy_init();
    else
        curl_easy_reset(easyOf(m_easy));
    CURL *easy = easyOf(m_easy);
    const QByteArray target = url.toString(QUrl::FullyEncoded).toUtf8();
    curl_easy_setopt(easy, CURLOPT_URL, target.constData()); // libcurl keeps its own copy
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxyList().constData());
    // Each request has its own connection, closed with its answer.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    // The length is checked here, strictly: libcurl lets a repeated length pass and drops bytes
    // beyond it without a word. The body is then read to the connection's end.
    curl_easy_setopt(easy, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &InetCallbacks::header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &InetCallbacks::body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    if (m_minRate > 0 && m_minRateSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, long(m_minRate));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(m_minRateSeconds));
    }
    if (m_deadlineMs > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(m_deadlineMs));
    if (!UserName.isEmpty()) {
        // Basic only, and only after the server asked for it.
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC | CURLAUTH_ONLY));
        curl_easy_setopt(easy, CURLOPT_USERNAME, UserName.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, Password.toUtf8().constData());
    }
    {
        QMutexLocker lock(&trustMutex());
        if (!trustedPem().isEmpty())
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &InetCallbacks::sslContext);
    }

    // The body is stored byte for byte, so no compressed transfer is asked for, and every
    // answer ends with its connection.
    curl_slist_free_all(static_cast<curl_slist *>(m_headerList));
    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, "Accept-Encoding: identity");
    headers = curl_slist_append(headers, "Connection: close");
    for (const QByteArray &line : requestHeaders.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.indexOf(':') > 0 && !trimmed.contains('\r'))
            headers = curl_slist_append(headers, trimmed.constData());
    }
    m_headerList = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (operation.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0)
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    else
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, operation.toLatin1().toUpper().constData());

    m_active = true;
    curl_multi_add_handle(multiOf(m_multi), easy); // starts on the next turn of the event loop
    m_sinceByte.start();
    if (m_idleMs > 0)
        m_idleTimer.start(m_idleMs);
    if (m_headerMs > 0)
        m_headerTimer.start(m_headerMs);
}

size_t InetTransfer::onHeaderLine(const char *data, size_t size)
{
    m_sinceByte.restart();
    const QByteArray line(data, qsizetype(size));
    if (line.startsWith("HTTP/")) {
        // A new answer: an interim one ("100 Continue") went before, or credentials were asked for.
        m_header.clear();
        m_fields.clear();
        m_headerComplete = false;
        m_status = statusOf(line.trimmed());
    } else if (m_headerComplete) {
        return size; // trailer fields after a chunked body
    }
    if (m_header.size() + qsizetype(size) > kMaxHeader) {
        m_failure = Failure::Connection;
        return 0;
    }
    m_header += line;
    if (line == "\r\n" || line == "\n") {
        if (m_status >= 100 && m_status < 200)
            return size; // the real answer follows
        m_headerComplete = true;
        m_headerTimer.stop();
        if (!parseFinalHeader())
            return 0;
    }
    return size;
}

// Takes the fields of the final answer's header and checks how its body is framed. False when
// the answer cannot be used (failure() says why).
bool InetTransfer::parseFinalHeader()
{
    QList<QByteArray> lengths;
    bool transferEncoding = false;
    const QList<QByteArray> lines = m_header.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (!m_fields.contains(name))
            m_fields.insert(name, value);
        if (name == "content-length") {
            // A list of equal values ("5, 5") is the one length; anything else is no length.
            for (const QByteArray &item : value.split(','))
                lengths.append(item.trimmed());
        } else if (name == "transfer-encoding") {
            transferEncoding = true;
        }
    }

    m_announced = -1;
    const bool withBody = m_status != 204 && m_status != 304;
    const bool stored = m_status >= 200 && m_status < 300;
    if (!withBody || lengths.isEmpty())
        return true;
    bool valid = !transferEncoding;
    bool tooLong = false;
    qint64 length = -1;
    for (const QByteArray &item : lengths) {
        if (!isDigits(item)) {
            valid = false;
            break;
        }
        QByteArray digits = item;
        while (digits.size() > 1 && digits.startsWith('0'))
            digits.remove(0, 1);
        if (digits.size() > kMaxLengthDigits) {
            tooLong = true;
            continue;
        }
        const qint64 value = digits.toLongLong();
        if (length >= 0 && value != length)
            valid = false;
        length = value;
    }
    if (tooLong && length >= 0)
        valid = false; // a huge length beside a small one
    // Only a body that will be stored must be framed soundly; the others are read only for
    // their status.
    if (!stored) {
        m_announced = valid && !tooLong ? length : -1;
        return true;
    }
    if (!valid) {
        m_failure = Failure::InvalidLength;
        return false;
    }
    if (tooLong || length > m_maxBody) {
        m_failure = Failure::TooLarge;
        return false;
    }
    m_announced = length;
    return true;
}

size_t InetTransfer::onBodyData(const char *data, size_t size)
{
    m_sinceByte.restart();
    if (!m_headerArrived) {
        m_headerArrived = true;
        m_activity = true;
    }
    if (buffered() >= kReadAhead) {
        m_paused = true;
        return CURL_WRITEFUNC_PAUSE; // handed again once the reader has caught up
    }
    if (m_announced >= 0 && m_bodyBytes + qint64(size) > m_announced) {
        // More than announced: the answer is not what its header says.
        m_failure = Failure::Connection;
        return 0;
    }
    if (m_announced < 0 && m_bodyBytes + qint64(size) > m_maxBody) {
        m_failure = Failure::TooLarge;
        return 0;
    }
    if (m_bufferPos > 0 && m_bufferPos >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_bufferPos);
        m_bufferPos = 0;
    }
    m_buffer.append(data, qsizetype(size));
    m_bodyBytes += qint64(size);
    m_activity = true;
    if (m_announced >= 0 && m_bodyBytes == m_announced)
        m_closeGrace.start(kCloseGraceMs);
    return size;
}

void InetTransfer::onSocketChange(int fd, int what)
{
    if (what == CURL_POLL_REMOVE) {
        if (Watch *w = m_watches.take(fd)) {
            // Possibly inside this notifier's own signal: put away, deleted later.
            for (QSocketNotifier *n : {w->read, w->write}) {
                n->setEnabled(false);
                n->deleteLater();
            }
            delete w;
        }
        if (fd == m_bodyFd)
            m_bodyFd = -1;
        return;
    }
    Watch *&w = m_watches[fd];
    if (!w) {
        w = new Watch;
        w->read = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        w->write = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connect(w->read, &QSocketNotifier::activated, this, [this, fd] { drive(fd, CURL_CSELECT_IN); });
        connect(w->write, &QSocketNotifier::activated, this, [this, fd] { drive(fd, CURL_CSELECT_OUT); });
    }
    w->read->setEnabled(what & CURL_POLL_IN);
    w->write->setEnabled(what & CURL_POLL_OUT);
    if (what & CURL_POLL_IN)
        m_bodyFd = fd;
}

void InetTransfer::onCurlTimerChange(long milliseconds)
{
    if (milliseconds < 0)
        m_curlTimer.stop();
    else
        m_curlTimer.start(int(qMin<long>(milliseconds, 24L * 3600 * 1000)));
}

void InetTransfer::removeWatches()
{
    for (Watch *w : std::as_const(m_watches)) {
        delete w->read;
        delete w->write;
        delete w;
    }
    m_watches.clear();
    m_bodyFd = -1;
}

void InetTransfer::drive(int fd, int eventMask)
{
    if (!m_active)
        return;
    int running = 0;
    ++m_inCurl;
    curl_multi_socket_action(multiOf(m_multi), fd < 0 ? CURL_SOCKET_TIMEOUT : curl_socket_t(fd), eventMask, &running);
    --m_inCurl;
    takeFinished();
    if (m_activity) {
        m_activity = false;
        quitWait();
    }
}

void InetTransfer::takeFinished()
{
    int left = 0;
    while (CURLMsg *msg = curl_multi_info_read(multiOf(m_multi), &left)) {
        if (msg->msg != CURLMSG_DONE || msg->easy_handle != m_easy || !m_active)
            continue;
        const CURLcode result = msg->data.result;
        if (result == CURLE_OK) {
            // The body ended at the connection's end (or its last chunk): short of the
            // announced length, the connection was cut.
            if (m_announced >= 0 && m_bodyBytes < m_announced && m_headerComplete)
                m_failure = Failure::Connection;
        } else if (m_failure == Failure::None) {
            m_failure = result == CURLE_OPERATION_TIMEDOUT ? Failure::TimedOut : Failure::Connection;
        }
        endRequest();
        return; // msg belongs to the handle just removed
    }
}

void InetTransfer::abortRequest(Failure why)
{
    if (!m_active)
        return;
    if (m_failure == Failure::None)
        m_failure = why;
    endRequest();
}

void InetTransfer::detachTransfer()
{
    if (m_active) {
        m_active = false;
        curl_multi_remove_handle(multiOf(m_multi), easyOf(m_easy));
    }
    m_curlTimer.stop();
    m_idleTimer.stop();
    m_headerTimer.stop();
    m_closeGrace.stop();
}

void InetTransfer::endRequest()
{
    if (!m_active)
        return;
    detachTransfer();
    m_headerArrived = m_headerComplete;
    m_finished = true;
    quitWait();
}

void InetTransfer::checkIdle()
{
    if (!m_active)
        return;
    // Bytes waiting for our own reader do not make the server idle.
    if (m_paused || buffered() > 0)
        m_sinceByte.restart();
    const qint64 quiet = m_sinceByte.elapsed();
    if (quiet >= m_idleMs)
        abortRequest(Failure::TimedOut);
    else
        m_idleTimer.start(int(m_idleMs - quiet));
}

bool InetTransfer::StillExecuting() const { return m_active && !m_headerArrived; }

QString InetTransfer::GetHeader() const { return QString::fromLatin1(m_headerArrived ? m_header : kNoResponse); }

QString InetTransfer::GetHeader(const QString &name) const
{
    if (!m_headerArrived)
        return QString();
    return QString::fromLatin1(m_fields.value(name.toLatin1().toLower()));
}

QByteArray InetTransfer::GetChunk(qint64 maxBytes)
{
    QByteArray chunk(qMax<qint64>(maxBytes, 0), Qt::Uninitialized);
    chunk.truncate(GetChunk(chunk.data(), chunk.size()));
    return chunk;
}

qint64 InetTransfer::GetChunk(char *into, qint64 maxBytes)
{
    bool triedSocket = false;
    for (;;) {
        if (maxBytes <= 0 || !m_headerArrived)
            return 0;
        if (buffered() > 0) {
            const qint64 n = qMin(maxBytes, buffered());
            memcpy(into, m_buffer.constData() + m_bufferPos, size_t(n));
            m_bufferPos += n;
            if (m_bufferPos == m_buffer.size()) {
                m_buffer.resize(0);
                m_bufferPos = 0;
            }
            if (m_paused && m_active && buffered() < kReadAhead / 2) {
                m_paused = false;
                ++m_inCurl;
                curl_easy_pause(easyOf(m_easy), CURLPAUSE_CONT); // may hand over the held data at once
                --m_inCurl;
                takeFinished();
            }
            return n;
        }
        if (!m_active)
            return 0;
        // Whatever the socket already holds is read without a turn of the event loop.
        if (!triedSocket && m_bodyFd >= 0) {
            triedSocket = true;
            drive(m_bodyFd, CURL_CSELECT_IN);
            continue;
        }
        triedSocket = false;
        if (!WaitForActivity())
            return 0;
    }
}

void InetTransfer::Cancel()
{
    detachTransfer();
    m_buffer.resize(0);
    m_bufferPos = 0;
    m_paused = false;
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

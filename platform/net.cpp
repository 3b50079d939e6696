#include "platform/net.h"

#include "platform/vberror.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
// What an answer without a status line reads as: the protocol field and nothing behind it.
const QByteArray kNoResponse = QByteArrayLiteral("HTTP/1.1 \r\n");
// Bytes Qt may hold for us ahead of the reader; bounds memory on a slow consumer.
constexpr qint64 kReadAhead = 8 << 20;
} // namespace

InetTransfer::InetTransfer(QObject *parent) : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &InetTransfer::onTimeout);
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply *, QAuthenticator *auth) {
                // Offer the credentials once; a second challenge means they were refused and
                // the 401 answer is passed on.
                if (UserName.isEmpty() || m_authTried)
                    return;
                m_authTried = true;
                auth->setUser(UserName);
                auth->setPassword(Password);
            });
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

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // HTTP/1.1 only, so the status line we rebuild names the protocol that was spoken.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // The body is stored byte for byte: no compressed transfer that Qt would unpack.
    request.setRawHeader("Accept-Encoding", "identity");
    for (const QByteArray &line : requestHeaders.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const int colon = trimmed.indexOf(':');
        if (colon > 0)
            request.setRawHeader(trimmed.left(colon).trimmed(), trimmed.mid(colon + 1).trimmed());
    }

    m_headerArrived = m_finished = m_failed = m_timedOut = m_woken = m_authTried = false;
    m_header.clear();
    const QByteArray verb = operation.toLatin1().toUpper();
    m_reply = verb == "GET" ? m_manager->get(request) : m_manager->sendCustomRequest(request, verb);
    m_reply->setReadBufferSize(kReadAhead);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &InetTransfer::onActivity);
    connect(m_reply, &QIODevice::readyRead, this, &InetTransfer::onActivity);
    connect(m_reply, &QNetworkReply::finished, this, &InetTransfer::onFinished);
    if (m_timeoutMs > 0)
        m_idle.start(m_timeoutMs);
}

void InetTransfer::onActivity()
{
    if (!m_reply)
        return;
    if (!m_headerArrived) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid()) {
            m_headerArrived = true;
            QByteArray text = "HTTP/1.1 " + QByteArray::number(status.toInt()) + ' '
                              + m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray() + "\r\n";
            for (const auto &[name, value] : m_reply->rawHeaderPairs())
                text += name + ": " + value + "\r\n";
            m_header = text + "\r\n";
        }
    }
    if (m_timeoutMs > 0 && !m_finished)
        m_idle.start(m_timeoutMs);
    quitWait();
}

void InetTransfer::onFinished()
{
    if (!m_reply)
        return;
    onActivity();
    m_finished = true;
    m_idle.stop();
    const QNetworkReply::NetworkError error = m_reply->error();
    // An HTTP error status (404, 401, 500...) is an answer, not a broken transfer: its body
    // arrived whole. Everything below the protocol level is a failure.
    const bool httpStatus = (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
                            || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    m_failed = m_timedOut || (error != QNetworkReply::NoError && (!m_headerArrived || !httpStatus));
    quitWait();
}

void InetTransfer::onTimeout()
{
    if (!m_reply || m_finished)
        return;
    m_timedOut = true;
    m_reply->abort(); // emits finished
}

bool InetTransfer::StillExecuting() const
{
    return m_reply && !m_headerArrived && !m_finished;
}

QString InetTransfer::GetHeader() const
{
    return QString::fromLatin1(m_headerArrived ? m_header : kNoResponse);
}

QString InetTransfer::GetHeader(const QString &name) const
{
    if (!m_reply || !m_headerArrived)
        return QString();
    return QString::fromLatin1(m_reply->rawHeader(name.toLatin1()));
}

bool InetTransfer::HasHeader(const QString &name) const
{
    return m_reply && m_headerArrived && m_reply->hasRawHeader(name.toLatin1());
}

QByteArray InetTransfer::GetChunk(qint64 maxBytes)
{
    for (;;) {
        if (!m_reply)
            return QByteArray();
        if (m_reply->bytesAvailable() > 0)
            return m_reply->read(maxBytes);
        if (m_finished)
            return QByteArray();
        if (!WaitForActivity())
            return QByteArray();
    }
}

bool InetTransfer::BodyFailed() const
{
    return m_failed;
}

void InetTransfer::Cancel()
{
    m_idle.stop();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        // A reply that already carries an error (an HTTP error status) is ending by itself;
        // aborting it as well would report a second error.
        if (!reply->isFinished() && reply->error() == QNetworkReply::NoError)
            reply->abort();
        reply->deleteLater();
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

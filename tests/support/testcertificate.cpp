/*
 * Has the openssl tool write a self-signed certificate and key, then loads both into Qt types; a
 * failing step leaves its reason in `missing`, to be checked before either is used.
 */
#include "support/testcertificate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>

TestCertificate TestCertificate::make(const QString &folder)
{
    TestCertificate out;
    if (!QSslSocket::supportsSsl()) {
        out.missing = QStringLiteral("No TLS library on this machine");
        return out;
    }
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        out.missing = QStringLiteral("openssl is needed to make the test certificate");
        return out;
    }
    const QDir dir(folder);
    QProcess make;
    // -nodes leaves the key unencrypted so that it can be read back without a passphrase, and the
    // subjectAltName entry lets a client that connects by IP address match the certificate to
    // 127.0.0.1.
    make.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                         QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                         QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                         QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                         QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                         dir.filePath(QStringLiteral("cert.pem"))});
    if (!make.waitForFinished(60000) || make.exitCode() != 0) {
        out.missing = QStringLiteral("openssl could not make the test certificate");
        return out;
    }
    QFile cert(dir.filePath(QStringLiteral("cert.pem"))), key(dir.filePath(QStringLiteral("key.pem")));
    if (cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
        out.certificate = QSslCertificate(cert.readAll());
        // The algorithm has to match the rsa:2048 key requested above, or the key comes out null.
        out.key = QSslKey(key.readAll(), QSsl::Rsa);
    }
    // Covers files that would not open as well as contents that did not parse.
    if (out.certificate.isNull() || out.key.isNull())
        out.missing = QStringLiteral("the test certificate could not be read");
    return out;
}

#include "support/testmain.h"

#include "updater/FileDownloader.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>

// Downloads over TLS from a real server on 127.0.0.1 with a certificate made for the test: a
// certificate the machine does not trust ends the download before any byte is stored; a trusted
// one gives the file.
class TestHttpsDownload : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QSslCertificate m_cert;
    QSslKey m_key;
    QByteArray m_body;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Answers every request on the server with m_body and closes the connection.
    void serve(QSslServer &server)
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(m_cert);
        config.setPrivateKey(m_key);
        server.setSslConfiguration(config);
        connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                connect(socket, &QIODevice::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    if (!request->contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size())
                                  + "\r\nConnection: close\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
            }
        });
        QVERIFY(server.listen(QHostAddress::LocalHost));
    }

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS library on this machine");
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            QSKIP("openssl is needed to make the test certificate");
        QProcess make;
        make.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                             QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                             QStringLiteral("-keyout"), path(QStringLiteral("key.pem")), QStringLiteral("-out"),
                             path(QStringLiteral("cert.pem"))});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);
        QFile cert(path(QStringLiteral("cert.pem"))), key(path(QStringLiteral("key.pem")));
        QVERIFY(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        m_cert = QSslCertificate(cert.readAll());
        m_key = QSslKey(key.readAll(), QSsl::Rsa);
        QVERIFY(!m_cert.isNull() && !m_key.isNull());
        m_body = QByteArray(300000, 'k');
    }

    void untrustedCertificateStoresNothing()
    {
        QSslServer server;
        serve(server);
        const QString dest = path(QStringLiteral("untrusted"));
        FileDownloader d;
        QStringList errors;
        connect(&d, &FileDownloader::DownloadErrors, this, [&errors](const QString &e) { errors << e; });
        QVERIFY(!d.DownloadFile(QStringLiteral("https://127.0.0.1:%1/Kalvet").arg(server.serverPort()), dest));
        QCOMPARE(errors, QStringList{QStringLiteral("Cannot establish connection.")});
        QVERIFY(!QFile::exists(dest));
    }

    void trustedCertificateDownloads()
    {
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        const QSslConfiguration before = trusting;
        trusting.addCaCertificate(m_cert);
        QSslConfiguration::setDefaultConfiguration(trusting);
        QSslServer server;
        serve(server);
        const QString dest = path(QStringLiteral("trusted"));
        FileDownloader d;
        const bool ok = d.DownloadFile(QStringLiteral("https://127.0.0.1:%1/Kalvet").arg(server.serverPort()), dest);
        QSslConfiguration::setDefaultConfiguration(before);
        QVERIFY(ok);
        QFile f(dest);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), m_body);
    }
};

KALVET_TEST_MAIN(TestHttpsDownload)
#include "tst_httpsdownload.moc"

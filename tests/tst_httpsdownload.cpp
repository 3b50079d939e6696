/*
 * Runs a TLS server inside the test process and lets FileDownloader fetch from it, first without
 * and then with the server's certificate among the trusted ones. initTestCase makes the
 * certificate, key and body that serve() gives to each server. Qt Test runs the slots in the order
 * they are declared, and the order counts here: nothing takes back the trust added by the second
 * test, so the refusal has to be tried first.
 */
#include "support/testmain.h"

#include "platform/net.h"
#include "support/testcertificate.h"
#include "updater/FileDownloader.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslServer>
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
        // One signal can stand for several waiting connections, hence the loop until
        // nextPendingConnection() returns null.
        connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [this, &server] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // The request may arrive in pieces; the shared buffer gathers them and lives as
                // long as the lambda that holds it.
                auto request = std::make_shared<QByteArray>();
                connect(socket, &QIODevice::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    if (!request->contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size())
                                  + "\r\nConnection: close\r\n\r\n" + m_body);
                    // Closes only after the bytes still waiting to be written have gone out.
                    socket->disconnectFromHost();
                });
            }
        });
        QVERIFY(server.listen(QHostAddress::LocalHost));
    }

private slots:
    void initTestCase()
    {
        const TestCertificate made = TestCertificate::make(m_dir.path());
        if (!made.missing.isEmpty())
            QSKIP(qPrintable(made.missing));
        m_cert = made.certificate;
        m_key = made.key;
        // A TLS record holds at most 16384 bytes, so this body needs at least 19 of them and
        // cannot arrive in one read.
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
        // Server and downloader share this thread, so the server can answer only while
        // DownloadFile lets events run.
        QVERIFY(!d.DownloadFile(QStringLiteral("https://127.0.0.1:%1/Kalvet").arg(server.serverPort()), dest));
        QCOMPARE(errors, QStringList{QStringLiteral("Cannot establish connection.")});
        QVERIFY(!QFile::exists(dest));
    }

    void trustedCertificateDownloads()
    {
        InetTransfer::AddTrustedCertificates(m_cert.toPem());
        QSslServer server;
        serve(server);
        const QString dest = path(QStringLiteral("trusted"));
        FileDownloader d;
        QVERIFY(d.DownloadFile(QStringLiteral("https://127.0.0.1:%1/Kalvet").arg(server.serverPort()), dest));
        QFile f(dest);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), m_body);
    }
};

KALVET_TEST_MAIN(TestHttpsDownload)
#include "tst_httpsdownload.moc"

// A certificate and key for 127.0.0.1, made by the openssl tool for one test run.
#pragma once
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
    // Why it could not be made; empty when it was.
    QString missing;

    // Writes cert.pem and key.pem into `folder`.
    static TestCertificate make(const QString &folder);
};

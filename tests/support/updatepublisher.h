// A publisher of updates for the tests: an Ed25519 key pair made and used with the openssl tool
// as the README says, and the lines of a signed list of files.
#pragma once
#include <QByteArray>
#include <QString>

struct UpdatePublisher {
    QString keyFile;
    QString publicKey; // the raw 32 bytes in base64, as config.ini holds it

    // Empty publicKey when openssl is missing or failed.
    static UpdatePublisher make(const QString &keyFile);
    // The base64 signature of `list`, as newVersionFiles.txt.sig holds it; `scratch` is a file
    // the list is written to for openssl.
    QByteArray sign(const QByteArray &list, const QString &scratch) const;
};

// True when the openssl tool is there.
bool HaveOpenssl();

// "<sha256>  <name>\n", as sha256sum prints it.
QByteArray Sha256Line(const QByteArray &data, const QByteArray &name);

// A version later than the running one ("2.0.0" while 1.0.0 runs).
QByteArray LaterVersion();

/*
 * Makes an Ed25519 key with the openssl tool, signs lists with it and builds checksum lines;
 * make() has to come first, since sign() reads the private key from the file it wrote.
 */
#include "support/updatepublisher.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {
// What the openssl tool printed; false when it failed.
bool runOpenssl(const QStringList &args, QByteArray *output = nullptr)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("openssl")), args);
    // A missing tool gives an empty program name, which cannot start, so waitForFinished returns
    // false here.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (output)
        *output = p.readAllStandardOutput();
    return true;
}
} // namespace

bool HaveOpenssl() { return !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty(); }

UpdatePublisher UpdatePublisher::make(const QString &keyFile)
{
    UpdatePublisher p;
    QByteArray der;
    if (!runOpenssl({QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
                     QStringLiteral("-out"), keyFile})
        || !runOpenssl({QStringLiteral("pkey"), QStringLiteral("-in"), keyFile, QStringLiteral("-pubout"),
                        QStringLiteral("-outform"), QStringLiteral("DER")},
                       &der)
        || der.size() < 32)
        return p;
    p.keyFile = keyFile;
    // An Ed25519 public key in DER is 44 bytes, a 12-byte header and then the raw key, so the last
    // 32 are the key itself.
    p.publicKey = QString::fromLatin1(der.right(32).toBase64());
    return p;
}

QByteArray UpdatePublisher::sign(const QByteArray &list, const QString &scratch) const
{
    QFile f(scratch);
    if (!f.open(QIODevice::WriteOnly))
        return QByteArray();
    f.write(list);
    // Closing flushes the buffered bytes, so openssl reads the whole list.
    f.close();
    QByteArray raw;
    runOpenssl({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"), QStringLiteral("-inkey"),
                keyFile, QStringLiteral("-in"), scratch},
               &raw);
    return raw.toBase64() + "\n";
}

QByteArray Sha256Line(const QByteArray &data, const QByteArray &name)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "  " + name + "\n";
}

// A higher major number outranks the minor and patch numbers: 1.4.2 gives 2.0.0.
QByteArray LaterVersion() { return QByteArray::number(KALVET_VERSION_MAJOR + 1) + ".0.0"; }

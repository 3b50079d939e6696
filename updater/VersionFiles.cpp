#include "updater/VersionFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>

QString ListedDigest(const QString &listFile, const QStringList &names)
{
    QFile f(listFile);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QHash<QString, QString> digests;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // 64 hex digits, a blank, then a blank (text mode) or '*' (binary mode), then the name.
        if (line.size() < 67 || line[64] != QLatin1Char(' ')
            || (line[65] != QLatin1Char(' ') && line[65] != QLatin1Char('*')))
            continue;
        const QString digest = line.left(64).toLower();
        bool hex = true;
        for (QChar c : digest)
            hex = hex && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')));
        if (hex && !digests.contains(line.mid(66)))
            digests.insert(line.mid(66), digest);
    }
    for (const QString &name : names) {
        if (digests.contains(name))
            return digests.value(name);
    }
    return QString();
}

QString FileSha256(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

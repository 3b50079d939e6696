#include "updater/VersionFiles.h"

#include <QSet>

namespace {
bool isLowerHex(const QByteArray &s)
{
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

bool isSafeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}
} // namespace

QList<VersionFile> ParseVersionFiles(const QByteArray &text, QString *error)
{
    QList<VersionFile> files;
    QSet<QString> seen;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const auto refuse = [&](const QString &why) {
            if (error)
                *error = QStringLiteral("line %1 %2").arg(i + 1).arg(why);
            return QList<VersionFile>();
        };
        // 64 hex digits, a blank, then a blank (text mode) or '*' (binary mode), then the name.
        if (line.size() < 67 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*'))
            return refuse(QStringLiteral("is not a SHA-256 digest and a file name"));
        const QByteArray digest = line.left(64).toLower();
        if (!isLowerHex(digest))
            return refuse(QStringLiteral("is not a SHA-256 digest and a file name"));
        const QString name = QString::fromUtf8(line.mid(66));
        if (!isSafeName(name))
            return refuse(QStringLiteral("names a file outside the program folder"));
        if (seen.contains(name))
            return refuse(QStringLiteral("lists a file a second time"));
        seen.insert(name);
        files.append({name, digest});
    }
    if (error)
        error->clear();
    return files;
}

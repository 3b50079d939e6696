/*
 * Turns the text of a release list into a version and its file entries, and orders versions. The
 * list parser finds the version line itself and hands the rest of the text to the file parser,
 * along with the line number to count from, so both report positions in the same text. Parsing
 * stops at the first bad line and drops the entries read so far. Version checking and comparing
 * share one splitter, whose empty result means the text is not a version.
 */
#include "updater/VersionFiles.h"

#include <QSet>
#include <QStringList>

namespace {
bool isLowerHex(const QByteArray &s)
{
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Runs on the decoded name, and refuses ".." anywhere, so "a..b" fails too.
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

// The numbers of a version without their leading zeros; empty when it is not one.
QStringList versionNumbers(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList numbers;
    for (const QString &part : text.split(QLatin1Char('.'))) {
        if (part.isEmpty())
            return {};
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
        qsizetype first = 0;
        // Stopping before the last digit keeps a zero as "0": "007" gives "7" and "000" gives "0".
        while (first < part.size() - 1 && part[first] == QLatin1Char('0'))
            ++first;
        numbers << part.mid(first);
    }
    return numbers;
}
} // namespace

QList<VersionFile> ParseVersionFiles(const QByteArray &text, QString *error, int firstLine)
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
                *error = QStringLiteral("line %1 %2").arg(i + firstLine).arg(why);
            return QList<VersionFile>();
        };
        // 64 hex digits, a blank, then a blank (text mode) or '*' (binary mode), then the name.
        if (line.size() < 67 || line[64] != ' ' || (line[65] != ' ' && line[65] != '*'))
            return refuse(QStringLiteral("is not a SHA-256 digest and a file name"));
        // Digests in upper case are accepted, but stored in lower case.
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
    // ParseReleaseList takes a non-empty *error as failure, so text left from an earlier call must
    // go.
    if (error)
        error->clear();
    return files;
}

ReleaseList ParseReleaseList(const QByteArray &text, QString *error)
{
    qsizetype start = 0;
    int lineNumber = 1;
    // Empty lines before the version line are skipped, like the ones between files.
    for (;;) {
        const qsizetype end = text.indexOf('\n', start);
        const QByteArray line = text.mid(start, end < 0 ? -1 : end - start).trimmed();
        // The last line has no newline after it, so the search ends there even when it is empty,
        // and the version check below refuses it.
        if (!line.isEmpty() || end < 0)
            break;
        start = end + 1;
        ++lineNumber;
    }
    const qsizetype end = text.indexOf('\n', start);
    // Taken again untrimmed, so blanks before "version " are refused while those after the number
    // are allowed.
    QByteArray line = text.mid(start, end < 0 ? -1 : end - start);
    if (line.endsWith('\r'))
        line.chop(1);
    const QByteArray prefix = "version ";
    const QString version = QString::fromLatin1(line.mid(prefix.size())).trimmed();
    if (!line.startsWith(prefix) || !IsVersionText(version)) {
        if (error)
            *error = QStringLiteral("line %1 does not name the version: the list must begin with a line such as "
                                    "\"version 1.2.3\"")
                         .arg(lineNumber);
        return {};
    }
    ReleaseList release;
    release.version = version;
    release.files = ParseVersionFiles(end < 0 ? QByteArray() : text.mid(end + 1), error, lineNumber + 1);
    if (error && !error->isEmpty())
        return {};
    return release;
}

bool IsVersionText(const QString &text) { return !versionNumbers(text).isEmpty(); }

int CompareVersions(const QString &a, const QString &b)
{
    const QStringList left = versionNumbers(a), right = versionNumbers(b);
    // Gives 1 or -1 when just one text is a version, and 0 when neither is.
    if (left.isEmpty() || right.isEmpty())
        return int(!left.isEmpty()) - int(!right.isEmpty());
    const QString zero = QStringLiteral("0");
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        const QString x = left.value(i, zero), y = right.value(i, zero);
        // Without leading zeros the longer number is the larger, so "10" beats "9"; at equal
        // length, text order is number order. Nothing is converted to an integer, so long numbers
        // cannot overflow.
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        if (const int order = x.compare(y))
            return order < 0 ? -1 : 1;
    }
    return 0;
}

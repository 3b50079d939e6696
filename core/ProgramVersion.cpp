#include "core/ProgramVersion.h"

#include <QList>
#include <QStringList>

namespace {

// The parts of a version text with their leading zeros removed; empty when the text is not
// one or more groups of decimal digits joined by single dots.
QStringList versionParts(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    QStringList numbers;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return {};
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
        }
        qsizetype first = 0;
        while (first < part.size() - 1 && part[first] == QLatin1Char('0'))
            ++first;
        numbers << part.mid(first);
    }
    return numbers;
}

// Compares two numbers given as digit strings without leading zeros, of any length.
int compareNumbers(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

QString RunningVersionText()
{
    return QString::number(KALVET_VERSION_MAJOR) + QLatin1Char('.') + QString::number(KALVET_VERSION_MINOR)
           + QLatin1Char('.') + QString::number(KALVET_VERSION_PATCH);
}

QString LastVersionLine(const QByteArray &fileContents)
{
    QString text = QString::fromUtf8(fileContents);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString line = lines[i].trimmed();
        if (!line.isEmpty())
            return line;
    }
    return QString();
}

bool IsNewerVersion(const QString &candidate, const QString &running)
{
    const QStringList offered = versionParts(candidate.trimmed());
    if (offered.isEmpty())
        return false;
    const QStringList mine = versionParts(running.trimmed());
    const qsizetype count = qMax(offered.size(), mine.size());
    const QString zero = QStringLiteral("0");
    for (qsizetype i = 0; i < count; ++i) {
        const int order = compareNumbers(offered.value(i, zero), mine.value(i, zero));
        if (order != 0)
            return order > 0;
    }
    return false;
}

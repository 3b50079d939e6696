#include "dialogs/ConnectionTimeLog.h"

#include "platform/vbconv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
// Enough of the log's end to hold its last record many times over.
constexpr qint64 kTailBytes = 4096;
constexpr int kElapsedWidth = 14; // the width of " Time elapsed "

QString rule() { return QString(62, QLatin1Char('-')); }

// The month of a record: its date field's second part (day, month, year).
int monthOfRecord(const QString &line)
{
    const QString date = line.section(QLatin1Char('|'), 0, 0).trimmed();
    const QStringList parts = date.split(DateSeparator());
    if (parts.size() < 2)
        return 0;
    bool ok = false;
    const int month = parts[1].trimmed().toInt(&ok);
    return ok && month >= 1 && month <= 12 ? month : 0;
}

// The last line of the file that holds text; empty when there is none.
QString lastLine(QFile &file)
{
    const qint64 size = file.size();
    if (!file.seek(qMax<qint64>(0, size - kTailBytes)))
        return QString();
    const QString tail = QString::fromLocal8Bit(file.read(kTailBytes));
    QStringList lines = tail.split(QLatin1Char('\n'));
    if (size > kTailBytes && !lines.isEmpty())
        lines.removeFirst(); // cut off somewhere in its middle
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString line = QString(lines[i]).remove(QLatin1Char('\r'));
        if (!line.trimmed().isEmpty())
            return line;
    }
    return QString();
}

QByteArray linesToBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLocal8Bit() + kLineEnd;
    return bytes;
}

} // namespace

QString ConnectionLogFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation); }

QString ConnectionLogPath(const QString &folder, int year)
{
    return QDir(folder).filePath(QStringLiteral("Wirewatch ") + FormatZeroPadded(year, 4) + QStringLiteral(".log"));
}

QStringList ConnectionLogHeader(const QDate &created)
{
    return {QString(29, QLatin1Char(' ')) + QStringLiteral("Net Connection Check"),
            QString(),
            QStringLiteral("Log creation date: ") + FormatLongDate(created),
            QString(),
            rule(),
            QStringLiteral("    Date    | Start Time | Time elapsed | End Time |   Day"),
            rule()};
}

QString ConnectionLogMonthLine(const QDate &date)
{
    return QString(24, QLatin1Char('-')) + QLatin1Char(' ') + QLocale().monthName(date.month(), QLocale::LongFormat)
           + QLatin1Char(' ') + QString::number(date.year()) + QLatin1Char(' ') + QString(27, QLatin1Char('-'));
}

QString ConnectionLogRecord(const QDateTime &end, const QString &startTime, const QString &elapsed)
{
    // The elapsed time keeps its column however many hour digits it has: the blanks around it
    // give way first, down to one on each side.
    const int blanks = qMax(2, kElapsedWidth - int(elapsed.size()));
    const int before = blanks / 2;
    const QString elapsedField =
        QString(before, QLatin1Char(' ')) + elapsed + QString(blanks - before, QLatin1Char(' '));
    return QLatin1Char(' ') + FormatDayMonthYear(end.date()) + QStringLiteral(" |  ") + startTime
           + QStringLiteral("  |") + elapsedField + QStringLiteral("| ") + FormatTime24(end.time())
           + QStringLiteral(" | ") + QLocale().dayName(end.date().dayOfWeek(), QLocale::LongFormat);
}

bool AppendConnectionRecord(const QString &folder, const QDateTime &now, const QString &startTime,
                            const QString &elapsed, QString *why)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (folder.isEmpty())
        return fail(QStringLiteral("no folder for the connection log"));
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create ") + folder);

    QFile file(ConnectionLogPath(folder, now.date().year()));
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return fail(file.fileName() + QStringLiteral(": ") + file.errorString());

    QStringList lines;
    if (file.size() == 0) {
        lines = ConnectionLogHeader(now.date());
    } else {
        const int lastMonth = monthOfRecord(lastLine(file));
        if (lastMonth != 0 && now.date().month() > lastMonth)
            lines << QString() << ConnectionLogMonthLine(now.date()) << QString();
    }
    lines << ConnectionLogRecord(now, startTime, elapsed);

    // One write, so that a failure leaves no half record behind where it can be helped.
    const QByteArray bytes = linesToBytes(lines);
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(file.fileName() + QStringLiteral(": ") + file.errorString());
    file.close();
    return true;
}

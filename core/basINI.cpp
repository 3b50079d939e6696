/*
 * Reads whole sections and writes single keys of an INI file through platform/ini.h, turning
 * failures into a reported error and a plain result.
 */
#include "core/basINI.h"

#include "core/basError.h"
#include "platform/ini.h"
#include "platform/vberror.h"
#include "core/ErrorTrap.h"

QString INIGetSection(const QString &file, const QString &section)
{
    // The NUL goes between entries only: a=1 and b=2 give "a=1", NUL, "b=2".
    return trappedOr(QStringLiteral("Tovrin - basINI.INIGetSection"), QString(),
                     [&] { return ini::readSection(file, section).join(QChar(0)); });
}

// "Path/File access error": what the original runtime raised for a file it could not write.
constexpr long kPathFileAccessError = 75;

bool INIWriteValue(const QString &file, const QString &section, const QString &key, const QString &value)
{
    QString why;
    if (ini::writeKey(file, section, key, value, &why))
        return true;
    // The reason from ini::writeKey follows the file name in brackets.
    ReportError(0, qlonglong(kPathFileAccessError),
                vbErrorDescription(kPathFileAccessError) + QStringLiteral(" (") + file + QStringLiteral(": ") + why
                    + QLatin1Char(')'),
                QStringLiteral("Tovrin - basINI.INIWriteValue"));
    return false;
}

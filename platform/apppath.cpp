/*
 * Finds the program folder and executable, from the override when one is set and otherwise from
 * the running process.
 */
#include "platform/apppath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

static QString &overridePath()
{
    static QString path;
    return path;
}

QString AppPath()
{
    if (!overridePath().isEmpty())
        return overridePath();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before an application object exists, the folder comes from the process link with its last
    // part cut off: /opt/k/prog gives /opt/k.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

QString AppExecutablePath()
{
    if (!overridePath().isEmpty())
        return QDir(overridePath()).filePath(QStringLiteral("Kalvet"));
    return QCoreApplication::applicationFilePath();
}

void SetAppPath(const QString &folder) { overridePath() = folder; }

#include "updater/UpdateServer.h"

#include "platform/apppath.h"
#include "platform/ini.h"

#include <QDir>

QString UpdateHost()
{
    const QStringList entries =
        ini::readSection(QDir(AppPath()).filePath(QStringLiteral("config.ini")), QStringLiteral("Settings"));
    for (const QString &entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0 && entry.left(eq).trimmed().compare(QLatin1String("UpdateHost"), Qt::CaseInsensitive) == 0) {
            const QString host = entry.mid(eq + 1).trimmed();
            return host.isEmpty() ? kDefaultUpdateHost : host;
        }
    }
    return kDefaultUpdateHost;
}

QString UpdateURL(const QString &path)
{
    QString host = UpdateHost();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (host.startsWith(QLatin1String("http://")) || host.startsWith(QLatin1String("https://")))
        return host + path;
    return QStringLiteral("http://") + host + path;
}

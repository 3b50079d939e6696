#include "updater/UpdateServer.h"

#include "platform/apppath.h"

#include <QDir>
#include <QFile>

namespace {
// Reads one key of one section the way the private-profile calls do: section and key names
// without regard to case, the value trimmed.
QString readConfigValue(const QString &file, const QString &section, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inSection = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}
} // namespace

QString UpdateHost()
{
    const QString host = readConfigValue(QDir(AppPath()).filePath(QStringLiteral("config.ini")),
                                         QStringLiteral("Settings"), QStringLiteral("UpdateHost"));
    return host.isEmpty() ? kDefaultUpdateHost : host;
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

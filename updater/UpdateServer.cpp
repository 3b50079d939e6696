/*
 * Looks up the update settings in config.ini on each call, keeping no copy here, and joins the
 * host to a path for a full URL.
 */
#include "updater/UpdateServer.h"

#include "platform/apppath.h"
#include "platform/ini.h"

#include <QDir>

namespace {
// A value of section Settings of config.ini, trimmed; "" when missing.
QString setting(const QString &key)
{
    const QStringList entries =
        ini::readSection(QDir(AppPath()).filePath(QStringLiteral("config.ini")), QStringLiteral("Settings"));
    for (const QString &entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // The first match wins, even with an empty value. Only the first '=' splits the entry, so
        // base64 padding stays in the value.
        if (eq > 0 && entry.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1).trimmed();
    }
    return QString();
}
} // namespace

QString UpdateHost()
{
    const QString host = setting(QStringLiteral("UpdateHost"));
    return host.isEmpty() ? kDefaultUpdateHost : host;
}

QString UpdatePublicKey() { return setting(QStringLiteral("UpdatePublicKey")); }

QString UpdateURL(const QString &path)
{
    QString host = UpdateHost();
    // The fixed paths start with a slash: "host/" and "/patchwell/x" would otherwise give
    // "host//patchwell/x".
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (host.startsWith(QLatin1String("http://")) || host.startsWith(QLatin1String("https://")))
        return host + path;
    return QStringLiteral("http://") + host + path;
}

#include "updater/DownLoaderModule.h"

QString FileNameFromURL(const QString &url)
{
    static const QString http = QStringLiteral("http://");
    static const QString https = QStringLiteral("https://");
    if (url.size() < 2 || url == http || url == https || !(url.startsWith(http) || url.startsWith(https)))
        return QString();
    // An empty last segment names the folder, not a file.
    if (url.endsWith(QLatin1Char('/')))
        return QString();
    // The last character is never a separator here, so the search starts before it.
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'), url.size() - 2);
    if (slash < 0)
        return QString();
    const QString segment = url.mid(slash + 1);
    if (segment == QLatin1String(".") || segment == QLatin1String(".."))
        return QString();
    if (segment.size() < 2 || segment.lastIndexOf(QLatin1Char('.'), segment.size() - 2) < 0)
        return QString();
    return segment;
}

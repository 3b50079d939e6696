#include "platform/netstate.h"

#include <QFile>
#include <QNetworkAddressEntry>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QSet>
#include <utility>

namespace netstate {
namespace {

ConnectionSource &connectionSource()
{
    static ConnectionSource source;
    return source;
}

// NetworkManager's backend follows the desktop by its own signals, so asking it is reading a
// cached value. It is the only one that does: the GLib backend of this Qt keeps the answer it
// had at load for the whole run, so without NetworkManager the interfaces are asked instead.
QNetworkInformation *networkManager()
{
    static bool tried = false;
    if (!tried) {
        tried = true;
        QNetworkInformation::loadBackendByName(QStringLiteral("networkmanager"));
    }
    QNetworkInformation *info = QNetworkInformation::instance();
    return info && info->backendName().compare(QLatin1String("networkmanager"), Qt::CaseInsensitive) == 0 ? info
                                                                                                          : nullptr;
}

// The interfaces the kernel routes through, link-local and multicast routes aside.
QSet<QString> routedInterfaces()
{
    QSet<QString> names;
    QFile v4(QStringLiteral("/proc/net/route"));
    if (v4.open(QIODevice::ReadOnly)) {
        v4.readLine(); // the column heads
        while (!v4.atEnd()) {
            const QList<QByteArray> fields = v4.readLine().simplified().split(' ');
            if (!fields.isEmpty() && !fields.first().isEmpty())
                names.insert(QString::fromLatin1(fields.first()));
        }
    }
    QFile v6(QStringLiteral("/proc/net/ipv6_route"));
    if (v6.open(QIODevice::ReadOnly)) {
        while (!v6.atEnd()) {
            const QList<QByteArray> fields = v6.readLine().simplified().split(' ');
            if (fields.size() < 10)
                continue;
            const QByteArray &destination = fields.first();
            if (destination.startsWith("fe80") || destination.startsWith("ff"))
                continue;
            names.insert(QString::fromLatin1(fields.last()));
        }
    }
    return names;
}

// An interface that is up, has its link, holds an address of its own beyond the link and
// carries a route counts as a connection.
bool interfaceConnected()
{
    const QSet<QString> routed = routedInterfaces();
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack) || nic.type() == QNetworkInterface::Loopback)
            continue;
        if (!routed.contains(nic.name()))
            continue;
        for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (!ip.isNull() && !ip.isLoopback() && !ip.isLinkLocal())
                return true;
        }
    }
    return false;
}

} // namespace

bool InternetConnected()
{
    if (const ConnectionSource &source = connectionSource())
        return source();
    if (QNetworkInformation *info = networkManager()) {
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Online:
        case QNetworkInformation::Reachability::Site:
        case QNetworkInformation::Reachability::Local: return true;
        case QNetworkInformation::Reachability::Disconnected: return false;
        case QNetworkInformation::Reachability::Unknown: break;
        }
    }
    return interfaceConnected();
}

QString SourceName() { return networkManager() ? QStringLiteral("networkmanager") : QStringLiteral("interfaces"); }

ConnectionSource setConnectionSource(ConnectionSource source)
{
    return std::exchange(connectionSource(), std::move(source));
}

} // namespace netstate

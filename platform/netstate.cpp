#include "platform/netstate.h"

#include <QNetworkAddressEntry>
#include <QNetworkInformation>
#include <QNetworkInterface>

namespace netstate {
namespace {

std::optional<bool> &forced()
{
    static std::optional<bool> value;
    return value;
}

// The backend is loaded once per process; it then follows the desktop by its own signals,
// so asking it is reading a cached value.
QNetworkInformation *backend()
{
    static bool tried = false;
    if (!tried) {
        tried = true;
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    }
    return QNetworkInformation::instance();
}

bool interfaceConnected()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack) || nic.type() == QNetworkInterface::Loopback)
            continue;
        for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
            if (!entry.ip().isNull() && !entry.ip().isLoopback())
                return true;
        }
    }
    return false;
}

} // namespace

bool InternetConnected()
{
    if (forced())
        return *forced();
    if (QNetworkInformation *info = backend()) {
        switch (info->reachability()) {
        case QNetworkInformation::Reachability::Online:
        case QNetworkInformation::Reachability::Site:
        case QNetworkInformation::Reachability::Local:
            return true;
        case QNetworkInformation::Reachability::Disconnected:
            return false;
        case QNetworkInformation::Reachability::Unknown:
            break;
        }
    }
    return interfaceConnected();
}

void setConnectedForTesting(std::optional<bool> connected)
{
    forced() = connected;
}

} // namespace netstate

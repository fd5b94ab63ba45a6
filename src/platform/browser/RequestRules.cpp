#include "platform/browser/RequestRules.h"

#include "platform/browser/WebSchemes.h"

#include <QHostAddress>

namespace web {

namespace {

bool IsLocalAddress(const QHostAddress& address)
{
    if (address.isLoopback() || address.isNull() || address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6)
        return true;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) {
        const auto in = [v4](quint32 net, int bits) { return (v4 >> (32 - bits)) == (net >> (32 - bits)); };
        return in(0x00000000, 8) || in(0x7F000000, 8) || in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16)
               || in(0xA9FE0000, 16);
    }
    const Q_IPV6ADDR v6 = address.toIPv6Address();
    return (v6[0] & 0xFE) == 0xFC || (v6[0] == 0xFE && (v6[1] & 0xC0) == 0x80);
}

} // namespace

bool IsLocalNetworkHost(const QString& host)
{
    QString name = host.trimmed().toLower();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty() || name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    QHostAddress address;
    return address.setAddress(name) && IsLocalAddress(address);
}

bool RefusePageRequest(const QUrl& url, TRequestPurpose purpose)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String(kQonScheme))
        return url.host() == QLatin1String(kDocumentHost) && purpose != TRequestPurpose::Page;
    if (IsNotebookFileScheme(scheme)) {
        const QString path = url.path().toLower();
        switch (purpose) {
        case TRequestPurpose::Read:
            return true;
        case TRequestPurpose::Script:
            return !path.endsWith(QLatin1String(".js")) && !path.endsWith(QLatin1String(".mjs"));
        case TRequestPurpose::Style:
            return !path.endsWith(QLatin1String(".css"));
        default:
            return false;
        }
    }
    // Every address with a host that the engine would reach over the network.
    if (!url.host().isEmpty() && scheme != QLatin1String("file"))
        return IsLocalNetworkHost(url.host());
    return false;
}

} // namespace web

#include "platform/browser/RequestRules.h"

#include "platform/browser/WebSchemes.h"

#include <QHostAddress>

#include <algorithm>
#include <iterator>

namespace web {

namespace {

// The networks of the machine and the private networks (the carrier's shared space among them), by their first address and the length of
// their prefix; IPv4 addresses written as IPv6 (::ffff:a.b.c.d) count as the IPv4 address.
struct R_Network {
    const char* Base;
    int Bits;
};
constexpr R_Network kLocalIPv4[] = {
    {"0.0.0.0", 8}, {"127.0.0.0", 8}, {"10.0.0.0", 8}, {"172.16.0.0", 12}, {"192.168.0.0", 16}, {"169.254.0.0", 16}, {"100.64.0.0", 10},
};
constexpr R_Network kLocalIPv6[] = {{"::1", 128}, {"::", 128}, {"fc00::", 7}, {"fe80::", 10}};
// Names of this machine: these and every name below them.
constexpr const char* kLocalNames[] = {"localhost", kRelayHost};

bool IsLocalAddress(const QHostAddress& address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    const QHostAddress plain = mapped ? QHostAddress(v4) : address;
    const auto in = [&plain](const R_Network& network) { return plain.isInSubnet(QHostAddress(QLatin1String(network.Base)), network.Bits); };
    return std::any_of(std::begin(kLocalIPv4), std::end(kLocalIPv4), in) || std::any_of(std::begin(kLocalIPv6), std::end(kLocalIPv6), in);
}

// Patterns of the numbers whose first `bits` bits are those of `value`, as the engine writes them:
// an IPv4 address (`width` 4, `base` 10) in four decimal octets, an IPv6 group (`width` 4 digits,
// `base` 16) in hexadecimal digits without leading zeros. A prefix that ends inside an octet or a
// digit gives a pattern for each value of that octet or digit.
QStringList NumberPatterns(quint32 value, int bits, int width, int base)
{
    const int digitBits = base == 16 ? 4 : 8;  // a decimal "digit" is a whole octet
    const int fixed = (bits + digitBits - 1) / digitBits;
    const int spare = fixed * digitBits - bits;
    QStringList patterns;
    for (quint32 low = 0; low < (1u << spare); ++low) {
        const quint32 head = ((value >> (width * digitBits - bits)) << spare) | low;
        if (base == 10) {
            // An octet at a time, each a number of its own ("172.16").
            QStringList octets;
            for (int i = fixed - 1; i >= 0; --i)
                octets << QString::number((head >> (8 * i)) & 0xFF);
            patterns << octets.join(QLatin1Char('.')) + (fixed < width ? QStringLiteral(".*") : QString());
            continue;
        }
        QString digits = QString::number(head, 16).rightJustified(fixed, QLatin1Char('0'));
        const QString open(width - fixed, QLatin1Char('?'));
        while (digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        if (!digits.isEmpty() || open.isEmpty()) {
            patterns << (digits.isEmpty() ? QStringLiteral("0") : digits + open);
            continue;
        }
        for (qsizetype n = 1; n <= open.size(); ++n)
            patterns << QString(n, QLatin1Char('?'));
    }
    return patterns;
}

} // namespace

bool IsLocalNetworkHost(const QString& host)
{
    QString name = host.trimmed().toLower();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty())
        return true;
    for (const char* local : kLocalNames) {
        if (name == QLatin1String(local) || name.endsWith(QLatin1Char('.') + QLatin1String(local)))
            return true;
    }
    QHostAddress address;
    return address.setAddress(name) && IsLocalAddress(address);
}

QStringList LocalNetworkPrefixes()
{
    QStringList prefixes;
    const auto add = [&prefixes](const R_Network& network) { prefixes << QStringLiteral("%1/%2").arg(QLatin1String(network.Base)).arg(network.Bits); };
    std::for_each(std::begin(kLocalIPv4), std::end(kLocalIPv4), add);
    std::for_each(std::begin(kLocalIPv6), std::end(kLocalIPv6), add);
    return prefixes;
}

QStringList LocalNetworkHostPatterns()
{
    QStringList patterns;
    for (const char* local : kLocalNames) {
        for (const QString& name : {QString::fromLatin1(local), QLatin1String("*.") + QLatin1String(local)})
            patterns << name << name + QLatin1Char('.');
    }
    for (const R_Network& network : kLocalIPv4) {
        const quint32 base = QHostAddress(QLatin1String(network.Base)).toIPv4Address();
        patterns << NumberPatterns(base, network.Bits, 4, 10);
        // The same written as IPv6: "::ffff:" and the address in two groups of hexadecimal digits.
        for (const QString& group : NumberPatterns(base >> 16, std::min(network.Bits, 16), 4, 16))
            patterns << QLatin1String("[::ffff:") + group + QLatin1String(":*");
    }
    for (const R_Network& network : kLocalIPv6) {
        const QHostAddress base(QLatin1String(network.Base));
        if (network.Bits == 128) {
            patterns << QLatin1Char('[') + base.toString() + QLatin1String("]:*");
            continue;
        }
        // Networks whose prefix lies in the first group, which is then written whole.
        const Q_IPV6ADDR bytes = base.toIPv6Address();
        for (const QString& group : NumberPatterns(quint32(bytes[0]) << 8 | bytes[1], network.Bits, 4, 16))
            patterns << QLatin1Char('[') + group + QLatin1String(":*");
    }
    return patterns;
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

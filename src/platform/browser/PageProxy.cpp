#include "platform/browser/PageProxy.h"

#include "platform/browser/EngineSwitches.h"
#include "platform/browser/RequestRules.h"
#include "platform/browser/WebSchemes.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace web {

namespace {

constexpr char kProxyServer[] = "--proxy-server=";
constexpr char kBypassList[] = "--proxy-bypass-list=";
constexpr char kNoProxyServer[] = "--no-proxy-server";
// Switches that leave the choice to a proxy script, which could send the relay's requests to a proxy.
constexpr const char* kProxyScripts[] = {"--proxy-pac-url", "--proxy-auto-detect"};

// `argument` with the engine's other switch prefix "-" written as "--".
QString Normalised(const QString& argument)
{
    return argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1String("--")) ? QLatin1Char('-') + argument : argument;
}

bool IsSwitch(const QString& argument, const char* name)
{
    const QLatin1String switchName(name);
    return argument == switchName || argument.startsWith(switchName + QLatin1Char('='));
}

// An environment variable as the engine reads it: the lower-case name, else the upper-case one.
QString EnvironmentValue(const QProcessEnvironment& environment, const QString& name)
{
    return (environment.contains(name) ? environment.value(name) : environment.value(name.toUpper())).trimmed();
}

struct R_Proxy {
    QString Scheme;  // as the engine names it: http, https, socks4, socks5, quic or direct
    QString Host;    // lower case, an IPv6 address without brackets
    int Port = 0;
};

// The engine's name and default port of a proxy's scheme as an address in the environment names it
// (`environment`) or as the engine's switches do, where "socks" stands for SOCKS 4.
std::optional<std::pair<QString, int>> ProxyScheme(const QString& scheme, bool environment)
{
    static const std::map<QString, std::pair<QString, int>> kSchemes = {
        {"http", {"http", 80}},       {"https", {"https", 443}},     {"socks4", {"socks4", 1080}}, {"socks4a", {"socks4", 1080}},
        {"socks5", {"socks5", 1080}}, {"socks5h", {"socks5", 1080}}, {"quic", {"quic", 443}},
    };
    if (scheme == QLatin1String("socks"))
        return std::pair{QString::fromLatin1(environment ? "socks5" : "socks4"), 1080};
    if (environment && scheme == QLatin1String("quic"))
        return std::nullopt;
    const auto found = kSchemes.find(scheme);
    return found == kSchemes.end() ? std::nullopt : std::optional(found->second);
}

// A proxy's address "[scheme://][user[:password]@]host[:port][/]"; `defaultScheme` where it names
// none. Nothing for an address that names no proxy.
std::optional<R_Proxy> ParseProxy(const QString& text, const QString& defaultScheme, bool environment)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    const QString scheme = schemeEnd < 0 ? defaultScheme : address.left(schemeEnd).toLower();
    if (!environment && scheme == QLatin1String("direct"))
        return R_Proxy{scheme, {}, 0};
    const std::optional<std::pair<QString, int>> known = ProxyScheme(scheme, environment);
    if (!known)
        return std::nullopt;
    // Any scheme the URL parser knows reads the rest the same.
    const QUrl url(QLatin1String("http://") + address.mid(schemeEnd < 0 ? 0 : schemeEnd + 3), QUrl::StrictMode);
    const int port = url.port(known->second);
    if (!url.isValid() || url.host().isEmpty() || port <= 0)
        return std::nullopt;
    return R_Proxy{known->first, url.host().toLower(), port};
}

// A proxy list as the engine's switch names it, "uri[,uri...]"; its entries that name no proxy are
// left out.
std::vector<R_Proxy> ParseProxyList(const QString& list, const QString& defaultScheme)
{
    std::vector<R_Proxy> proxies;
    for (const QString& uri : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (std::optional<R_Proxy> proxy = ParseProxy(uri, defaultScheme, false))
            proxies.push_back(*proxy);
    }
    return proxies;
}

// The proxy rules, each a URL scheme ("http", "https", "socks" for every other; empty for all) and
// the proxies tried in turn for it.
using ProxyRules = std::vector<std::pair<QString, std::vector<R_Proxy>>>;

// The rules of the switch --proxy-server as the engine reads them: "[scheme=]list" separated by
// ";", where a list without a scheme serves every address and ends the rules.
ProxyRules ParseProxyRules(const QString& rules)
{
    ProxyRules parsed;
    for (const QString& entry : rules.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0) {
            if (parsed.empty())
                parsed.emplace_back(QString(), ParseProxyList(entry, QStringLiteral("http")));
            break;
        }
        const QString scheme = entry.left(equals).trimmed().toLower();
        parsed.emplace_back(scheme, ParseProxyList(entry.mid(equals + 1), QLatin1String(scheme == QLatin1String("socks") ? "socks" : "http")));
    }
    return parsed;
}

// The proxy rules the environment sets.
ProxyRules EnvironmentProxyRules(const QProcessEnvironment& environment)
{
    const auto proxy = [&environment](const char* name) {
        return ParseProxy(EnvironmentValue(environment, QLatin1String(name)), QStringLiteral("http"), true);
    };
    const std::optional<R_Proxy> all = proxy("all_proxy");
    ProxyRules rules;
    for (const char* scheme : {"http", "https"}) {
        std::optional<R_Proxy> own = proxy(scheme == QLatin1String("http") ? "http_proxy" : "https_proxy");
        if (!own)
            own = all;
        if (own)
            rules.emplace_back(QLatin1String(scheme), std::vector<R_Proxy>{*own});
    }
    return rules;
}

// The hosts that no_proxy lists, as the engine's bypass list names them.
QStringList EnvironmentBypassList(const QString& noProxy)
{
    QStringList bypass;
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (QString entry : noProxy.split(separators, Qt::SkipEmptyParts)) {
        if (entry == QLatin1String("*") || entry.startsWith(QLatin1Char('<')) || entry.contains(QLatin1Char('/')) ||
            entry.startsWith(QLatin1Char('['))) {
            bypass << entry;
            continue;
        }
        if (QHostAddress(entry).protocol() == QAbstractSocket::IPv6Protocol) {
            bypass << QLatin1Char('[') + entry + QLatin1Char(']');
            continue;
        }
        // A name or an IPv4 address, with or without a port.
        QString port;
        const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            port = entry.mid(colon);
            entry.truncate(colon);
        }
        if (QHostAddress(entry).protocol() == QAbstractSocket::IPv4Protocol) {
            bypass << entry + port;
            continue;
        }
        const QString domain = entry.startsWith(QLatin1String("*.")) ? entry.mid(2) : entry.startsWith(QLatin1Char('.')) ? entry.mid(1) : entry;
        if (domain.isEmpty() || domain.contains(QLatin1Char('*')))
            bypass << entry + port;
        else
            bypass << domain + port << QLatin1String("*.") + domain + port;
    }
    return bypass;
}

// True when the engine's bypass rule `rule` takes host `name`.
bool BypassTakes(QString rule, const QString& name)
{
    const qsizetype schemeEnd = rule.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0)
        rule.remove(0, schemeEnd + 3);
    if (rule.startsWith(QLatin1Char('[')) || rule.startsWith(QLatin1Char('<')) || rule.contains(QLatin1Char('/')))
        return false;
    const qsizetype colon = rule.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0)
        rule.truncate(colon);
    if (rule.startsWith(QLatin1Char('.')))
        rule.prepend(QLatin1Char('*'));
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(rule), QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

// The proxies' names of the program's own: each proxy the host resolver would refuse gets one,
// with the rule that leads it to the proxy.
class TProxyNames {
public:
    void Rename(R_Proxy& proxy)
    {
        if (proxy.Scheme == QLatin1String("direct") || !IsLocalNetworkHost(proxy.Host))
            return;
        const std::pair<QString, int> key{proxy.Host, proxy.Port};
        auto found = names_.find(key);
        if (found == names_.end()) {
            const QString name = QStringLiteral("proxy-%1.%2").arg(names_.size() + 1).arg(QLatin1String(kRelayHost));
            const QString address = proxy.Host.contains(QLatin1Char(':')) ? QLatin1Char('[') + proxy.Host + QLatin1Char(']') : proxy.Host;
            rules_ << QStringLiteral("MAP %1:%2 %3").arg(name).arg(proxy.Port).arg(address);
            found = names_.emplace(key, name).first;
        }
        proxy.Host = found->second;
    }
    // True when `rule` of a bypass list takes one of the names, which would lead a page's request
    // for it straight to the proxy's port.
    bool TakesAName(const QString& rule) const
    {
        return std::any_of(names_.cbegin(), names_.cend(), [&rule](const auto& named) { return BypassTakes(rule, named.second); });
    }
    const QStringList& HostRules() const { return rules_; }

private:
    std::map<std::pair<QString, int>, QString> names_;
    QStringList rules_;
};

QString ProxyUri(const R_Proxy& proxy)
{
    if (proxy.Scheme == QLatin1String("direct"))
        return QStringLiteral("direct://");
    const QString host = proxy.Host.contains(QLatin1Char(':')) ? QLatin1Char('[') + proxy.Host + QLatin1Char(']') : proxy.Host;
    return QStringLiteral("%1://%2:%3").arg(proxy.Scheme, host).arg(proxy.Port);
}

// The hosts that never go through a proxy: the relay's name, and this machine and the private
// networks by number and as "localhost".
QStringList OwnBypassList()
{
    return QStringList{QLatin1String(kRelayHost), QStringLiteral("localhost"), QStringLiteral("*.localhost")} + LocalNetworkPrefixes();
}

} // namespace

R_PageProxy PageProxy(const QByteArray& flags, const QProcessEnvironment& environment)
{
    QStringList arguments;
    bool noProxy = false;
    std::optional<QString> serverRules;
    std::optional<QString> bypassRules;
    for (const QString& argument : SplitEngineSwitches(flags)) {
        const QString name = Normalised(argument);
        if (IsSwitch(name, kNoProxyServer))
            noProxy = true;
        else if (name.startsWith(QLatin1String(kProxyServer)))
            serverRules = name.mid(qsizetype(sizeof kProxyServer) - 1);
        else if (name.startsWith(QLatin1String(kBypassList)))
            bypassRules = name.mid(qsizetype(sizeof kBypassList) - 1);
        else if (std::none_of(std::begin(kProxyScripts), std::end(kProxyScripts), [&name](const char* script) { return IsSwitch(name, script); }))
            arguments << argument;
    }

    ProxyRules rules;
    QStringList bypass;
    if (!noProxy && serverRules) {
        rules = ParseProxyRules(*serverRules);
        bypass = bypassRules.value_or(QString()).split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts);
    } else if (!noProxy) {
        rules = EnvironmentProxyRules(environment);
        bypass = EnvironmentBypassList(EnvironmentValue(environment, QStringLiteral("no_proxy")));
    }
    for (QString& rule : bypass)
        rule = rule.trimmed();
    const bool anyProxy = std::any_of(rules.cbegin(), rules.cend(), [](const auto& rule) {
        return std::any_of(rule.second.cbegin(), rule.second.cend(), [](const R_Proxy& proxy) { return proxy.Scheme != QLatin1String("direct"); });
    });
    R_PageProxy result;
    if (!anyProxy || bypass.contains(QStringLiteral("*"))) {
        arguments << QLatin1String(kNoProxyServer);
        result.Flags = JoinEngineSwitches(arguments);
        return result;
    }

    TProxyNames names;
    QStringList entries;
    for (auto& [scheme, proxies] : rules) {
        QStringList uris;
        for (R_Proxy& proxy : proxies) {
            names.Rename(proxy);
            uris << ProxyUri(proxy);
        }
        entries << (scheme.isEmpty() ? QString() : scheme + QLatin1Char('=')) + uris.join(QLatin1Char(','));
    }
    bypass.erase(std::remove_if(bypass.begin(), bypass.end(), [&names](const QString& rule) { return rule.isEmpty() || names.TakesAName(rule); }),
                 bypass.end());
    arguments << QLatin1String(kProxyServer) + entries.join(QLatin1Char(';'))
              << QLatin1String(kBypassList) + (bypass + OwnBypassList()).join(QLatin1Char(';'));
    result.Flags = JoinEngineSwitches(arguments);
    result.HostRules = names.HostRules();
    return result;
}

}  // namespace web

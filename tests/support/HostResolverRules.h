#pragma once
// The web engine's host resolver as far as its "MAP" rules go, for checking the rules the program
// gives it (platform/browser/HostRules.h) without the engine.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace testsupport {

// True when `pattern` ("*" any run of characters, "?" one) takes the whole of `text`.
inline bool HostPatternMatches(QStringView text, QStringView pattern)
{
    if (pattern.isEmpty())
        return text.isEmpty();
    if (pattern.front() == QLatin1Char('*'))
        return HostPatternMatches(text, pattern.mid(1)) || (!text.isEmpty() && HostPatternMatches(text.mid(1), pattern));
    return !text.isEmpty() && (pattern.front() == QLatin1Char('?') || pattern.front() == text.front()) &&
           HostPatternMatches(text.mid(1), pattern.mid(1));
}

// What the first of `rules` that takes `host` at `port` makes of it, as the engine's resolver
// tries them: each "MAP pattern replacement" against the host alone, then against "host:port"
// (an IPv6 host in brackets there); nothing when none takes it.
inline std::optional<QString> ResolveByHostRules(const QStringList& rules, const QString& host, int port)
{
    const QString withPort = (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host) + QLatin1Char(':') +
                             QString::number(port);
    for (const QString& rule : rules) {
        const QStringList parts = rule.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() == 3 && parts[0] == QLatin1String("MAP") &&
            (HostPatternMatches(host, parts[1]) || HostPatternMatches(withPort, parts[1])))
            return parts[2];
    }
    return std::nullopt;
}

} // namespace testsupport

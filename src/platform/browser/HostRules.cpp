/*
 * Builds the engine's host resolver rules and merges them into its switches, so that relay names
 * reach the loopback address while local network names resolve to nothing.
 */
#include "platform/browser/HostRules.h"

#include "platform/browser/EngineSwitches.h"
#include "platform/browser/RequestRules.h"
#include "platform/browser/WebSchemes.h"

namespace web {

namespace {

constexpr char kRulesSwitch[] = "--host-resolver-rules=";

} // namespace

QStringList PageHostRules(const std::vector<quint16>& relayPorts)
{
    QStringList rules;
    // These come first because the engine applies the first rule that matches a host.
    for (const quint16 port : relayPorts)
        rules << QStringLiteral("MAP %1:%2 127.0.0.1").arg(QLatin1String(kRelayHost)).arg(port);
    for (const QString& pattern : LocalNetworkHostPatterns())
        rules << QStringLiteral("MAP %1 ~NOTFOUND").arg(pattern);
    return rules;
}

QByteArray WithHostRules(const QByteArray& flags, const QStringList& rules)
{
    QStringList all = rules;
    QStringList arguments;
    for (const QString& argument : SplitEngineSwitches(flags)) {
        if (argument.startsWith(QLatin1String(kRulesSwitch))) {
            const QString given = argument.mid(qsizetype(sizeof kRulesSwitch) - 1).trimmed();
            if (!given.isEmpty())
                all << given;
        } else {
            arguments << argument;
        }
    }
    // One switch carries all the rules, since the engine keeps only the last of a repeated switch;
    // given rules follow the program's.
    arguments << QLatin1String(kRulesSwitch) + all.join(QLatin1String(", "));
    return JoinEngineSwitches(arguments);
}

}  // namespace web

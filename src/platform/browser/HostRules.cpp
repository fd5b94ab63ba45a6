#include "platform/browser/HostRules.h"

#include "platform/browser/RequestRules.h"
#include "platform/browser/WebSchemes.h"

#include <QProcess>

#include <algorithm>

namespace web {

namespace {

constexpr char kRulesSwitch[] = "--host-resolver-rules=";

// `argument` as QProcess::splitCommand, which the engine splits its switches with, reads it back.
// It breaks at every white space, a line break included: a switch quoted around one stays whole.
QString Quoted(QString argument)
{
    if (std::none_of(argument.cbegin(), argument.cend(), [](QChar c) { return c.isSpace() || c == QLatin1Char('"'); }))
        return argument;
    return QLatin1Char('"') + argument.replace(QLatin1Char('"'), QLatin1String("\"\"\"")) + QLatin1Char('"');
}

} // namespace

QStringList PageHostRules(const std::vector<quint16>& relayPorts)
{
    QStringList rules;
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
    for (const QString& argument : QProcess::splitCommand(QString::fromLocal8Bit(flags))) {
        if (argument.startsWith(QLatin1String(kRulesSwitch))) {
            const QString given = argument.mid(qsizetype(sizeof kRulesSwitch) - 1).trimmed();
            if (!given.isEmpty())
                all << given;
        } else {
            arguments << Quoted(argument);
        }
    }
    arguments << Quoted(QLatin1String(kRulesSwitch) + all.join(QLatin1String(", ")));
    return arguments.join(QLatin1Char(' ')).toLocal8Bit();
}

}  // namespace web

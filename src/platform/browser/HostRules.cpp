#include "platform/browser/HostRules.h"

#include "platform/browser/RequestRules.h"
#include "platform/browser/WebSchemes.h"

#include <QProcess>

namespace web {

namespace {

constexpr char kRulesSwitch[] = "--host-resolver-rules=";

// `argument` as QProcess::splitCommand, which the engine splits its switches with, reads it back.
QString Quoted(QString argument)
{
    if (!argument.contains(QLatin1Char(' ')) && !argument.contains(QLatin1Char('\t')) && !argument.contains(QLatin1Char('"')))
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

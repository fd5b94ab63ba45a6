#include "platform/browser/EngineSwitches.h"

#include <QProcess>

#include <algorithm>

namespace web {

namespace {

// `argument` as QProcess::splitCommand reads it back: a switch with white space or a quote in it
// is quoted whole.
QString Quoted(QString argument)
{
    if (std::none_of(argument.cbegin(), argument.cend(), [](QChar c) { return c.isSpace() || c == QLatin1Char('"'); }))
        return argument;
    return QLatin1Char('"') + argument.replace(QLatin1Char('"'), QLatin1String("\"\"\"")) + QLatin1Char('"');
}

} // namespace

QStringList SplitEngineSwitches(const QByteArray& flags)
{
    return QProcess::splitCommand(QString::fromLocal8Bit(flags));
}

QByteArray JoinEngineSwitches(const QStringList& switches)
{
    QStringList quoted;
    for (const QString& argument : switches)
        quoted << Quoted(argument);
    return quoted.join(QLatin1Char(' ')).toLocal8Bit();
}

}  // namespace web

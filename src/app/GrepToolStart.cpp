#include "app/GrepToolStart.h"

#include "platform/win/Files.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

namespace orrelin {

std::string GrepToolPath(const std::string& configured, const std::string& ownFolder)
{
    if (!configured.empty())
        return configured;
    return ownFolder + (ownFolder.ends_with('/') ? "" : "/") + "OrrelinGrep";
}

bool StartGrepTool(const std::string& configured)
{
    const std::string ownFolder = win::SjisPath(QFile::encodeName(QCoreApplication::applicationDirPath()));
    const std::string program = GrepToolPath(configured, ownFolder);
    if (!win::FileExists(program))
        return false;
    return QProcess::startDetached(QFile::decodeName(win::NativePath(program)), {});
}

} // namespace orrelin

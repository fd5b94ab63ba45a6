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

std::string GrepToolProgram(const std::string& configured)
{
    const std::string ownFolder = win::SjisPath(QFile::encodeName(QCoreApplication::applicationDirPath()));
    return GrepToolPath(configured, ownFolder);
}

bool StartGrepTool(const std::string& configured)
{
    const std::string program = GrepToolProgram(configured);
    if (!win::FileExists(program))
        return false;
    return QProcess::startDetached(QFile::decodeName(win::NativePath(program)), {});
}

} // namespace orrelin

/*
 * Works out the program path and the argument list for launching the search tool; GrepToolProgram
 * supplies the folder that GrepToolPath falls back on.
 */
#include "app/GrepToolStart.h"

#include "platform/vcl/FileNames.h"
#include "platform/win/Files.h"

#include <QCoreApplication>
#include <QFile>

namespace orrelin {

std::string GrepToolPath(const std::string& configured, const std::string& ownFolder)
{
    if (!configured.empty())
        return configured;
    // The slash is added only where it is missing, so "/opt/app" and "/opt/app/" give the same
    // path.
    return ownFolder + (ownFolder.ends_with('/') ? "" : "/") + "OrrelinGrep";
}

std::string GrepToolProgram(const std::string& configured)
{
    const std::string ownFolder = win::SjisPath(QFile::encodeName(QCoreApplication::applicationDirPath()));
    return GrepToolPath(configured, ownFolder);
}

std::vector<std::string> GrepToolArguments(const std::string& activeNotebook)
{
    if (activeNotebook.empty())
        return {};
    return {vcl::ExtractFileDir(activeNotebook)};
}

} // namespace orrelin

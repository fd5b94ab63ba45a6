#include "app/MainDesktop.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace orrelin {

bool T_MainDesktop::OpenHelp(const std::string& file)
{
    const QFileInfo info(QFile::decodeName(win::NativePath(file)));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool T_MainDesktop::KeywordHelp(const std::string& file, const std::string&) { return OpenHelp(file); }

bool T_MainDesktop::StartProgram(const std::string& program)
{
    return QProcess::startDetached(QFile::decodeName(win::NativePath(program)), {});
}

bool T_MainDesktop::PasteFields(const std::string&, int) { return false; }

void T_MainDesktop::OpenUrl(const std::string& url) { QDesktopServices::openUrl(QUrl(win::SjisToQString(url))); }

} // namespace orrelin

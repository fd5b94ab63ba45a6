/*
 * Passes help requests, programs, web addresses and field pastes on to the desktop. Help files are
 * sorted by kind: compiled ones go to a help control, others to the desktop's opener. The help
 * control and the paster are made on first use and kept for later calls. Help windows and pastes
 * start from the program's active window, and a paste without one is refused.
 */
#include "app/MainDesktop.h"

#include "app/HelpFiles.h"
#include "myVCL/ClipTabPaste.h"
#include "pages/LinkFollow.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "platform/win/ForeignWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QWidget>

namespace orrelin {

T_MainDesktop::T_MainDesktop(T_HtmlHelp::TLoader helpLoader) : helpLoader_(std::move(helpLoader)) {}

T_MainDesktop::~T_MainDesktop() = default;

T_HtmlHelp& T_MainDesktop::Help()
{
    if (!help_)
        help_ = std::make_unique<T_HtmlHelp>(helpLoader_);
    return *help_;
}

bool T_MainDesktop::OpenHelp(const std::string& file)
{
    if (IsHtmlHelpFile(file))
        return Help().DisplayTopic(QApplication::activeWindow(), file) > 0;
    // The URL needs a full path, so a relative name is resolved against the current directory
    // first.
    const QFileInfo info(QFile::decodeName(win::NativePath(file)));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool T_MainDesktop::KeywordHelp(const std::string& file, const std::string& keyword)
{
    if (IsHtmlHelpFile(file))
        return Help().KeywordLookup(QApplication::activeWindow(), file, keyword) > 0;
    return OpenHelp(file);
}

bool T_MainDesktop::HelpContents(const std::string& file)
{
    return Help().HtmlHelp(QApplication::activeWindow(), file, web::HH_DISPLAY_TOC, 0) > 0;
}

bool T_MainDesktop::HelpTopic(const std::string& file, const std::string& page)
{
    // The help call takes its data as an integer, so the page goes as the address of its text; the
    // string must live until the call returns.
    return Help().HtmlHelp(QApplication::activeWindow(), file, web::HH_DISPLAY_TOPIC,
                           reinterpret_cast<uintptr_t>(page.c_str())) > 0;
}

bool T_MainDesktop::StartProgram(const std::string& program, const std::vector<std::string>& args)
{
    QStringList arguments;
    for (const std::string& arg : args)
        arguments << QFile::decodeName(win::NativePath(arg));
    return QProcess::startDetached(QFile::decodeName(win::NativePath(program)), arguments);
}

TPasteOutcome T_MainDesktop::PasteFields(const std::string& text, int delayMs)
{
    if (!paster_) {
        std::unique_ptr<win::TForeignWindow> window =
            win::CreateForeignWindow(QGuiApplication::platformName().toStdString());
        // Nothing is kept after a failure, so the next paste tries again to get a window.
        if (!window)
            return TPasteOutcome::Unavailable;
        paster_ = std::make_unique<T_ClipTabPaste>(std::move(window));
    }
    // The command runs from the program's active window; the target is the window below it.
    const QWidget* own = QApplication::activeWindow();
    if (!own)
        return TPasteOutcome::NoWindowBelow;
    paster_->Delay = delayMs;
    return paster_->Paste(text, static_cast<uintptr_t>(own->winId()));
}

void T_MainDesktop::OpenUrl(const std::string& url) { OpenWithDesktop(QUrl(win::SjisToQString(url)), url); }

} // namespace orrelin

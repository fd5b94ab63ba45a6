#include "grep/GrepSettings.h"
#include "grep/ui/GrepMain.h"
#include "myVCL/ui/SysUtils.h"
#include "platform/keyring/SecretServiceKeyring.h"
#include "platform/vcl/ui/Application.h"
#include "platform/vcl/ui/JapaneseUi.h"
#include "platform/vcl/ui/QtPrompter.h"
#include "platform/vcl/ui/QtScreen.h"
#include "platform/win/Files.h"
#include "platform/win/NewInstance.h"

#include <QApplication>
#include <QFile>

int main(int argc, char* argv[])
{
    // A running grep tool of this executable comes to the front; this process ends.
    if (win::CheckRunningInstance(argc, argv))
        return 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Delivers every event inside a guard: an exception no command caught is shown, not fatal.
    vcl::TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrrelinGrep"));
    // Qt's own texts and the dates in Japanese, whatever the desktop's language.
    const vcl::TJapaneseUi japanese;
    QApplication::setApplicationDisplayName(orrelin::grep::TfrmGrepMain::AppTitle());
    QApplication::setWindowIcon(orrelin::grep::TfrmGrepMain::AppIcon());
    vcl::TQtPrompter prompter;
    const vcl::TPrompterScope prompterScope(prompter);
    vcl::TQtScreen screen;
    const vcl::TScreenScope screenScope(screen);
    orrelin::KeepWindowsOnScreen(app);
    // The default password goes to the desktop keyring, never into the settings file.
    win::TSecretServiceKeyring keyring;
    win::SetKeyring(&keyring);
    int result = 0;
    {
        orrelin::grep::TfrmGrepMain window(std::make_unique<orrelin::grep::T_GrepIniFile>());
        win::TInstanceReceiver instance(win::ExecutableStamp());
        orrelin::grep::BindGrepInstance(instance, window);
        win::RegisterInstanceWindow(instance);
        // The notebook program names the folder of its active notebook: the first search starts
        // there.
        const QStringList args = QCoreApplication::arguments();
        window.StartFirstSearch(args.size() > 1 ? win::SjisPath(QFile::encodeName(args[1])) : std::string());
        result = QApplication::exec();
    }
    win::SetKeyring(nullptr);
    return result;
}

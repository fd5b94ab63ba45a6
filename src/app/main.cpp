#include "app/MainForm.h"
#include "app/StartupProbe.h"
#include "myVCL/ui/InstanceWindow.h"
#include "pages/PageControl.h"
#include "platform/keyring/SecretServiceKeyring.h"
#include "platform/win/NewInstance.h"
#include "platform/vcl/FontFaces.h"
#include "platform/vcl/ui/Application.h"
#include "platform/vcl/ui/JapaneseUi.h"
#include "platform/vcl/ui/QtPrompter.h"
#include "platform/vcl/ui/QtScreen.h"
#include "platform/vcl/ui/SharedGraphics.h"
#include "storage/Files.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // A running instance of this executable takes the arguments; this process ends.
    if (win::CheckRunningInstance(argc, argv))
        return 0;
    // Window placement, the global hot key and the tray need X11; under Wayland run on XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Work folders of earlier runs that ended without their shut-down (a crash, a kill, a power
    // cut) go before this run makes its own.
    orrelin::T_WorkFolder::SweepAbandoned();
    // The graphics the web engine's pages share start with the first page, not with the program.
    vcl::TDeferredSharedGraphics sharedGraphics;
    // A notebook named like one of Qt's options is opened, not taken as the option.
    vcl::TProgramArguments arguments(argc, argv);
    // Delivers every event inside a guard: an exception no command caught is shown, not fatal.
    vcl::TApplication app(arguments.QtArgc(), arguments.QtArgv());
    sharedGraphics.Release();
    // So do the temporary and web-archive folders of earlier runs of this program.
    orrelin::T_PageControl::SweepAbandonedFolders({});
    QApplication::setApplicationName(QStringLiteral("Orrelin"));
    // Qt's own texts and the dates in Japanese, whatever the desktop's language.
    const vcl::TJapaneseUi japanese;
    // Windows face names from settings and notebooks resolve to installed Japanese faces.
    vcl::InstallFontFaces();
    vcl::TQtPrompter prompter;
    const vcl::TPrompterScope prompterScope(prompter);
    vcl::TQtScreen screen;
    const vcl::TScreenScope screenScope(screen);
    // Remembered passwords go to the desktop keyring, never into the settings file.
    win::TSecretServiceKeyring keyring;
    win::SetKeyring(&keyring);
    orrelin::TfrmOrrelin window;
    // Start-up benchmarks only: reports when the window and the first node's text are painted.
    const QStringList files = arguments.Arguments();
    const auto startupProbe = orrelin::InstallStartupProbe(window, !files.isEmpty());
    // The window takes this process's own arguments: the files to open once the loop runs.
    window.FormCreate(files);
    // The window exists: take hand-overs from later starts.
    win::TInstanceReceiver instance(win::ExecutableStamp());
    orrelin::BindInstanceWindow(instance, window);
    instance.OnOpenParams = [&window](const win::THandOverParams& params) {
        window.OpenParams(params.Folder, params.Specs);
    };
    win::RegisterInstanceWindow(instance);
    // The program ends with its main window: a help window or the notepad left open does not
    // keep it running. What they hold goes with the main window.
    window.OnClosed = [] { QCoreApplication::exit(0); };
    const int result = QApplication::exec();
    win::SetKeyring(nullptr);
    return result;
}

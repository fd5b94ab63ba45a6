#include "platform/vcl/ui/QtPrompter.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    // Window placement, the global hot key and the tray need X11; under Wayland run on XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orrelin"));
    vcl::TQtPrompter prompter;
    vcl::SetPrompter(&prompter);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Orrelin"));
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}

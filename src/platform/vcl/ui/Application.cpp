#include "platform/vcl/ui/Application.h"

#include "platform/vcl/Guard.h"

namespace vcl {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return false;
    }
}

} // namespace vcl

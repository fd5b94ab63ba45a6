#pragma once
// The application object of both programs: Qt's, with the class library's last handling of an
// exception. The program's code catches what it throws where it meets Qt (vcl::Guarded); should
// an exception still leave an event handler or a slot, the guard around every event shows it to
// the user and the loop goes on with the next event, with every window and notebook as the
// handler left it. Commands that can say more about their failure catch it themselves.

#include "platform/vcl/Guard.h"

#include <QApplication>

namespace vcl {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vcl

#pragma once
// The application object of both programs: Qt's, with the class library's last handling of an
// exception. Qt cannot carry an exception through its event loop, so every event is delivered
// inside a guard: an exception that leaves an event handler or a slot is shown to the user and
// the loop goes on with the next event, with every window and notebook as the handler left it.
// Commands that can say more about their failure catch it themselves.

#include <QApplication>

namespace vcl {

// Shows the exception being handled (call it inside a catch block): a std::exception as
// ShowException shows it, anything else with a general message. It never throws, and it asks
// one question at a time: a failure while telling the user, an exception raised by an event
// handled while the box is up, or one on a thread that shows no windows is written to the error
// output instead.
void HandleException() noexcept;

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vcl

#pragma once
// The application object of both programs: Qt's, with the class library's last handling of an
// exception. The program's code catches what it throws where it meets Qt (vcl::Guarded); should
// an exception still leave an event handler or a slot, the guard around every event shows it to
// the user and the loop goes on with the next event, with every window and notebook as the
// handler left it. Commands that can say more about their failure catch it themselves.

#include "platform/vcl/Guard.h"

#include <QApplication>
#include <QStringList>

#include <vector>

namespace vcl {

// The command line split between Qt and the program. Qt takes the arguments it knows as its own
// options ("-reverse", "-style=NAME") and drops them; an argument that names an existing file is
// the user's file whatever it looks like, so Qt never sees it. Build one before the application
// object, hand that object QtArgc() and QtArgv(), and ask Arguments() once it exists; this object
// must outlive the application object, which keeps the vector.
class TProgramArguments {
public:
    TProgramArguments(int argc, char** argv);

    int& QtArgc() { return qtArgc_; }
    char** QtArgv() { return qtArgv_.data(); }
    // The program's arguments, without the program's name, in the order given: those Qt left and
    // the files kept from it.
    QStringList Arguments() const;

private:
    std::vector<char*> given_;    // the whole command line
    std::vector<bool> files_;     // per argument of given_: an existing file, kept from Qt
    std::vector<char*> qtArgv_;   // what Qt is given and compacts in place; null-terminated
    int qtArgc_ = 0;
};

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vcl

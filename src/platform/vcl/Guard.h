#pragma once
// Where the program's code meets Qt's (a command chosen by the user, a slot, an event handler, a
// timer), an exception stops: Qt's own frames are not written to be unwound, and the event in
// flight would leak. The program's code is run through Guarded there, which shows what it throws
// as the class library shows an exception that reaches its message loop; the application
// object's guard around every event stays as the last one.

#include <utility>

namespace vcl {

// Shows the exception being handled (call it inside a catch block): a std::exception as
// ShowException shows it, anything else with a general message. It never throws, and it asks
// one question at a time: a failure while telling the user, an exception raised by an event
// handled while the box is up, or one on a thread that shows no windows is written to the error
// output instead.
void HandleException() noexcept;

// Runs `work`; what it throws is shown by HandleException and goes no further. Returns whether
// `work` ran to its end.
template <class Work>
bool Guarded(Work&& work) noexcept
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (...) {
        HandleException();
        return false;
    }
}

} // namespace vcl

#pragma once
// The desktop's opener program ("xdg-open"), which hands an address or a file to the program the
// desktop has for it. It is started with the address as its one argument, no shell in between,
// and watched until it ends, so that an opener that reports failure by its exit code is heard.

#include <QString>
#include <QUrl>

#include <functional>

namespace win {

enum class TOpenerStart {
    Started,     // the opener runs; a failure it reports comes later through the callback
    NoOpener,    // no opener program on the PATH
    NotStarted,  // the opener program is there but could not be started
};

// The opener program as found on the PATH; empty when there is none.
QString DesktopOpenerProgram();

// Starts the opener on `url`. When it ends with an exit code other than 0 (or is killed),
// `onFailure` is called from the event loop with that code (-1 for a crash or a signal). The
// opener's output goes nowhere; it is not ended when this program ends before it.
TOpenerStart StartDesktopOpener(const QUrl& url, std::function<void(int exitCode)> onFailure);

}  // namespace win

#pragma once
// What the plug-in does inside the mail client: when the client's main window comes forward, it
// takes the request the notebook program left in the mail-selection block, selects that mail
// (or, when the client cannot, its folder) and clears the block, so each request is carried out
// once.

#include "mailplugin/BeckyAPI.h"

#include <atomic>
#include <string>

namespace quirl {

class TMailSelector {
public:
    // `blockName` is the block of the user (win::MailBlockName()); tests pass their own.
    TMailSelector(TBeckyAPI& api, std::string blockName);

    // The client has started: keep its main window.
    void OnStart();
    // A window came forward; the client's main window carries out a waiting request.
    void OnForeground(WindowId window);
    void ShowRequestedMail();

    WindowId MainWindow() const { return mainWindow_.load(); }

private:
    TBeckyAPI& api_;
    std::string blockName_;
    // Set on the client's thread, read on the thread that reports the foreground window.
    std::atomic<WindowId> mainWindow_{0};
};

} // namespace quirl

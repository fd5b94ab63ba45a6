#pragma once
// The prompter of the running program: real modal boxes and dialogs, each centred over the
// active window, else over the program's main window; that window takes the keys back once the
// question is answered. main() installs one; tests never do.

#include "platform/vcl/Prompter.h"

namespace vcl {

class TQtPrompter : public TPrompter {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override;
    // A placement with Place opens the box where Place answers for its size.
    int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                   TDlgPlacement* placement) override;
    // Runs the dialog's own modal loop; a dialog without a parent is first centred over the
    // active window (else the main window).
    int RunModal(TModalDialog& dialog) override;
};

} // namespace vcl

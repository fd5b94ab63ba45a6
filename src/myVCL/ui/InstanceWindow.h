#pragma once
// The running instance's window as the receiver of hand-overs sees it: a hand-over brings the
// window forward (back from the tray or from minimised), and the files reach it only while no
// modal dialog is up, since opening a notebook under a dialog would change what the dialog
// works on.

class QWidget;

namespace win {
class TInstanceReceiver;
}

namespace orrelin {

// Shows the window when hidden or minimised, raises and activates it.
void BringWindowForward(QWidget& window);

// Binds the receiver's bring-forward and delivery check to `window`; OnOpenParams stays the
// caller's.
void BindInstanceWindow(win::TInstanceReceiver& receiver, QWidget& window);

} // namespace orrelin

#pragma once
// The widget side of the placing and history helpers (message dialogs centred over a form, the
// standard dialogs centred when shown, combo-box histories); finding items of the action bars
// by caption, choosing the action-bar style by name and ordering actions by category. Captions
// compare as the class library compares them: without their hot keys ("&", and a bracketed
// "(&X)" whole) and ignoring case.

#include "myVCL/SysUtils.h"
#include "platform/vcl/ui/ActionBars.h"

#include <QList>
#include <QUrl>

#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QDialog;
class QWidget;

namespace orrelin {

// The message dialogs of myVCL/SysUtils.h centred over the window that holds `form` (nullptr:
// the active window).
int MessageDlgCentered(const QWidget* form, const std::string& message, vcl::TMsgDlgType type,
                       vcl::TMsgDlgButtons buttons);
int MessageDlgAt(const QWidget* form, const std::string& message, vcl::TMsgDlgType type, vcl::TPoint& position,
                 vcl::TMsgDlgButtons buttons);

// Gives a standard file, font or colour dialog (and any other dialog) the place the program's
// dialogs take: each time it is shown, it keeps its size and moves to CalcCenteredPos over the
// window of `reference` (nullptr: of the dialog's parent, else the active window, else the
// screen). The file, font and colour dialogs are switched to the ones Qt draws itself, as the
// desktop's own cannot be placed. Call once, before the dialog is shown.
void CenterCommonDialog(QDialog& dialog, const QWidget* reference = nullptr);

// The places the side pane of the program's file dialogs offers: the whole file system, the
// user's home, desktop and documents folders (those that exist), and the drives mounted for the
// user (under /media, /run/media and /mnt).
QList<QUrl> UsualPlaces();

// Where a window of the program opens: a window that nobody has placed yet (no stored bounds,
// no position of its own) is centred over its owner's window, else over the active window or the
// program's main window, else on the screen (CalcCenteredPos); every other one keeps its place
// fitted into the screen with its frame (FitWindowToScreen), so that no part of it lies below or
// beside the screen. Only windows the window system shows as windows of their own are placed: a
// widget whose native window lies inside another window (an embedded web view) is left alone, as
// are maximised, full-screen and minimised windows, popups and tips, and every window while no
// screen is installed.
void PlaceOnScreen(QWidget& window);
// Applies PlaceOnScreen to every window of the application each time it is shown, while
// `owner` lives.
void KeepWindowsOnScreen(QObject& owner);
// The frames of the shown tool windows (floating bars, the notepad) that belong to the window
// `owner` (nullptr: to none), but for `except`: what a tool window pulled onto the screen keeps
// clear of.
std::vector<vcl::TRect> ToolWindowFrames(const QWidget* owner, const QWidget* except = nullptr);

// A combo box's history: nothing when its text is empty; otherwise the text moves to the first
// item (an item equal to it ignoring case is removed), the items beyond the combo box's
// maxCount (the drop-down count of the history) go, and the first item is selected.
void AddComboHistory(QComboBox& comboBox);
// A combo box's items as comma text, and the items from comma text with the first one chosen.
std::string ComboHistoryText(const QComboBox& comboBox);
void SetComboHistoryText(QComboBox& comboBox, const std::string& commaText);

// The first item of `items` with that caption, or nullptr.
vcl::TActionClient* FindActionClient(vcl::TActionClients& items, std::string_view caption);
// Path[0] among the menu bar's items, then each further caption among the sub-items of the item
// found last; the last item found. A caption that is not there is a consistency failure: the
// program passes only captions of its own menus.
vcl::TActionClient* FindActionBarItem(vcl::TActionMainMenuBar& menuBar, const std::vector<std::string>& path);
// The registered style of that name becomes the manager's; an unknown name is a consistency
// failure.
void SetActionBarStyle(vcl::TActionManager& manager, std::string_view styleName);
// The manager's actions of each named category in turn, in their current order, move to the
// front; actions of other categories keep their order after them.
void SortActionsByCategory(vcl::TActionManager& manager, const std::vector<std::string>& categories);

} // namespace orrelin

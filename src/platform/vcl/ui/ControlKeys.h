#pragma once
// A key a command hands to a control, as Windows sends WM_KEYDOWN straight to a control's window:
// the control's own key handling gets it and no shortcut of the window around it does. Qt
// offers a key sent to a widget to the window's shortcuts first; a command bound to a key that
// hands the control that same key (the Delete command and the Del key) would otherwise call itself
// until the stack runs out.

#include <QList>
#include <QString>
#include <Qt>

class QAbstractButton;
class QAbstractItemView;
class QObject;

namespace vcl {

// A press of `key` and its release, delivered to `control` past every shortcut.
void PressKeyOnControl(QObject& control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                       const QString& text = {});

// The radio buttons of one group take Tab, and the access key of the group box holding them, at
// the checked one, as a group does once the user has chosen in it; Qt would keep the stop on the
// button that last had the focus (the first one at the start), also when the program checks
// another.
void TabStopOnChecked(const QList<QAbstractButton*>& buttons);

// A frame in the highlight colour around `view` while it has the keyboard focus, and its first
// row made current when it gets the focus without a current row. The style draws a list's
// selection alike with and without the focus, and an empty list nothing at all: Tab would land
// where the user cannot see it.
void ShowFocusFrame(QAbstractItemView& view);

} // namespace vcl

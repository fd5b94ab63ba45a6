#pragma once
// Showing a dialog in a test as the prompter would: on a fixed screen (the dialogs place
// themselves when shown), active, so that keys and hot keys reach it.

#include "platform/vcl/Screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

inline const vcl::TFixedScreen kDialogScreen{1, {0, 0, 1000, 700}, {0, 0, 1000, 740}};

inline void ShowActive(QDialog& dialog)
{
    const vcl::TScreenScope screen(kDialogScreen);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// Alt + `key` on the active dialog: a button's hot key presses it, and the press shows for a
// moment before the click; this returns once no button of the dialog is shown pressed.
inline void PressHotKey(QDialog& dialog, Qt::Key key)
{
    QTest::keyClick(&dialog, key, Qt::AltModifier);
    const bool released = QTest::qWaitFor([&dialog] {
        for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
            if (button->isDown())
                return false;
        return true;
    });
    EXPECT_TRUE(released);
}

// A click on a check box or radio button: on its indicator, as the button takes clicks only on
// the indicator and its text, not on the space beside them.
inline void ClickButton(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Makes `row` of a list current by a click on its caption.
inline void ClickRow(QListWidget& list, int row)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(row)).center());
}

} // namespace testsupport

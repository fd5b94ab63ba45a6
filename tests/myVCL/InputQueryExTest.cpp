/*
 * Works the input dialog through its own edit field, list and buttons, with real key presses.
 * GetValue and SetValue address its texts by number: 0 is the caption, 1 the text entered and 2
 * the history as a comma-separated list. Tests of the selection and of the OK button run the
 * dialog modally through ShowAndAct, while the others examine it directly. Sizes are compared
 * between two states or two dialogs, so they do not depend on the installed font.
 */
#include "myVCL/ui/InputQueryEx.h"

#include "platform/win/Codepage932.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orrelin;
using namespace win::literals;

namespace {

using win::Q;

// Shows the dialog modally as the program does; `act` works it once it is up, and the dialog is
// closed in any case, so the test never waits on it.
int ShowAndAct(TfrmInputQueryEx& dialog, const std::function<void()>& act)
{
    // ShowModal does not return until the dialog closes, so the work is queued beforehand. The
    // second timer puts it one turn of the event loop later than the first, after the dialog has
    // been shown. Capturing by reference holds because this function waits for the dialog.
    QTimer::singleShot(0, &dialog, [&] {
        QTimer::singleShot(0, &dialog, [&] {
            act();
            // Skipped if act has already closed the dialog, so the result it chose is kept.
            if (dialog.isVisible())
                dialog.reject();
        });
    });
    dialog.Prepare();
    return dialog.ShowModal();
}

// An empty set allows everything. Otherwise typed and pasted characters are filtered alike and
// case counts: with the lower-case set, "Tx.T" leaves "x." and ".Md" adds ".d", which makes
// "x..d".
TEST(InputQueryEx, AllowedCharsFilterTypedAndPastedText)
{
    struct Case {
        const char* allowed;
        const char* typed;
        const char* pasted;
        const char* expected;
    };
    const Case cases[] = {
        {"", "a1-", "x 2", "a1-x 2"},
        {"0123456789", "a1b2", "x3y4", "1234"},
        {".abcdefghijklmnopqrstuvwxyz", "Tx.T", ".Md", "x..d"},
    };
    for (const Case& c : cases) {
        TfrmInputQueryEx dialog;
        dialog.AllowedChars = c.allowed;
        QLineEdit* edit = dialog.cmbInput->lineEdit();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(dialog.GetValue(1), c.expected) << c.allowed;
        EXPECT_EQ(edit->cursorPosition(), edit->text().size()) << c.allowed;
        // Backspace is always allowed.
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(dialog.GetValue(1), std::string(c.expected).substr(0, std::string(c.expected).size() - 1));
    }
    // A character dropped in the middle keeps the caret where the user typed.
    TfrmInputQueryEx dialog;
    dialog.AllowedChars = "0123456789";
    dialog.SetValue(1, "1234");
    QLineEdit* edit = dialog.cmbInput->lineEdit();
    // The caret stands between 2 and 3. The "x" is dropped without moving it, then "9" goes in
    // there and moves it to 3.
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, QStringLiteral("x9"));
    EXPECT_EQ(dialog.GetValue(1), "12934");
    EXPECT_EQ(edit->cursorPosition(), 3);
}

TEST(InputQueryEx, TheTextIsSelectedOrTheCaretGoesToTheEnd)
{
    for (const bool selectAll : {true, false}) {
        TfrmInputQueryEx dialog;
        dialog.SetValue(1, "既定の名前"_sj);
        dialog.SelectAll = selectAll;
        QString selected;
        int cursor = -1;
        // The state is read while the dialog is up, since the selection is made on showing it. The
        // caret is at 5, after the last of the five characters, in both cases.
        ShowAndAct(dialog, [&] {
            selected = dialog.cmbInput->lineEdit()->selectedText();
            cursor = dialog.cmbInput->lineEdit()->cursorPosition();
        });
        EXPECT_EQ(selected, selectAll ? Q("既定の名前"_sj) : QString()) << selectAll;
        EXPECT_EQ(cursor, 5) << selectAll;
    }
}

TEST(InputQueryEx, APlainLineOrAHistoryList)
{
    TfrmInputQueryEx dialog;
    dialog.SetValue(2, "b,a,c");
    EXPECT_FALSE(dialog.UseHistory());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QComboBox* box = dialog.cmbInput;
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    // The plain line: the edit field takes the whole box, no list opens, no key steps through it.
    EXPECT_EQ(box->lineEdit()->width(), box->width() - 2 * frame);
    box->showPopup();
    EXPECT_FALSE(box->view()->isVisible());
    QTest::keyClick(box->lineEdit(), Qt::Key_Down);
    // Setting the history has put its first entry, "b", into the text, and the Down key has left
    // it there.
    EXPECT_EQ(dialog.GetValue(1), "b");

    dialog.SetUseHistory(true);
    EXPECT_LT(box->lineEdit()->width(), box->width() - 2 * frame);  // room for the arrow
    // With the history in use, Down steps from "b" to the next entry.
    QTest::keyClick(box->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(dialog.GetValue(1), "a");
    box->showPopup();
    EXPECT_TRUE(box->view()->isVisible());
    box->hidePopup();
}

TEST(InputQueryEx, TheWindowOnlyWidensAndKeepsItsHeight)
{
    TfrmInputQueryEx dialog;
    dialog.SetValue(0, "名前(&N)："_sj);
    dialog.SetInputWidth(10);
    const int narrow = dialog.sizeHint().width();
    dialog.SetInputWidth(40);
    const int wide = dialog.sizeHint().width();
    EXPECT_GT(wide, narrow);
    // InputWidth takes the 5, but the window keeps the width that 40 gave it.
    dialog.SetInputWidth(5);  // never narrower again
    EXPECT_EQ(dialog.sizeHint().width(), wide);
    EXPECT_EQ(dialog.InputWidth, 5);

    // Prepare fixes the height from both sides and sets only a lower limit for the width, so a
    // user can widen the dialog but not make it taller.
    dialog.Prepare();
    EXPECT_EQ(dialog.minimumWidth(), dialog.width());
    EXPECT_EQ(dialog.minimumHeight(), dialog.height());
    EXPECT_EQ(dialog.maximumHeight(), dialog.height());
}

TEST(InputQueryEx, ATwoLineCaptionMakesTheWindowOneLineTaller)
{
    TfrmInputQueryEx one;
    one.SetValue(0, "名前："_sj);
    TfrmInputQueryEx two;
    two.SetValue(0, "名前：\r\n二行目"_sj);
    // The window must grow by exactly what the caption grew, so that the second line takes no room
    // from the other controls.
    const int grown = two.lblTitle->sizeHint().height() - one.lblTitle->sizeHint().height();
    EXPECT_GE(grown, two.lblTitle->fontMetrics().lineSpacing());
    EXPECT_EQ(two.sizeHint().height() - one.sizeHint().height(), grown);
}

TEST(InputQueryEx, OkNeedsTextAndPutsItAtTheFrontOfTheHistory)
{
    TfrmInputQueryEx dialog;
    dialog.SetValue(2, "a,b,c");
    dialog.SetValue(1, "   ");
    // Text of nothing but spaces counts as empty.
    EXPECT_FALSE(dialog.btnOk->isEnabled());
    dialog.AllowEmpty = true;
    dialog.SetValue(1, "   ");
    EXPECT_TRUE(dialog.btnOk->isEnabled());
    dialog.AllowEmpty = false;

    const int result = ShowAndAct(dialog, [&] {
        dialog.cmbInput->lineEdit()->clear();
        QTest::keyClicks(dialog.cmbInput->lineEdit(), QStringLiteral("b"));
        QTest::keyClick(dialog.cmbInput->lineEdit(), Qt::Key_Return);
    });
    EXPECT_EQ(result, vcl::mrOk);
    // The text chosen moves to the front and is not listed twice: "a,b,c" becomes "b,a,c".
    EXPECT_EQ(dialog.GetValue(2), "b,a,c");
}

} // namespace

/*
 * Drives the paste-position dialog through its own widgets and checks its texts, the reading of
 * stored values, its keyboard handling and the place where it opens. The modal cases first give a
 * ScriptedPrompter a handler and then call vcl::RunModal; the handler shows the dialog, acts as
 * the user would and returns the dialog's result. What the getters report after RunModal shows
 * whether the choices were kept or put back. The position constants also serve as indices into the
 * radio buttons, so button order and constants have to agree.
 */
#include "dialogs/PastePos.h"

#include "dialogs/NodeChoices.h"
#include "myVCL/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace orrelin;
using namespace win::literals;
using testsupport::ShowActive;

namespace {

using win::S;

} // namespace

TEST(PastePosDialog, ShowsTheTextsOfTheForm)
{
    TfrmPastePos dialog;
    EXPECT_EQ(S(dialog.windowTitle()), "挿入位置選択"_sj);
    EXPECT_EQ(S(dialog.grpPastePos->title()), "挿入位置(&P)："_sj);
    const char* items[] = {"直前(&B)", "直後(&N)", "子ノード先頭(&F)", "子ノード最後(&L)"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(dialog.rdoPastePos[i]->text().toStdString(), items[i]);
    EXPECT_EQ(S(dialog.chkPasteNodeSelect->text()), "挿入ノードを選択する(&S)"_sj);
    EXPECT_EQ(S(dialog.btnOk->text()), "OK");
    EXPECT_EQ(S(dialog.btnCancel->text()), "キャンセル"_sj);
    EXPECT_TRUE(dialog.btnOk->isDefault());
    // As made: the last item, nothing selected afterwards.
    EXPECT_EQ(dialog.GetPastePosition(), kPasteLastChild);
    EXPECT_FALSE(dialog.GetSelectInserted());
}

TEST(PastePosDialog, StoredValueSelectsTheItem)
{
    // 0x80 gives the same position as 0, so the high bit does not disturb the choice. 9 matches no
    // item and ends at the last child.
    const struct {
        uint8_t value;
        int position;
    } cases[] = {{0, kPasteBefore}, {2, kPasteFirstChild}, {0x81, kPasteAfter}, {0x83, kPasteLastChild},
                 {0x80, kPasteBefore}, {9, kPasteLastChild}};
    TfrmPastePos dialog;
    for (const auto& c : cases) {
        // Starts each row from a known position: a value that was ignored would leave kPasteAfter
        // and fail the rows that expect something else.
        dialog.SetPastePosition(kPasteAfter);
        dialog.SetPastePosition(c.value);
        EXPECT_EQ(dialog.GetPastePosition(), c.position) << int(c.value);
        EXPECT_TRUE(dialog.rdoPastePos[static_cast<size_t>(c.position)]->isChecked());
    }
    dialog.SetSelectInserted(true);
    EXPECT_TRUE(dialog.GetSelectInserted());
    EXPECT_TRUE(dialog.chkPasteNodeSelect->isChecked());
}

TEST(PastePosDialog, OpensWithNoControlFocusedAndEnterMeansOk)
{
    testsupport::ScriptedPrompter prompter;
    QWidget* focusedAtStart = nullptr;
    prompter.AnswerDialog<TfrmPastePos>([&](TfrmPastePos& d) {
        ShowActive(d);
        // Read before the key press, because Return closes the dialog and the focus goes with it.
        focusedAtStart = QApplication::focusWidget();
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    });
    TfrmPastePos dialog;
    dialog.rdoPastePos[kPasteAfter]->setFocus();  // focus left from an earlier showing
    EXPECT_EQ(vcl::RunModal(dialog), vcl::mrOk);
    ASSERT_EQ(prompter.Asked().size(), 1u);
    EXPECT_EQ(prompter.Asked()[0].text, "挿入位置選択"_sj);
    // A null focus widget, or the dialog itself, passes; what must not happen is that one of the
    // controls holds the focus.
    for (QWidget* control : std::initializer_list<QWidget*>{dialog.rdoPastePos[0], dialog.rdoPastePos[1],
                                                          dialog.rdoPastePos[2], dialog.rdoPastePos[3],
                                                          dialog.chkPasteNodeSelect, dialog.btnOk, dialog.btnCancel})
        EXPECT_NE(focusedAtStart, control) << S(control->objectName());
}

TEST(PastePosDialog, HotKeysChooseAndOkKeeps)
{
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmPastePos>([](TfrmPastePos& d) {
        ShowActive(d);
        // F and S are the access keys in the captions "(&F)" and "(&S)". The dialog starts at
        // kPasteBefore with the box unchecked, so both keys must take effect for the checks below
        // to hold.
        testsupport::PressHotKey(d, Qt::Key_F);
        testsupport::PressHotKey(d, Qt::Key_S);
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        return d.result();
    });
    TfrmPastePos dialog;
    dialog.SetPastePosition(kPasteBefore);
    ASSERT_EQ(vcl::RunModal(dialog), vcl::mrOk);
    EXPECT_EQ(dialog.GetPastePosition(), kPasteFirstChild);
    EXPECT_TRUE(dialog.GetSelectInserted());
}

TEST(PastePosDialog, CancelLeavesTheChoicesAsTheyWere)
{
    // The two choices are settings: a cancelled paste must not change them.
    const std::vector<std::function<void(TfrmPastePos&)>> cancels = {
        [](TfrmPastePos& d) { QTest::mouseClick(d.btnCancel, Qt::LeftButton); },
        [](TfrmPastePos& d) { QTest::keyClick(&d, Qt::Key_Escape); },
    };
    for (const auto& cancel : cancels) {
        testsupport::ScriptedPrompter prompter;
        prompter.AnswerDialog<TfrmPastePos>([&](TfrmPastePos& d) {
            ShowActive(d);
            // Both choices are moved away from the values set before RunModal (after, selected),
            // so finding those again later proves a restore and not just an untouched dialog.
            testsupport::ClickButton(d.rdoPastePos[kPasteBefore]);
            testsupport::ClickButton(d.chkPasteNodeSelect);
            EXPECT_EQ(d.GetPastePosition(), kPasteBefore);
            cancel(d);
            return d.result();
        });
        TfrmPastePos dialog;
        dialog.SetPastePosition(kPasteAfter);
        dialog.SetSelectInserted(true);
        EXPECT_EQ(vcl::RunModal(dialog), vcl::mrCancel);
        EXPECT_EQ(dialog.GetPastePosition(), kPasteAfter);
        EXPECT_TRUE(dialog.GetSelectInserted());
    }
}

TEST(PastePosDialog, OpensCentredOverTheMainWindow)
{
    const vcl::TScreenScope screen(testsupport::kDialogScreen);
    QWidget mainForm;
    mainForm.setGeometry(500, 300, 400, 300);
    mainForm.show();
    // The frame geometry read below includes the window frame, which is known only once the window
    // is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainForm));
    TfrmPastePos dialog(&mainForm);
    dialog.show();
    const QRect frame = mainForm.frameGeometry();
    // Both sizes include the frame, and so does QWidget::pos(), so the same corner is compared.
    const vcl::TPoint expected = CalcCenteredPos(vcl::Bounds(frame.x(), frame.y(), frame.width(), frame.height()),
                                                 dialog.frameGeometry().width(), dialog.frameGeometry().height());
    EXPECT_EQ(dialog.pos(), QPoint(expected.X, expected.Y));
    dialog.hide();
}

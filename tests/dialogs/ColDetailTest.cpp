/*
 * Exercises the column layout dialog offscreen: a layout goes in as text, is edited through the
 * check list, the width field and the move button, and is read back as text. FourColumns() builds
 * the layout most tests start from, and Describe() reduces a layout text to caption, width and
 * visibility for comparing. Where the dialog is run modally, a handler is registered with the
 * prompter first and works the dialog during RunModal(). The outcome is read from the same dialog
 * object afterwards. OK depends on a change made while the dialog is shown.
 */
#include "dialogs/ColDetail.h"

#include "myVCL/Columns.h"
#include "myVCL/ui/ColumnCust.h"
#include "platform/vcl/ui/UpDown.h"
#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orrelin;
using namespace win::literals;
using testsupport::ClickRow;
using testsupport::ShowActive;

namespace {

using win::S;

// Four columns: the node name, a hidden one with a hot key, two more.
std::string FourColumns()
{
    // Built through the list class and turned into text, so that the tests don't depend on how the
    // layout text is written.
    T_ColumnItemList list;
    list.AddColumn("ノード名"_sj, 120, false, true, 0);
    list.AddColumn("更新日(&U)"_sj, 80, false, false, 1);
    list.AddColumn("作成日"_sj, 70, false, true, 0);
    list.AddColumn("進捗"_sj, 40, false, true, 2);
    return list.GetText();
}

// "caption/width/v|h" of each column of a layout text.
std::string Describe(const std::string& text)
{
    // Parses the text again, so two layouts can be compared even if their texts differ in details
    // not looked at here. Example: "進捗/40/v" for a visible column 40 wide.
    T_ColumnItemList list;
    list.SetText(text);
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        s += (i ? " " : "") + list.Items(i)->Caption + "/" + std::to_string(list.Items(i)->Width) + "/" +
             (list.Items(i)->Visible() ? "v" : "h");
    return s;
}

// The tick of the current row toggled from the keyboard.
void ToggleCurrent(QListWidget& list) { QTest::keyClick(&list, Qt::Key_Space); }

} // namespace

TEST(ColDetailDialog, ShowsTheTextsOfTheForm)
{
    TfrmColDetail dialog;
    EXPECT_EQ(S(dialog.windowTitle()), "詳細表示の設定"_sj);
    EXPECT_EQ(S(dialog.btnOk->text()), "OK");
    EXPECT_EQ(S(dialog.btnCancel->text()), "キャンセル"_sj);
    EXPECT_EQ(S(dialog.chkDefault->text()), "デフォルト(&D)"_sj);
    EXPECT_EQ(S(dialog.fraColumnCust->lblColumnsWidth->text()), "列幅(&W)："_sj);
    EXPECT_EQ(dialog.fraColumnCust->edtColumnsWidth->text(), "0");
    EXPECT_EQ(dialog.fraColumnCust->udColumnsWidth->Min(), -1);
    EXPECT_EQ(dialog.fraColumnCust->udColumnsWidth->Max(), 999);
}

TEST(ColDetailDialog, FillsTheCheckListFromTheLayout)
{
    TfrmColDetail dialog;
    dialog.SetText(FourColumns());
    const TfraColumnCust& f = *dialog.fraColumnCust;
    // Fatal, because item(i) returns null past the end and the loop would dereference it.
    ASSERT_EQ(f.lstColumns->count(), 4);
    // The check list drops the hot key mark: the layout's "更新日(&U)" is listed as "更新日". The layout
    // itself keeps the mark, as the expected texts further down show.
    const char* captions[] = {"ノード名", "更新日", "作成日", "進捗"};
    const Qt::CheckState ticks[] = {Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Checked};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.lstColumns->item(i)->text().toStdString(), captions[i]);
        EXPECT_EQ(f.lstColumns->item(i)->checkState(), ticks[i]) << i;
    }
    // The first column is selected, its width shown, and it can move nowhere.
    EXPECT_EQ(f.lstColumns->currentRow(), 0);
    EXPECT_EQ(f.edtColumnsWidth->text(), "120");
    EXPECT_FALSE(f.spbColumnsUp->isEnabled());
    EXPECT_FALSE(f.spbColumnsDown->isEnabled());
    // Filling the list sets ticks and a width by program, which must not count as an edit.
    EXPECT_FALSE(f.Modified());
    EXPECT_EQ(Describe(dialog.GetText()), Describe(FourColumns()));
}

TEST(ColDetailDialog, OkOnlyAfterAChange)
{
    // `edit` works the column frame of the shown dialog. `layout` is UTF-8 and is compared when OK
    // was possible, so the other cases leave it empty.
    const struct {
        const char* name;
        std::function<void(TfraColumnCust&)> edit;
        bool okEnabled;
        std::string layout;
    } cases[] = {
        {"nothing", [](TfraColumnCust&) {}, false, ""},
        {"select another column", [](TfraColumnCust& f) { ClickRow(*f.lstColumns, 2); }, false, ""},
        {"tick a column",
         [](TfraColumnCust& f) {
             // Row 1 is the hidden column, so toggling it turns h into v.
             ClickRow(*f.lstColumns, 1);
             ToggleCurrent(*f.lstColumns);
         },
         true, "ノード名/120/v 更新日(&U)/80/v 作成日/70/v 進捗/40/v"},
        {"untick a column",
         [](TfraColumnCust& f) {
             ClickRow(*f.lstColumns, 3);
             ToggleCurrent(*f.lstColumns);
         },
         true, "ノード名/120/v 更新日(&U)/80/h 作成日/70/v 進捗/40/h"},
        {"the first column cannot be unticked",
         [](TfraColumnCust& f) {
             // The tick stays, so the layout is unchanged and OK must stay disabled.
             ClickRow(*f.lstColumns, 0);
             ToggleCurrent(*f.lstColumns);
         },
         false, ""},
        {"type a width",
         [](TfraColumnCust& f) {
             ClickRow(*f.lstColumns, 2);
             // Selected first so that 95 replaces the 70 shown and isn't added to it.
             f.edtColumnsWidth->selectAll();
             QTest::keyClicks(f.edtColumnsWidth, "95");
         },
         true, "ノード名/120/v 更新日(&U)/80/h 作成日/95/v 進捗/40/v"},
        {"step the width with the arrow key",
         [](TfraColumnCust& f) {
             ClickRow(*f.lstColumns, 3);
             // The arrow key goes to the edit field, yet it steps the value as the up-down control
             // does: 40 becomes 41.
             QTest::keyClick(f.edtColumnsWidth, Qt::Key_Up);
         },
         true, "ノード名/120/v 更新日(&U)/80/h 作成日/70/v 進捗/41/v"},
        {"move a column up",
         [](TfraColumnCust& f) {
             ClickRow(*f.lstColumns, 3);
             // The last column changes places with the one above it, and its width goes with it:
             // 進捗/40 now stands before 作成日/70.
             QTest::mouseClick(f.spbColumnsUp, Qt::LeftButton);
         },
         true, "ノード名/120/v 更新日(&U)/80/h 進捗/40/v 作成日/70/v"},
    };
    for (const auto& c : cases) {
        testsupport::ScriptedPrompter prompter;
        bool okEnabled = false;
        prompter.AnswerDialog<TfrmColDetail>([&](TfrmColDetail& d) {
            ShowActive(d);
            c.edit(*d.fraColumnCust);
            // Read before Return is pressed, as that key may close the dialog.
            okEnabled = d.btnOk->isEnabled();
            QTest::keyClick(&d, Qt::Key_Return);  // refused while OK is disabled
            // Still visible means Return was refused; Cancel then ends the modal run, which would
            // otherwise stay open.
            if (d.isVisible())
                QTest::mouseClick(d.btnCancel, Qt::LeftButton);
            return d.result();
        });
        TfrmColDetail dialog;
        // The prompter's handler is already registered and runs within RunModal(), so the layout
        // has to be set first.
        dialog.SetText(FourColumns());
        const int result = vcl::RunModal(dialog);
        EXPECT_EQ(okEnabled, c.okEnabled) << c.name;
        EXPECT_EQ(result, c.okEnabled ? vcl::mrOk : vcl::mrCancel) << c.name;
        // After a cancel the layout is of no interest, and `layout` holds no expected text.
        if (c.okEnabled) {
            EXPECT_EQ(win::SjisToUtf8(Describe(dialog.GetText())), c.layout) << c.name;
        }
    }
}

TEST(ColDetailDialog, EditsBeforeShowingDoNotEnableOk)
{
    testsupport::ScriptedPrompter prompter;
    // Starts as true, so that a handler that never ran makes the last check fail.
    bool okEnabled = true;
    prompter.AnswerDialog<TfrmColDetail>([&](TfrmColDetail& d) {
        okEnabled = d.btnOk->isEnabled();
        return vcl::mrCancel;
    });
    TfrmColDetail dialog;
    dialog.SetText(FourColumns());
    dialog.fraColumnCust->lstColumns->item(1)->setCheckState(Qt::Checked);
    // Shows that the change before the run did enable OK; without this the last check could pass
    // for no reason. Showing the dialog then has to reset the button.
    ASSERT_TRUE(dialog.btnOk->isEnabled());
    vcl::RunModal(dialog);
    EXPECT_FALSE(okEnabled);
}

TEST(ColDetailDialog, DefaultBoxIsReadBack)
{
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmColDetail>([](TfrmColDetail& d) {
        ShowActive(d);
        testsupport::PressHotKey(d, Qt::Key_D);
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        return d.result();
    });
    TfrmColDetail dialog;
    dialog.SetText(FourColumns());
    // The box starts unticked, so the true read after the run can come from the hot key alone.
    EXPECT_FALSE(dialog.GetDefault());
    vcl::RunModal(dialog);
    // The tick survives Cancel, unlike what a caller may expect. Whoever acts on GetDefault() has
    // to look at the modal result as well.
    EXPECT_TRUE(dialog.GetDefault());
}

/*
 * Checks the manager of tab groups and the editor of a single group, mostly by tables of cases. A
 * case acts on the open dialog, the visible rows are written down as text, the dialog is closed
 * with OK or Cancel, and the caller's object is then compared as text too. Group builds the test
 * data from short strings, and Describe and Rows turn data and lists back into such strings. Both
 * dialogs work on a copy, so the caller's object may change on OK only. Dialogs and messages
 * opened from the tested dialog are answered by the same prompter.
 */
#include "dialogs/TabGroup.h"
#include "dialogs/TabGroupEdit.h"
#include "myVCL/ui/InputQueryEx.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using testsupport::ClickRow;
using testsupport::ShowActive;

namespace {

using win::S;

// Files given as "path" with "+r" (read-only) and "+f" (save prohibited) appended.
T_TabGroup Group(const std::string& title, const std::vector<std::string>& files, int activePage = 0)
{
    T_TabGroup group;
    group.Title = title;
    group.ActivePage = activePage;
    // `f` is a copy, as the marks are cut out of it below.
    for (std::string f : files) {
        T_TabItem* item = group.Add();
        // Pairs a mark with the member it sets. "/b/two.qon+r" becomes the name /b/two.qon with
        // ReadOnly set. The mark is searched for anywhere in the text, so a test path must not
        // contain "+r" or "+f" itself.
        for (const auto& [mark, flag] : {std::pair{"+r", &T_TabItem::ReadOnly}, std::pair{"+f", &T_TabItem::ReadFile}})
            if (const auto at = f.find(mark); at != std::string::npos) {
                item->*flag = true;
                f.erase(at, 2);
            }
        item->FileName = f;
    }
    return group;
}

std::string Describe(const T_TabGroup& group)
{
    // Writes a group in the notation that Group reads, with the active page in brackets: "work(1):
    // /a/one.qon /b/two.qon+r".
    std::string s = group.Title + "(" + std::to_string(group.ActivePage) + "):";
    for (int i = 0; i < group.Count(); ++i) {
        const T_TabItem& item = *group.GetItem(i);
        s += " " + item.FileName + (item.ReadOnly ? "+r" : "") + (item.ReadFile ? "+f" : "");
    }
    return s;
}

std::string Describe(const T_TabGroupList& list)
{
    // Joins the groups with " | ", so their order counts in a comparison; an empty list gives an
    // empty string.
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        s += (i ? " | " : "") + Describe(*list.GetItem(i));
    return s;
}

std::string Rows(const QListWidget& list)
{
    // Marks the current row with "*" and a checkable row with "[x]" or "[ ]", as in "one.qon[ ]*
    // two.qon[x]". A row without a check state gets no box, which is why the manager's list reads
    // "one* two three".
    std::string s;
    for (int i = 0; i < list.count(); ++i) {
        const QListWidgetItem* item = list.item(i);
        s += (i ? " " : "") + S(item->text());
        if (item->data(Qt::CheckStateRole).isValid())
            s += item->checkState() == Qt::Checked ? "[x]" : "[ ]";
        if (i == list.currentRow())
            s += "*";
    }
    return s;
}

// A click on the tick box of a row.
void TickRow(QListWidget& list, int row)
{
    // Ten pixels from the left edge lies on the box, while ClickRow hits the middle of the row and
    // leaves the tick alone. A click here does not move the current row: unticking row 1 of the
    // editor's list leaves the "*" on row 0.
    const QRect rect = list.visualItemRect(list.item(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
}

T_TabGroupList ThreeGroups()
{
    T_TabGroupList list;
    list.Add()->Assign(Group("one", {"/a/1.qon"}));
    list.Add()->Assign(Group("two", {"/a/2.qon"}));
    list.Add()->Assign(Group("three", {"/a/3.qon"}));
    return list;
}

// The open files handed to the manager. The flag of the first and the active page 1 turn up again
// in the group made from them, "desk(1): /n/open.qon+r /n/other.qon".
const T_TabGroup kOpen = Group("", {"/n/open.qon+r", "/n/other.qon"}, 1);

} // namespace

TEST(TabGroupDialogs, ShowTheTextsOfTheForms)
{
    TfrmTabGroup manager;
    EXPECT_EQ(S(manager.windowTitle()), "タブグループ管理"_sj);
    EXPECT_EQ(S(manager.btnAdd->text()), "追加(&A)..."_sj);
    EXPECT_EQ(S(manager.btnUpdate->text()), "編集(&E)..."_sj);
    EXPECT_EQ(S(manager.btnDelete->text()), "削除(&D)"_sj);
    // As the default button, OK is what Return presses.
    EXPECT_TRUE(manager.btnOk->isDefault());

    TfrmTabGroupEdit editor;
    EXPECT_EQ(S(editor.windowTitle()), "タブグループ編集"_sj);
    EXPECT_EQ(S(editor.spbAdd->text()), "追加"_sj);
    EXPECT_EQ(S(editor.spbDelete->text()), "削除"_sj);
    EXPECT_EQ(S(editor.spbUp->text()), "上へ"_sj);
    EXPECT_EQ(S(editor.spbDown->text()), "下へ"_sj);
    EXPECT_EQ(S(editor.chkReadOnly->text()), "編集禁止(&R)"_sj);
    EXPECT_EQ(S(editor.chkReadFile->text()), "保存禁止(&F)"_sj);
}

TEST(TabGroupManager, EditsACopyOfTheListAndCopiesItBackOnOk)
{
    // The text of the untouched list, "one(0): /a/1.qon | two(0): /a/2.qon | three(0): /a/3.qon",
    // expected wherever a case changes nothing or is cancelled.
    const std::string before = Describe(ThreeGroups());
    // `rows` is what the list shows before closing and `after` is the caller's list once Execute
    // has returned. On Cancel the two differ on purpose.
    const struct {
        const char* name;
        std::function<void(TfrmTabGroup&, testsupport::ScriptedPrompter&)> act;
        bool ok;  // close with OK, else with Cancel
        std::string after;
        std::string rows;
    } cases[] = {
        {"nothing", [](TfrmTabGroup&, auto&) {}, true, before, "one* two three"},
        {"add the open files as a group",
         [](TfrmTabGroup& d, testsupport::ScriptedPrompter& p) {
             p.AnswerDialog<TfrmInputQueryEx>([](TfrmInputQueryEx& q) {
                 ShowActive(q);
                 EXPECT_EQ(S(q.lblTitle->text()), "グループ名(&N)："_sj);
                 EXPECT_EQ(q.cmbInput->currentText(), "");
                 // The two blanks at the end are cut: the new group is called "desk". It goes to
                 // the end of the list and becomes current.
                 QTest::keyClicks(q.cmbInput->lineEdit(), "desk  ");
                 QTest::keyClick(q.cmbInput->lineEdit(), Qt::Key_Return);
                 return q.result();
             });
             QTest::mouseClick(d.btnAdd, Qt::LeftButton);
         },
         true, before + " | desk(1): /n/open.qon+r /n/other.qon", "one two three desk*"},
        {"a blank name adds nothing",
         [](TfrmTabGroup& d, testsupport::ScriptedPrompter& p) {
             p.AnswerDialog<TfrmInputQueryEx>([](TfrmInputQueryEx& q) {
                 // A name of blanks counts as empty even though the input is closed with OK.
                 q.cmbInput->setEditText("   ");
                 return vcl::mrOk;
             });
             QTest::mouseClick(d.btnAdd, Qt::LeftButton);
         },
         true, before, "one* two three"},
        {"delete with the Delete key",
         [](TfrmTabGroup& d, testsupport::ScriptedPrompter& p) {
             // The click makes "two" current and gives the list the focus. After the deletion
             // "three" moves up into row 1 and is current.
             ClickRow(*d.ListBox1, 1);
             p.Answer(vcl::mrYes, "項目を削除しますか？"_sj);
             QTest::keyClick(d.ListBox1, Qt::Key_Delete);
         },
         true, "one(0): /a/1.qon | three(0): /a/3.qon", "one three*"},
        {"deleting the last selects the one before",
         [](TfrmTabGroup& d, testsupport::ScriptedPrompter& p) {
             // There is no row after the last one, so the selection goes back to "two".
             ClickRow(*d.ListBox1, 2);
             p.Answer(vcl::mrYes, "項目を削除しますか？"_sj);
             QTest::mouseClick(d.btnDelete, Qt::LeftButton);
         },
         true, "one(0): /a/1.qon | two(0): /a/2.qon", "one two*"},
        {"delete answered No",
         [](TfrmTabGroup& d, testsupport::ScriptedPrompter& p) {
             p.Answer(vcl::mrNo, "項目を削除しますか？"_sj);
             QTest::mouseClick(d.btnDelete, Qt::LeftButton);
         },
         true, before, "one* two three"},
        {"move down and up",
         [](TfrmTabGroup& d, auto&) {
             // Two steps take "one" to the end: two one three, then two three one. There it can go
             // no further, and the button is disabled.
             QTest::mouseClick(d.spbDown, Qt::LeftButton);
             QTest::mouseClick(d.spbDown, Qt::LeftButton);
             EXPECT_FALSE(d.spbDown->isEnabled());
             // Row 1 is now "three"; one step up gives three two one and disables the other
             // button.
             ClickRow(*d.ListBox1, 1);
             QTest::mouseClick(d.spbUp, Qt::LeftButton);
             EXPECT_FALSE(d.spbUp->isEnabled());
         },
         true, "three(0): /a/3.qon | two(0): /a/2.qon | one(0): /a/1.qon", "three* two one"},
        {"Cancel leaves the caller's list",
         [](TfrmTabGroup& d, testsupport::ScriptedPrompter& p) {
             // The dialog's own list loses "one" and then swaps the rest to "three two*", so there
             // is a real change for Cancel to discard.
             p.Answer(vcl::mrYes, "項目を削除しますか？"_sj);
             QTest::mouseClick(d.btnDelete, Qt::LeftButton);
             QTest::mouseClick(d.spbDown, Qt::LeftButton);
         },
         false, before, "three two*"},
        {"the editor renames the group in the list",
         [](TfrmTabGroup& d, testsupport::ScriptedPrompter& p) {
             ClickRow(*d.ListBox1, 1);
             // The editor opens inside the click on btnUpdate, so its answer is registered before
             // that click.
             p.AnswerDialog<TfrmTabGroupEdit>([](TfrmTabGroupEdit& e) {
                 EXPECT_EQ(S(e.edtTitle->text()), "two");
                 e.edtTitle->setText("deux");
                 QTest::mouseClick(e.btnOk, Qt::LeftButton);
                 return e.result();
             });
             QTest::mouseClick(d.btnUpdate, Qt::LeftButton);
         },
         true, "one(0): /a/1.qon | deux(0): /a/2.qon | three(0): /a/3.qon", "one deux* three"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that no case sees the changes of the one before.
        T_TabGroupList list = ThreeGroups();
        testsupport::ScriptedPrompter prompter;
        std::string rows;
        prompter.AnswerDialog<TfrmTabGroup>([&](TfrmTabGroup& d) {
            ShowActive(d);
            // The case gets the prompter too, since it registers answers for messages and dialogs
            // while the manager itself is being answered.
            c.act(d, prompter);
            // Taken before the closing click, as the expected rows describe the open dialog.
            rows = Rows(*d.ListBox1);
            QTest::mouseClick(c.ok ? d.btnOk : d.btnCancel, Qt::LeftButton);
            return d.result();
        });
        TfrmTabGroup dialog;
        EXPECT_EQ(dialog.Execute(list, &kOpen), c.ok ? vcl::mrOk : vcl::mrCancel);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(Describe(list), c.after);
    }
}

TEST(TabGroupManager, ButtonsFollowTheListAndTheOpenFiles)
{
    T_TabGroupList empty;
    // A group without files stands for no open notebook: Add has nothing to make a group from, and
    // the empty list leaves the other buttons without a row to work on.
    const T_TabGroup noFiles;
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmTabGroup>([](TfrmTabGroup& d) {
        EXPECT_FALSE(d.btnAdd->isEnabled());  // no notebook open
        EXPECT_FALSE(d.btnUpdate->isEnabled());
        EXPECT_FALSE(d.btnDelete->isEnabled());
        EXPECT_FALSE(d.spbUp->isEnabled());
        EXPECT_FALSE(d.spbDown->isEnabled());
        return vcl::mrCancel;
    });
    TfrmTabGroup dialog;
    dialog.Execute(empty, &noFiles);
    // A null pointer is not the same as an empty group and is refused with an exception.
    EXPECT_THROW(dialog.Execute(empty, nullptr), vcl::Exception);
}

namespace {

// The group /a/one.qon, /b/two.qon (read-only) with two.qon active, against the open files
// two.qon, three.qon, four.qon.
const T_TabGroup kGroup = Group("work", {"/a/one.qon", "/b/two.qon+r"}, 1);
// /b/two.qon is in the group already, so the second list offers just three.qon and four.qon. It
// has no read-only mark here; the "+r" in the expected texts is the group's own.
const T_TabGroup kOpenFiles = Group("", {"/b/two.qon", "/c/three.qon", "/d/four.qon"});

} // namespace

TEST(TabGroupEditor, EditsTheGroupAgainstTheOpenFiles)
{
    // This is "work(1): /a/one.qon /b/two.qon+r". The tick in the list stands for the active page,
    // here two.qon, and is independent of the current row.
    const std::string before = Describe(kGroup);
    const struct {
        const char* name;
        std::function<void(TfrmTabGroupEdit&)> act;
        bool ok;
        std::string after;
        // The group's files come first, then " | " and the open files that are not in the group.
        std::string rows;  // both lists after the act
    } cases[] = {
        {"as opened", [](TfrmTabGroupEdit&) {}, true, before, "one.qon[ ]* two.qon[x] | three.qon* four.qon"},
        {"ticking one unticks the other",
         [](TfrmTabGroupEdit& d) { TickRow(*d.lstGroup1, 0); }, true, "work(0): /a/one.qon /b/two.qon+r",
         "one.qon[x]* two.qon[ ] | three.qon* four.qon"},
        {"nothing ticked opens on the first",
         [](TfrmTabGroupEdit& d) { TickRow(*d.lstGroup1, 1); }, true, "work(0): /a/one.qon /b/two.qon+r",
         "one.qon[ ]* two.qon[ ] | three.qon* four.qon"},
        {"add an open file",
         [](TfrmTabGroupEdit& d) {
             // Row 1 of the second list is four.qon. It joins the end of the group with neither
             // flag set, and the tick stays on two.qon.
             ClickRow(*d.lstGroup2, 1);
             QTest::mouseClick(d.spbAdd, Qt::LeftButton);
         },
         true, "work(1): /a/one.qon /b/two.qon+r /d/four.qon", "one.qon[ ]* two.qon[x] four.qon[ ] | three.qon*"},
        {"remove a group file",
         [](TfrmTabGroupEdit& d) {
             // With one.qon gone, the ticked two.qon moves from index 1 to 0 and ActivePage
             // follows it. The removed file goes to the end of the second list, though it is not
             // among the open files.
             ClickRow(*d.lstGroup1, 0);
             QTest::mouseClick(d.spbDelete, Qt::LeftButton);
         },
         true, "work(0): /b/two.qon+r", "two.qon[x]* | three.qon* four.qon one.qon"},
        {"removing the ticked file leaves none ticked",
         [](TfrmTabGroupEdit& d) {
             // The tick does not pass on to the remaining file. Without a tick the active page is
             // stored as 0.
             ClickRow(*d.lstGroup1, 1);
             QTest::mouseClick(d.spbDelete, Qt::LeftButton);
         },
         true, "work(0): /a/one.qon", "one.qon[ ]* | three.qon* four.qon two.qon"},
        {"move the ticked file up",
         [](TfrmTabGroupEdit& d) {
             // The ticked file is the last one, so it can only go up. Its tick travels with it,
             // and the active page becomes 0.
             ClickRow(*d.lstGroup1, 1);
             EXPECT_FALSE(d.spbDown->isEnabled());
             QTest::mouseClick(d.spbUp, Qt::LeftButton);
             EXPECT_FALSE(d.spbUp->isEnabled());
         },
         true, "work(0): /b/two.qon+r /a/one.qon", "two.qon[x]* one.qon[ ] | three.qon* four.qon"},
        {"the flag boxes set the selected file",
         [](TfrmTabGroupEdit& d) {
             ClickRow(*d.lstGroup1, 1);
             EXPECT_TRUE(d.chkReadOnly->isChecked());
             EXPECT_FALSE(d.chkReadFile->isChecked());
             // Takes read-only off two.qon and puts the save prohibition on, which turns its "+r"
             // into "+f".
             testsupport::ClickButton(d.chkReadOnly);
             testsupport::ClickButton(d.chkReadFile);
             ClickRow(*d.lstGroup1, 0);
             EXPECT_FALSE(d.chkReadOnly->isChecked());
             // Selecting one.qon has loaded that file's own flags into the boxes. Had chkReadFile
             // kept the tick from two.qon, this click would clear it and the expected "+f" would
             // be missing.
             testsupport::ClickButton(d.chkReadFile);
         },
         true, "work(1): /a/one.qon+f /b/two.qon+f", "one.qon[ ]* two.qon[x] | three.qon* four.qon"},
        {"a new title",
         [](TfrmTabGroupEdit& d) {
             // The old title is selected first so that the typed one replaces it.
             d.edtTitle->selectAll();
             QTest::keyClicks(d.edtTitle, "desk");
         },
         true, "desk(1): /a/one.qon /b/two.qon+r", "one.qon[ ]* two.qon[x] | three.qon* four.qon"},
        {"Cancel leaves the caller's group",
         [](TfrmTabGroupEdit& d) {
             d.edtTitle->setText("desk");
             // The tick moves to one.qon, which is then deleted, so title, tick and files differ
             // from the caller's group when Cancel is pressed.
             TickRow(*d.lstGroup1, 0);
             QTest::mouseClick(d.spbDelete, Qt::LeftButton);
         },
         false, before, "two.qon[ ]* | three.qon* four.qon one.qon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        T_TabGroup group;
        // The case works on a copy, as kGroup is shared by the editor tests.
        group.Assign(kGroup);
        testsupport::ScriptedPrompter prompter;
        std::string rows;
        prompter.AnswerDialog<TfrmTabGroupEdit>([&](TfrmTabGroupEdit& d) {
            ShowActive(d);
            c.act(d);
            rows = Rows(*d.lstGroup1) + " | " + Rows(*d.lstGroup2);
            QTest::mouseClick(c.ok ? d.btnOk : d.btnCancel, Qt::LeftButton);
            return d.result();
        });
        TfrmTabGroupEdit dialog;
        EXPECT_EQ(dialog.Execute(group, kOpenFiles), c.ok ? vcl::mrOk : vcl::mrCancel);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(Describe(group), c.after);
    }
}

TEST(TabGroupEditor, AnEmptyTitleKeepsTheEditorOpen)
{
    T_TabGroup group;
    group.Assign(kGroup);
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmTabGroupEdit>([](TfrmTabGroupEdit& d) {
        ShowActive(d);
        d.edtTitle->clear();
        // OK is refused by mouse and by Return alike while the title is empty. Escape still closes
        // the dialog, so the user is not held in it.
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(d.edtTitle, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(d.edtTitle, Qt::Key_Escape);
        return d.result();
    });
    TfrmTabGroupEdit dialog;
    EXPECT_EQ(dialog.Execute(group, kOpenFiles), vcl::mrCancel);
    EXPECT_EQ(Describe(group), Describe(kGroup));
}

// The tick box beside each of the group's files says what it chooses: on the screen, by the line
// under the list, and to a screen reader, by the description of each row.
TEST(TabGroupEditor, TheTickBoxesSayWhatTheyChoose)
{
    T_TabGroup group;
    group.Assign(kGroup);
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmTabGroupEdit>([](TfrmTabGroupEdit& d) {
        ShowActive(d);
        const std::string meaning = "開いた後にアクティブにするタブ"_sj;
        EXPECT_TRUE(d.lblTicked->isVisible());
        EXPECT_EQ(S(d.lblTicked->text()), "チェック："_sj + meaning);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(d.lstGroup1);
        // A fatal ASSERT needs a function that returns void, and this one returns the modal
        // result. So the check is a plain EXPECT, followed by a test of the pointer before it is
        // used.
        EXPECT_NE(list, nullptr);
        if (!list)
            return vcl::mrCancel;
        EXPECT_EQ(list->childCount(), 2);
        for (int row = 0; row < list->childCount(); ++row) {
            SCOPED_TRACE(row);
            const QAccessibleInterface* box = list->child(row);
            EXPECT_NE(box, nullptr);
            if (!box)
                continue;
            EXPECT_TRUE(box->state().checkable);
            EXPECT_EQ(box->text(QAccessible::Name), d.lstGroup1->item(row)->text());
            // The row's name stays the file name, and the meaning of the box is added as its
            // description. The tool tip carries the same words.
            EXPECT_EQ(S(box->text(QAccessible::Description)), meaning);
            EXPECT_EQ(S(d.lstGroup1->item(row)->toolTip()), meaning);
        }
        return vcl::mrCancel;
    });
    TfrmTabGroupEdit dialog;
    dialog.Execute(group, kOpenFiles);
}

TEST(TabGroupEditor, StatusBarShowsTheFolderOfTheFocusedListsFile)
{
    T_TabGroup group;
    group.Assign(kGroup);
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmTabGroupEdit>([](TfrmTabGroupEdit& d) {
        ShowActive(d);
        EXPECT_EQ(d.sbrStatus->currentMessage(), "");  // the title has the focus
        ClickRow(*d.lstGroup1, 1);
        // The rows show bare file names; the status bar adds the folder, here that of /b/two.qon.
        EXPECT_EQ(d.sbrStatus->currentMessage(), "/b");
        ClickRow(*d.lstGroup2, 1);
        EXPECT_EQ(d.sbrStatus->currentMessage(), "/d");
        // Moving by key from four.qon to three.qon updates the folder just as a click does.
        QTest::keyClick(d.lstGroup2, Qt::Key_Up);
        EXPECT_EQ(d.sbrStatus->currentMessage(), "/c");
        // With neither list focused there is no file to speak of, and the message is cleared.
        d.edtTitle->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(d.sbrStatus->currentMessage(), "");
        return vcl::mrCancel;
    });
    TfrmTabGroupEdit dialog;
    dialog.Execute(group, kOpenFiles);
}

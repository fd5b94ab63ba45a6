// The main window's own command families offscreen, with notebooks written into a temporary
// folder: edit commands reached through the actions' keys, the favourites saved after their
// dialogs, the attachment rename rules, and the tab groups.
#include "app/MainAttachCommands.h"
#include "app/MainWindowFixture.h"

#include "dialogs/FavoAdd.h"
#include "dialogs/FavoEdit.h"
#include "dialogs/FindList.h"
#include "dialogs/PastePos.h"
#include "dialogs/Search.h"
#include "dialogs/TabGroup.h"
#include "myVCL/ui/InputQueryEx.h"
#include "pages/AttachListView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Codepage932.h"
#include "storage/Files.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QLabel>
#include <QRadioButton>
#include <QWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

// Calls the rule directly, without a window. The current name is "memo.txt" throughout, and the
// result says whether to refuse, skip or carry out the change.
TEST(AttachmentRenameTest, RefusesNamesNoFileMayCarry)
{
    struct Case {
        const char* name;
        TAttachRename expected;
    };
    // "Memo.txt" is there to show that duplicates are compared exactly: the wanted name "Memo.TXT"
    // differs from it in case and passes, as "Other.txt" does against "other.txt".
    const std::vector<std::string> others = {"other.txt", "Memo.txt"};
    // Only the names of one and two dots are refused as such; three dots are accepted.
    const Case cases[] = {
        {"", TAttachRename::BadName},
        {".", TAttachRename::BadName},
        {"..", TAttachRename::BadName},
        {"a:b", TAttachRename::BadName},
        {"a/b", TAttachRename::BadName},
        {"a\\b", TAttachRename::BadName},
        {"a|b", TAttachRename::BadName},
        {"memo.txt", TAttachRename::Unchanged},  // exact comparison
        {"Memo.TXT", TAttachRename::Rename},     // a change of case alone is carried out
        {"other.txt", TAttachRename::Duplicate},
        {"Other.txt", TAttachRename::Rename},
        {"...", TAttachRename::Rename},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAttachmentRename(c.name, "memo.txt", others), c.expected) << '"' << c.name << '"';
}

class MainCommandsTest : public testsupport::MainWindowTest {
protected:
    // A notebook "name" of a root and the plain-text nodes A and B.
    std::string WriteBook(const std::string& name)
    {
        // Each node's text is its own title, and with the root the notebook counts three nodes.
        // The tests depend on both, for the search for "A" and for the node count after a paste.
        testsupport::TestNotebook book;
        for (const char* title : {"A", "B"})
            book.Add(book.root, title, T_TreeNode::kDocTxt, std::string(title) + "\r\n");
        book.SaveTo(Path(name));
        return Path(name);
    }
    TfraPage& Open(const std::string& name) { return OpenNotebook(WriteBook(name)); }
    std::vector<std::string> OpenNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < form.Pages()->PageCount(); ++i) {
            const std::string& file = form.Pages()->GetPage(i)->FileName;
            // Cuts the folder off, so "/tmp/x/one.qon" becomes "one.qon". Without a slash, rfind
            // gives npos, which wraps to 0 when 1 is added, and the whole name is kept.
            names.push_back(file.substr(file.rfind('/') + 1));
        }
        return names;
    }
    static std::string FileText(const std::string& path)
    {
        QFile file(QString::fromStdString(path));
        // A file that cannot be opened reads as empty text, so a later search in it fails the test
        // instead of stopping it.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
};

TEST_F(MainCommandsTest, EditKeysReachTheFocusedTree)
{
    TfraPage& page = Open("book.qon");
    T_TreeViewEx& tree = *page.Tree();
    // The root's last child is B, the node named in the question further down.
    vcl::TTreeNode* b = tree.Items().GetFirstNode()->GetLastChild();
    tree.SelectNode(b);
    form.activateWindow();
    // The key presses go to the window and reach the actions as shortcuts, which needs the window
    // to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    tree.setFocus();
    Settle();

    QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(form.Pages()->GetCopiedCount(), 1);
    QTest::keyClick(&form, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(form.Pages()->GetCutCount(), 1);

    // The answer is No, so the test can check both that the question came and that the node is
    // still there.
    prompter.Answer(vcl::mrNo, "B を削除しますか？"_sj);
    QTest::keyClick(&form, Qt::Key_Delete);
    // An answer nobody asked for would stay in the queue, so zero proves that the question was
    // shown.
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(tree.Items().GetFirstNode()->GetLastChild()->Text(), "B");
}

// A node copied from a notebook that was closed since: Edit paste in another notebook's tree
// stays open and says why nothing comes.
TEST_F(MainCommandsTest, PastingNodesOfAClosedNotebookSaysWhyNothingComes)
{
    TfraPage& first = Open("first.qon");
    first.Tree()->SelectNode(first.Tree()->Items().GetFirstNode()->GetLastChild());
    first.Tree()->setFocus();
    Settle();
    Execute("acEditCopy");
    // Makes sure there was something to paste; otherwise the message below would prove nothing.
    ASSERT_EQ(form.Pages()->GetCopiedCount(), 1);
    Execute("acFileClose");
    Settle();
    TfraPage& second = Open("second.qon");
    second.Tree()->setFocus();
    Settle();
    // The command is still on although the source notebook is closed; the loss is noticed only
    // when the paste is tried.
    ASSERT_TRUE(Enabled("acEditPaste"));
    prompter.Answer(vcl::mrOk, "ノートが閉じられたため、ノードを貼り付けできません。"_sj);
    Execute("acEditPaste");
    EXPECT_EQ(prompter.Pending(), 0);
    // Root, A and B: nothing was added.
    EXPECT_EQ(second.Tree()->Items().Count(), 3);
    // After the failed attempt the command goes off, so the message is not offered again for the
    // same lost nodes.
    EXPECT_FALSE(Enabled("acEditPaste"));
}

TEST_F(MainCommandsTest, FavouritesAreSavedWhenTheirDialogsEndWithOk)
{
    const std::string favourites = Path("Orrelin.fav");
    // Without a notebook there is nothing to add or join, and without an entry there is nothing to
    // organise.
    EXPECT_FALSE(Enabled("acFavoAdd"));
    EXPECT_FALSE(Enabled("acFavoEdit"));
    EXPECT_FALSE(Enabled("acFavoJoin"));

    const std::string book = Path("book.qon");
    Open("book.qon");
    ASSERT_TRUE(Enabled("acFavoAdd"));
    EXPECT_TRUE(Enabled("acFavoJoin"));

    // Cancel saves nothing.
    prompter.AnswerDialog<TfrmFavoAdd>([](TfrmFavoAdd&) { return vcl::mrCancel; });
    Execute("acFavoAdd");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(favourites)));

    prompter.AnswerDialog<TfrmFavoAdd>([](TfrmFavoAdd& d) {
        // For book.qon the dialog already suggests the title "book".
        EXPECT_EQ(win::QStringToSjis(d.edtTitle->text()), "book");
        d.btnOk->click();
        return d.result();
    });
    Execute("acFavoAdd");
    // The saved text must hold the full path, not just the title.
    EXPECT_NE(FileText(favourites).find(book), std::string::npos);
    EXPECT_EQ(form.FavoTree().GetCount(), 1);

    // Organising: a sort is a change, so closing saves the favourites again.
    ASSERT_TRUE(Enabled("acFavoEdit"));
    // The file is deleted first, so finding it again afterwards proves that a new save took place.
    QFile::remove(QString::fromStdString(favourites));
    prompter.AnswerDialog<TfrmFavoEdit>([this](TfrmFavoEdit& d) {
        // The sort asks its question while the dialog is open, so the answer is queued inside the
        // handler. The list holds one entry, so sorting moves nothing and still counts as a
        // change.
        prompter.Answer(vcl::mrYes, "ソートを行いますか？"_sj);
        d.acSort->trigger();
        d.btnCancel->click();
        return d.result();
    });
    Execute("acFavoEdit");
    EXPECT_NE(FileText(favourites).find(book), std::string::npos);
}

// Entries of the favourites and template menus carry their file in the hint.
TEST_F(MainCommandsTest, FavouriteAndTemplateEntriesTakeTheFileFromTheirHint)
{
    const std::string book = WriteBook("book.qon");
    vcl::TAction entry;
    entry.SetCaption("book");
    // The hint holds the full path, and the click handler opens that; the caption serves only as
    // display text.
    entry.SetHint(book);
    form.FavouriteClick(entry);
    Settle();
    ASSERT_NE(form.ActivePage(), nullptr);
    EXPECT_EQ(form.ActivePage()->FileName, book);

    // The active notebook cannot be its own template.
    prompter.Answer(vcl::mrOk, "自分自身にテンプレート適用はできません。"_sj);
    form.TemplateClick(entry);

    vcl::TAction templ;
    // The ampersand marks the menu's access key and must be gone from the question, which says
    // "Parts".
    templ.SetCaption("&Parts");
    templ.SetHint(WriteBook("parts.qon"));
    // Answering No ends the test at the question, before the template is applied.
    prompter.Answer(vcl::mrNo, "ルート ノードに Parts を適用しますか？"_sj);
    form.TemplateClick(templ);
}

TEST_F(MainCommandsTest, AttachmentCommandsNeedTheFocusedAttachmentList)
{
    for (const char* name : {"acAttachOpen", "acAttachSaveAs", "acAttachRename", "acAttachMove"})
        EXPECT_FALSE(Enabled(name)) << name << ", no notebook";
    // An open notebook alone is not enough: with the focus in the tree the four commands stay off.
    TfraPage& page = Open("book.qon");
    page.Tree()->setFocus();
    Settle();
    for (const char* name : {"acAttachOpen", "acAttachSaveAs", "acAttachRename", "acAttachMove"})
        EXPECT_FALSE(Enabled(name)) << name << ", tree focused";
}

TEST_F(MainCommandsTest, RenamingAnAttachmentAsksAgainUntilTheNameWillDo)
{
    TfraPage& page = Open("book.qon");
    // Selects node A, whose sheet then receives the attachments.
    page.Tree()->SelectNode(page.Tree()->Items().GetFirstNode()->GetFirstChild());
    Settle();
    T_NoteSheet* sheet = form.ActiveNoteSheet();
    ASSERT_NE(sheet, nullptr);
    // The files are attached in this order, so memo.txt becomes row 0 of the list and the first
    // attachment of the node.
    for (const char* name : {"memo.txt", "other.txt"}) {
        QFile out(QString::fromStdString(Path(name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("x");
        out.close();
        page.AttachFile(Path(name));
    }
    Settle();
    T_AttachListView* list = sheet->AttachList();
    ASSERT_NE(list, nullptr);
    // The rename command needs both the focus in the attachment list and a current row.
    list->setFocus();
    list->setCurrentRow(0);
    Settle();
    ASSERT_TRUE(Enabled("acAttachRename"));
    EXPECT_TRUE(Enabled("acAttachSaveAs"));

    auto type = [this](const char* expectedStart, const char* text) {
        // The handler runs later, after `type` has returned, so it copies the two pointers. They
        // point to string literals, which live as long as the program.
        prompter.AnswerDialog<TfrmInputQueryEx>([=](TfrmInputQueryEx& d) {
            EXPECT_EQ(d.Caption(), "名前の変更"_sj);
            // Checks what the dialog starts with: first the current name, and after a refusal the
            // text that was refused.
            EXPECT_EQ(win::QStringToSjis(d.cmbInput->currentText()), expectedStart);
            d.cmbInput->setEditText(QString::fromUtf8(text));
            d.btnOk->click();
            return d.result();
        });
    };
    // All rounds are queued before the command runs, because one Execute loops through them. Each
    // refused name takes a dialog and then a message, and the fourth name is accepted.
    type("memo.txt", "a:b");
    prompter.Answer(vcl::mrOk, "不正な文字が含まれています。"_sj);
    type("a:b", "other.txt");
    prompter.Answer(vcl::mrOk, "同名ファイルが存在します。"_sj);
    // Blanks are cut off before the check, so this counts as ".." and is refused, yet the next
    // dialog shows the text as it was typed, blanks included.
    type("other.txt", " ..  ");
    prompter.Answer(vcl::mrOk, "不正な文字が含まれています。"_sj);
    // Trimmed, this is "Memo.TXT", which differs from "memo.txt" in case only and is therefore
    // carried out as a rename.
    type(" ..  ", " Memo.TXT ");
    Execute("acAttachRename");
    EXPECT_EQ(sheet->Node()->Attachments.at(0).FileName, "Memo.TXT");
}

TEST_F(MainCommandsTest, ChoosingATabGroupOpensItsFilesAndActivatesItsPage)
{
    T_TabGroup& group = *form.TabGroups().Add();
    group.Title = "g";
    for (const char* name : {"one.qon", "two.qon", "three.qon"})
        group.Add()->FileName = WriteBook(name);
    // An index into the group's files: 1 stands for two.qon.
    group.ActivePage = 1;

    // No notebook open: nothing to ask.
    form.TabGroupClick(0);
    Settle();
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"one.qon", "two.qon", "three.qon"}));
    EXPECT_EQ(form.Pages()->GetActivePageIndex(), 1);

    // No keeps the open notebooks; files already open are only activated.
    form.Pages()->SetActivePageIndex(0);
    group.Add()->FileName = WriteBook("four.qon");
    // The new fourth file is also the one to activate, at index 3.
    group.ActivePage = 3;
    prompter.Answer(vcl::mrNo, "オープン中のファイルを閉じますか？"_sj);
    form.TabGroupClick(0);
    Settle();
    // The group lists four files and three were open already. Only four.qon is added, where
    // opening them all again would give seven pages.
    EXPECT_EQ(OpenNames(), (std::vector<std::string>{"one.qon", "two.qon", "three.qon", "four.qon"}));
    EXPECT_EQ(form.Pages()->GetActivePageIndex(), 3);

    // Cancel stops before anything opens.
    form.TabGroups().GetItem(0)->Add()->FileName = WriteBook("five.qon");
    prompter.Answer(vcl::mrCancel, "オープン中のファイルを閉じますか？"_sj);
    form.TabGroupClick(0);
    // The group has five files by now, but the count stays at four, so five.qon was not opened.
    EXPECT_EQ(form.Pages()->PageCount(), 4);
}

TEST_F(MainCommandsTest, TheTabGroupEditorSavesTheGroupsOnOk)
{
    const std::string groups = Path("Orrelin.tab");
    Open("book.qon");
    vcl::TAction& action = Action("acToolTabGroup");
    // Update works out whether the action is on, so it comes before reading Enabled.
    action.Update();
    ASSERT_TRUE(action.Enabled());

    prompter.AnswerDialog<TfrmTabGroup>([](TfrmTabGroup&) { return vcl::mrCancel; });
    Execute("acToolTabGroup");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(groups)));

    prompter.AnswerDialog<TfrmTabGroup>([this](TfrmTabGroup& d) {
        // The name query opens from the Add button while the group dialog is still running, so its
        // answer is queued inside the outer handler and before the click.
        prompter.AnswerDialog<TfrmInputQueryEx>([](TfrmInputQueryEx& input) {
            input.cmbInput->setEditText("daily");
            input.btnOk->click();
            return input.result();
        });
        d.btnAdd->click();
        d.btnOk->click();
        return d.result();
    });
    Execute("acToolTabGroup");
    // The window's own list has taken over the group, in addition to the file checked below.
    ASSERT_EQ(form.TabGroups().Count(), 1);
    EXPECT_EQ(form.TabGroups().GetItem(0)->Title, "daily");
    const std::string text = FileText(groups);
    EXPECT_NE(text.find("daily"), std::string::npos);
    // The group was added while book.qon was open and recorded it as a member.
    EXPECT_NE(text.find("book.qon"), std::string::npos);
}

// A node dropped into another is selected only when the paste-position dialog's choice
// "挿入ノードを選択する" is on; else the target is selected again and keeps its collapsed state.
TEST_F(MainCommandsTest, ADroppedNodeIsSelectedOnlyWhenThePastePositionDialogSaysSo)
{
    testsupport::TestNotebook book;
    for (const char* title : {"A", "B", "C"})
        book.Add(book.root, title, T_TreeNode::kDocTxt, std::string(title) + "\r\n");
    book.SaveTo(Path("drop.qon"));
    TfraPage& page = OpenNotebook(Path("drop.qon"));
    T_TreeViewEx& tree = *page.Tree();
    // Walks the nodes from the first to the last and returns null if no title matches. Nodes are
    // looked up again after the drop, because it changes the tree.
    const auto node = [&tree](const std::string& title) {
        for (vcl::TTreeNode* n = tree.Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == title)
                return n;
        return static_cast<vcl::TTreeNode*>(nullptr);
    };
    struct Case {
        bool selectInserted;
        const char* dragged;
        const char* selected;
    };
    // Both cases run on the same tree, so in the second one A already contains B when C is
    // dropped.
    const Case cases[] = {{false, "B", "A"}, {true, "C", "C"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragged);
        form.Pages()->PastePosDialog().SetSelectInserted(c.selectInserted);
        vcl::TTreeNode* target = node("A");
        // Collapsed before the drop, so the check at the end can tell whether the drop opened it.
        target->SetExpanded(false);
        tree.SelectNode(node(c.dragged));
        Settle();
        // Dragged onto the middle of A's row: into A.
        const QRect row = tree.DisplayRect(target, false);
        // The x comes from the middle of the title and the y from half the row height, which means
        // "into" the node and not before or after it.
        const QPoint at(tree.DisplayRect(target, true).center().x(), row.top() + row.height() / 2);
        // Starts as false, so only DragOver itself can accept the drop.
        bool accept = false;
        // The drag is played by calling the tree's own steps in their usual order: start, over,
        // drop, end. No real mouse movement is needed.
        tree.DoStartDrag();
        tree.DragOver(&tree, at.x(), at.y(), vcl::TDragState::dsDragMove, accept);
        ASSERT_TRUE(accept);
        tree.DragDrop(&tree, at.x(), at.y());
        tree.DoEndDrag(&tree, at.x(), at.y());
        Settle();
        ASSERT_EQ(node(c.dragged)->Parent(), target);
        ASSERT_NE(tree.Selected(), nullptr);
        EXPECT_EQ(tree.Selected()->Text(), c.selected);
        // Only the case that selects the target again promises to keep it collapsed; with the
        // inserted node selected nothing is claimed about it.
        if (!c.selectInserted) {
            EXPECT_FALSE(target->Expanded());
        }
    }
}

// 閉じる stops a running listing as Esc does: the list shows nothing of it and goes.
TEST_F(MainCommandsTest, TheResultListsCloseButtonStopsARunningListing)
{
    Open("book.qon");
    TfrmFindList& list = form.Pages()->FindList();
    list.show();
    // The click below is posted to the list's native window, so that window must exist before the
    // search starts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    prompter.AnswerDialog<TfrmSearch>([&list](TfrmSearch& d) {
        d.cmbFindStr->lineEdit()->setText("A");
        d.rdoTarget[2]->click();
        // The click on 閉じる is queued at the list's window, as the window system queues it,
        // and arrives while the listing runs.
        const QPoint at = list.btnClose->mapTo(&list, list.btnClose->rect().center());
        // A press and a release make one click; the release carries no held button. postEvent
        // takes ownership of the events, so they are allocated with new and never deleted here.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(list.windowHandle(),
                                        new QMouseEvent(type, at, list.mapToGlobal(at), Qt::LeftButton,
                                                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                        Qt::NoModifier));
        // Starts the listing only after the click has been posted, so the click is already waiting
        // when the listing first handles events.
        d.btnList->click();
        return d.result();
    });
    Execute("acFindFirst");
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(list.Items().Count(), 0);
    // The label still says that the search is running, so the listing ended without reporting a
    // result.
    EXPECT_EQ(win::QStringToSjis(list.lblMsg->text()), "検索中..."_sj);
    EXPECT_FALSE(list.isVisible());

    // Without a click the same listing runs to its end.
    list.show();
    prompter.AnswerDialog<TfrmSearch>([](TfrmSearch& d) {
        d.cmbFindStr->lineEdit()->setText("A");
        d.rdoTarget[2]->click();
        d.btnList->click();
        return d.result();
    });
    Execute("acFindFirst");
    // The same search does find something, so the empty list above was due to the click and not to
    // a text without matches.
    EXPECT_GT(list.Items().Count(), 0);
}

} // namespace

/*
 * Drives the dialogs for adding, organising and editing favourites with simulated mouse and key
 * input, then compares the resulting tree with a one-line text. Most tests fill a small tree,
 * register a handler for the dialog with a scripted prompter and call Execute, during which the
 * handler plays the user. Questions and nested dialogs are answered through the same prompter, so
 * each answer has to be registered before the click or key that brings it up. Expected texts are
 * order-sensitive, so they check position as well as content.
 */
#include "dialogs/FavoAdd.h"
#include "dialogs/FavoAddFolder.h"
#include "dialogs/FavoEdit.h"
#include "dialogs/FavoEditSub.h"

#include "myVCL/Favo.h"
#include "platform/vcl/ui/TreeView.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orrelin;
using namespace win::literals;
using testsupport::ShowActive;

namespace {

using win::S;

// hobby[] work[minutes=/w/minutes.qon old[]] memo=/m/memo.qon
void Fill(T_FavoTree& tree)
{
    tree.AddFolder("hobby");
    // AddFolder returns an index, so the new folder is fetched back through GetItem and cast
    // before children can be added to it.
    auto* work = static_cast<T_FavoNode*>(tree.GetItem(tree.AddFolder("work")));
    work->AddDoc("minutes", "/w/minutes.qon");
    work->AddFolder("old");
    tree.AddDoc("memo", "/m/memo.qon");
    // Three different image numbers let a test tell which kind of image a view node took; the
    // fixed-root test expects 9 and 10 on the root.
    tree.SetImageIndex(T_FavoTree::ikFolder, 9);
    tree.SetImageIndex(T_FavoTree::ikOpenFolder, 10);
    tree.SetImageIndex(T_FavoTree::ikDocument, 11);
}

// Folders as "title[items]", documents as "title=file".
std::string Describe(const T_FavoNode& folder)
{
    // Recurses into folders and keeps the stored order, so "work[minutes=/w/minutes.qon old[]]"
    // and "work[old[] minutes=/w/minutes.qon]" count as different results.
    std::string s;
    for (int i = 0; i < folder.GetCount(); ++i) {
        const T_FavoItem* item = folder.GetItem(i);
        s += i ? " " : "";
        // Only folders are tested for. Every other item is cast to a document unchecked, so a
        // further kind of item would need its own branch here.
        if (const auto* sub = dynamic_cast<const T_FavoNode*>(item))
            s += sub->Title + "[" + Describe(*sub) + "]";
        else
            s += item->Title + "=" + static_cast<const T_FavoDoc*>(item)->FileName;
    }
    return s;
}

// The view's nodes below `node` in the same form.
std::string DescribeView(const vcl::TTreeNode* node)
{
    // Giving the same form as Describe lets one expected text serve for both the favourites and
    // the view. In the add dialog, whose view holds folders only, the fixture reads "hobby[]
    // work[old[]]".
    std::string s;
    for (int i = 0; i < node->Count(); ++i) {
        const vcl::TTreeNode* child = node->Item(i);
        s += i ? " " : "";
        if (TfrmFavoEdit::IsDocument(child))
            s += child->Text() + "=" + TfrmFavoEdit::NodeFileName(child);
        else
            s += child->Text() + "[" + DescribeView(child) + "]";
    }
    return s;
}

// Walks the nodes with GetNext from the first one and returns the first whose caption matches
// exactly, case included. With duplicate captions the later nodes can't be reached this way.
// Captions are compared in the program's own encoding, so Japanese ones must be converted before
// the call.
vcl::TTreeNode* FindNode(vcl::TTreeView& tree, const std::string& caption)
{
    for (vcl::TTreeNode* node = tree.Items().GetFirstNode(); node; node = node->GetNext())
        if (node->Text() == caption)
            return node;
    // ADD_FAILURE records the failure without stopping the test, and the caller receives null.
    // Pass only captions that the tree is known to hold.
    ADD_FAILURE() << "no node " << caption;
    return nullptr;
}

// The rectangle covers the caption alone rather than the whole row, so the point lands on the text
// and not on the expand button or the empty space beside it.
QPoint CentreOf(vcl::TTreeView& tree, const vcl::TTreeNode* node) { return tree.DisplayRect(node, true).center(); }

// Selects the node by a click on its caption.
void ClickNode(vcl::TTreeView& tree, const std::string& caption)
{
    vcl::TTreeNode* node = FindNode(tree, caption);
    // Has to come before CentreOf: bringing the node into view can move the rows, and a point
    // computed earlier would then hit another node.
    tree.MakeVisible(node);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, CentreOf(tree, node));
    // A failed ASSERT leaves only this helper, and the calling test runs on. It also requires the
    // function to return void.
    ASSERT_EQ(tree.Selected(), node) << caption;
}

// Drags the selected node onto `caption` as the view's drag protocol does.
void DropOn(vcl::TTreeView& tree, const std::string& caption)
{
    // The target isn't brought into view here, so callers must have it on screen already, for
    // example by expanding its parent.
    const QPoint p = CentreOf(tree, FindNode(tree, caption));
    bool accept = false;
    // The view is passed as its own drag source, as when a node is moved within one tree. The
    // handler's verdict comes back in `accept`, and a refused target gets no DragDrop, so the tree
    // stays as it was.
    tree.DragOver(&tree, p.x(), p.y(), vcl::TDragState::dsDragMove, accept);
    if (accept)
        tree.DragDrop(&tree, p.x(), p.y());
}

} // namespace

TEST(FavoDialogs, ShowTheTextsOfTheForms)
{
    TfrmFavoAdd add;
    EXPECT_EQ(S(add.windowTitle()), "お気に入りの追加"_sj);
    EXPECT_EQ(S(add.lblTitle->text()), "名前(&N)："_sj);
    EXPECT_EQ(S(add.lblTree->text()), "フォルダ(&I)："_sj);
    EXPECT_EQ(S(add.btnFolder->text()), "新規フォルダ(&W)..."_sj);
    // The default button is what makes Return in the title field work as OK, which the add cases
    // below use.
    EXPECT_TRUE(add.btnOk->isDefault());

    TfrmFavoAddFolder folder;
    EXPECT_EQ(S(folder.windowTitle()), "新しいフォルダの作成"_sj);
    EXPECT_EQ(S(folder.lblName->text()), "フォルダ名(&N)："_sj);

    TfrmFavoEdit edit;
    EXPECT_EQ(S(edit.windowTitle()), "お気に入りの整理"_sj);
    // These captions are plain UTF-8 literals because toStdString yields UTF-8; the other checks
    // go through S and compare with _sj literals.
    const std::pair<QPushButton*, const char*> buttons[] = {{edit.btnCancel, "閉じる"},
                                                            {edit.btnCreate, "フォルダの作成(&N)..."},
                                                            {edit.btnDelete, "削除(&D)"},
                                                            {edit.btnEdit, "編集(&E)..."},
                                                            {edit.btnSort, "ソート(&S)"}};
    for (const auto& [button, caption] : buttons)
        EXPECT_EQ(button->text().toStdString(), caption);
    EXPECT_EQ(edit.acDelete->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(edit.acEdit->shortcut(), QKeySequence(Qt::Key_F2));
    // The hover test further down counts on this interval of 1000 ms and on the timer standing
    // still until a drag starts it.
    EXPECT_EQ(edit.tmrExpand.Interval(), 1000u);
    EXPECT_FALSE(edit.tmrExpand.Enabled());

    TfrmFavoEditSub sub;
    EXPECT_EQ(S(sub.windowTitle()), "お気に入りの編集"_sj);
    EXPECT_EQ(S(sub.lblTitle->text()), "表示名(&N)："_sj);
    EXPECT_EQ(S(sub.lblFileName->text()), "ファイル名(&F)："_sj);
    EXPECT_EQ(sub.spbFileName->text(), "...");
}

TEST(FavoAddDialog, AddsTheDocumentToTheChosenFolder)
{
    // Serves as the expected text when nothing may change, and as the prefix when a document is
    // appended at the root.
    const std::string before = "hobby[] work[minutes=/w/minutes.qon old[]] memo=/m/memo.qon";
    const struct {
        const char* name;
        // Each case also receives the prompter so that it can register answers to whatever its own
        // input brings up.
        std::function<void(TfrmFavoAdd&, testsupport::ScriptedPrompter&)> act;
        int result;
        std::string after;
    } cases[] = {
        {"OK at the root under the given title", [](TfrmFavoAdd& d, auto&) { QTest::mouseClick(d.btnOk, Qt::LeftButton); },
         vcl::mrOk, before + " note=/n/note.qon"},
        {"a typed title in a chosen folder",
         [](TfrmFavoAdd& d, auto&) {
             ClickNode(*d.tvwTree, "work");
             // The field already holds the suggested title "note"; selecting it makes the typed
             // text replace it rather than extend it.
             d.edtTitle->selectAll();
             QTest::keyClicks(d.edtTitle, "plan");
             QTest::keyClick(d.edtTitle, Qt::Key_Return);
         },
         vcl::mrOk, "hobby[] work[minutes=/w/minutes.qon old[] plan=/n/note.qon] memo=/m/memo.qon"},
        {"an empty title keeps OK disabled",
         [](TfrmFavoAdd& d, auto&) {
             d.edtTitle->clear();
             EXPECT_FALSE(d.btnOk->isEnabled());
             // Return must do nothing while the default button is disabled, so the dialog has to
             // be left through Cancel.
             QTest::keyClick(d.edtTitle, Qt::Key_Return);
             EXPECT_TRUE(d.isVisible());
             QTest::mouseClick(d.btnCancel, Qt::LeftButton);
         },
         vcl::mrCancel, before},
        {"an existing title overwritten on Yes",
         [](TfrmFavoAdd& d, testsupport::ScriptedPrompter& p) {
             ClickNode(*d.tvwTree, "work");
             // The capitals show that titles are matched ignoring case. On Yes the stored title
             // stays "minutes" and only its file changes to /n/note.qon.
             d.edtTitle->setText("MINUTES");
             p.Answer(vcl::mrYes, "既存を上書きしますか？"_sj);
             QTest::mouseClick(d.btnOk, Qt::LeftButton);
         },
         vcl::mrOk, "hobby[] work[minutes=/n/note.qon old[]] memo=/m/memo.qon"},
        {"an existing title added again on No",
         [](TfrmFavoAdd& d, testsupport::ScriptedPrompter& p) {
             ClickNode(*d.tvwTree, "work");
             d.edtTitle->setText("minutes");
             // Answering No still adds the document: a second "minutes" goes to the end of the
             // folder, after old[], and the first keeps its file.
             p.Answer(vcl::mrNo, "既存を上書きしますか？"_sj);
             QTest::mouseClick(d.btnOk, Qt::LeftButton);
         },
         vcl::mrOk, "hobby[] work[minutes=/w/minutes.qon old[] minutes=/n/note.qon] memo=/m/memo.qon"},
        {"Cancel on the question returns to the dialog",
         [](TfrmFavoAdd& d, testsupport::ScriptedPrompter& p) {
             d.edtTitle->setText("memo");
             // Cancel on the question closes only the question. The dialog is still up afterwards,
             // and Escape then ends it without touching the favourites.
             p.Answer(vcl::mrCancel, "既存を上書きしますか？"_sj);
             QTest::mouseClick(d.btnOk, Qt::LeftButton);
             EXPECT_TRUE(d.isVisible());
             QTest::keyClick(&d, Qt::Key_Escape);
         },
         vcl::mrCancel, before},
        {"a document of the same title in another folder is no match",
         [](TfrmFavoAdd& d, auto&) {
             // The root is selected and "minutes" exists only inside work, so no question is
             // expected and none is answered here. The search for an equal title covers the chosen
             // folder alone.
             d.edtTitle->setText("minutes");
             QTest::mouseClick(d.btnOk, Qt::LeftButton);
         },
         vcl::mrOk, before + " minutes=/n/note.qon"},
        {"a new folder sorted among the folders, then the document in it",
         [](TfrmFavoAdd& d, testsupport::ScriptedPrompter& p) {
             // Registered before the click on btnFolder, because the click runs the nested dialog
             // to its end before it returns.
             p.AnswerDialog<TfrmFavoAddFolder>([](TfrmFavoAddFolder& f) {
                 ShowActive(f);
                 EXPECT_FALSE(f.btnOk->isEnabled());
                 QTest::keyClicks(f.edtName, "ideas");
                 EXPECT_TRUE(f.btnOk->isEnabled());
                 QTest::keyClick(f.edtName, Qt::Key_Return);
                 // Return in the name field has already closed the dialog through its OK button,
                 // so its own result is handed back.
                 return f.result();
             });
             QTest::mouseClick(d.btnFolder, Qt::LeftButton);
             // The new folder becomes the selection, which is why the OK that follows files the
             // document inside it.
             EXPECT_EQ(d.tvwTree->Selected()->Text(), "ideas");
             EXPECT_EQ(DescribeView(d.tvwTree->Items().GetFirstNode()), "hobby[] ideas[] work[old[]]");
             QTest::mouseClick(d.btnOk, Qt::LeftButton);
         },
         vcl::mrOk, "hobby[] ideas[note=/n/note.qon] work[minutes=/w/minutes.qon old[]] memo=/m/memo.qon"},
        {"Enter after a new folder is OK, not another new folder",
         [](TfrmFavoAdd& d, testsupport::ScriptedPrompter& p) {
             p.AnswerDialog<TfrmFavoAddFolder>([](TfrmFavoAddFolder& f) {
                 f.edtName->setText("ideas");
                 return vcl::mrOk;
             });
             QTest::mouseClick(d.btnFolder, Qt::LeftButton);
             // The key goes to whatever has the focus after the nested dialog. In Qt a focused
             // push button can take over as the default, so this checks that Return reaches OK and
             // not the folder button just clicked.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         vcl::mrOk, "hobby[] ideas[note=/n/note.qon] work[minutes=/w/minutes.qon old[]] memo=/m/memo.qon"},
        {"a new folder sorting before all goes first",
         [](TfrmFavoAdd& d, testsupport::ScriptedPrompter& p) {
             ClickNode(*d.tvwTree, "work");
             p.AnswerDialog<TfrmFavoAddFolder>([](TfrmFavoAddFolder& f) {
                 // The view shows only old below work, but the real folder starts with the
                 // document minutes. The new folder goes to the very front, before minutes, not
                 // merely before old.
                 f.edtName->setText("Archive");
                 return vcl::mrOk;
             });
             QTest::mouseClick(d.btnFolder, Qt::LeftButton);
             QTest::mouseClick(d.btnOk, Qt::LeftButton);
         },
         vcl::mrOk, "hobby[] work[Archive[note=/n/note.qon] minutes=/w/minutes.qon old[]] memo=/m/memo.qon"},
        {"a new folder is dropped with Cancel",
         [](TfrmFavoAdd& d, testsupport::ScriptedPrompter& p) {
             // A folder created in the dialog reaches the favourites only with OK; after Cancel
             // the tree must read exactly as before.
             p.AnswerDialog<TfrmFavoAddFolder>([](TfrmFavoAddFolder& f) {
                 f.edtName->setText("ideas");
                 return vcl::mrOk;
             });
             QTest::mouseClick(d.btnFolder, Qt::LeftButton);
             QTest::mouseClick(d.btnCancel, Qt::LeftButton);
         },
         vcl::mrCancel, before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own tree, prompter and dialog, so neither edits nor leftover answers
        // carry over into the next.
        T_FavoTree tree;
        Fill(tree);
        testsupport::ScriptedPrompter prompter;
        prompter.AnswerDialog<TfrmFavoAdd>([&](TfrmFavoAdd& d) {
            ShowActive(d);
            // The root is selected at the start, so a case that clicks no folder adds at the root.
            EXPECT_EQ(d.tvwTree->Selected(), d.tvwTree->Items().GetFirstNode());
            c.act(d, prompter);
            // A case that left the dialog open, say after a failed check, is closed here so that a
            // result can be returned.
            if (d.isVisible())
                d.reject();
            return d.result();
        });
        TfrmFavoAdd dialog;
        EXPECT_EQ(dialog.Execute(tree, "note", "/n/note.qon"), c.result);
        EXPECT_EQ(Describe(tree), c.after);
    }
}

TEST(FavoAddDialog, ShowsOnlyFoldersUnderAFixedRoot)
{
    T_FavoTree tree;
    Fill(tree);
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmFavoAdd>([](TfrmFavoAdd& d) {
        ShowActive(d);
        vcl::TTreeNode* root = d.tvwTree->Items().GetFirstNode();
        EXPECT_EQ(root->Text(), "お気に入り"_sj);
        // 9 and 10 are the folder and open-folder images set in Fill; the root takes the closed
        // one normally and the open one when selected.
        EXPECT_EQ(root->ImageIndex(), 9);
        EXPECT_EQ(root->SelectedIndex(), 10);
        EXPECT_EQ(DescribeView(root), "hobby[] work[old[]]");
        EXPECT_EQ(S(d.edtTitle->text()), "note");
        // Left normally collapses an expanded node; the root has to stay open.
        QTest::keyClick(d.tvwTree, Qt::Key_Left);
        EXPECT_TRUE(root->Expanded());
        return vcl::mrCancel;
    });
    TfrmFavoAdd dialog;
    dialog.Execute(tree, "note", "/n/note.qon");
}

namespace {

// Runs the organiser over the fixture; `act` drives the shown dialog, which is then closed with
// 閉じる when still open. The result and the favourites afterwards.
std::pair<int, std::string> Organise(const std::function<void(TfrmFavoEdit&)>& act,
                                     testsupport::ScriptedPrompter& prompter)
{
    T_FavoTree tree;
    Fill(tree);
    // The handler goes into the caller's prompter, the same one in which `act` registers its
    // answers. That is why the prompter is passed in and not created here.
    prompter.AnswerDialog<TfrmFavoEdit>([&](TfrmFavoEdit& d) {
        ShowActive(d);
        act(d);
        if (d.isVisible())
            QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        return d.result();
    });
    TfrmFavoEdit dialog;
    const int result = dialog.Execute(tree);
    // The favourites are described after Execute has returned, so the text shows what was written
    // back and not what the view displayed.
    return {result, Describe(tree)};
}

const std::string kBefore = "hobby[] work[minutes=/w/minutes.qon old[]] memo=/m/memo.qon";

} // namespace

TEST(FavoEditDialog, ClosingWithoutAChangeLeavesTheFavourites)
{
    // Runs once with the close button, clicked by Organise, and once with Escape. Both must give
    // mrCancel when nothing was edited.
    for (const bool escape : {false, true}) {
        testsupport::ScriptedPrompter prompter;
        const auto [result, after] = Organise(
            [&](TfrmFavoEdit& d) {
                vcl::TTreeNode* root = d.tvwTree->Items().GetFirstNode();
                EXPECT_EQ(root->Text(), "お気に入り"_sj);
                // The organiser's view lists documents too, so it matches the full text of the
                // favourites, unlike the add dialog's view.
                EXPECT_EQ(DescribeView(root), kBefore);
                // The root can be neither deleted, edited nor moved.
                EXPECT_FALSE(d.btnDelete->isEnabled());
                EXPECT_FALSE(d.btnEdit->isEnabled());
                EXPECT_FALSE(d.spbUp->isEnabled());
                EXPECT_FALSE(d.spbDown->isEnabled());
                // The panel follows the selection: a document shows its file there, a folder has
                // none to show.
                ClickNode(*d.tvwTree, "memo");
                EXPECT_EQ(S(d.pnlFileName->text()), "/m/memo.qon");
                ClickNode(*d.tvwTree, "hobby");
                EXPECT_EQ(d.pnlFileName->text(), "");
                if (escape)
                    QTest::keyClick(d.tvwTree, Qt::Key_Escape);
            },
            prompter);
        EXPECT_EQ(result, vcl::mrCancel);
        EXPECT_EQ(after, kBefore);
    }
}

TEST(FavoEditDialog, EditsReachTheFavouritesWithOkHoweverClosed)
{
    // Organise closes the dialog with btnCancel in these cases, yet the expected result is mrOk
    // wherever something was edited. The result tells whether there was a change, not which button
    // was used.
    const struct {
        const char* name;
        std::function<void(TfrmFavoEdit&, testsupport::ScriptedPrompter&)> act;
        int result;
        std::string after;
    } cases[] = {
        {"delete with Del",
         [](TfrmFavoEdit& d, testsupport::ScriptedPrompter& p) {
             ClickNode(*d.tvwTree, "work");
             // The question names the selected node. Yes removes a folder together with its
             // contents, so minutes and old go with work.
             p.Answer(vcl::mrYes, "workを削除しますか？"_sj);
             QTest::keyClick(d.tvwTree, Qt::Key_Delete);
         },
         vcl::mrOk, "hobby[] memo=/m/memo.qon"},
        {"delete answered No",
         [](TfrmFavoEdit& d, testsupport::ScriptedPrompter& p) {
             ClickNode(*d.tvwTree, "memo");
             p.Answer(vcl::mrNo, "memoを削除しますか？"_sj);
             QTest::keyClick(d.tvwTree, Qt::Key_Delete);
         },
         vcl::mrCancel, kBefore},
        {"rename and refile a document with F2",
         [](TfrmFavoEdit& d, testsupport::ScriptedPrompter& p) {
             ClickNode(*d.tvwTree, "memo");
             p.AnswerDialog<TfrmFavoEditSub>([](TfrmFavoEditSub& s) {
                 ShowActive(s);
                 EXPECT_EQ(S(s.edtTitle->text()), "memo");
                 EXPECT_EQ(S(s.edtFileName->text()), "/m/memo.qon");
                 EXPECT_TRUE(s.edtFileName->isEnabled());
                 s.edtFileName->clear();
                 // A document needs a file: with the field cleared OK is disabled until a new path
                 // is typed.
                 EXPECT_FALSE(s.btnOk->isEnabled());
                 QTest::keyClicks(s.edtFileName, "/m/diary.qon");
                 s.edtTitle->selectAll();
                 QTest::keyClicks(s.edtTitle, "diary");
                 QTest::keyClick(s.edtTitle, Qt::Key_Return);
                 return s.result();
             });
             QTest::keyClick(d.tvwTree, Qt::Key_F2);
             // The panel must show the new file at once, without the node being selected again.
             EXPECT_EQ(S(d.pnlFileName->text()), "/m/diary.qon");
         },
         vcl::mrOk, "hobby[] work[minutes=/w/minutes.qon old[]] diary=/m/diary.qon"},
        {"rename a folder: no file to give",
         [](TfrmFavoEdit& d, testsupport::ScriptedPrompter& p) {
             ClickNode(*d.tvwTree, "hobby");
             p.AnswerDialog<TfrmFavoEditSub>([](TfrmFavoEditSub& s) {
                 // A folder has no file, so both the field and its browse button are off, and the
                 // title alone is enough for OK.
                 EXPECT_FALSE(s.edtFileName->isEnabled());
                 EXPECT_FALSE(s.spbFileName->isEnabled());
                 EXPECT_TRUE(s.btnOk->isEnabled());
                 s.edtTitle->setText("games");
                 return vcl::mrOk;
             });
             QTest::mouseClick(d.btnEdit, Qt::LeftButton);
         },
         vcl::mrOk, "games[] work[minutes=/w/minutes.qon old[]] memo=/m/memo.qon"},
        {"the edit dialog cancelled",
         [](TfrmFavoEdit& d, testsupport::ScriptedPrompter& p) {
             ClickNode(*d.tvwTree, "memo");
             p.AnswerDialog<TfrmFavoEditSub>([](TfrmFavoEditSub& s) {
                 s.edtTitle->setText("x");
                 return vcl::mrCancel;
             });
             QTest::keyClick(d.tvwTree, Qt::Key_F2);
         },
         vcl::mrCancel, kBefore},
        {"a new folder sorted before the first later folder",
         [](TfrmFavoEdit& d, testsupport::ScriptedPrompter& p) {
             p.AnswerDialog<TfrmFavoAddFolder>([](TfrmFavoAddFolder& f) {
                 // The capital shows that case is ignored: by character code "I" (0x49) would come
                 // before "h" (0x68), but Ideas is expected after hobby.
                 f.edtName->setText("Ideas");
                 return vcl::mrOk;
             });
             QTest::mouseClick(d.btnCreate, Qt::LeftButton);
             EXPECT_EQ(d.tvwTree->Selected()->Text(), "Ideas");
         },
         vcl::mrOk, "hobby[] Ideas[] work[minutes=/w/minutes.qon old[]] memo=/m/memo.qon"},
        {"a new folder sorting after every folder goes before the documents",
         [](TfrmFavoEdit& d, testsupport::ScriptedPrompter& p) {
             p.AnswerDialog<TfrmFavoAddFolder>([](TfrmFavoAddFolder& f) {
                 // No folder sorts after zoo, so it goes behind the last folder, work, and still
                 // ahead of the document memo.
                 f.edtName->setText("zoo");
                 return vcl::mrOk;
             });
             QTest::mouseClick(d.btnCreate, Qt::LeftButton);
         },
         vcl::mrOk, "hobby[] work[minutes=/w/minutes.qon old[]] zoo[] memo=/m/memo.qon"},
        {"a new folder with a document selected goes into the document's folder",
         [](TfrmFavoEdit& d, testsupport::ScriptedPrompter& p) {
             // A document can't hold children, so the folder is created beside memo, in the root,
             // at its sorted place.
             ClickNode(*d.tvwTree, "memo");
             p.AnswerDialog<TfrmFavoAddFolder>([](TfrmFavoAddFolder& f) {
                 f.edtName->setText("ideas");
                 return vcl::mrOk;
             });
             QTest::mouseClick(d.btnCreate, Qt::LeftButton);
         },
         vcl::mrOk, "hobby[] ideas[] work[minutes=/w/minutes.qon old[]] memo=/m/memo.qon"},
        {"sort on Yes: folders first, each by caption ignoring case",
         [](TfrmFavoEdit& d, testsupport::ScriptedPrompter& p) {
             // With a document selected its containing folder is sorted, here the root. That was
             // in order already, yet the result is mrOk, so a confirmed sort counts as a change.
             // Work keeps minutes before old, so subfolders aren't sorted along.
             ClickNode(*d.tvwTree, "memo");
             p.Answer(vcl::mrYes, "ソートを行いますか？"_sj);
             QTest::mouseClick(d.btnSort, Qt::LeftButton);
         },
         vcl::mrOk, "hobby[] work[minutes=/w/minutes.qon old[]] memo=/m/memo.qon"},
        {"sort answered No",
         [](TfrmFavoEdit& d, testsupport::ScriptedPrompter& p) {
             p.Answer(vcl::mrNo, "ソートを行いますか？"_sj);
             QTest::mouseClick(d.btnSort, Qt::LeftButton);
         },
         vcl::mrCancel, kBefore},
        {"sort of a folder sorts that folder only",
         [](TfrmFavoEdit& d, testsupport::ScriptedPrompter& p) {
             d.tvwTree->MakeVisible(FindNode(*d.tvwTree, "old"));
             // With a folder selected its own children are sorted: old moves ahead of minutes
             // because folders come first.
             ClickNode(*d.tvwTree, "work");
             p.Answer(vcl::mrYes, "ソートを行いますか？"_sj);
             QTest::mouseClick(d.btnSort, Qt::LeftButton);
         },
         vcl::mrOk, "hobby[] work[old[] minutes=/w/minutes.qon] memo=/m/memo.qon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedPrompter prompter;
        // The lambda binds the case's prompter, so the two-argument `act` fits the one-argument
        // callback that Organise takes.
        const auto [result, after] = Organise([&](TfrmFavoEdit& d) { c.act(d, prompter); }, prompter);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(after, c.after);
    }
}

TEST(FavoEditDialog, SortPutsFoldersFirstEachGroupByCaption)
{
    T_FavoTree tree;
    // Folders and documents are added interleaved and out of order, so both the grouping and the
    // order within each group have to come from the sort.
    tree.AddDoc("zeta", "/z");
    tree.AddFolder("beta");
    tree.AddDoc("Alpha", "/a");
    tree.AddFolder("Apple");
    tree.AddDoc("alpine", "/p");
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmFavoEdit>([&](TfrmFavoEdit& d) {
        prompter.Answer(vcl::mrYes, "ソートを行いますか？"_sj);
        QTest::mouseClick(d.btnSort, Qt::LeftButton);
        // The handler ends the dialog with mrCancel, but Execute is expected to return mrOk
        // because the sort changed the tree.
        return vcl::mrCancel;
    });
    TfrmFavoEdit dialog;
    EXPECT_EQ(dialog.Execute(tree), vcl::mrOk);
    EXPECT_EQ(Describe(tree), "Apple[] beta[] Alpha=/a alpine=/p zeta=/z");
}

TEST(FavoEditDialog, UpAndDownMoveThroughFolders)
{
    const struct {
        const char* name;
        const char* node;
        // Whether work is open decides the move: a collapsed folder is stepped over as one node,
        // an expanded one is entered. Memo going up lands before work in the first case and
        // becomes its last child in the other.
        bool expandWork;
        bool up;
        std::string after;
    } cases[] = {
        {"up before a collapsed folder", "memo", false, true,
         "hobby[] memo=/m/memo.qon work[minutes=/w/minutes.qon old[]]"},
        {"up into an expanded folder as its last child", "memo", true, true,
         "hobby[] work[minutes=/w/minutes.qon old[] memo=/m/memo.qon]"},
        {"up of a first child: out, before its folder", "minutes", true, true,
         "hobby[] minutes=/w/minutes.qon work[old[]] memo=/m/memo.qon"},
        {"down past a collapsed folder", "hobby", false, false,
         "work[minutes=/w/minutes.qon old[]] hobby[] memo=/m/memo.qon"},
        {"down into an expanded folder as its first child", "hobby", true, false,
         "work[hobby[] minutes=/w/minutes.qon old[]] memo=/m/memo.qon"},
        {"down of a last child: out, before the node that follows", "old", true, false,
         "hobby[] work[minutes=/w/minutes.qon] old[] memo=/m/memo.qon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedPrompter prompter;
        const auto [result, after] = Organise(
            [&](TfrmFavoEdit& d) {
                // The cases that move minutes or old also need this, because those nodes lie
                // inside work.
                if (c.expandWork)
                    FindNode(*d.tvwTree, "work")->SetExpanded(true);
                ClickNode(*d.tvwTree, c.node);
                QToolButton* button = c.up ? d.spbUp : d.spbDown;
                // A failed ASSERT leaves only this lambda; Organise then still closes the dialog,
                // so the test can't hang in it.
                ASSERT_TRUE(button->isEnabled());
                QTest::mouseClick(button, Qt::LeftButton);
                // The moved node must stay selected, so that the button can be pressed repeatedly
                // to carry it further.
                EXPECT_EQ(d.tvwTree->Selected()->Text(), c.node);
            },
            prompter);
        EXPECT_EQ(result, vcl::mrOk);
        EXPECT_EQ(after, c.after);
    }
}

TEST(FavoEditDialog, UpAndDownStopAtTheEnds)
{
    testsupport::ScriptedPrompter prompter;
    const auto [result, after] = Organise(
        [](TfrmFavoEdit& d) {
            ClickNode(*d.tvwTree, "hobby");  // the first below the root
            // Nothing but the root lies above hobby, and a node can't move out of the root, so
            // only the way down is open.
            EXPECT_FALSE(d.spbUp->isEnabled());
            EXPECT_TRUE(d.spbDown->isEnabled());
            ClickNode(*d.tvwTree, "memo");  // the last node
            EXPECT_TRUE(d.spbUp->isEnabled());
            // Memo is the last child of the root with nothing after it, so there is nowhere
            // further down to go.
            EXPECT_FALSE(d.spbDown->isEnabled());
        },
        prompter);
    EXPECT_EQ(result, vcl::mrCancel);
}

TEST(FavoEditDialog, DroppingANode)
{
    const struct {
        const char* name;
        const char* dragged;
        const char* target;
        std::string after;  // empty: refused, nothing changed
    } cases[] = {
        {"on the root: its first child", "memo", "お気に入り", "memo=/m/memo.qon hobby[] work[minutes=/w/minutes.qon old[]]"},
        {"on a document: before it", "hobby", "memo", "work[minutes=/w/minutes.qon old[]] hobby[] memo=/m/memo.qon"},
        {"on a folder with children: before it", "memo", "work", "hobby[] memo=/m/memo.qon work[minutes=/w/minutes.qon old[]]"},
        {"on an empty folder: its first child", "memo", "old", "hobby[] work[minutes=/w/minutes.qon old[memo=/m/memo.qon]]"},
        {"into a node of its own subtree", "work", "old", ""},
        {"onto itself", "memo", "memo", ""},
        {"the root", "お気に入り", "memo", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedPrompter prompter;
        const auto [result, after] = Organise(
            [&](TfrmFavoEdit& d) {
                // Puts old on the screen, since DropOn aims at the target's position without
                // bringing it into view.
                FindNode(*d.tvwTree, "work")->SetExpanded(true);
                // The table holds UTF-8 while the view's captions are Shift-JIS. The conversion
                // matters for the root's Japanese caption and leaves the ASCII names as they are.
                ClickNode(*d.tvwTree, win::Utf8ToSjis(c.dragged));
                DropOn(*d.tvwTree, win::Utf8ToSjis(c.target));
                if (!c.after.empty()) {
                    // After an accepted drop the selection stays with the node that was moved, not
                    // with the target.
                    EXPECT_EQ(d.tvwTree->Selected()->Text(), win::Utf8ToSjis(c.dragged));
                }
            },
            prompter);
        // A refused drop is no change, so closing gives mrCancel and the fixture must come back
        // untouched.
        EXPECT_EQ(result, c.after.empty() ? vcl::mrCancel : vcl::mrOk);
        EXPECT_EQ(after, c.after.empty() ? kBefore : c.after);
    }
}

TEST(FavoEditDialog, HoveringOverACollapsedFolderExpandsItAfterASecond)
{
    // Declared before the dialog so that the fake time is there for the dialog's whole life, timer
    // included; locals are destroyed in reverse order.
    win::TFakeClock clock;
    TfrmFavoEdit dialog;
    T_FavoTree tree;
    Fill(tree);
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmFavoEdit>([&](TfrmFavoEdit& d) {
        ShowActive(d);
        vcl::TTreeView& view = *d.tvwTree;
        vcl::TTreeNode* work = FindNode(view, "work");
        ClickNode(view, "memo");
        // Sends a single drag notice over a node without ever dropping, so the tree's order isn't
        // affected. The verdict in `accept` is of no interest here.
        const auto over = [&](const std::string& caption) {
            const QPoint p = CentreOf(view, FindNode(view, caption));
            bool accept = false;
            view.DragOver(&view, p.x(), p.y(), vcl::TDragState::dsDragMove, accept);
        };
        // One notice alone starts nothing.
        over("work");
        // Three times the interval passes, which shows that the timer isn't running after one
        // notice.
        clock.Advance(3000);
        EXPECT_FALSE(work->Expanded());
        // The second notice starts the count.
        over("work");
        // One millisecond short of the 1000 ms interval, so the folder must still be closed.
        clock.Advance(999);
        EXPECT_FALSE(work->Expanded());
        // If this notice restarted the count, the single millisecond below would not be enough;
        // the folder opens because 999 + 1 reaches 1000.
        over("work");  // further notices do not restart it
        clock.Advance(1);
        EXPECT_TRUE(work->Expanded());

        // Another node in between starts again.
        work->SetExpanded(false);
        over("work");
        over("work");
        clock.Advance(500);
        // Hobby ends the count begun over work. The next notice over work is a first one again and
        // starts nothing, so even another 1500 ms leave it closed; without the reset the timer
        // would have fired after 500 of them.
        over("hobby");
        over("work");
        clock.Advance(1500);
        EXPECT_FALSE(work->Expanded());
        return vcl::mrCancel;
    });
    dialog.Execute(tree);
}

TEST(FavoEditDialog, InPlaceRenaming)
{
    const struct {
        const char* name;
        const char* node;
        const char* typed;
        // Whether EditText is expected to open an editor at all; for the root it must refuse.
        bool opens;
        int result;
        std::string after;
    } cases[] = {
        {"a new caption", "memo", "diary", true, vcl::mrOk, "hobby[] work[minutes=/w/minutes.qon old[]] diary=/m/memo.qon"},
        {"an empty caption keeps the old one", "memo", "", true, vcl::mrCancel, kBefore},
        {"the root is not edited", "お気に入り", "x", false, vcl::mrCancel, kBefore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedPrompter prompter;
        const auto [result, after] = Organise(
            [&](TfrmFavoEdit& d) {
                vcl::TTreeNode* node = FindNode(*d.tvwTree, win::Utf8ToSjis(c.node));
                d.tvwTree->SetSelected(node);
                ASSERT_EQ(d.tvwTree->EditText(node), c.opens);
                // Nothing more to check for the root; Organise closes the dialog after this
                // return.
                if (!c.opens)
                    return;
                // Lets pending events run before the edit box is asked for and the button states
                // are read.
                QApplication::processEvents();
                QLineEdit* box = d.tvwTree->EditBox();
                ASSERT_NE(box, nullptr);
                // Only closing works while a caption is edited; Esc belongs to the edit.
                EXPECT_FALSE(d.btnDelete->isEnabled());
                EXPECT_FALSE(d.btnCreate->isEnabled());
                EXPECT_TRUE(d.btnCancel->isEnabled());
                // The old caption is removed by hand first, so that the case which types nothing
                // really commits a blank field.
                box->selectAll();
                QTest::keyClick(box, Qt::Key_Backspace);
                QTest::keyClicks(box, c.typed);
                QTest::keyClick(box, Qt::Key_Return);
                // The end of the edit is processed before checking that the buttons are available
                // again.
                QApplication::processEvents();
                EXPECT_FALSE(d.tvwTree->IsEditing());
                EXPECT_TRUE(d.btnDelete->isEnabled());
                // The first character of `typed` decides: with no text typed the node has to keep
                // its old caption.
                EXPECT_EQ(node->Text(), *c.typed ? c.typed : c.node);
            },
            prompter);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(after, c.after);
    }
}

TEST(FavoEditDialog, EscEndsTheCaptionEditNotTheDialog)
{
    testsupport::ScriptedPrompter prompter;
    const auto [result, after] = Organise(
        [](TfrmFavoEdit& d) {
            vcl::TTreeNode* node = FindNode(*d.tvwTree, "memo");
            d.tvwTree->SetSelected(node);
            ASSERT_TRUE(d.tvwTree->EditText(node));
            QApplication::processEvents();
            QTest::keyClicks(d.tvwTree->EditBox(), "x");
            // Escape goes to the edit box, which must use it up: the typed "x" is discarded and
            // the dialog stays open for Organise to close.
            QTest::keyClick(d.tvwTree->EditBox(), Qt::Key_Escape);
            QApplication::processEvents();
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(node->Text(), "memo");
        },
        prompter);
    // An abandoned caption edit is no change, hence mrCancel.
    EXPECT_EQ(result, vcl::mrCancel);
    EXPECT_EQ(after, kBefore);
}

TEST(FavoEditSubDialog, BrowseButtonPutsTheChosenFileIntoTheField)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString chosen = folder.filePath("chosen.qon");
    QFile file(chosen);
    // The file has to exist on disk because the dialog is in ExistingFile mode; its content
    // doesn't matter.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    testsupport::ScriptedPrompter prompter;
    // Filled inside the handler and compared after the click, once the file dialog has finished.
    QString startDir;
    prompter.AnswerDialog<TFavoFileDialog>([&](TFavoFileDialog& f) {
        EXPECT_EQ(f.Caption(), "お気に入りファイルの選択"_sj);
        EXPECT_EQ(f.Dialog().fileMode(), QFileDialog::ExistingFile);
        startDir = f.Dialog().directory().absolutePath();
        f.Dialog().selectFile(chosen);
        return vcl::mrOk;
    });
    TfrmFavoEditSub sub;
    // The old file is never created. Only its path is needed, as the browse dialog is expected to
    // start in that path's directory.
    sub.SetItem("memo", S(folder.filePath("old.qon")), false);
    QTest::mouseClick(sub.spbFileName, Qt::LeftButton);
    EXPECT_EQ(startDir, QDir(folder.path()).absolutePath());
    EXPECT_EQ(sub.FileName(), S(chosen));

    // Cancel leaves the field.
    prompter.AnswerDialog<TFavoFileDialog>([](TFavoFileDialog&) { return vcl::mrCancel; });
    // The handler above was used up by the first click, so this second one runs into the newly
    // registered Cancel.
    QTest::mouseClick(sub.spbFileName, Qt::LeftButton);
    // The field must still hold the file from the first round.
    EXPECT_EQ(sub.FileName(), S(chosen));
}

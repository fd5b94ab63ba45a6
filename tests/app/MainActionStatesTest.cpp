// What the main window offers after the user moves about with the mouse, offscreen: a node chosen
// with a click in the tree and a click into its editor gives the edit menu the commands of that
// editor, opened with the mouse or with Alt; the format buttons show the format of the node in
// view and stand released where there is no rich text to tell of.
#include "app/MainWindowFixture.h"

#include "pages/NoteSheet.h"
#include "pages/NotebookTrust.h"
#include "pages/Page.h"
#include "platform/vcl/ui/ToolBar.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using namespace orrelin;
using testsupport::EditorWindowTest;
using win::literals::operator""_sj;

class MainActionStatesTest : public EditorWindowTest {
protected:
    // A rich node R whose text starts bold, and a plain node T.
    void OpenRichAndPlain()
    {
        OpenBook({{"R", T_TreeNode::kDocRtf, "{\\rtf1 {\\b bold} line\\par}"},
                  {"T", T_TreeNode::kDocTxt, "plain line\r\n"}});
    }
    // A click on the node's row in the tree, as a user chooses a node.
    void ClickNode(const std::string& title)
    {
        T_TreeViewEx& tree = *form.ActivePage()->Tree();
        const QModelIndex index = tree.NodeIndex(NodeTitled(title));
        ASSERT_TRUE(index.isValid()) << title;
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(index).center());
        // The node shows once the tree's change delay has passed.
        for (int i = 0; i < 100 && !(form.ActiveNoteSheet() && form.ActiveNoteSheet()->Node() == NodeTitled(title)); ++i)
            QTest::qWait(10);
        Settle();
        ASSERT_TRUE(form.ActiveNoteSheet() && form.ActiveNoteSheet()->Node() == NodeTitled(title)) << title;
    }
    // A click into the text of the active node's editor, at its start.
    void ClickIntoEditor()
    {
        auto* area = qobject_cast<QAbstractScrollArea*>(form.ActiveNoteSheet()->GetEditorControl());
        ASSERT_NE(area, nullptr);
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        Settle();
        ASSERT_TRUE(vcl::IsWithin(QApplication::focusWidget(), area)) << "the click left the focus elsewhere";
    }
    static QAction* Entry(const QMenu& menu, const char* text)
    {
        for (QAction* entry : menu.actions())
            if (entry->text() == QString::fromUtf8(text))
                return entry;
        return nullptr;
    }
    QAction* Title(const char* text)
    {
        for (QAction* title : form.menuBar()->actions())
            if (title->text() == QString::fromUtf8(text))
                return title;
        return nullptr;
    }
    // The edit menu's entries and those of its link submenu, each with whether it can be chosen,
    // as the menus show them opened with the mouse or with Alt and the accelerators.
    std::map<std::string, bool> EditMenu(bool byKeys)
    {
        QAction* title = Title("編集(&E)");
        if (!title || !title->menu())
            return {};
        QMenu& menu = *title->menu();
        if (byKeys) {
            QTest::keyClick(&form, Qt::Key_E, Qt::AltModifier);
        } else {
            QMenuBar* bar = form.menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        }
        Settle();
        std::map<std::string, bool> states;
        if (!menu.isVisible())
            return states;
        for (const QAction* entry : menu.actions())
            if (entry->isVisible() && !entry->isSeparator())
                states[entry->text().toStdString()] = entry->isEnabled();
        if (QAction* links = Entry(menu, "リンク(&K)"); links && links->menu()) {
            if (byKeys) {
                QTest::keyClick(&menu, Qt::Key_K);
            } else {
                QTest::mouseMove(&menu, menu.actionGeometry(links).center());
                QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(links).center());
            }
            Settle();
            if (links->menu()->isVisible())
                for (const QAction* entry : links->menu()->actions())
                    states[entry->text().toStdString()] = entry->isEnabled();
        }
        LeaveMenus();
        return states;
    }
    // The tool button of `action` on the window's tool bars: pressed or not.
    bool Pressed(const char* action)
    {
        vcl::TToolButton* button = form.FindToolButton(Action(action));
        EXPECT_NE(button, nullptr) << action << " has no button";
        return button && button->Down();
    }
};

TEST_F(MainActionStatesTest, ANodeChosenAndItsEditorClickedOffersItsEditCommands)
{
    const char* const offered[] = {"貼り付け(&P)", "exec: <実行>", "file: <エクスプローラ>", "open: <関連付けで開く>",
                                   "node: <ノード選択>"};
    const char* const undo = "元に戻す(&U)";
    OpenRichAndPlain();
    for (const char* node : {"R", "T"}) {
        for (const bool byKeys : {false, true}) {
            SCOPED_TRACE(std::string(node) + (byKeys ? ", opened with Alt+E" : ", opened with the mouse"));
            // Something to paste, from another program of the desktop.
            QGuiApplication::clipboard()->setText(QStringLiteral("copied"));
            ClickNode(std::string(node) == "R" ? "T" : "R");
            ClickNode(node);
            ClickIntoEditor();

            std::map<std::string, bool> states = EditMenu(byKeys);
            ASSERT_FALSE(states.empty()) << "the edit menu did not open";
            for (const char* entry : offered) {
                const auto found = states.find(entry);
                ASSERT_NE(found, states.end()) << entry << " is not in the menu";
                EXPECT_TRUE(found->second) << entry << " is greyed";
            }
            EXPECT_FALSE(states[undo]) << "nothing has been done to undo";

            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
            Settle();
            states = EditMenu(byKeys);
            EXPECT_TRUE(states[undo]) << "the typing cannot be undone";
            EXPECT_TRUE(states["貼り付け(&P)"]);
        }
    }
}

// ファイル → このノートを信頼する is checked while the active notebook is trusted: one written by
// another program is not until the command trusts it, the next opening included, and choosing it
// again withdraws the trust; a notebook made here is trusted.
TEST_F(MainActionStatesTest, TheTrustCommandShowsAndChangesTheActiveNotebooksTrust)
{
    const std::string book = WriteBook("sent.qon", {{"A", T_TreeNode::kDocTxt, "text"}});
    TfraPage& page = OpenNotebook(book);
    vcl::TAction& trust = Action("acFileTrust");
    const auto checked = [&] {
        trust.Update();
        return trust.Enabled() && trust.Checked();
    };
    EXPECT_FALSE(checked());

    Execute("acFileTrust");
    EXPECT_TRUE(page.Trusted);
    EXPECT_TRUE(checked());
    EXPECT_TRUE(orrelin::T_NotebookTrust(Path("Orrelin.trust")).IsTrusted(book, orrelin::T_NotebookTrust::FileDigest(book))) << "recorded for the next opening";

    Execute("acFileTrust");
    EXPECT_FALSE(page.Trusted);
    EXPECT_FALSE(checked());
    EXPECT_FALSE(orrelin::T_NotebookTrust(Path("Orrelin.trust")).IsTrusted(book, orrelin::T_NotebookTrust::FileDigest(book)));

    form.Pages()->NewFile();
    EXPECT_TRUE(checked()) << "a new notebook";
}

TEST_F(MainActionStatesTest, FormatButtonsShowTheNodeInViewAndStandReleasedWithoutRichText)
{
    const char* const toggles[] = {"acRichBold", "acRichBullets", "acRichAlignLeft"};
    // With no notebook open, after the window has seen some input.
    QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(form.width() / 2, form.height() / 2));
    Settle();
    for (const char* toggle : toggles)
        EXPECT_FALSE(Pressed(toggle)) << toggle << " with no notebook open";

    OpenRichAndPlain();
    ClickNode("R");
    ClickIntoEditor();
    // The caret in the bold word; then a bulleted paragraph.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    Execute("acRichBullets");
    Settle();
    for (const char* toggle : toggles)
        EXPECT_TRUE(Pressed(toggle)) << toggle << " on the rich node";

    ClickNode("T");
    ClickIntoEditor();
    for (const char* toggle : toggles)
        EXPECT_FALSE(Pressed(toggle)) << toggle << " on the plain node";

    // Back on the rich node, the caret at its start and the focus in the tree: the paragraph's
    // format shows.
    ClickNode("R");
    for (const char* toggle : {"acRichBullets", "acRichAlignLeft"})
        EXPECT_TRUE(Pressed(toggle)) << toggle << " back on the rich node, the tree focused";

    // The notebook closed, its change thrown away.
    prompter.Answer(vcl::mrNo, " の変更を保存しますか？"_sj);
    Execute("acFileCloseAll");
    Settle();
    ASSERT_EQ(form.ActivePage(), nullptr);
    QTest::mouseClick(&form, Qt::LeftButton, {}, QPoint(form.width() / 2, form.height() / 2));
    Settle();
    for (const char* toggle : toggles)
        EXPECT_FALSE(Pressed(toggle)) << toggle << " after the notebook closed";
}

} // namespace

// A node title edited in place in the running window offscreen, worked by real key and mouse
// events: the edit is started by F2 or by a slow second click on the selected node, the rename
// command (F2) may come again while the box is open, and the edit ends by Esc or Enter. Esc leaves
// the title and the notebook as they were; the rename command on the title being edited keeps
// that edit going instead of ending it as confirmed.
#include "app/MainWindowFixture.h"

#include "pages/Page.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orrelin;

class MainTitleEditKeysTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        page = &OpenBook({{"A", T_TreeNode::kDocTxt, "A\r\n"}, {"B", T_TreeNode::kDocRtf, "{\\rtf1 B\\par}"}});
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    T_TreeViewEx& Tree() { return *page->Tree(); }
    // The key goes to whatever has the focus, as a user's key does.
    static void Key(Qt::Key key, const QString& text = {})
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, Qt::NoModifier);
        if (!text.isEmpty())
            QTest::keyClicks(focus, text);
    }
    // A click on the caption of the selected node, late enough not to make a double click: the
    // tree starts the edit after the double-click time.
    void SlowClick(T_TreeNode* node)
    {
        const QPoint at = Tree().DisplayRect(node, true).center();
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Tree().IsEditing(); }, 5000)) << "the slow click started no edit";
    }

    TfraPage* page = nullptr;
};

TEST_F(MainTitleEditKeysTest, RenamingAgainKeepsTheEditAndEscLeavesTheNotebookUnchanged)
{
    enum class Start { F2, SlowClick };
    struct Case {
        const char* name;
        const char* node;
        Start start;
        bool renameAgain;  // F2 once more while the box is open
        Qt::Key end;
        QString typed;     // typed into the box before the end key
        std::string title;  // afterwards
        bool modified;
    };
    const Case cases[] = {
        {"F2 Esc", "A", Start::F2, false, Qt::Key_Escape, {}, "A", false},
        {"slow click Esc", "B", Start::SlowClick, false, Qt::Key_Escape, {}, "B", false},
        {"F2 F2 Esc", "A", Start::F2, true, Qt::Key_Escape, {}, "A", false},
        {"slow click F2 Esc", "B", Start::SlowClick, true, Qt::Key_Escape, {}, "B", false},
        {"F2 typed Esc", "A", Start::F2, false, Qt::Key_Escape, "Z", "A", false},
        {"F2 typed F2 Esc", "B", Start::F2, true, Qt::Key_Escape, "Z", "B", false},
        {"F2 F2 typed Enter", "A", Start::F2, true, Qt::Key_Return, "Z", "Z", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->SetState(TfraPage::kStateModified, false);
        T_TreeNode* node = NodeTitled(c.node);
        ASSERT_NE(node, nullptr);
        Tree().SelectNode(node);
        Tree().setFocus();
        Settle();
        if (c.start == Start::F2)
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_F2));
        else
            ASSERT_NO_FATAL_FAILURE(SlowClick(node));
        ASSERT_TRUE(Tree().IsEditing());
        const QPointer<QLineEdit> box = Tree().EditBox();
        if (c.renameAgain) {
            ASSERT_NO_FATAL_FAILURE(Key(Qt::Key_F2));
            Settle();
            // The same edit goes on, with the focus in its box.
            EXPECT_EQ(Tree().EditBox(), box.data());
            EXPECT_EQ(QApplication::focusWidget(), box.data());
            EXPECT_FALSE(page->Modified());
        }
        ASSERT_TRUE(Tree().IsEditing());
        if (!c.typed.isEmpty()) {
            Tree().EditBox()->selectAll();
            QTest::keyClicks(Tree().EditBox(), c.typed);
        }
        ASSERT_NO_FATAL_FAILURE(Key(c.end));
        Settle();
        EXPECT_FALSE(Tree().IsEditing());
        EXPECT_EQ(node->Text(), c.title);
        EXPECT_EQ(page->Modified(), c.modified);
        node->SetText(c.node);
    }
}

} // namespace

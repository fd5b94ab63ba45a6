/*
 * Drives the questions that split a node and join two nodes, and checks how each turns the user's
 * choice into a return value. The tests run them on a small tree, with a scripted prompter
 * standing in for the user: its handler has to be registered before the call, because the dialog
 * is modal and the call returns only once the handler has closed it. Splitting answers true for a
 * child, false for a sibling and nothing on cancel. Joining answers the chosen node, or null both
 * on cancel and when an error box replaces the dialog.
 */
#include "dialogs/NodeConcat.h"
#include "dialogs/NodeSplit.h"

#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace orrelin;
using namespace win::literals;
using testsupport::ShowActive;

namespace {

using win::S;

// root > node (rich text) > child; node's next sibling; a plain-text node with a rich-text child.
struct Notebook {
    // Declared before the tree, so it is built before the factory is made from it and destroyed
    // only after the nodes are gone.
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root;
    T_TreeNode* node;
    T_TreeNode* child;
    T_TreeNode* sibling;
    T_TreeNode* plain;
    Notebook()
    {
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = Add(nullptr, "root");
        node = Add(root, "node");
        child = Add(node, "child");
        // Has to be added right after node under the same parent: the join tests count on it being
        // node's next sibling.
        sibling = Add(root, "sibling");
        // Added last under root, so it has no next sibling. With its own type changed to plain
        // text and a child left as the factory made it, it has nothing it could be joined with.
        plain = Add(root, "plain");
        plain->DocType = T_TreeNode::kDocTxt;
        Add(plain, "rich child");
    }
    T_TreeNode* Add(vcl::TTreeNode* parent, const std::string& title)
    {
        return static_cast<T_TreeNode*>(nodes.AddChild(parent, title));
    }
};

} // namespace

TEST(NodeSplitDialog, ShowsTheTextsOfTheForm)
{
    TfrmNodeSplit dialog;
    EXPECT_EQ(S(dialog.windowTitle()), "ノード分割"_sj);
    EXPECT_EQ(S(dialog.rdoBrother->text()), "弟ノードに分割(&B)"_sj);
    EXPECT_EQ(S(dialog.rdoChild->text()), "子ノードに分割(&C)"_sj);
    EXPECT_EQ(S(dialog.chkEditTitle->text()), "タイトルを編集する(&T)"_sj);
    EXPECT_TRUE(dialog.rdoBrother->isChecked());
    EXPECT_TRUE(dialog.btnOk->isDefault());
    EXPECT_EQ(S(dialog.btnCancel->text()), "キャンセル"_sj);
}

TEST(NodeSplitDialog, AsksAndKeepsTheTitleSetting)
{
    Notebook book;
    enum class Press { Ok, Cancel };
    const struct {
        const char* name;
        bool atRoot;
        bool editTitle;                    // the setting before
        std::optional<Qt::Key> hotKey;     // pressed with Alt before closing
        Press press;
        bool brotherEnabled, childShown;   // as the dialog opens
        std::optional<bool> answer;        // child?
        bool editTitleAfter;
    } cases[] = {
        {"sibling by Enter", false, false, std::nullopt, Press::Ok, true, false, false, false},
        {"child by its hot key", false, true, Qt::Key_C, Press::Ok, true, false, true, true},
        {"title box ticked", false, false, Qt::Key_T, Press::Ok, true, false, false, true},
        {"root splits into a child", true, true, std::nullopt, Press::Ok, false, true, true, true},
        {"root: the sibling's hot key does nothing", true, false, Qt::Key_B, Press::Ok, false, true, true, false},
        {"cancel keeps the setting", false, false, Qt::Key_T, Press::Cancel, true, false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        testsupport::ScriptedPrompter prompter;
        // The handler fills these while AskNodeSplit runs. Each case expects exactly one of the
        // two to be true, so a dialog that did not open would fail the case rather than pass on
        // the initial values.
        bool brotherEnabled = false, childShown = false;
        prompter.AnswerDialog<TfrmNodeSplit>([&](TfrmNodeSplit& d) {
            ShowActive(d);
            // Read before the hot key is pressed, since that key moves the selection: the second
            // case opens on the sibling but answers child.
            brotherEnabled = d.rdoBrother->isEnabled();
            childShown = d.rdoChild->isChecked();
            if (c.hotKey)
                testsupport::PressHotKey(d, *c.hotKey);
            if (c.press == Press::Ok)
                QTest::keyClick(&d, Qt::Key_Return);
            else
                QTest::mouseClick(d.btnCancel, Qt::LeftButton);
            return d.result();
        });
        // Passed by reference and changed on OK alone. In the cancel case Alt+T ticks the box, yet
        // the value comes back false as it went in.
        bool editTitle = c.editTitle;
        const std::optional<bool> answer = AskNodeSplit(c.atRoot ? *book.root : *book.node, editTitle);
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_EQ(editTitle, c.editTitleAfter) << c.name;
        EXPECT_EQ(brotherEnabled, c.brotherEnabled) << c.name;
        EXPECT_EQ(childShown, c.childShown) << c.name;
    }
}

TEST(NodeConcatDialog, ShowsTheTextsOfTheForm)
{
    TfrmNodeConcat dialog;
    EXPECT_EQ(S(dialog.windowTitle()), "ノード結合"_sj);
    EXPECT_EQ(S(dialog.rdoBrother->text()), "弟ノードを結合(&B)"_sj);
    EXPECT_EQ(S(dialog.rdoChild->text()), "子ノードを結合(&C)"_sj);
    EXPECT_TRUE(dialog.btnOk->isDefault());
}

TEST(NodeConcatDialog, OffersTheCandidatesAndAnswersTheChosenOne)
{
    Notebook book;
    const struct {
        const char* name;
        bool siblingReadOnly;
        std::optional<Qt::Key> hotKey;
        bool ok;
        bool brotherEnabled, childEnabled, childShown;
        const char* answer;  // title, nullptr for none
    } cases[] = {
        {"both, the sibling first", false, std::nullopt, true, true, true, false, "sibling"},
        {"both, the child chosen", false, Qt::Key_C, true, true, true, false, "child"},
        {"only the child", true, std::nullopt, true, false, true, true, "child"},
        {"cancelled", false, Qt::Key_C, false, true, true, false, nullptr},
    };
    for (const auto& c : cases) {
        // The tree is shared by the cases, so the flag is written each time: the third case's
        // read-only sibling has to be writable again for the fourth.
        book.sibling->ReadOnly = c.siblingReadOnly;
        testsupport::ScriptedPrompter prompter;
        bool brotherEnabled = false, childEnabled = false, childShown = false;
        prompter.AnswerDialog<TfrmNodeConcat>([&](TfrmNodeConcat& d) {
            ShowActive(d);
            brotherEnabled = d.rdoBrother->isEnabled();
            childEnabled = d.rdoChild->isEnabled();
            childShown = d.rdoChild->isChecked();
            if (c.hotKey)
                testsupport::PressHotKey(d, *c.hotKey);
            QTest::keyClick(&d, c.ok ? Qt::Key_Return : Qt::Key_Escape);
            return d.result();
        });
        const T_TreeNode* answer = AskNodeConcat(*book.node);
        // A null on either side becomes the same word, so a cancelled question can be compared
        // without reading through a null pointer.
        EXPECT_EQ(answer ? answer->Text() : "(none)", c.answer ? c.answer : "(none)") << c.name;
        EXPECT_EQ(brotherEnabled, c.brotherEnabled) << c.name;
        EXPECT_EQ(childEnabled, c.childEnabled) << c.name;
        EXPECT_EQ(childShown, c.childShown) << c.name;
    }
}

TEST(NodeConcatDialog, NoCandidateIsAnErrorBoxAndNoDialog)
{
    Notebook book;
    testsupport::ScriptedPrompter prompter;
    // The answers are used in the order of the two calls below. The child has neither a next
    // sibling nor children and gets the first message; plain has a child, but of the wrong type,
    // and gets the second.
    prompter.Answer(vcl::mrOk, "結合可能なノードが存在しません。"_sj);
    prompter.Answer(vcl::mrOk, "このノードにリッチテキストは結合できません。"_sj);
    EXPECT_EQ(AskNodeConcat(*book.child), nullptr);
    EXPECT_EQ(AskNodeConcat(*book.plain), nullptr);
    // Asserted before the loop, which would otherwise pass without checking anything if no box had
    // been shown.
    ASSERT_EQ(prompter.Asked().size(), 2u);
    for (const auto& q : prompter.Asked()) {
        EXPECT_EQ(q.kind, testsupport::ScriptedPrompter::Kind::MessageDlg);
        EXPECT_EQ(q.type, vcl::mtError);
        EXPECT_EQ(q.buttons, vcl::TMsgDlgButtons{vcl::mbOK});
    }
}

#pragma once
// The main window offscreen with its settings in a temporary folder, the prompter that answers
// its questions, and the few steps the window's command tests share: opening a notebook written
// there, letting the window settle, and reaching an action of the registry.

#include "app/MainForm.h"

#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/vcl/ui/Actions.h"
#include "storage/Files.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace testsupport {

// A notebook written for a test: a rich root "root", and the nodes the test adds below it.
class TestNotebook {
public:
    TestNotebook()
    {
        nodes_.SetNodeFactory(orrelin::T_TreeNode::Factory(defaults_));
        root = static_cast<orrelin::T_TreeNode*>(nodes_.AddChild(nullptr, "root"));
        root->Body = "{\\rtf1 root\\par}";
        root->KeepIndex = -1;
    }
    orrelin::T_TreeNode* Add(vcl::TTreeNode* parent, const std::string& title, uint8_t docType, std::string body)
    {
        auto* node = static_cast<orrelin::T_TreeNode*>(nodes_.AddChild(parent, title));
        node->DocType = docType;
        node->Body = std::move(body);
        node->KeepIndex = -1;
        return node;
    }
    void SaveTo(const std::string& path) const
    {
        orrelin::T_NoteFile file;
        file.SaveToFile(path, {}, "", "", root);
    }

    orrelin::T_TreeNode* root = nullptr;

private:
    orrelin::T_NewNodeDefaults defaults_;
    vcl::TTreeNodes nodes_;
};

class MainWindowTest : public testing::Test {
protected:
    MainWindowTest() : form(Path("Orrelin.ini")) {}

    void SetUp() override
    {
        form.FormCreate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
    }
    // Opens the notebook file `path` as the active page.
    orrelin::TfraPage& OpenNotebook(const std::string& path)
    {
        EXPECT_EQ(form.Pages()->OpenFile(path, false, false), 1);
        Settle();
        return *form.ActivePage();
    }
    // A node below the root of a notebook written by WriteBook.
    struct NodeText {
        std::string title;
        uint8_t docType;
        std::string body;
    };
    // Writes root( nodes ) to `name` in the test's folder (its folders made as needed); gives
    // the path.
    std::string WriteBook(const std::string& name, std::initializer_list<NodeText> nodes)
    {
        const std::string path = Path(name);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath()));
        TestNotebook book;
        for (const NodeText& node : nodes)
            book.Add(book.root, node.title, node.docType, node.body);
        book.SaveTo(path);
        return path;
    }
    // Writes root( nodes ) as "book.qon" and opens it as the active page.
    orrelin::TfraPage& OpenBook(std::initializer_list<NodeText> nodes)
    {
        return OpenNotebook(WriteBook("book.qon", nodes));
    }
    // The active notebook's node titled `title`; null when there is none.
    orrelin::T_TreeNode* NodeTitled(const std::string& title)
    {
        const orrelin::TfraPage* page = form.ActivePage();
        for (vcl::TTreeNode* n = page ? page->Tree()->Items().GetFirstNode() : nullptr; n; n = n->GetNext())
            if (n->Text() == title)
                return orrelin::T_TreeViewEx::AsNode(n);
        return nullptr;
    }
    // Selects the active notebook's node titled `title` and gives its node tab.
    orrelin::T_NoteSheet& ShowNode(const std::string& title)
    {
        orrelin::TfraPage& page = *form.ActivePage();
        if (orrelin::T_TreeNode* node = NodeTitled(title))
            page.Tree()->SelectNode(node);
        Settle();
        return *page.Notes()->GetActiveSheet();
    }
    vcl::TAction& Action(const char* name) { return form.Actions()[name]; }
    bool Enabled(const char* name)
    {
        vcl::TAction& action = Action(name);
        action.Update();
        return action.Enabled();
    }
    void Execute(const char* name)
    {
        vcl::TAction& action = Action(name);
        action.OnExecute(&action);
    }
    // Escape until the menus are closed and the bar lets the focus go, as a user leaves them.
    void LeaveMenus()
    {
        for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i) {
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            Settle();
        }
        if (form.menuBar()->hasFocus()) {
            QTest::keyClick(form.menuBar(), Qt::Key_Escape);
            Settle();
        }
    }

    vcl::TFixedScreen screen{1, {0, 0, 1024, 740}, {0, 0, 1024, 768}};
    vcl::TScreenScope screenScope{screen};
    ScriptedPrompter prompter;
    QTemporaryDir dir;
    orrelin::TfrmOrrelin form;
};

// The window active and unpainted, for tests that type into the node editors: painting a
// plain-text editor inside the window offscreen crashes in the editor engine, and nothing such a
// test checks depends on painting.
class EditorWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form.setUpdatesEnabled(false);
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
};

} // namespace testsupport

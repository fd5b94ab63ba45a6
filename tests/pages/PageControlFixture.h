/*
 * Gives tests a live tab control, small notebooks on disk to open in it, and helpers that turn
 * tabs and nodes into short strings to compare. SetUp loads the settings, builds the control
 * inside the host widget and waits until the window is exposed, so a test body starts with a
 * visible host. WriteBook builds a node tree in memory and saves it under the same temporary
 * folder that Path resolves against, and the returned path can be passed to the control.
 */
#pragma once
// The file-tab control in a shown main-window stand-in, offscreen, with notebooks written by the
// notebook writer into a temporary folder.

#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"
#include "storage/Files.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"
#include "support/SettleWidgets.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A notebook built headless: a root and plain-text nodes, written by the notebook writer.
struct NotebookFixture {
    orrelin::T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    orrelin::T_TreeNode* root;
    orrelin::T_NoteFile file;

    NotebookFixture()
    {
        nodes.SetNodeFactory(orrelin::T_TreeNode::Factory(defaults));
        root = static_cast<orrelin::T_TreeNode*>(nodes.AddChild(nullptr, "root"));
        root->Body = "{\\rtf1 root\\par}";
    }
    // A null parent puts the node directly under root. The body starts as the title plus a line
    // break; the returned node lets a test replace it before Save.
    orrelin::T_TreeNode* Plain(const std::string& title, orrelin::T_TreeNode* parent = nullptr)
    {
        auto* node = static_cast<orrelin::T_TreeNode*>(nodes.AddChild(parent ? parent : root, title));
        node->DocType = orrelin::T_TreeNode::kDocTxt;
        node->Body = title + "\r\n";
        node->KeepIndex = -1;
        return node;
    }
    void Save(const std::string& path)
    {
        root->KeepIndex = -1;
        file.SaveToFile(path, {}, "", "", root);
    }
};

class PageControlFixture : public testing::Test {
protected:
    void SetUp() override
    {
        settings.Load();
        ASSERT_TRUE(QDir(temp.path()).mkpath("run"));
        host.resize(900, 700);
        auto* layout = new QVBoxLayout(&host);
        control = new orrelin::T_PageControl(settings, &host);
        control->TempFolderBase = Path("run");
        control->ProgramPath = "/opt/orrelin/Orrelin";
        layout->addWidget(control);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void TearDown() override
    {
        // The control is a child of host, and deleting it here detaches it, so the host's
        // destructor does not delete it again. If SetUp stopped before creating it, the pointer is
        // still null and the delete does nothing.
        delete control;
        control = nullptr;
    }

    std::string Path(const std::string& name) const { return temp.filePath(QString::fromStdString(name)).toStdString(); }
    // A notebook "name" holding the nodes root( A B( B1 ) C ), titled after `tag` + title.
    std::string WriteBook(const std::string& name, const std::string& tag = "")
    {
        NotebookFixture book;
        book.Plain(tag + "A");
        // The inner call runs first, so B is already under root when B1 is added beneath it.
        book.Plain(tag + "B1", book.Plain(tag + "B"));
        book.Plain(tag + "C");
        book.Save(Path(name));
        return Path(name);
    }
    void Settle() { testsupport::SettleWidgets(clock); }

    orrelin::TfraPage& Page(int index) { return *control->GetPage(index); }
    // Each page's file name without its folder, or "#n" for untitled page n, in tab order.
    std::vector<std::string> TabNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < control->PageCount(); ++i) {
            const orrelin::TfraPage& page = Page(i);
            // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole name is
            // kept; "/tmp/x/named.qon" gives "named.qon".
            names.push_back(page.FileName.empty() ? "#" + std::to_string(page.UntitledNumber)
                                                  : page.FileName.substr(page.FileName.rfind('/') + 1));
        }
        return names;
    }
    std::string ActiveName()
    {
        const int index = control->GetActivePageIndex();
        // With no active page the result is "-"; an index past the last tab makes at() throw.
        return index < 0 ? "-" : TabNames().at(static_cast<size_t>(index));
    }
    // The node of each node tab of `page` ("-" for none), "#" after a locked one.
    static std::vector<std::string> TabNodes(orrelin::TfraPage& page)
    {
        std::vector<std::string> titles;
        for (int i = 0; i < page.Notes()->PageCount(); ++i) {
            orrelin::T_NoteSheet* sheet = page.Notes()->GetSheet(i);
            // A locked tab on node A reads "A#", and a locked tab without a node reads "-#".
            titles.push_back((sheet->Node() ? sheet->Node()->Text() : "-") + (sheet->Locked() ? "#" : ""));
        }
        return titles;
    }
    // Returns the first node in tree order whose text matches exactly, so a repeated title finds
    // only the earliest; null when none matches.
    static orrelin::T_TreeNode* FindTitle(orrelin::TfraPage& page, const std::string& title)
    {
        for (vcl::TTreeNode* n = page.Tree()->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == title)
                return orrelin::T_TreeViewEx::AsNode(n);
        return nullptr;
    }

    win::TFakeClock clock;
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    // Members are destroyed in reverse order, so this scope outlives host but ends before the
    // screen it refers to.
    vcl::TScreenScope screenScope{screen};
    QTemporaryDir temp;
    orrelin::T_IniFile settings{nullptr, ""};
    QWidget host;
    orrelin::T_PageControl* control = nullptr;
};

} // namespace testsupport

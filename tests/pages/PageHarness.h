#pragma once
// A real notebook page alone in the tab sheet of a tab control, shown offscreen, with a tree
// filled directly; and a dump of a tree's shape for tests that compare whole trees.

#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/vcl/ui/PageControl.h"
#include "storage/ui/TreeViewEx.h"

#include <QTest>
#include <QVBoxLayout>

#include <map>
#include <memory>
#include <string>

namespace testsupport {

// "ルート(A(A1 A2) B)": a node's title, then its children in brackets.
inline std::string TreeShape(const vcl::TTreeNode* node)
{
    std::string s = node->Text();
    if (node->HasChildren()) {
        s += "(";
        for (int i = 0; i < node->Count(); ++i)
            s += (i ? " " : "") + TreeShape(node->Item(i));
        s += ")";
    }
    return s;
}

inline std::string TreeShape(const orrelin::T_TreeViewEx& tree)
{
    return tree.Items().GetFirstNode() ? TreeShape(tree.Items().GetFirstNode()) : std::string();
}

class PageHarness {
public:
    // The root is titled `root`; nodes are added with Add.
    PageHarness(orrelin::T_IniFile& settings, const std::string& tempFolder, const std::string& root = "R")
    {
        tabs.resize(800, 600);
        sheet = new vcl::TTabSheet;
        sheet->SetPageControl(&tabs);
        page = new orrelin::TfraPage(settings, sheet);
        (new QVBoxLayout(sheet))->addWidget(page);
        page->SetTempFolder(tempFolder);
        tabs.show();
        (void)QTest::qWaitForWindowExposed(&tabs);
        Tree().ResetRoot(root);
        n[root] = Node(Tree().Items().GetFirstNode());
    }

    // A plain-text node (rich text with `docType` 0) under `parent`; its body defaults to its
    // title and a line break.
    orrelin::T_TreeNode* Add(const std::string& title, const std::string& parent,
                             uint8_t docType = orrelin::T_TreeNode::kDocTxt, const std::string* body = nullptr)
    {
        auto* node = Node(Tree().Items().AddChild(n.at(parent), title));
        node->DocType = docType;
        node->Body = body ? *body : title + "\r\n";
        return n[title] = node;
    }

    // The page closed: its tree and nodes are gone.
    void Close()
    {
        delete page;
        page = nullptr;
    }

    orrelin::T_TreeViewEx& Tree() { return *page->Tree(); }
    orrelin::T_NoteControl& Notes() { return *page->Notes(); }
    orrelin::T_NoteSheet* Active() { return Notes().GetActiveSheet(); }
    static orrelin::T_TreeNode* Node(vcl::TTreeNode* node) { return orrelin::T_TreeViewEx::AsNode(node); }
    std::string Shape() { return TreeShape(Tree()); }

    vcl::TPageControl tabs;
    vcl::TTabSheet* sheet = nullptr;
    orrelin::TfraPage* page = nullptr;
    std::map<std::string, orrelin::T_TreeNode*> n;
};

} // namespace testsupport

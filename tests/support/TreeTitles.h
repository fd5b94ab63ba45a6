#pragma once
// Finding a node of a notebook's tree view by its title, as a test names the nodes it built.

#include "storage/ui/TreeViewEx.h"

#include <string>

namespace testsupport {

// The first node in tree order with the title `title`; null when there is none.
inline orrelin::T_TreeNode* FindTitle(const orrelin::T_TreeViewEx& tree, const std::string& title)
{
    for (vcl::TTreeNode* n = tree.Items().GetFirstNode(); n; n = n->GetNext())
        if (n->Text() == title)
            return orrelin::T_TreeViewEx::AsNode(n);
    return nullptr;
}

} // namespace testsupport

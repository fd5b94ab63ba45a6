/*
 * Counts, collects and searches tree nodes by extension and picks an editor definition for one.
 * The functions keep no state and change no node; what they return points into the caller's tree
 * and is good only while those nodes live. SameExt is the one comparison behind counting,
 * collecting and searching, so a change there alters all three.
 */
#include "pages/TextExtensions.h"

#include "editors/EditorExData.h"
#include "platform/vcl/SysUtils.h"

#include <algorithm>

namespace orrelin {

bool SameExt(std::string_view a, std::string_view b)
{
    return vcl::SameText(a, b);
}

T_TreeNode* AsTextNode(vcl::TTreeNode* node)
{
    auto* textNode = static_cast<T_TreeNode*>(node);
    return textNode && textNode->DocType == T_TreeNode::kDocTxt ? textNode : nullptr;
}

// Nodes with "txt", "md" and "TXT" in tree order give {"md", 1} and {"txt", 2}.
std::vector<R_ExtCount> CollectTextExtensions(const vcl::TTreeNodes& nodes)
{
    std::vector<R_ExtCount> counts;
    for (vcl::TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        const T_TreeNode* textNode = AsTextNode(node);
        if (!textNode)
            continue;
        auto found = std::find_if(counts.begin(), counts.end(),
                                  [&](const R_ExtCount& entry) { return SameExt(entry.Ext, textNode->Ext); });
        if (found == counts.end())
            counts.push_back({textNode->Ext, 1});
        else
            ++found->Count;
    }
    std::stable_sort(counts.begin(), counts.end(),
                     [](const R_ExtCount& a, const R_ExtCount& b) { return vcl::CompareText(a.Ext, b.Ext) < 0; });
    return counts;
}

std::vector<T_TreeNode*> NodesWithExt(const vcl::TTreeNodes& nodes, std::string_view ext)
{
    std::vector<T_TreeNode*> found;
    for (vcl::TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        auto* treeNode = static_cast<T_TreeNode*>(node);
        if (SameExt(treeNode->Ext, ext))
            found.push_back(treeNode);
    }
    return found;
}

T_TreeNode* FindTextNodeByExt(const vcl::TTreeNodes& nodes, const vcl::TTreeNode* from, std::string_view ext,
                              int direction)
{
    // One pass in tree order; looking a node up by its absolute index walks the tree each time.
    std::vector<vcl::TTreeNode*> order;
    order.reserve(static_cast<size_t>(nodes.Count()));
    // Stays -1 when `from` is null or not among `nodes`; both count as no start.
    int fromIndex = -1;
    for (vcl::TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext()) {
        if (node == from)
            fromIndex = static_cast<int>(order.size());
        order.push_back(node);
    }
    const int count = static_cast<int>(order.size());
    if (count == 0)
        return nullptr;
    const int step = direction >= 0 ? 1 : -1;
    // Without a start the walk begins one step before the first node looked at.
    int index = fromIndex >= 0 ? fromIndex : (step > 0 ? count - 1 : 0);
    for (int i = 0; i < count; ++i) {
        // Adding `count` keeps the remainder from going negative: of 5 nodes, index 0 going back
        // gives (0 - 1 + 5) % 5 = 4, and index 4 going on gives 0.
        index = (index + step + count) % count;
        T_TreeNode* node = AsTextNode(order[static_cast<size_t>(index)]);
        if (node && SameExt(node->Ext, ext))
            return node;
    }
    return nullptr;
}

int ChooseEditorDefinition(const T_PropList& list, bool textNode, std::string_view ext)
{
    if (!textNode)
        return 0;
    // The masks are matched against a file name, so "txt" is passed as ".txt".
    return list.IndexForEditor("." + std::string(ext));
}

} // namespace orrelin

#pragma once
// The rules of the notebook's node tree that need no window: lookup by title or path, the moves
// of a selection, the icon filter, the colours of a title, and copying nodes. The tree view
// (storage/ui/TreeViewEx.h) applies them to its nodes.

#include "platform/vcl/Graphics.h"
#include "platform/vcl/TreeNodes.h"
#include "storage/TreeNode.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// By title (ignoring case) from `start` to the end in tree order, then from the first node up to
// `start`; with `byPath` and no such title, by the end of the node's path ("b/c", "/ルート/b";
// "\" counts as "/"), first below `start` (paths from it), then below the first root node.
vcl::TTreeNode* FindNode(const vcl::TTreeNodes& nodes, std::string_view name, vcl::TTreeNode* start, bool byPath);

// Moves one node as MoveNode does.
using T_NodeMover = std::function<void(vcl::TTreeNode* node, vcl::TTreeNode* target, vcl::TNodeAttachMode mode)>;
// `list` holds siblings in sibling order. Each answers whether anything moved.
bool MoveNodesDown(const std::vector<vcl::TTreeNode*>& list, const T_NodeMover& move);
bool MoveNodesUp(const std::vector<vcl::TTreeNode*>& list, const T_NodeMover& move);
bool MoveNodesLevelDown(const std::vector<vcl::TTreeNode*>& list, const T_NodeMover& move);
// The list ends up right after the parent of `current`, in order; nothing below level 2.
bool MoveNodesLevelUp(const std::vector<vcl::TTreeNode*>& list, vcl::TTreeNode* current, const T_NodeMover& move);
// Drop position 0 before `target`, 1 its first children, 2 right after it.
void DropNodes(const std::vector<vcl::TTreeNode*>& list, vcl::TTreeNode* target, uint8_t position, const T_NodeMover& move);

// The icon filter. Count mode: FilterCount = the children that match, FilterFlag = a match two or
// more levels below. Flag mode: FilterCount = 0, FilterFlag = a match anywhere below. Filter -1:
// 0 and false.
bool IconMatches(const vcl::TTreeNode* node, int filter);
void RecountIconFilter(vcl::TTreeNodes& nodes, int filter, bool countMode);
// A node about to collapse: from the stored values of collapsed nodes below it, walking into
// expanded ones.
void RecountCollapsing(T_TreeNode& node, int filter, bool countMode);
// `node` started or stopped matching: its parent's count and the flags above it.
void UpdateIconFilterAncestors(T_TreeNode& node, int filter, bool countMode);
// "(n)", "(n+)", "(+)" or nothing, for a collapsed node with children.
std::string IconFilterMarker(const T_TreeNode& node, int filter);

struct T_ItemColors {
    vcl::TColor Text;
    vcl::TColor Back;
};
// Text and background of a node's title by its font colour and selection state; window-text
// becomes `treeForeColor`.
T_ItemColors NodeItemColors(vcl::TColor fontColor, bool selected, bool focused, vcl::TColor treeColor,
                            vcl::TColor inactiveSelectionColor, vcl::TColor treeForeColor);
// Copies `source` (with `withChildren` its subtree as it was before the copy began) with its
// title: mode 0 before `target`, 1 after it, 2 its first child, 3 its last child; nullptr for
// another mode. `copyAttachments` is called for every copied node that has attachments.
T_TreeNode* CopyNodeTo(T_TreeNode& target, T_TreeNode& source, uint8_t mode, bool withChildren,
                       const std::function<void(T_TreeNode& source, T_TreeNode& copy)>& copyAttachments);

} // namespace orrelin

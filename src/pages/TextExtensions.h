#pragma once
// The rules behind the commands on plain-text extensions and on the editor definitions, as pure
// functions over a notebook's nodes: counting the extensions in use, finding the next node with
// an extension, and choosing the definition the editor settings dialog opens on.
//
// Extensions are compared ignoring the case of ASCII letters, as the file masks of the editor
// definitions match them.

#include "platform/vcl/TreeNodes.h"
#include "storage/TreeNode.h"

#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

class T_PropList;

// One text extension in use and the number of plain-text nodes that have it.
struct R_ExtCount {
    std::string Ext;  // as the first node in tree order spells it
    int Count = 0;

    friend bool operator==(const R_ExtCount&, const R_ExtCount&) = default;
};

bool SameExt(std::string_view a, std::string_view b);

// The plain-text node behind a tree node, or nullptr for a rich-text node or none.
T_TreeNode* AsTextNode(vcl::TTreeNode* node);

// The extensions of every plain-text node of `nodes`, one entry per extension ignoring case,
// sorted ignoring case; the empty extension counts as one too.
std::vector<R_ExtCount> CollectTextExtensions(const vcl::TTreeNodes& nodes);

// Every node of `nodes` (either kind) whose extension equals `ext` ignoring case, in tree order.
std::vector<T_TreeNode*> NodesWithExt(const vcl::TTreeNodes& nodes, std::string_view ext);

// The first plain-text node with extension `ext` after `from` in tree order (before it for a
// negative `direction`), wrapping around the whole tree once, so that `from` itself is the last
// one looked at; without `from` the walk starts at the first (last) node. nullptr when none.
T_TreeNode* FindTextNodeByExt(const vcl::TTreeNodes& nodes, const vcl::TTreeNode* from, std::string_view ext,
                              int direction);

// The editor definition the editor settings dialog preselects: for a plain-text node with
// extension `ext` (`textNode` true), the first definition from index 1 on whose file masks match
// "." + ext; otherwise, or when none matches, the standard definition 0.
int ChooseEditorDefinition(const T_PropList& list, bool textNode, std::string_view ext);

} // namespace orrelin

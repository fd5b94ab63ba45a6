#pragma once
// The rules of the main window's Mark and Node commands that need no widget: collapsing and
// expanding one level below a node, the node-path link text, and when each command is enabled.

#include <string>

namespace vcl {
class TTreeNode;
}

namespace orrelin {

// Collapses the deepest expanded level below `node` (following expanded nodes with children), or
// `node` itself when no child with children is expanded. Nothing while `node` is collapsed.
void CollapseOneLevel(vcl::TTreeNode& node);

// A collapsed `node` is expanded with its children collapsed. An expanded one expands its
// collapsed nodes with children down to the level that its search finds (see the definition),
// each with its own children collapsed; nothing when every node with children is expanded.
void ExpandOneLevel(vcl::TTreeNode& node);

// The link to `node` by its path, "<node:/A/T>" for a node T under a top-level node A (the root
// itself: "<node://root>"); with a non-empty `fileName` the notebook's file name (every "\" made
// "/") and "?" come before the path.
std::string NodePathLink(const vcl::TTreeNode& node, const std::string& fileName);

// What the Node commands are enabled by.
struct R_NodeFacts {
    const vcl::TTreeNode* Current = nullptr;  // the tree's current node; nullptr without one or a page
    bool ReadOnlyPage = false;
    int SelectionCount = 1;
    bool SheetActive = false;               // a node tab is active
    bool SheetLockedForAttachment = false;  // ... and is locked for attachment editing
    bool SaveKeepNode = false;              // eSYS_SAVEKEEPNODE
    int NodeCount = 0;                      // nodes in the tree
};
bool NodeCommandEnabled(int ordinal, const R_NodeFacts& facts);

// What the Mark commands are enabled by.
struct R_MarkFacts {
    bool PageOpen = false;
    bool SheetShowsPlain = false;    // a node tab is active and shows plain text
    bool EditorHasRowMarks = false;  // ... and its editor has a row mark
};
bool MarkCommandEnabled(int ordinal, const R_MarkFacts& facts);

} // namespace orrelin

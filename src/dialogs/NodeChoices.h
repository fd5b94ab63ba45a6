#pragma once
// What the node dialogs may offer, decided without a widget: the item a stored paste position
// selects, whether and how a node can be split, which neighbours can be joined into a node, and
// which notebooks and node tabs can receive attachments.

#include "storage/TreeNode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orrelin {

// Where pasted or dropped nodes go, relative to the target node; the paste dialog's items in order.
enum : int { kPasteBefore = 0, kPasteAfter = 1, kPasteFirstChild = 2, kPasteLastChild = 3 };

// The item a stored paste position selects: its low 7 bits, a value beyond the last item
// selecting the last one (the radio group has no "none").
int PastePositionItem(uint8_t value);

// A node is split at the caret only when text follows the caret.
bool CanSplitAt(int selStart, int textLength);

// The split dialog's radio buttons for a node: the root has no siblings, so it splits into a
// child only.
struct R_SplitChoices {
    bool BrotherEnabled = true;
    bool Child = false;  // the child button starts selected

    friend bool operator==(const R_SplitChoices&, const R_SplitChoices&) = default;
};
R_SplitChoices SplitChoices(const T_TreeNode& node);

// The neighbours that can be joined into a node: the next sibling (not for the root, nor for a
// last child) and the first child, each only when it is editable, has no children and, for a
// plain-text node, is plain text too. Error is the message that says why none is left (empty
// when one is).
struct R_ConcatCandidates {
    T_TreeNode* Brother = nullptr;
    T_TreeNode* Child = nullptr;
    std::string Error;
};
R_ConcatCandidates ConcatCandidates(const T_TreeNode& node);

// The open notebooks as the attachment move dialog shows them: per notebook tab its file name,
// whether it is read-only, and its node tabs (caption and node) in tab order.
struct R_AttachMoveTab {
    std::string Caption;
    T_TreeNode* Node = nullptr;
};
struct R_AttachMoveFile {
    std::string FileName;
    bool ReadOnly = false;
    std::vector<R_AttachMoveTab> Tabs;
};
using T_AttachMoveFiles = std::vector<R_AttachMoveFile>;

// With one notebook open that shows one node tab there is nowhere to move to: the tree is hidden.
bool AttachMoveTreeHidden(const T_AttachMoveFiles& files);

// An item of the dialog's tree: a notebook (Tab -1) or one of its node tabs.
struct R_AttachMovePick {
    int File = -1;
    int Tab = -1;
};
struct R_AttachMoveButtons {
    bool Move = false;
    bool Copy = false;

    friend bool operator==(const R_AttachMoveButtons&, const R_AttachMoveButtons&) = default;
};
// The buttons for the item selected (none: nothing selected): only a node tab of a notebook that
// is not read-only, other than the source node's, receives attachments; moving takes them from
// the source notebook as well, so it needs that one writable (`moveAllowed`).
R_AttachMoveButtons AttachMoveButtons(const T_AttachMoveFiles& files, const std::optional<R_AttachMovePick>& selected,
                                      const T_TreeNode* sourceNode, bool moveAllowed);

} // namespace orrelin

#pragma once
// What the node routines of the macro host share: the active notebook and node as a handler
// reaches them, node numbers taken from arguments, and the steps that change a node through its
// notebook (MacroNodes.cpp registers the rows, MacroNodesEdit.cpp holds the structural changes).

#include "app/macro/Macro.h"

#include <cstdint>
#include <string>

namespace orrelin {

class T_TreeNode;

// Icon numbers of the node images: image index mod 12 -> icon number (-1 for the two folder
// images), and icon number 0..9 -> offset inside a set of twelve images.
int MacroIconNumberOf(int imageIndex);
int MacroIconOffsetOf(int iconNumber);

// The active notebook, its tree and the selected node; raise EMacroArgument when there is none.
TfraPage& MacroPage(T_MacroCall& call);
T_TreeViewEx& MacroTree(T_MacroCall& call);
T_TreeNode* MacroSelected(T_MacroCall& call);
// The node whose number is argument `argument` of the call.
T_TreeNode* MacroNodeArg(T_MacroCall& call, int argument = 0);

// Marks the active notebook modified.
void MacroMarkModified(T_MacroCall& call);

// Structural changes (MacroNodesEdit.cpp).
void MacroAddNode(T_MacroCall& call, bool child);
void MacroDeleteNode(T_MacroCall& call);
void MacroCopyNodes(T_MacroCall& call, bool cut);
void MacroPasteNodes(T_MacroCall& call);
void MacroSortNode(T_MacroCall& call);
// Sets a plain-text node's extension as the file-tab control's extension command does.
void MacroSetNodeExt(T_MacroCall& call, T_TreeNode* node, const std::string& ext);

} // namespace orrelin

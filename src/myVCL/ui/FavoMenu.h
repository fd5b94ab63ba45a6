#pragma once
// Menus and lists built from the favourites.

#include "myVCL/Favo.h"

class QListWidget;
class QMenu;

namespace orrelin {

// Replaces the sub-items of `item` after its last separator (all of them without one) with the
// favourites of `folder` (nullptr: the whole tree): folders as sub-menus, documents as actions
// kept in the tree's Actions() that call `onExecute`.
void BuildActionMenu(T_FavoTree& tree, QMenu* item, const T_FavoNode* folder, const T_FavoTree::TExecute& onExecute);
// The same for a plain menu: the documents' actions belong to the menu.
void BuildMenu(const T_FavoTree& tree, QMenu* item, const T_FavoNode* folder, const T_FavoTree::TExecute& onClick);

// Lists the documents of the input-support folder (title; Qt::UserRole = index within that
// folder), selects the first and returns the count.
int FillInputSupportList(const T_FavoTreeEx& tree, QListWidget* listBox);

} // namespace orrelin

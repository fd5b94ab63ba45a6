#pragma once
// Menus and lists built from the favourites.

#include "myVCL/Favo.h"
#include "platform/vcl/Events.h"

class QListWidget;
class QMenu;

namespace vcl {
class TActionClient;
class TActionList;
} // namespace vcl

namespace orrelin {

// Replaces the sub-items of `item` after its last separator (all of them without one) with the
// favourites of `folder` (nullptr: the whole tree): folders as sub-menus, documents as actions
// kept in the tree's Actions() that call `onExecute`.
void BuildActionMenu(T_FavoTree& tree, QMenu* item, const T_FavoNode* folder, const T_FavoTree::TExecute& onExecute);
// The same for an item of an action bar, whose sub-items are only added to: folders become
// sub-items titled as the folder, documents sub-items bound to new actions of `actions` (the title
// as caption, the file name as hint) that call `onExecute` with the action.
void BuildActionMenu(const T_FavoTree& tree, vcl::TActionClient& item, const T_FavoNode* folder,
                     vcl::TActionList& actions, const vcl::TNotifyEvent& onExecute);
// The same for a plain menu: the documents' actions belong to the menu.
void BuildMenu(const T_FavoTree& tree, QMenu* item, const T_FavoNode* folder, const T_FavoTree::TExecute& onClick);

// Lists the documents of the input-support folder (title; Qt::UserRole = index within that
// folder), selects the first and returns the count.
int FillInputSupportList(const T_FavoTreeEx& tree, QListWidget* listBox);

} // namespace orrelin

#pragma once
// The favourites as the favourites dialogs show them: a root "お気に入り" with the folder images
// and the favourites' nodes below it, the root selected and open.

namespace vcl {
class TTreeNode;
class TTreeView;
} // namespace vcl

namespace orrelin {

class T_FavoTree;

// Fills `view` from `tree` (folders only, or folders and documents) and returns the root. The
// view's nodes point into `tree`, which must outlive them.
vcl::TTreeNode* ShowFavoTree(vcl::TTreeView& view, T_FavoTree& tree, bool foldersOnly);

} // namespace orrelin

#include "dialogs/FavoView.h"

#include "myVCL/Favo.h"
#include "platform/vcl/ui/TreeView.h"
#include "platform/win/Codepage932.h"

namespace orrelin {

using namespace win::literals;

vcl::TTreeNode* ShowFavoTree(vcl::TTreeView& view, T_FavoTree& tree, bool foldersOnly)
{
    vcl::TTreeNodes& items = view.Items();
    items.Clear();
    // The view only draws the images; the favourites' list is never changed through it.
    view.SetImages(const_cast<vcl::TCustomImageList*>(tree.Images()));
    items.BeginUpdate();
    vcl::TTreeNode* root = items.AddChild(nullptr, "お気に入り"_sj);
    root->SetImageIndex(tree.GetImageIndex(T_FavoTree::ikFolder));
    root->SetSelectedIndex(tree.GetImageIndex(T_FavoTree::ikOpenFolder));
    tree.FillTreeNode(root, foldersOnly);
    items.EndUpdate();
    view.SetSelected(root);
    root->SetExpanded(true);
    return root;
}

} // namespace orrelin

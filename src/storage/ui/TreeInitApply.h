#pragma once
// Applies the node tree's view settings (T_TreeInit, from the settings file) to a tree.

#include "myVCL/Types.h"

namespace vcl {
class TTreeView;
}

namespace orrelin {

// The font (name and size; Qt chooses glyphs by the text, so the charset has no part here) of
// `settings` on any tree, inside an update bracket of its nodes. With T_TreeInit settings on a
// node tree (T_TreeViewEx) also the background of a selection without the focus and the colour
// of the insert mark. Icon size and visibility belong to the notebook page.
void ApplyToTree(const T_FontData& settings, vcl::TTreeView& tree);

} // namespace orrelin

/*
 * Applies view settings in two stages: the font for any tree, then colours, with two dynamic casts
 * deciding whether the second stage runs.
 */
#include "storage/ui/TreeInitApply.h"

#include "platform/vcl/FontFaces.h"
#include "platform/win/Codepage932.h"
#include "storage/ui/TreeViewEx.h"

#include <QFont>

namespace orrelin {

void ApplyToTree(const T_FontData& settings, vcl::TTreeView& tree)
{
    // T_TreeViewEx keeps an update count of its own, so its bracket replaces the plain one.
    auto* node = dynamic_cast<T_TreeViewEx*>(&tree);
    if (node)
        node->BeginUpdate();
    else
        tree.Items().BeginUpdate();
    QFont font = tree.font();
    font.setFamilies(vcl::FontFamilies(settings.FontName));
    // A size of zero or less keeps the tree's present size.
    if (settings.FontSize > 0)
        font.setPointSize(settings.FontSize);
    tree.setFont(font);
    if (node)
        node->EndUpdate();
    else
        tree.Items().EndUpdate();

    const auto* view = dynamic_cast<const T_TreeInit*>(&settings);
    if (!view || !node)
        return;
    node->InactiveSelectionColor = view->InactiveBkColor;
    node->SetInsertMarkColor(view->InsertMarkColor);
    node->viewport()->update();
}

} // namespace orrelin

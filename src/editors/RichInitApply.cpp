#include "editors/RichInitApply.h"

#include "editors/RichEditEx.h"

namespace orrelin {

void ApplyToRich(const T_FontData& settings, richedit::TRichEdit& editor)
{
    // The edit marks are drawn in the editor's font, which they take at every paint.
    editor.SetDefaultFont(settings.FontName, settings.FontSize, settings.FontCharset);
    const auto* rich = dynamic_cast<const T_RichInit*>(&settings);
    auto* node = dynamic_cast<T_RichEditEx*>(&editor);
    if (!rich || !node)
        return;
    node->TabAwareColumn = rich->CaretPosTab;
    node->SetImeColors(rich->ImeColors);
    for (int i = 0; i < T_EditMarks::kCount; ++i) {
        const R_EditMark& mark = rich->EditMarks[static_cast<size_t>(i)];
        T_EditMark& item = node->EditMarks().GetItem(i);
        item.SetColor(mark.Color);
        item.SetEnabled(mark.Visible);
    }
}

} // namespace orrelin

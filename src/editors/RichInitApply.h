#pragma once
// Applies the rich editor's view settings (T_RichInit, from the settings file) to an editor.

#include "myVCL/Types.h"

namespace richedit {
class TRichEdit;
}

namespace orrelin {

// The font (charset, name, size) of `settings` on any rich editor. With T_RichInit settings on a
// node editor (T_RichEditEx) also the caret column's counting of tabs, the IME colours and the
// colour and visibility of the four edit marks.
void ApplyToRich(const T_FontData& settings, richedit::TRichEdit& editor);

} // namespace orrelin

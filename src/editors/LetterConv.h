#pragma once
// Width, case and tab conversion of the selection of a node editor. Each conversion is one batch
// of the editor (editors/TextEditor.h), so one undo takes it back. Afterwards the caret stands
// where the last replacement left it; the selection is not restored.

#include "myVCL/LetterConvText.h"

namespace orrelin {

class T_EditorEx;
class T_RichEditEx;

// The plain-text editor: width, case, or tabs and blanks (from the column where the selection
// starts, with the editor's tab width). A conversion to half width replaces the selection once;
// the others replace character by character. True when the text changed.
bool ConvertEditorLetters(const TLetterConvOptions& options, T_EditorEx& editor);

// The rich-text editor: width and case, character by character so that every character keeps its
// format; the tab conversion (and any other page) does nothing and answers false.
bool ConvertEditLetters(const TLetterConvOptions& options, T_RichEditEx& editor);

} // namespace orrelin

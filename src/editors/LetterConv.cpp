/*
 * Converts the selected text of an editor and puts the result back through the common T_TextEditor
 * interface. ActivePageIndex chooses the conversion: 0 width, 1 case, 2 tabs and blanks, the last
 * for the plain-text editor only. The edits are worked out from a copy of the selection first, and
 * the editor is touched only if there is something to change.
 */
#include "editors/LetterConv.h"

#include "editors/EditorEx.h"
#include "editors/RichEditEx.h"
#include "editors/TextEditor.h"

#include <string>

namespace orrelin {

namespace {

// Ends the batch in its destructor, so an exception during a replacement cannot leave the editor
// in update mode.
class UpdateBatch {
public:
    explicit UpdateBatch(T_TextEditor& editor) : editor_(editor) { editor_.BeginUpdate(); }
    ~UpdateBatch() { editor_.EndUpdate(); }
    UpdateBatch(const UpdateBatch&) = delete;
    UpdateBatch& operator=(const UpdateBatch&) = delete;

private:
    T_TextEditor& editor_;
};

bool ReplaceEach(T_TextEditor& editor, TextPos start, const T_LetterEdits& edits)
{
    if (edits.empty())
        return false;
    UpdateBatch batch(editor);
    // List order matters: each Pos is applied to the text as the preceding replacements left it.
    for (const T_LetterEdit& edit : edits) {
        editor.SetSelection(start + static_cast<TextPos>(edit.Pos), static_cast<TextPos>(edit.Length));
        editor.ReplaceSel(edit.Text);
    }
    return true;
}

bool ReplaceWhole(T_TextEditor& editor, TextPos start, const std::string& before, const std::string& after)
{
    if (after == before)
        return false;
    UpdateBatch batch(editor);
    editor.SetSelection(start, static_cast<TextPos>(before.size()));
    editor.ReplaceSel(after);
    return true;
}

// Width and case, the same for both editors but for the conversion to half width.
bool ConvertWidthOrCase(const TLetterConvOptions& options, T_TextEditor& editor, bool halfWidthWhole)
{
    const TextPos start = editor.SelStart();
    const std::string text = editor.SelText();
    switch (options.ActivePageIndex) {
    case 0:
        if (!options.Zen2Han)
            return ReplaceEach(editor, start, FullWidthEdits(options.ZenHans, text));
        if (halfWidthWhole)
            return ReplaceWhole(editor, start, text, ApplyLetterEdits(text, HalfWidthEdits(options.ZenHans, text)));
        return ReplaceEach(editor, start, HalfWidthEdits(options.ZenHans, text));
    case 1:
        return ReplaceEach(editor, start, LetterCaseEdits(options.Lrg2Sml, options.LrgSmls, text));
    default:
        return false;
    }
}

} // namespace

bool ConvertEditorLetters(const TLetterConvOptions& options, T_EditorEx& editor)
{
    T_TextEditor& text = editor.TextInterface();
    if (options.ActivePageIndex != 2)
        return ConvertWidthOrCase(options, text, true);
    const int tabWidth = editor.Caret().TabSpaceCount;
    const TextPos start = text.SelStart();
    const int line = text.LineOfPos(start);
    // The line's text up to the selection decides where the tab stops fall. With tab width 8, a
    // tab after "abc" spans 5 cells, not 8.
    const std::string before = text.LineText(line).substr(0, static_cast<std::size_t>(start - text.LineStart(line)));
    const int column = CellColumn(before, tabWidth);
    const std::string selected = text.SelText();
    const std::string converted = options.Tab2Spc ? TabsToSpaces(selected, column, tabWidth)
                                                  : SpacesToTabs(selected, column, tabWidth);
    return ReplaceWhole(text, start, selected, converted);
}

bool ConvertEditLetters(const TLetterConvOptions& options, T_RichEditEx& editor)
{
    return ConvertWidthOrCase(options, editor.TextInterface(), false);
}

} // namespace orrelin

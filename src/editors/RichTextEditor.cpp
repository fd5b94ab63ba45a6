#include "editors/RichTextEditor.h"

#include "editors/RichEditEx.h"

#include <algorithm>

namespace orrelin {

QWidget& T_RichTextEditor::Control() { return editor_; }

// The control would move the end of a selection inside a character outwards; positions here stand
// for the start of the character they fall in, as in the plain-text editor.
int T_RichTextEditor::Clamp(TextPos position) const
{
    return editor_.Core().Document().SnapDown(static_cast<int>(std::clamp<TextPos>(position, 0, editor_.GetTextLength())));
}

std::string T_RichTextEditor::Text() const { return editor_.Text(); }

// The control's own text message marks the control modified; a text put in whole is a fresh
// text, as in the plain-text editor.
void T_RichTextEditor::SetText(std::string_view text)
{
    editor_.SetText(text);
    editor_.SetModified(false);
}

TextPos T_RichTextEditor::TextLength() const { return editor_.GetTextLength(); }
TextPos T_RichTextEditor::SelStart() const { return editor_.SelStart(); }
TextPos T_RichTextEditor::SelLength() const { return editor_.SelLength(); }
std::string T_RichTextEditor::SelText() const { return editor_.SelText(); }

void T_RichTextEditor::SetSelection(TextPos start, TextPos length)
{
    const TextPos end = editor_.GetTextLength();
    const TextPos from = std::clamp<TextPos>(start, 0, end);
    editor_.SetSel(Clamp(from), Clamp(from + std::clamp<TextPos>(length, 0, end - from)));
}

void T_RichTextEditor::ReplaceSel(std::string_view text) { editor_.SetSelText(text); }
std::string T_RichTextEditor::CaretWord() const { return editor_.GetCaretWord(); }

TextPos T_RichTextEditor::CaretPos() const { return editor_.Core().Caret(); }
int T_RichTextEditor::CaretLine() const { return editor_.Core().LineFromChar(editor_.Core().Caret()); }

int T_RichTextEditor::CaretColumn() const
{
    const int caret = editor_.Core().Caret();
    const int start = editor_.Core().LineIndex(editor_.Core().LineFromChar(caret));
    const std::string before = editor_.GetTextRange(start, caret);
    return editor_.TabAwareColumn ? CellColumn(before, editor_.TabWidthAtCaret()) : static_cast<int>(before.size());
}

int T_RichTextEditor::LineCount() const { return editor_.Core().GetLineCount(); }
int T_RichTextEditor::LineOfPos(TextPos position) const { return editor_.Core().LineFromChar(Clamp(position)); }

TextPos T_RichTextEditor::LineStart(int line) const
{
    return line >= 0 && line < LineCount() ? editor_.Core().LineIndex(line) : -1;
}

std::string T_RichTextEditor::LineText(int line) const
{
    return line >= 0 && line < LineCount() ? editor_.Core().GetLine(line) : std::string();
}

int T_RichTextEditor::RowCount() const { return editor_.GetLineCount(); }
int T_RichTextEditor::RowOfPos(TextPos position) const { return editor_.LineFromChar(Clamp(position)); }

TextPos T_RichTextEditor::RowStart(int row) const
{
    return row >= 0 && row < RowCount() ? editor_.LineIndex(row) : -1;
}

std::string T_RichTextEditor::RowText(int row) const
{
    return row >= 0 && row < RowCount() ? editor_.GetLine(row) : std::string();
}

int T_RichTextEditor::TopRow() const { return editor_.GetFirstVisibleLine(); }

void T_RichTextEditor::SetTopRow(int row)
{
    row = std::clamp(row, 0, std::max(RowCount() - 1, 0));
    editor_.LineScroll(row - editor_.GetFirstVisibleLine());
}

void T_RichTextEditor::ScrollCaret(T_ScrollMode mode)
{
    if (mode == T_ScrollMode::Centre)
        editor_.CenterCaretLine();
    else
        editor_.ScrollCaret();
}

bool T_RichTextEditor::Modified() const { return editor_.Modified(); }
void T_RichTextEditor::SetModified(bool modified) { editor_.SetModified(modified); }
bool T_RichTextEditor::ReadOnly() const { return editor_.ReadOnly(); }
void T_RichTextEditor::SetReadOnly(bool readOnly) { editor_.SetReadOnly(readOnly); }

void T_RichTextEditor::BeginUpdate() { editor_.LockUpdate(); }
void T_RichTextEditor::EndUpdate() { editor_.UnlockUpdate(); }

void T_RichTextEditor::CopyToClipboard() { editor_.CopyToClipboard(); }
void T_RichTextEditor::CutToClipboard() { editor_.CutToClipboard(); }
void T_RichTextEditor::PasteFromClipboard() { editor_.PasteFromClipboard(); }

} // namespace orrelin

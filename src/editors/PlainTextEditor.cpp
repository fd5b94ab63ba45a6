#include "editors/PlainTextEditor.h"

#include "editors/EditorEx.h"

#include <algorithm>

namespace orrelin {

QWidget& T_PlainTextEditor::Control() { return editor_; }

std::string T_PlainTextEditor::Text() const { return editor_.Text(); }
void T_PlainTextEditor::SetText(std::string_view text) { editor_.SetText(text); }
TextPos T_PlainTextEditor::TextLength() const { return editor_.TextLength(); }
TextPos T_PlainTextEditor::SelStart() const { return editor_.SelStart(); }
TextPos T_PlainTextEditor::SelLength() const { return editor_.SelLength(); }
std::string T_PlainTextEditor::SelText() const { return editor_.SelText(); }

void T_PlainTextEditor::SetSelection(TextPos start, TextPos length)
{
    const TextPos end = editor_.TextLength();
    const TextPos from = std::clamp<TextPos>(start, 0, end);
    editor_.SetSelection(from, std::clamp<TextPos>(length, 0, end - from));
}

void T_PlainTextEditor::ReplaceSel(std::string_view text) { editor_.SetSelText(text); }
std::string T_PlainTextEditor::CaretWord() const { return EditorCaretWord(editor_); }

TextPos T_PlainTextEditor::CaretPos() const { return editor_.CaretPos(); }
int T_PlainTextEditor::CaretLine() const { return editor_.LineOfPos(editor_.CaretPos()); }

// Tab stops count from the start of the logical line, also in wrapped rows.
int T_PlainTextEditor::CaretColumn() const
{
    const TextPos caret = editor_.CaretPos();
    const int line = editor_.LineOfPos(caret);
    const std::string text = editor_.LineText(line);
    const auto length = static_cast<size_t>(std::clamp<TextPos>(caret - editor_.LineStart(line), 0, static_cast<TextPos>(text.size())));
    return CellColumn(std::string_view(text).substr(0, length), editor_.Caret().TabSpaceCount);
}

int T_PlainTextEditor::LineCount() const { return editor_.LineCount(); }
int T_PlainTextEditor::LineOfPos(TextPos position) const { return editor_.LineOfPos(position); }

TextPos T_PlainTextEditor::LineStart(int line) const
{
    return line >= 0 && line < LineCount() ? editor_.LineStart(line) : -1;
}

std::string T_PlainTextEditor::LineText(int line) const { return editor_.LineText(line); }

int T_PlainTextEditor::RowCount() const { return editor_.RowCount(); }
int T_PlainTextEditor::RowOfPos(TextPos position) const { return editor_.RowOfPos(position); }

TextPos T_PlainTextEditor::RowStart(int row) const
{
    return row >= 0 && row < RowCount() ? editor_.RowStart(row) : -1;
}

std::string T_PlainTextEditor::RowText(int row) const { return editor_.RowText(row); }

int T_PlainTextEditor::TopRow() const { return editor_.TopRow(); }
void T_PlainTextEditor::SetTopRow(int row) { editor_.SetTopRow(row); }

void T_PlainTextEditor::ScrollCaret(T_ScrollMode mode)
{
    if (mode == T_ScrollMode::Centre)
        editor_.ShowRow(editor_.Row(), T_eVisibleMode::eVM_FORCE);
    else
        editor_.ScrollCaretIntoView();
}

bool T_PlainTextEditor::Modified() const { return editor_.Modified(); }
void T_PlainTextEditor::SetModified(bool modified) { editor_.SetModified(modified); }
bool T_PlainTextEditor::ReadOnly() const { return editor_.ReadOnly(); }
void T_PlainTextEditor::SetReadOnly(bool readOnly) { editor_.SetReadOnly(readOnly); }

void T_PlainTextEditor::BeginUpdate() { editor_.Lines().BeginUpdate(); }
void T_PlainTextEditor::EndUpdate() { editor_.Lines().EndUpdate(); }

void T_PlainTextEditor::CopyToClipboard() { editor_.CopyToClipboard(); }
void T_PlainTextEditor::CutToClipboard() { editor_.CutToClipboard(); }
void T_PlainTextEditor::PasteFromClipboard() { editor_.PasteFromClipboard(); }

} // namespace orrelin

// The text interface of the plain-text editor. Lines are the editor's logical lines, rows its
// display rows.
#include "editors/EditorEx.h"

#include <algorithm>

namespace orrelin {

namespace {

// Forwards the common text interface to one T_EditorEx and keeps no text or state of its own. It
// holds only a reference, so the editor must outlive it.
class T_PlainTextEditor final : public T_TextEditor {
public:
    explicit T_PlainTextEditor(T_EditorEx& editor) : editor_(editor) {}

    QWidget& Control() override { return editor_; }

    std::string Text() const override { return editor_.Text(); }
    void SetText(std::string_view text) override { editor_.SetText(text); }
    TextPos TextLength() const override { return editor_.TextLength(); }

    TextPos SelStart() const override { return editor_.SelStart(); }
    TextPos SelLength() const override { return editor_.SelLength(); }
    std::string SelText() const override { return editor_.SelText(); }
    // The editor takes positions outside the text as its ends.
    void SetSelection(TextPos start, TextPos length) override { editor_.SetSelection(start, length); }
    void ReplaceSel(std::string_view text) override { editor_.SetSelText(text); }
    void ReplaceRange(TextPos start, TextPos length, std::string_view text) override
    {
        // The editor wants an end position rather than a length. A negative length counts as 0, so
        // start 10 with length -3 becomes the empty range 10 to 10 and the text is inserted there.
        editor_.ReplaceRange(start, start + std::max<TextPos>(length, 0), text);
    }
    std::string CaretWord() const override { return EditorCaretWord(editor_); }

    TextPos CaretPos() const override { return editor_.CaretPos(); }
    int CaretColumn() const override;

    int LineCount() const override { return editor_.LineCount(); }
    int LineOfPos(TextPos position) const override { return editor_.LineOfPos(position); }
    // Answers -1 for a line that does not exist, so callers must test the result before using it
    // as a position; RowStart does the same for rows.
    TextPos LineStart(int line) const override { return line >= 0 && line < LineCount() ? editor_.LineStart(line) : -1; }
    std::string LineText(int line) const override { return editor_.LineText(line); }

    int RowCount() const override { return editor_.RowCount(); }
    int RowOfPos(TextPos position) const override { return editor_.RowOfPos(position); }
    TextPos RowStart(int row) const override { return row >= 0 && row < RowCount() ? editor_.RowStart(row) : -1; }
    std::string RowText(int row) const override { return editor_.RowText(row); }

    int TopRow() const override { return editor_.TopRow(); }
    void SetTopRow(int row) override { editor_.SetTopRow(row); }
    void ScrollCaret(T_ScrollMode mode) override;

    bool Modified() const override { return editor_.Modified(); }
    void SetModified(bool modified) override { editor_.SetModified(modified); }
    bool ReadOnly() const override { return editor_.ReadOnly(); }
    void SetReadOnly(bool readOnly) override { editor_.SetReadOnly(readOnly); }

    // Batches go through the editor's line list, while HoldView and ReleaseView use the separate
    // view update calls. Each begin needs its matching end.
    void BeginUpdate() override { editor_.Lines().BeginUpdate(); }
    void EndUpdate() override { editor_.Lines().EndUpdate(); }
    void HoldView() override { editor_.BeginViewUpdate(); }
    void ReleaseView() override { editor_.EndViewUpdate(); }

    void CopyToClipboard() override { editor_.CopyToClipboard(); }
    void CutToClipboard() override { editor_.CutToClipboard(); }
    void PasteFromClipboard() override { editor_.PasteFromClipboard(); }

private:
    T_EditorEx& editor_;
};

// Tab stops count from the start of the logical line, also in wrapped rows.
int T_PlainTextEditor::CaretColumn() const
{
    const TextPos caret = editor_.CaretPos();
    const int line = editor_.LineOfPos(caret);
    const std::string text = editor_.LineText(line);
    // Keeps the prefix length between 0 and the size of the line's text, so a caret position
    // beyond that text is measured as its end.
    const auto length = static_cast<size_t>(std::clamp<TextPos>(caret - editor_.LineStart(line), 0, static_cast<TextPos>(text.size())));
    // Measures cells, not bytes: with tab width 8, "a", a tab and "b" before the caret are 3 bytes
    // but take up 9 cells.
    return CellColumn(std::string_view(text).substr(0, length), editor_.Caret().TabSpaceCount);
}

void T_PlainTextEditor::ScrollCaret(T_ScrollMode mode)
{
    // Centre passes eVM_FORCE for this one call, whatever visible mode the properties hold. Every
    // other mode leaves the scrolling to the editor's own routine.
    if (mode == T_ScrollMode::Centre)
        editor_.ShowRow(editor_.Row(), T_eVisibleMode::eVM_FORCE);
    else
        editor_.ScrollCaretIntoView();
}

} // namespace

// The caller owns the returned object and has to drop it before `editor` is destroyed. Being
// defined here, it lets the adapter class stay private to this source.
std::unique_ptr<T_TextEditor> T_EditorEx::MakeTextInterface(T_EditorEx& editor)
{
    return std::make_unique<T_PlainTextEditor>(editor);
}

} // namespace orrelin

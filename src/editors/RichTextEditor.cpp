// The text interface of the rich-text node editor. Lines are the control's paragraphs, rows the
// lines it shows (its wrapped lines while word wrap is on).
#include "editors/RichEditEx.h"

#include <algorithm>

namespace orrelin {

namespace {

class T_RichTextEditor final : public T_TextEditor {
public:
    explicit T_RichTextEditor(T_RichEditEx& editor) : editor_(editor) {}

    QWidget& Control() override { return editor_; }

    std::string Text() const override { return editor_.Text(); }
    void SetText(std::string_view text) override;
    TextPos TextLength() const override { return editor_.GetTextLength(); }

    TextPos SelStart() const override { return editor_.SelStart(); }
    TextPos SelLength() const override { return editor_.SelLength(); }
    std::string SelText() const override { return editor_.SelText(); }
    void SetSelection(TextPos start, TextPos length) override
    {
        editor_.SetSel(Clamp(start), Clamp(start + std::max<TextPos>(length, 0)));
    }
    void ReplaceSel(std::string_view text) override { editor_.SetSelText(text); }
    void ReplaceRange(TextPos start, TextPos length, std::string_view text) override
    {
        SetSelection(start, length);
        ReplaceSel(text);
    }
    std::string CaretWord() const override { return editor_.GetCaretWord(); }

    TextPos CaretPos() const override { return editor_.Core().Caret(); }
    int CaretColumn() const override;

    int LineCount() const override { return editor_.Core().GetLineCount(); }
    int LineOfPos(TextPos position) const override { return editor_.Core().LineFromChar(Clamp(position)); }
    TextPos LineStart(int line) const override
    {
        return line >= 0 && line < LineCount() ? editor_.Core().LineIndex(line) : -1;
    }
    std::string LineText(int line) const override
    {
        return line >= 0 && line < LineCount() ? editor_.Core().GetLine(line) : std::string();
    }

    int RowCount() const override { return editor_.GetLineCount(); }
    int RowOfPos(TextPos position) const override { return editor_.LineFromChar(Clamp(position)); }
    TextPos RowStart(int row) const override { return row >= 0 && row < RowCount() ? editor_.LineIndex(row) : -1; }
    std::string RowText(int row) const override
    {
        return row >= 0 && row < RowCount() ? editor_.GetLine(row) : std::string();
    }

    int TopRow() const override { return editor_.GetFirstVisibleLine(); }
    void SetTopRow(int row) override;
    void ScrollCaret(T_ScrollMode mode) override;

    bool Modified() const override { return editor_.Modified(); }
    void SetModified(bool modified) override { editor_.SetModified(modified); }
    bool ReadOnly() const override { return editor_.ReadOnly(); }
    void SetReadOnly(bool readOnly) override { editor_.SetReadOnly(readOnly); }

    void BeginUpdate() override { editor_.BeginBatch(); }
    void EndUpdate() override { editor_.EndBatch(); }
    void HoldView() override { editor_.BeginViewUpdate(); }
    void ReleaseView() override { editor_.EndViewUpdate(); }

    void CopyToClipboard() override { editor_.CopyToClipboard(); }
    void CutToClipboard() override { editor_.CutToClipboard(); }
    void PasteFromClipboard() override { editor_.PasteFromClipboard(); }

private:
    // A position in the text, on the start of a character or a line break. The control would
    // move the end of a selection inside a character outwards; positions here stand for the
    // start of the character they fall in, as in the plain-text editor.
    int Clamp(TextPos position) const
    {
        const auto inText = static_cast<int>(std::clamp<TextPos>(position, 0, editor_.GetTextLength()));
        return editor_.Core().Document().SnapDown(inText);
    }

    T_RichEditEx& editor_;
};

// The control's own text message marks the control modified; a text put in whole is a fresh
// text, as in the plain-text editor.
void T_RichTextEditor::SetText(std::string_view text)
{
    editor_.SetText(text);
    editor_.SetModified(false);
}

int T_RichTextEditor::CaretColumn() const
{
    const int caret = editor_.Core().Caret();
    const int start = editor_.Core().LineIndex(editor_.Core().LineFromChar(caret));
    const std::string before = editor_.GetTextRange(start, caret);
    return editor_.TabAwareColumn ? CellColumn(before, editor_.TabWidthAtCaret()) : static_cast<int>(before.size());
}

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

} // namespace

std::unique_ptr<T_TextEditor> T_RichEditEx::MakeTextInterface(T_RichEditEx& editor)
{
    return std::make_unique<T_RichTextEditor>(editor);
}

} // namespace orrelin

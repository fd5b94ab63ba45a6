#pragma once
// The text interface of the rich-text node editor. Lines are the control's paragraphs, rows the
// lines it shows (its wrapped lines while word wrap is on).

#include "editors/TextEditor.h"

namespace orrelin {

class T_RichEditEx;

class T_RichTextEditor final : public T_TextEditor {
public:
    explicit T_RichTextEditor(T_RichEditEx& editor) : editor_(editor) {}

    QWidget& Control() override;

    std::string Text() const override;
    void SetText(std::string_view text) override;
    TextPos TextLength() const override;

    TextPos SelStart() const override;
    TextPos SelLength() const override;
    std::string SelText() const override;
    void SetSelection(TextPos start, TextPos length) override;
    void ReplaceSel(std::string_view text) override;
    std::string CaretWord() const override;

    TextPos CaretPos() const override;
    int CaretLine() const override;
    int CaretColumn() const override;

    int LineCount() const override;
    int LineOfPos(TextPos position) const override;
    TextPos LineStart(int line) const override;
    std::string LineText(int line) const override;

    int RowCount() const override;
    int RowOfPos(TextPos position) const override;
    TextPos RowStart(int row) const override;
    std::string RowText(int row) const override;

    int TopRow() const override;
    void SetTopRow(int row) override;
    void ScrollCaret(T_ScrollMode mode) override;

    bool Modified() const override;
    void SetModified(bool modified) override;
    bool ReadOnly() const override;
    void SetReadOnly(bool readOnly) override;

    void BeginUpdate() override;
    void EndUpdate() override;

    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;

private:
    // A position in the text, on the start of a character or a line break.
    int Clamp(TextPos position) const;

    T_RichEditEx& editor_;
};

} // namespace orrelin

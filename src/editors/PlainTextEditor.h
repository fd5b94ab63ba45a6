/*
 * Lets code that knows nothing but the T_TextEditor interface work with a T_EditorEx: text,
 * selection, caret, scrolling and clipboard are all reached through one reference held by the
 * adapter. Positions are TextPos values, while lines and rows are two separate numberings. When a
 * long line wraps it takes several rows, so a number from LineOfPos belongs with LineStart and
 * LineText, and one from RowOfPos with RowStart and RowText.
 */
#pragma once
// The text interface of the plain-text editor. Lines are the editor's logical lines, rows its
// display rows.

#include "editors/TextEditor.h"

namespace orrelin {

class T_EditorEx;

class T_PlainTextEditor final : public T_TextEditor {
public:
    explicit T_PlainTextEditor(T_EditorEx& editor) : editor_(editor) {}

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
    // Not owned: the editor must outlive this object, and a reference cannot be pointed at another
    // editor later.
    T_EditorEx& editor_;
};

} // namespace orrelin

#pragma once
// What find and replace, link following and the macro host need of the editor shown in a node
// tab, the same for the rich-text and the plain-text editor.
//
// Positions are byte offsets in the code page 932 text, a line break (CR LF) counting two.
// A position inside a double-byte character or a line break stands for the start of that
// character or break; positions before the text stand for its start, beyond it for its end.
//
// Lines are the logical lines of the text: the text between line breaks. Every position lies on
// one line, so the empty text has one line and a text ending with a line break has an empty
// last line. Rows are the lines as the editor shows them: a line wrapped into several rows while
// the editor wraps, else one row per line.
//
// SetText and ReplaceSel change the text also while the editor is read-only: read-only holds back
// the user (and the user's clipboard commands), and callers decide what the program may change.

#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace orrelin {

using TextPos = int64_t;

// How ScrollCaret brings the caret's row into view.
enum class T_ScrollMode {
    IntoView,  // the editor's own way (the plain-text editor by its VisibleMode)
    Centre,    // the caret's row in the middle of the window, always
};

// The column in character cells after `text`, code page 932 bytes from the start of a line: one
// cell per byte, a tab up to the next multiple of `tabWidth`.
inline int CellColumn(std::string_view text, int tabWidth)
{
    int column = 0;
    for (const char c : text)
        column = c == '\t' && tabWidth > 0 ? (column / tabWidth + 1) * tabWidth : column + 1;
    return column;
}

class T_TextEditor {
public:
    virtual ~T_TextEditor() = default;

    // The editor's control, to focus it or ask whether it shows.
    virtual QWidget& Control() = 0;

    // Text: the whole text with CR LF between lines. SetText replaces it (any of CR, LF and
    // CR LF breaks a line), puts the caret at the start and leaves the editor unmodified.
    virtual std::string Text() const = 0;
    virtual void SetText(std::string_view text) = 0;
    virtual TextPos TextLength() const = 0;

    // Selection. SetSelection selects the bytes from `start` to `start + length` that lie in the
    // text (a length of 0 or less puts the caret at `start`), the caret at its end; ReplaceSel puts `text` in place of the selection (line breaks
    // become CR LF) and the caret behind it, nothing selected.
    virtual TextPos SelStart() const = 0;
    virtual TextPos SelLength() const = 0;
    virtual std::string SelText() const = 0;
    virtual void SetSelection(TextPos start, TextPos length) = 0;
    virtual void ReplaceSel(std::string_view text) = 0;
    // Puts `text` in place of the bytes from `start` to `start + length` as ReplaceSel puts it in
    // place of a selection there, without selecting them or bringing them into view: a
    // replace-all changes hit after hit this way. The selection keeps to the text around it.
    virtual void ReplaceRange(TextPos start, TextPos length, std::string_view text) = 0;
    // The word at the caret by the editor's own character classes; empty where there is none.
    virtual std::string CaretWord() const = 0;

    // Caret: its position, its line, and its column in that line in character cells (half-width
    // 1, full-width 2, a tab up to the next tab stop; the rich-text editor counts bytes while its
    // tab-aware column is off).
    virtual TextPos CaretPos() const = 0;
    int CaretLine() const { return LineOfPos(CaretPos()); }
    virtual int CaretColumn() const = 0;

    // Lines. LineStart is -1 and LineText empty for a line that is not there; LineText has no
    // line break.
    virtual int LineCount() const = 0;
    virtual int LineOfPos(TextPos position) const = 0;
    virtual TextPos LineStart(int line) const = 0;
    virtual std::string LineText(int line) const = 0;

    // Rows, as lines above. A position where a wrapped row ends belongs to the next row.
    virtual int RowCount() const = 0;
    virtual int RowOfPos(TextPos position) const = 0;
    virtual TextPos RowStart(int row) const = 0;
    virtual std::string RowText(int row) const = 0;

    // Scrolling: the first visible row, and the caret brought into view.
    virtual int TopRow() const = 0;
    virtual void SetTopRow(int row) = 0;
    virtual void ScrollCaret(T_ScrollMode mode) = 0;

    virtual bool Modified() const = 0;
    virtual void SetModified(bool modified) = 0;
    virtual bool ReadOnly() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;

    // Changes between BeginUpdate and the matching EndUpdate go in as one batch (a replace-all, a
    // macro); they nest. The rich-text editor holds its change notices back while a batch is open
    // and sends one when the last EndUpdate ends a batch that changed anything; the plain-text
    // editor sends one for each change as it happens. A batch that changes nothing sends none.
    // One undo of the editor takes back the whole batch and nothing before it; one redo puts it
    // back. The rich-text editor's history holds a bounded number of records (two for a replaced
    // selection): a batch with more than fit cannot be undone, and when it ends the history is
    // emptied rather than left to undo part of it.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Between HoldView and the matching ReleaseView the view does not follow the text change by
    // change; ReleaseView shows the text as it then is, laid out once. For a run of many changes
    // (a replace-all). The rich-text editor lays out nothing meanwhile; the plain-text editor
    // takes in together the replacements that go forward within lines, and lays out the rest as
    // they come.
    virtual void HoldView() {}
    virtual void ReleaseView() {}

    // The user's clipboard commands: while read-only, cut and paste change nothing.
    virtual void CopyToClipboard() = 0;
    virtual void CutToClipboard() = 0;
    virtual void PasteFromClipboard() = 0;
};

} // namespace orrelin

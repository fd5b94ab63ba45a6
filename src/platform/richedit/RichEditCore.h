#pragma once
// The rich-edit control without a window: its document, selection, formats, streams, lines
// and notifications, as the editors use them. The widget (TRichEdit) shows one of these and
// feeds it the user's input; hidden editors (export, import) use it directly.
//
// Positions are code page 932 byte offsets, a paragraph break counting two; a line is a
// paragraph (word wrap is the widget's business).
//
// Its own undo holds one unit, the last edit; undoing it turns it into its inverse, so a second
// undo redoes it. Typing at the caret (keys and composed text), and backspaces or forward
// deletes in a row, extend the unit; moving the selection or any other edit starts a new one.
// A history kept elsewhere replaces this undo and empties it after each change it recorded.

#include "platform/richedit/Messages.h"
#include "platform/richedit/RichEditDefs.h"
#include "platform/richedit/RichText.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace richedit {

// What a view of the document is told; positions of the old text in characters as the view
// counts them (a break counting one).
class TRichEditObserver {
public:
    virtual ~TRichEditObserver() = default;
    // Everything changed: the view rebuilds itself from the document.
    virtual void DocumentReset() = 0;
    // The view's characters [oldCharFrom, oldCharTo) are now the document's bytes [from, to).
    virtual void TextReplaced(int from, int to, int oldCharFrom, int oldCharTo) = 0;
    virtual void CharFormatChanged(int from, int to) = 0;
    virtual void ParaFormatChanged(size_t first, size_t last) = 0;
    virtual void SelectionChanged() = 0;
};

// The control's own single-step undo, kept by the core.
namespace detail {

// How an edit joins the unit before it: typing extends a typing unit at its end, a backspace
// a backspace unit at its start, a forward delete a forward-delete unit at its place.
enum class TUndoKind { Typing, Backspace, Delete, Other };
// One reversible change: text steps hold what [from, to) held before (formats included),
// paragraph steps the paragraph formats of `firstPara` onwards.
struct TUndoStep {
    bool paragraphs = false;
    int from = 0;
    int to = 0;
    TPiece piece;
    size_t firstPara = 0;
    std::vector<int> paraFormats;
};
struct TUndoUnit {
    TUndoKind kind = TUndoKind::Other;
    bool open = true;  // later typing or deleting of its kind may extend it
    std::vector<TUndoStep> steps;  // in the order they were made
};

} // namespace detail

class TRichEditCore {
public:
    TRichEditCore();

    void SetObserver(TRichEditObserver* observer) noexcept { observer_ = observer; }
    const TRichText& Document() const noexcept { return doc_; }

    // Text.
    int GetTextLength() const { return doc_.Length(); }
    std::string GetText() const { return doc_.Text(); }
    std::string GetTextRange(int from, int to) const { return doc_.Text(from, to); }
    // WM_SETTEXT: plain text in the default format; the caret goes to the start.
    void SetText(std::string_view text);

    // Selection. SetSel(0, -1) selects everything; a start of -1 removes the selection and
    // keeps the caret; an end below 0 means the end of the text. Positions inside a character
    // or a break move to its edge.
    CHARRANGE GetSel() const;
    int SelStart() const { return GetSel().cpMin; }
    int SelLength() const;
    int Anchor() const noexcept { return anchor_; }
    int Caret() const noexcept { return caret_; }  // the end that moves
    void SetSel(int start, int end);
    void SetSelection(int anchor, int caret);  // the moving end last
    std::string GetSelText() const;

    // EM_REPLACESEL: the selection replaced by plain text in the format of the selection's first
    // character (or the insertion point's); the caret goes behind it. False when refused.
    bool ReplaceSel(std::string_view text, uint32_t msg = EM_REPLACESEL);

    // Character formats: SCF_SELECTION, SCF_ALL, or SCF_DEFAULT (0) for the control's default
    // format. With an empty selection, a change sets the format that the next typed text takes.
    CHARFORMAT GetCharFormat(uint32_t scope) const;
    bool SetCharFormat(uint32_t scope, const CHARFORMAT& format);
    const TCharAttrs& DefaultAttrs() const noexcept { return default_; }
    // Paragraph format of the paragraphs the selection touches.
    PARAFORMAT GetParaFormat() const;
    bool SetParaFormat(const PARAFORMAT& format);

    // EM_STREAMIN: SF_RTF (read as plain text when it is no RTF) or SF_TEXT, into the selection
    // with SFF_SELECTION (the caret goes behind the inserted text), else the whole content (the
    // caret goes to the start). EM_STREAMOUT: the selection or the whole content.
    void StreamIn(uint32_t format, std::string_view data);
    std::string StreamOut(uint32_t format) const;

    // The first `count` lines (all but the last at most) moved out as a document of their own, for
    // a hidden control that puts the beginning of a long text aside; the caret goes to the end
    // and the undo unit is dropped, as after a stream-in of the whole content.
    TRichText TakeFront(size_t count);

    // Lines (paragraphs).
    int GetLineCount() const { return static_cast<int>(doc_.ParagraphCount()); }
    int LineIndex(int line) const;     // -1: the caret's line; -1 when there is no such line
    int LineFromChar(int pos) const;   // -1: the line of the selection start
    int LineLength(int pos) const;     // bytes of the line holding `pos`, without its break
    std::string GetLine(int line) const;

    // What the user does. All are refused (false) while read-only and when protected text
    // would change and the notification refuses. Typed text overwrites in overwrite mode.
    bool TypeText(std::string_view sjis, uint32_t msg = WM_CHAR);
    // The range TypeText would replace: the selection, or in overwrite mode with nothing
    // selected as many characters as are typed, up to the end of the line.
    CHARRANGE TypingRange(std::string_view sjis) const;
    bool Backspace();
    bool DeleteForward();
    // Pasted, dropped or composed text at the selection; RTF with `asRtf`.
    bool InsertUserText(std::string_view data, bool asRtf, uint32_t msg);
    bool DeleteSelection(uint32_t msg);

    bool ReadOnly() const noexcept { return readOnly_; }
    void SetReadOnly(bool value) noexcept { readOnly_ = value; }
    bool Overwrite() const noexcept { return overwrite_; }
    void SetOverwrite(bool value) noexcept { overwrite_ = value; }
    bool Modified() const noexcept { return modified_; }
    void SetModified(bool value) noexcept { modified_ = value; }
    // The control's own undo. Undo (WM_UNDO, EM_UNDO, Ctrl+Z) reverts the unit and keeps its
    // inverse; refused (false) while read-only, without a unit, and when the notification refuses
    // a change of protected text. CanUndo (EM_CANUNDO): a unit is there and the control is not
    // read-only.
    bool Undo(uint32_t msg = WM_UNDO);
    bool CanUndo() const noexcept { return unit_.has_value() && !readOnly_; }
    // Whether the control changed text or character formats since its undo buffer was last
    // emptied (paragraph formats move nothing a history holds). A history kept elsewhere empties
    // the buffer after each change it recorded, so a full buffer tells of a change that bypassed
    // that history. EmptyUndoBuffer (EM_EMPTYUNDOBUFFER) also drops the unit; WM_SETTEXT and a
    // stream-in of the whole content drop the unit too.
    bool UndoBufferEmpty() const noexcept { return !undoBufferFull_; }
    void EmptyUndoBuffer() noexcept
    {
        undoBufferFull_ = false;
        unit_.reset();
    }
    // The edits made between these calls are one unit (a drag that moves text: the removal at
    // the source and the insertion at the drop). They nest.
    void BeginUndoGroup() noexcept;
    void EndUndoGroup() noexcept;
    // Counts the changes of the text; tells a caller whether an operation changed anything.
    unsigned EditCount() const noexcept { return editCount_; }
    uint32_t EventMask() const noexcept { return eventMask_; }
    uint32_t SetEventMask(uint32_t mask) noexcept;  // returns the old mask

    // EN_CHANGE and EN_SELCHANGE, each only while its bit is in the event mask.
    std::function<void()> OnChange;
    std::function<void()> OnSelectionChange;
    // EN_PROTECTED (while ENM_PROTECTED is in the mask): true allows the change. Without a
    // handler the change is allowed, as by a parent that does not answer.
    std::function<bool(const ENPROTECTED&)> OnProtected;

private:
    using TUndoKind = detail::TUndoKind;
    using TUndoStep = detail::TUndoStep;
    using TUndoUnit = detail::TUndoUnit;

    int InsertFormat(int from, int to);
    CHARRANGE OverwriteRange(const std::string& sanitized) const;
    bool Allowed(uint32_t msg, int from, int to, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Replaces [from, to) and puts the caret behind the new text; the old content goes to the
    // undo unit.
    void Edit(int from, int to, TPiece piece, bool pieceParaFormats, TUndoKind kind = TUndoKind::Other);
    bool DeleteRange(uint32_t msg, TUndoKind kind);
    // Keeps `old`, what [from, to) held before it became [from, end), as the undo unit or as
    // part of it.
    void RecordText(TUndoKind kind, int from, int to, int end, TPiece old);
    void RecordStep(TUndoKind kind, TUndoStep step);
    // Applies a step and returns its inverse.
    TUndoStep Revert(TUndoStep& step);
    // Puts in a new document; a unit keeps its formats.
    void ReplaceDocument(TRichText doc);
    void SelectionMoved();
    void Changed();
    // After the whole document was replaced or its front taken: no undo, the caret at `caret`,
    // the observer told of a new document.
    void DocumentReplaced(int caret);
    void ParagraphRange(size_t& first, size_t& last) const;

    TRichText doc_;
    TCharAttrs default_;
    int anchor_ = 0;
    int caret_ = 0;
    std::optional<int> pendingFormat_;
    CHARRANGE notifiedSel_;
    bool readOnly_ = false;
    bool overwrite_ = false;
    bool modified_ = false;
    bool undoBufferFull_ = false;
    std::optional<TUndoUnit> unit_;
    int groupDepth_ = 0;
    bool groupStarted_ = false;
    unsigned editCount_ = 0;
    uint32_t eventMask_ = ENM_CHANGE | ENM_SELCHANGE | ENM_PROTECTED;
    TRichEditObserver* observer_ = nullptr;
};

// The control's default format: "ＭＳ ゴシック" 9 pt, character set 128, automatic colour.
TCharAttrs DefaultCharAttrs();

} // namespace richedit

#pragma once
// The rich-edit control with its window: a QTextEdit that shows a TRichEditCore and feeds it
// what the user does. The core holds the text; the view only mirrors it, so every change,
// whoever makes it, passes the core's rules (code page 932 only, protected text, read-only).
//
// As the control the program was written against, it is driven by messages: keys, characters,
// IME composition, focus, cut, copy, paste, text and format changes go through WindowProc,
// which a component may replace to watch or consume them (it passes the rest to the procedure it
// replaced, ending in DefaultWndProc). Positions are code page 932 byte offsets with a
// paragraph break counting two; points are in the viewport's coordinates.

#include "platform/richedit/Messages.h"
#include "platform/richedit/RichEditCore.h"
#include "platform/richedit/RichEditDefs.h"

#include <QRectF>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QDropEvent;
class QMimeData;
class QPainter;
class QTextBlock;
class QTextBlockFormat;
class QTextCursor;
class QTextDocument;

namespace richedit {

// The clipboard and drag format of RTF.
inline constexpr const char* kRtfMimeType = "text/rtf";
// What a paste into the control reads of the clipboard: RTF, else text, else the text of HTML.
QStringList RichPasteTypes();

using TWndMethod = std::function<void(TMessage&)>;

class TRichEdit : public QTextEdit, private TRichEditObserver {
    Q_OBJECT

public:
    explicit TRichEdit(QWidget* parent = nullptr);
    ~TRichEdit() override;

    TRichEditCore& Core() noexcept { return core_; }
    const TRichEditCore& Core() const noexcept { return core_; }

    // The window procedure: starts as DefaultWndProc; replace it to hook the control.
    TWndMethod WindowProc;
    // Sends a message through WindowProc and returns its result.
    intptr_t Dispatch(TMessage& message);
    // A request, sent as its message.
    intptr_t Send(TEditRequest request);
    // A message named by its numbers (translated into its request, see Messages.h); one that
    // needs data raises std::logic_error.
    intptr_t Perform(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Queues a message for WindowProc, after the events being handled now. A message that needs
    // data raises std::logic_error here, at once.
    void PostMessage(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    // What the control does with a message itself.
    virtual void DefaultWndProc(TMessage& message);

    // Text. SetText and SetSelText go through WM_SETTEXT and EM_REPLACESEL.
    std::string Text() const { return core_.GetText(); }
    void SetText(std::string_view text);
    int GetTextLength() const { return core_.GetTextLength(); }
    std::string GetTextRange(int from, int to) const { return core_.GetTextRange(from, to); }
    void Clear();

    // Selection.
    CHARRANGE GetSel() const { return core_.GetSel(); }
    void SetSel(int start, int end) { core_.SetSel(start, end); }
    int SelStart() const { return core_.SelStart(); }
    void SetSelStart(int pos) { core_.SetSel(pos, pos); }
    int SelLength() const { return core_.SelLength(); }
    void SetSelLength(int length);
    std::string SelText() const { return core_.GetSelText(); }
    void SetSelText(std::string_view text);
    void SelectAll() { core_.SetSel(0, -1); }

    // Clipboard and undo, through their messages.
    void CutToClipboard() { Perform(WM_CUT); }
    void CopyToClipboard() { Perform(WM_COPY); }
    void PasteFromClipboard() { Perform(WM_PASTE); }
    void ClearSelection() { Perform(WM_CLEAR); }
    void Undo() { Perform(WM_UNDO); }
    bool CanUndo() { return Perform(EM_CANUNDO) != 0; }

    // Formats; changes go through EM_SETCHARFORMAT and EM_SETPARAFORMAT.
    CHARFORMAT GetCharFormat(uint32_t scope = SCF_SELECTION) const { return core_.GetCharFormat(scope); }
    bool SetCharFormat(uint32_t scope, const CHARFORMAT& format);
    PARAFORMAT GetParaFormat() const { return core_.GetParaFormat(); }
    bool SetParaFormat(const PARAFORMAT& format);
    // The default format (the control's font): face, size in points, character set.
    void SetDefaultFont(const std::string& face, int points, uint8_t charset);
    QFont DefaultQFont() const;

    // Streams, through EM_STREAMIN and EM_STREAMOUT.
    void StreamIn(uint32_t format, std::string_view data);
    std::string StreamOut(uint32_t format);

    // Lines as shown: wrapped lines while word wrap is on, else paragraphs.
    int GetLineCount() const;
    int LineIndex(int line) const;    // -1: the caret's line; -1 when there is no such line
    int LineFromChar(int pos) const;  // -1: the line of the selection start
    int LineLength(int pos) const;    // bytes of the line holding `pos`, without a break
    std::string GetLine(int line) const;
    int GetFirstVisibleLine() const;
    // The start of the first visible line and of the line `count` lines after it (the text's
    // length when there is none): LineIndex of GetFirstVisibleLine() and of `count` lines on,
    // without counting the lines above the view.
    CHARRANGE VisibleLineStarts(int count) const;
    // The start of the first visible line and the end (before its break) of the line at the
    // view's bottom edge.
    CHARRANGE VisibleRange() const;
    void LineScroll(int lines);
    void ScrollCaret();

    // Between BeginViewUpdate and the matching EndViewUpdate the view does not follow the core
    // change by change: the last EndViewUpdate, or ScrollCaret before it, builds the view once
    // from the core. For loads that clear, format and fill the text in several steps, each of
    // which would otherwise build and lay out a document of its own.
    void BeginViewUpdate() noexcept { ++viewUpdate_; }
    void EndViewUpdate();
    // Brings a view held back by BeginViewUpdate up to date with the core now.
    void FlushView();

    // Character to point (top left of the character's cell) and point to nearest character.
    QPoint PosFromChar(int pos) const;
    int CharFromPos(const QPoint& point) const;

    // The bullet of a bulleted paragraph as the view shows it: its cell (the bullet's advance
    // wide, its font's height high, on the first line's baseline) in viewport coordinates, at
    // the paragraph's start indent. Empty when the paragraph has no bullet.
    QRectF BulletRect(size_t paragraph) const;

    bool ReadOnly() const noexcept { return core_.ReadOnly(); }
    void SetReadOnly(bool value) { Perform(EM_SETREADONLY, value ? 1 : 0); }
    bool Modified() const noexcept { return core_.Modified(); }
    void SetModified(bool value) noexcept { core_.SetModified(value); }
    uint32_t EventMask() const noexcept { return core_.EventMask(); }
    uint32_t SetEventMask(uint32_t mask) noexcept { return core_.SetEventMask(mask); }
    bool WordWrap() const;
    void SetWordWrap(bool value);
    void SetWantTabs(bool value) noexcept { wantTabs_ = value; }
    bool WantReturns() const noexcept { return wantReturns_; }
    void SetWantReturns(bool value) noexcept { wantReturns_ = value; }

    // Overwrite mode (Insert toggles it) and the caret's width in pixels (1 is the thin caret).
    bool Overwrite() const noexcept { return core_.Overwrite(); }
    void SetOverwrite(bool value);
    void SetCaretWidth(int pixels);

    // The four IME composition colours; while none was set, the input method's own show.
    TImeColors GetImeColors() const { return imeColors_; }
    void SetImeColors(const TImeColors& colors);
    // The modifier keys of the key message being handled (else those held now).
    Qt::KeyboardModifiers KeyShiftState() const;

    // The formatting rectangle: margins inside the control, in pixels, within the few pixels the
    // control keeps between its frame and the text anyway.
    void SetRectMargins(int left, int top, int right, int bottom);
    // WM_SETREDRAW: while off, the control is not repainted.
    void SetRedraw(bool value);
    // The background colour (a class-library colour; system colours allowed).
    void SetColor(int32_t color);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // EN_CHANGE, EN_SELCHANGE; EN_PROTECTED answered with AllowChange (no handler: refused).
    std::function<void()> OnChange;
    std::function<void()> OnSelectionChange;
    std::function<bool(int startPos, int endPos)> OnProtectChange;

    // What a paste or a drop brought that the control cannot hold: it holds text and character
    // and paragraph formats, nothing else. Told after the rest went in; flags of TPasteLoss.
    enum TPasteLoss : unsigned { plPicture = 1, plHtmlFormat = 2 };
    std::function<void(unsigned losses)> OnPasteLoss;

protected:
    // The class library's handlers: Change and SelectionChange fire the events; KeyDown sees
    // each WM_KEYDOWN first and swallows it by setting `key` to 0.
    virtual void Change();
    virtual void SelectionChange();
    virtual void KeyDown(uint16_t& key, Qt::KeyboardModifiers shift);

    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    // The dropped data was dragged out of this control (a move unless Ctrl is held).
    virtual bool DraggedFromHere(const QDropEvent& e) const;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Changing the view directly would bypass the core: the control's own operations stand in
    // for these.
    using QTextEdit::append;
    using QTextEdit::clear;
    using QTextEdit::cut;
    using QTextEdit::insertHtml;
    using QTextEdit::insertPlainText;
    using QTextEdit::paste;
    using QTextEdit::redo;
    using QTextEdit::setDocument;
    using QTextEdit::setHtml;
    using QTextEdit::setMarkdown;
    using QTextEdit::setPlainText;
    using QTextEdit::setReadOnly;
    using QTextEdit::setText;
    using QTextEdit::setTextInteractionFlags;
    using QTextEdit::undo;

    // TRichEditObserver: the view follows the core.
    void DocumentReset() override;
    void TextReplaced(int from, int to, int oldCharFrom, int oldCharTo) override;
    void CharFormatChanged(int from, int to) override;
    void ParaFormatChanged(size_t first, size_t last) override;
    void SelectionChanged() override;

    // Mirror helpers (RichEditView.cpp).
    const QTextCharFormat& ViewCharFormat(int format);
    QTextBlockFormat ViewBlockFormat(int format) const;
    void ApplyBlockFormat(QTextCursor& cursor, size_t paragraph);
    // ApplyBlockFormat for the view's blocks of paragraphs first to last.
    void ApplyBlockFormats(size_t first, size_t last);
    void ApplyBullets(QTextCursor& cursor, const TParaAttrs& attrs);
    // The font the bullet of `block` is drawn in.
    QFont BulletFont(const QTextBlock& block) const;
    double TwipsToPixels(long long twips) const;
    void PaintBullets(QPainter& painter, const QRect& area);
    void ApplyRectMargins(QTextDocument& view) const;
    void BuildDocument(QTextCursor& cursor, size_t paragraphs);
    void InsertParagraphs(QTextCursor& cursor, int from, int to);
    void ViewSelectionMoved();
    void SyncViewSelection();
    void RebuildView();
    // A long text is shown first as far as it fills the view, the rest a moment later
    // (RebuildView); ShowDocument builds and shows the first `paragraphs` paragraphs.
    struct LineMeasure {
        int lineHeight = 1;
        int viewLines = 1;
        int perLine = 1;  // narrow characters
        int LinesOf(int narrow) const;
    };
    LineMeasure MeasureLines() const;
    size_t StartParagraphs() const;
    int EstimatedHeightFrom(size_t first) const;
    void ShowDocument(size_t paragraphs);
    bool ViewShowsItsEnd() const;
    bool ViewHolds(int charPos) const noexcept { return viewEnd_ < 0 || charPos <= viewEnd_; }
    // Shows the whole text when the view holds only its start.
    void CompleteView();
    // For a change of the core's text or formats: true when the view is not to mirror it step by
    // step, because an update holds it (it is rebuilt at the end) or it holds only the start of
    // the text (it is completed now, change and all).
    bool ChangeLeftToWholeView();
    int CharOf(int pos) const { return core_.Document().ByteToChar(pos); }
    int ByteOf(int charPos) const { return core_.Document().CharToByte(charPos); }
    QTextBlock BlockOfLine(int line, int& lineInBlock) const;

    // Input helpers (RichEdit.cpp).
    // The messages that carry no request (undo, focus, copy, read-only).
    void DefaultCommand(TMessage& message);
    void HandleKeyDown(uint16_t key, Qt::KeyboardModifiers shift);
    void HandleChar(uint8_t code);
    void TypedText(const QString& text);
    void Compose(const std::string& result);
    void CutSelection();
    void CopySelection();
    void InsertMime(const QMimeData* source, uint32_t msg);
    void PasteClipboard();
    bool ProtectChange(const ENPROTECTED& notice);

    TRichEditCore core_;
    std::vector<QTextCharFormat> viewFormats_;
    std::vector<bool> viewFormatMade_;
    bool mirroring_ = false;   // the view is being changed to follow the core
    bool fromView_ = false;    // the core is being told of the view's selection
    bool wantTabs_ = false;
    bool wantReturns_ = true;
    bool composing_ = false;
    bool imeColorsSet_ = false;
    TImeColors imeColors_{};
    QEvent* currentEvent_ = nullptr;  // the Qt event behind the message being handled
    int rectMargins_[4] = {0, 0, 0, 0};
    int viewUpdate_ = 0;           // open BeginViewUpdate levels
    bool viewStale_ = false;       // the core's text or formats changed while the view was held
    bool selectionStale_ = false;  // the core's selection moved while the view was held
    int viewEnd_ = -1;             // the last character position the view holds while it holds
                                   // only the start of the text; -1: it holds all of it
    QTimer completion_;            // shows the whole text once the start is on screen
};

// Holds a rich edit's view back for as long as it lives (TRichEdit::BeginViewUpdate).
class TViewUpdate {
public:
    explicit TViewUpdate(TRichEdit& edit) noexcept : edit_(edit) { edit_.BeginViewUpdate(); }
    ~TViewUpdate() { edit_.EndViewUpdate(); }
    TViewUpdate(const TViewUpdate&) = delete;
    TViewUpdate& operator=(const TViewUpdate&) = delete;

private:
    TRichEdit& edit_;
};

} // namespace richedit

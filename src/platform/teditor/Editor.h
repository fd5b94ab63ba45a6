#pragma once
// The plain-text editor component (TEditor) over QScintilla.
//
// The engine holds the text as UTF-8 with CR LF line breaks; TEditor speaks what the system
// expects: code page 932 texts, byte positions with CR LF counting two, logical lines and display
// rows, columns in character cells (half-width 1, full-width 2, tabs expanded). Text that comes in
// from the keyboard, the input method, the clipboard or a drop is limited to what code page 932
// holds, so that every position maps to a byte position of the system's text.
//
// Rows are computed beside the engine (TTextLayout) with the engine's own wrapping rule, from the
// advances of the engine's font and the styles the lexer gives the text. The wrap column (WrapOption.WrapByte) becomes the engine's
// wrap width: WrapByte cells plus half a cell, or the window's width when that is narrower.
// What the engine cannot do is left out and named where it matters (see Editor.cpp).

#include "platform/teditor/EditorProp.h"
#include "platform/teditor/EditorTypes.h"
#include "platform/teditor/TextLayout.h"

#include <Qsci/qsciscintillabase.h>

#include <QFont>
#include <QPoint>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QScrollBar;
class QTimer;

namespace vcl {
class TClipboardContents;
}

namespace ted {

class TEditor;
class TEditorLexer;
class TRulerStrip;
class TQtCharMetrics;

// Marks the system adds to the editor's own: blanks, tabs and the wrap column.
struct TEditorExtraMarks {
    TEditorMark DBSpaceMark;                    // full-width space: a frame two cells wide
    TEditorMark SpaceMark{vcl::clSilver, false};
    TEditorMark TabMark;                        // an arrow within the tab's first cell
    TEditorMark WrapLine;                       // vertical line at the wrap column
    friend bool operator==(const TEditorExtraMarks&, const TEditorExtraMarks&) = default;
};

// The editor's lines as a string list: code page 932 texts without their line breaks.
class TEditorLines {
public:
    explicit TEditorLines(TEditor& editor) : editor_(editor) {}
    int Count() const;
    std::string Get(int index) const;
    void Put(int index, std::string_view text);
    void Add(std::string_view text);
    void Insert(int index, std::string_view text);
    void Delete(int index);
    void Clear();
    // The whole text, lines joined by CR LF (no line break after the last line).
    std::string Text() const;
    void SetText(std::string_view text);
    // Changes between BeginUpdate and EndUpdate are one undo step and one repaint.
    void BeginUpdate();
    void EndUpdate();

private:
    TEditor& editor_;
    int updateCount_ = 0;
};

class TEditor : public QsciScintillaBase {
    Q_OBJECT

public:
    explicit TEditor(QWidget* parent = nullptr);
    ~TEditor() override;

    // Properties ------------------------------------------------------------------------------
    const TEditorProp& Prop() const noexcept { return prop_; }
    void SetProp(const TEditorProp& prop);
    template <typename F>
    void ChangeProp(F&& change)
    {
        TEditorProp prop = prop_;
        change(prop);
        SetProp(prop);
    }
    const TEditorCaret& Caret() const noexcept { return prop_.Caret; }
    const TEditorLeftbar& Leftbar() const noexcept { return prop_.Leftbar; }
    const TEditorMarks& Marks() const noexcept { return prop_.Marks; }
    const TEditorMargin& Margin() const noexcept { return prop_.Margin; }
    const TEditorRuler& Ruler() const noexcept { return prop_.Ruler; }
    const TEditorViewInfo& View() const noexcept { return prop_.View; }
    const TEditorWrapOption& WrapOption() const noexcept { return prop_.WrapOption; }
    bool WordWrap() const noexcept { return prop_.WordWrap; }
    void SetWordWrap(bool on);
    int WrapByte() const noexcept { return prop_.WrapOption.WrapByte; }
    void SetWrapByte(int bytes);
    void SetTabSpaceCount(int count);
    void SetUrlView(bool on);

    const TEditorExtraMarks& ExtraMarks() const noexcept { return extraMarks_; }
    void SetExtraMarks(const TEditorExtraMarks& marks);
    // Row marks: lines whose number the left bar shows in RowMarkColor.
    void SetRowMarkColor(const TEditorColor& color);
    const TEditorColor& RowMarkColor() const noexcept { return rowMarkColor_; }
    void SetLineMarked(std::function<bool(int line)> isMarked);
    // The band of a selected row ends after its text (the rest of the row keeps the editor colour).
    void SetFillRowEnd(bool on);
    bool FillRowEnd() const noexcept { return fillRowEnd_; }
    // Columns the horizontal scroll range covers while word wrap is off.
    void SetHorzExtent(int columns);

    // Colouring scheme (owned); none: the editor's default colourer (DefaultColorizer).
    void SetColorizer(std::unique_ptr<TColorizer> colorizer);
    TColorizer* Colorizer() const noexcept { return colorizer_.get(); }
    // Colours or token rules of the scheme changed: colour the text again.
    void ColorizerChanged();

    // Text ------------------------------------------------------------------------------------
    TEditorLines& Lines() noexcept { return lines_; }
    // The whole text, CR LF between lines.
    std::string Text() const;
    // Replaces the whole text (line breaks of any kind become CR LF); clears the undo history.
    void SetText(std::string_view text);
    int LineCount() const { return layout().LineCount(); }
    std::string LineText(int line) const;
    int64_t TextLength() const { return layout().TotalSjisLength(); }
    std::string TextRange(int64_t start, int64_t length) const;

    // Positions: code page 932 byte offsets, CR LF counting two. Positions inside a character
    // or a line break snap to its start.
    int64_t SelStart() const;
    void SetSelStart(int64_t position);  // moves the caret there, nothing selected
    int64_t SelLength() const;
    void SetSelLength(int64_t length);   // selects from SelStart, the caret at the end
    void SetSelection(int64_t start, int64_t length);
    std::string SelText() const;
    void SetSelText(std::string_view text);  // replaces the selection, the caret after it
    // Replaces [start, end) (line breaks of any kind become CR LF), the selection left where the
    // text around it is; nothing is brought into view.
    void ReplaceRange(int64_t start, int64_t end, std::string_view sjis);
    // Between BeginViewUpdate and the matching EndViewUpdate (a run of replacements), a
    // ReplaceRange that lies after the one before it and neither removes nor brings a line
    // break is made in the engine alone: the layout and the lexer take such replacements in
    // together, when anything reads them or the last EndViewUpdate comes, and OnChange is heard
    // then, once. They remove no line break, so OnBeforeDelete is not heard of them. The cost of
    // a replacement is then that of the engine's edit, not of laying its line out again.
    void BeginViewUpdate() { ++viewHolds_; }
    void EndViewUpdate();
    int64_t CaretPos() const;
    int LineOfPos(int64_t position) const;
    int64_t LineStart(int line) const { return layout().LineSjisStart(line); }
    int64_t PosFromEngine(long utf8Position) const;
    long EngineFromPos(int64_t position) const;

    // Rows --------------------------------------------------------------------------------------
    int RowCount() const { return layout().RowCount(); }
    // Whether the row exists; unlike RowCount, lays out only the lines up to it.
    bool HasRow(int row) const { return layout().HasRow(row); }
    std::string RowText(int row) const;
    uint8_t RowAttribute(int row) const;  // 1: wrapped, the line goes on in the next row
    int RowToLine(int row) const { return layout().RowLine(row); }
    int LineToRow(int line) const { return layout().LineFirstRow(line); }
    int64_t RowStart(int row) const;
    int RowOfPos(int64_t position) const;
    const TRowSource& Rows() const noexcept;
    // Display column (cells) of a byte index of a row's text and back (inside a character or a
    // tab: its start).
    int CharToCol(int row, int byteIndex) const;
    int ColToChar(int row, int col) const;
    // Caret row and column (cells).
    int Row() const;
    int Col() const;
    void SetRowCol(int row, int col);
    // First visible row and column.
    int TopRow() const;
    void SetTopRow(int row);
    int LeftCol() const;
    void SetLeftCol(int col);
    // Brings the caret into view as the engine does.
    void ScrollCaret();

    // Metrics -----------------------------------------------------------------------------------
    int CharWidth() const;           // pixels of one cell
    int RowHeight() const;           // pixels of one row
    int VisibleRows() const;         // whole rows in the window
    int VisibleCols() const;         // whole cells in the window
    int LeftMargin() const;          // left edge of the text area (viewport coordinates)
    int TopMargin() const;           // top of the text area (viewport coordinates)
    int HorzOffset() const;          // pixels scrolled to the left
    int ClientWidth() const;
    // Row and column under a viewport point (row may be past the last row).
    void PointToRowCol(QPoint point, int& row, int& col) const;
    int64_t PosFromPoint(QPoint point) const;  // -1 when the point is on no character
    QPoint PointFromPos(int64_t position) const;
    bool IsOverLeftbar(QPoint point) const;

    // Editing -----------------------------------------------------------------------------------
    bool Modified() const;
    void SetModified(bool modified);
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    bool Overwrite() const;
    void SetOverwrite(bool on);
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    void ClearUndo();
    int UndoLimit() const noexcept { return undoLimit_; }
    void SetUndoLimit(int limit) { undoLimit_ = limit; }
    void CopyToClipboard();
    void CutToClipboard();
    // Also Ctrl+V and Shift+Insert. What another program holds is read with the clipboard's
    // bound: a program that does not hand it over in time leaves the text as it is.
    void PasteFromClipboard();
    void SelectAll();
    void SelectWord();
    void Clear();
    void BlockIndent();
    void BlockUnindent();
    // A string with its tabs expanded to the tab width.
    std::string ExpandTab(std::string_view text) const;

    // Tokens ------------------------------------------------------------------------------------
    // Kind of the token at a position (0 when there is none) and its text.
    int TokenAt(int64_t position, std::string* text = nullptr) const;
    int TokenAtCaret(std::string* text = nullptr) const;
    int TokenAtPoint(QPoint point, std::string* text = nullptr) const;

    // Search hits shown in View.Colors.Hit.
    void SetHit(int64_t start, int64_t length);
    void ClearHit();

    // Events ------------------------------------------------------------------------------------
    std::function<void()> OnChange;         // the text changed
    std::function<void()> OnSelectionChange;  // caret or selection moved
    // Before text is deleted (position and length in code page 932 bytes); see BeginViewUpdate.
    std::function<void(int64_t, int64_t)> OnBeforeDelete;
    // After a change that added or removed lines (old and new line count).
    std::function<void(int, int)> OnLinesChanged;

    // The engine's wrap width in pixels (0 when not wrapping).
    double WrapWidthPixels() const { return layout().Geometry().WrapWidth; }
    const TTextLayout& Layout() const { return layout(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Without SelMove a press inside the selection starts no drag of it.
    void mousePressEvent(QMouseEvent* event) override;
    // The input method reads and takes back text (reconversion of a selected word) in characters
    // of the document: the lines that hold the caret and the anchor, the positions within them
    // and in the whole text, the selection, and the text on either side of the caret.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    void PasteStream(const QByteArray& utf8);
    void PasteSelectionAt(const vcl::TClipboardContents& selection, const QPoint& at);
    // What the engine copies or drags out leaves with LF line ends, as the desktop expects.
    QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Whatever an event changed is in the layout when it has been handled (see Settle).
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

    // The colourer SetColorizer installs when it is given none; none here: plain text in the
    // view colours.
    virtual std::unique_ptr<TColorizer> DefaultColorizer() { return nullptr; }

    // Painting hooks, called after the engine painted the text.
    virtual void PaintMarks(QPainter& painter, const QRect& area);
    virtual void PaintLeftbar(QPainter& painter, const QRect& area);
    virtual void DrawWrapLine(QPainter& painter);

private:
    friend class TEditorLines;
    friend class TEditorLexer;
    class LineSource;
    class RowSourceImpl;
    class BulkChange;

    long Send(unsigned msg, unsigned long w = 0, long l = 0) const;
    std::string_view LineUtf8(int line) const;
    long SendPtr(unsigned msg, unsigned long w, const char* p) const;
    // The engine announces a change before it makes it.
    void OnModified(int position, int type, const char* text, int length, int linesAdded, int line,
                    int, int, int, int);
    // The layout and the lexer take in the change announced last, which the engine has made by
    // now, and the listeners hear of it. Called before anything reads them after a change could
    // have been made.
    void CatchUp() const;
    // CatchUp where a change of the engine's is over (after an event, after a call that changes
    // the text): an undo or redo that ran ends its typing run.
    void Settle();
    void OnUpdateUi(int updated);
    // The engine would run the next typing on into the step just undone or redone, as if it
    // had been typed there, so that one undo took both. An empty bracket of undo actions marks
    // the end of the step; what is left to redo stays.
    void EndTypingRun();
    // The engine's idle work (wrapping a long text in slices) waits while the editor is hidden.
    bool HoldIdleWork(QObject* watched, QEvent* event);
    bool StopsAtLineEdge(const QKeyEvent& event) const;
    void ApplyProp(const TEditorProp& old);
    void ApplyFont();
    void ApplyStyles();
    void ApplyColors();
    void ApplyMargins();
    void UpdateGeometry(bool force = false);
    // Colours the lines the window shows from the first visible row on. Styles set outside the
    // engine's painting make it repaint what they cover, so this is done where text or the scroll
    // position is set, before the window is painted, rather than inside the paint, which would
    // then be followed by a second one.
    void ColourVisible();
    // Takes the engine's new text into the row layout: the rows in view are laid out when they are
    // asked for, the rest while the program is idle (LayOutIdle).
    void RebuildLayout();
    void LayOutIdle();
    // The values a scroll bar shows: one that changed since its last paint is dirty.
    struct BarState {
        int minimum = 0, maximum = -1, pageStep = 0, value = 0;
        bool operator==(const BarState&) const = default;
    };
    static BarState StateOf(const QScrollBar& bar);
    // Colours everything again (the scheme, its colours or the break rule changed).
    void Restyle();
    void ReplaceEngineText(long start, long end, std::string_view utf8);
    // The engine's edit alone, made whether or not the text is read-only.
    void ReplaceTarget(long start, long end, std::string_view utf8);
    // A replacement made in the engine alone during a held view, when it can be (see
    // BeginViewUpdate); false when it must go the usual way.
    bool ReplaceHeld(int64_t start, int64_t end, std::string_view utf8);
    // The engine's text from `from` on, walked over at most `sjisLength` code page 932 bytes.
    TSjisWalk WalkEngine(long from, int64_t sjisLength) const;
    // The layout and the lexer take in the replacements made in the engine alone.
    void TakeInHeldEdits() const;
    // The engine's text between two of its positions, and its length in UTF-16 units (the
    // positions an input method speaks).
    QString EngineString(long from, long to) const;
    long CodeUnits(long from, long to) const;
    // The engine's whole text replaced at once by a code page 932 text, and what follows from it.
    void ReplaceWholeText(std::string_view sjis);
    void WholeTextChanged();
    int TextStart() const;
    QRect TextArea() const;
    double CellWidth() const;

    TEditorProp prop_;
    TEditorExtraMarks extraMarks_;
    TEditorColor rowMarkColor_{vcl::clGreen, vcl::clWindow, {}};
    std::function<bool(int)> isLineMarked_;
    bool fillRowEnd_ = true;
    int horzExtent_ = 1000;
    int undoLimit_ = 0;

    TEditorLines lines_;
    // The row layout as the changes taken in so far leave it; read through layout().
    mutable TTextLayout layout_;
    TTextLayout& layout() const
    {
        CatchUp();
        return layout_;
    }
    std::unique_ptr<LineSource> lineSource_;
    std::unique_ptr<RowSourceImpl> rowSource_;
    std::unique_ptr<TQtCharMetrics> metrics_;
    std::unique_ptr<TColorizer> colorizer_;
    std::unique_ptr<TEditorLexer> lexer_;
    TRulerStrip* ruler_ = nullptr;
    int64_t hitStart_ = -1;
    int64_t hitLength_ = 0;
    double cellWidth_ = 8;
    unsigned colorizerGeneration_ = 0;
    bool painting_ = false;
    bool selectionNoticePosted_ = false;  // a selection notice waits for the paint to end
    // The change the engine announced last and the layout has not taken in yet: where it begins,
    // its kind (SC_MOD_BEFOREINSERT or SC_MOD_BEFOREDELETE with the SC_PERFORMED_ bits) and the
    // line count before it.
    struct PendingChange {
        long position = 0;
        int type = 0;
        long length = 0;
        long lineCount = 0;
        long caret = 0;  // the engine's caret before the change
    };
    mutable std::optional<PendingChange> pending_;
    // Replacements made in the engine alone since the layout last took changes in: the lines
    // they lie on (they changed no line count; the last one's line last) and where the last
    // one ends, in code page 932 bytes and in the engine.
    struct HeldEdits {
        int firstLine = 0;
        int lastLine = 0;
        int64_t sjisEnd = 0;
        long engineEnd = 0;
    };
    mutable std::optional<HeldEdits> heldEdits_;
    int viewHolds_ = 0;  // open BeginViewUpdate calls
    // While the listeners hear of a change taken in: the caret CaretPos reports.
    mutable std::optional<long> caretAtChange_;
    bool settlePosted_ = false;
    mutable bool undoRedoRan_ = false;  // an undo or redo step was taken in since the last Settle
    QObject* engine_ = nullptr;       // the engine's own object, parent of its idle timer
    bool idleHeld_ = false;           // idle work was due while the editor was hidden
    QTimer* layoutTimer_ = nullptr;   // lays out the rows not asked for yet, in slices
    BarState paintedBars_[2];  // what each scroll bar (vertical, horizontal) showed at its last paint
    QFont engineFont_;
};

} // namespace ted

#include "editors/EditorEx.h"

#include "editors/fountains/FountainFactory.h"
#include "editors/heFountain.h"
#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

// What the editor component does itself:
//  - Scroll bars are the engine's own: their ranges and enabling follow the engine.
//  - The component paints the blank, tab and wrap-column marks, the highlighted numbers of marked
//    lines, the end of a selected row's band and the caret-row underline itself from the values
//    this editor hands it (SetExtraMarks, SetRowMarkColor, SetLineMarked, SetFillRowEnd).
//  - The component shows no image bar: marked lines show by their highlighted numbers.

namespace orrelin {

namespace {

int Notches(const QWheelEvent& event)
{
    const int delta = event.angleDelta().y();
    if (delta == 0)
        return 0;
    const int notches = delta / 120;
    return notches != 0 ? notches : (delta > 0 ? 1 : -1);
}

} // namespace

bool ShiftRowMarks(T_RowMarkList& marks, int delta, int newLineCount, int ref, bool addAtRef, int deletedLine,
                   int deletedCount)
{
    bool changed = false;
    for (auto it = marks.rbegin(); it != marks.rend(); ++it) {
        int line = it->Line;
        if (deletedLine >= 0 && deletedLine < line && line < deletedLine + deletedCount)
            line = deletedLine;
        else if (line < ref)
            continue;
        else if (line == ref) {
            if (delta > 0 && addAtRef)
                line += delta;
        } else {
            line += delta;
            if (line < 0)
                line = newLineCount;
        }
        if (line != it->Line) {
            it->Line = line;
            changed = true;
        }
    }
    for (size_t i = 1; i < marks.size();) {
        const int line = marks[i].Line;
        if (std::any_of(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(i),
                        [line](const T_RowMark& m) { return m.Line == line; })) {
            marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        } else {
            ++i;
        }
    }
    return changed;
}

T_EditorEx::T_EditorEx(QWidget* parent) : ted::TEditor(parent), textInterface_(MakeTextInterface(*this))
{
    OnBeforeDelete = [this](int64_t start, int64_t length) { BeforeDelete(start, length); };
    OnLinesChanged = [this](int oldCount, int newCount) { LinesChanged(oldCount, newCount); };
    SetLineMarked([this](int line) { return IsRowMarked(line); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &T_EditorEx::OnVerticalAction);
    file_.WriteBom = true;
    ApplyExProp(T_EditorExProp());
    SetColorizer(nullptr);
    lineCountSeen_ = ted::TEditor::LineCount();
}

T_EditorEx::~T_EditorEx() = default;

// Properties ---------------------------------------------------------------------------------------

void T_EditorEx::ApplyExProp(const T_EditorExProp& prop)
{
    prop.AssignTo(*this, &ex_);
    file_.SaveOptions = ex_.SaveOptions;
}

T_EditorExProp T_EditorEx::ExProp() const
{
    T_EditorExProp prop;
    prop.Assign(*this, &ex_);
    return prop;
}

void T_EditorEx::SetAutoWrap(bool on)
{
    ex_.AutoWrap = on;
    UpdateAutoWrap();
}

void T_EditorEx::SetHorzExtent(int columns)
{
    horzExtent_ = columns;
    ted::TEditor::SetHorzExtent(columns);
}

void T_EditorEx::SetExMarks(const T_EditorExMarks& marks)
{
    ex_.ExMarks = marks;
    SetExtraMarks(marks);
}

void T_EditorEx::SetExColors(const T_EditorExColors& colors)
{
    ex_.ExColors = colors;
    SetRowMarkColor(colors.RowMark);
}

void T_EditorEx::SetUrlView(bool on)
{
    ted::TEditor::SetUrlView(on);
    SetLinkCursor(false);
}

// Without a scheme of its own the editor colours its text as plain text by its View's colours and
// settings, and again whenever the View changes.
std::unique_ptr<ted::TColorizer> T_EditorEx::DefaultColorizer()
{
    return MakeViewColorizer([this]() -> const ted::TEditorViewInfo& { return View(); });
}

// Files --------------------------------------------------------------------------------------------

void T_EditorEx::LoadFromFile(const std::string& fileName, uint8_t code)
{
    orrelin::LoadFromFile(*this, file_, fileName, code);
}

void T_EditorEx::LoadFromBuffer(std::string_view bytes, uint8_t code)
{
    orrelin::LoadFromBuffer(*this, file_, bytes, code);
}

bool T_EditorEx::SaveToFile()
{
    file_.SaveOptions = ex_.SaveOptions;
    return orrelin::SaveToFile(*this, file_);
}

// Row marks ----------------------------------------------------------------------------------------

bool T_EditorEx::IsRowMarked(int line) const
{
    return std::any_of(rowMarks_.begin(), rowMarks_.end(), [line](const T_RowMark& m) { return m.Line == line; });
}

void T_EditorEx::SetRowMark(int line, bool on)
{
    std::erase_if(rowMarks_, [line](const T_RowMark& m) { return m.Line == line; });
    if (on && line >= 0 && line <= ted::TEditor::LineCount()) {
        const auto at = std::find_if(rowMarks_.begin(), rowMarks_.end(), [line](const T_RowMark& m) { return m.Line > line; });
        rowMarks_.insert(at, T_RowMark{line, ExpandTab(LineText(line))});
    }
    viewport()->update();
}

void T_EditorEx::ClearRowMarks()
{
    rowMarks_.clear();
    viewport()->update();
}

bool T_EditorEx::JumpRowMark(int direction)
{
    const int caretLine = RowToLine(Row());
    int target = -1;
    for (const T_RowMark& mark : rowMarks_) {
        if (direction < 0 && mark.Line < caretLine)
            target = std::max(target, mark.Line);
        else if (direction >= 0 && mark.Line > caretLine && (target < 0 || mark.Line < target))
            target = mark.Line;
    }
    if (target < 0)
        return false;
    const int row = std::min(LineToRow(target), RowCount() - 1);
    // The caret moves first so that the engine's own scrolling to it cannot undo ShowRow.
    SetRowCol(row, 0);
    ShowRow(row, ex_.VisibleMode);
    return true;
}

// Every deletion that removes line breaks is recorded, whether of a selection or by Backspace
// or Delete, so that a mark on a line joined to the one above goes with its text. Only such a
// deletion changes the line count, so LinesChanged is sure to follow and clear the record.
void T_EditorEx::BeforeDelete(int64_t start, int64_t length)
{
    const int first = LineOfPos(start);
    const int last = LineOfPos(start + length);
    if (last > first) {
        deletedLine_ = first;
        deletedCount_ = last - first + 1;
    }
}

void T_EditorEx::LinesChanged(int oldCount, int newCount)
{
    if (newCount != oldCount) {
        const int delta = newCount - oldCount;
        int ref = deletedLine_;
        bool addAtRef = false;
        if (ref < 0) {
            // Asks only for the rows up to the caret's: a new text is laid out as it is shown.
            const int caretRow = Row();
            ref = HasRow(caretRow) ? RowToLine(caretRow) : newCount - 1;
            addAtRef = Col() == 0 && (!HasRow(caretRow) || HasRow(caretRow + 1));
        }
        const bool changed = ShiftRowMarks(rowMarks_, delta, newCount, ref, addAtRef, deletedLine_, deletedCount_);
        ShiftRowMarks(spareRowMarks_, delta, newCount, ref, addAtRef, deletedLine_, deletedCount_);
        if (changed)
            viewport()->update();
    }
    deletedLine_ = -1;
    deletedCount_ = 0;
    lineCountSeen_ = newCount;
    if (OnLinesChangedEx)
        OnLinesChangedEx(oldCount, newCount);
}

// Rows and scrolling ---------------------------------------------------------------------------------

int T_EditorEx::LineToRow(int line) const
{
    const int lines = ted::TEditor::LineCount();
    if (lines <= 0)
        return 0;
    line = std::max(line, 0);
    if (line < lines)
        return ted::TEditor::LineToRow(line);
    return line == lines ? RowCount() : RowCount() + 1;
}

int T_EditorEx::LastTopRow() const { return std::max(0, RowCount() - VisibleRows() + 1); }

void T_EditorEx::ShowRow(int row, T_eVisibleMode mode)
{
    const int visible = std::max(VisibleRows(), 1);
    const int top = TopRow();
    const bool inView = row >= top && row < top + visible;
    if (mode == T_eVisibleMode::eVM_NORMAL) {
        if (row < top)
            SetTopRow(row);
        else if (row >= top + visible)
            SetTopRow(row - visible + 1);
    } else if (mode == T_eVisibleMode::eVM_FORCE || !inView) {
        SetTopRow(std::min(std::max(row - visible / 2, 0), LastTopRow()));
    }
    const int cols = VisibleCols();
    if (cols <= 0)
        return;  // no window to scroll yet
    const int c = Col();
    const int r = c - c % 16;
    const int left = LeftCol();
    if (c < left)
        SetLeftCol(r);
    else if (c >= left + cols)
        SetLeftCol(r + 16 - cols);
}

void T_EditorEx::wheelEvent(QWheelEvent* event)
{
    const int notches = Notches(*event);
    if (notches == 0) {
        ted::TEditor::wheelEvent(event);
        return;
    }
    const int top = TopRow();
    const int count = std::max(ex_.WheelCount, 0) * std::abs(notches);
    if (notches < 0)
        SetTopRow(top + std::max(0, std::min(count, LastTopRow() - top)));
    else
        SetTopRow(std::max(top - count, 0));
    event->accept();
}

// Page Down on the scroll bar stops where the last row is second from the bottom.
void T_EditorEx::OnVerticalAction(int action)
{
    if (action != QAbstractSlider::SliderPageStepAdd)
        return;
    QScrollBar* bar = verticalScrollBar();
    const int top = TopRow();
    const int step = std::max(0, std::min(std::max(1, VisibleRows()), LastTopRow() - top));
    if (Caret().LockScroll && step > 0) {
        // The view moves first so that the caret's move does not scroll it back.
        SetTopRow(top + step);
        SetRowCol(Row() + step, Col());
        bar->setSliderPosition(bar->value());
        return;
    }
    // The engine's display lines are the editor's rows.
    bar->setSliderPosition(bar->value() + step);
}

// Keys ---------------------------------------------------------------------------------------------

void T_EditorEx::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if ((event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) && pageScrollRange_ == 1 &&
        event->modifiers() == Qt::NoModifier && RowCount() > 0) {
        // Half a window: the view and the caret move by the same rows, the column kept.
        const int step = (event->key() == Qt::Key_PageDown ? 1 : -1) * std::max(1, VisibleRows() / 2);
        SetTopRow(std::clamp(TopRow() + step, 0, std::max(0, LastTopRow())));
        SetRowCol(std::clamp(Row() + step, 0, RowCount() - 1), Col());
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && mods == Qt::NoModifier &&
        SelLength() > 0 && !ReadOnly()) {
        if (event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier))
            BlockUnindent();
        else
            BlockIndent();
        event->accept();
        return;
    }
    try {
        ted::TEditor::keyPressEvent(event);
    } catch (const std::exception&) {
        // A failure of the component's key handling leaves the text as it is; the key is dropped.
    }
    if (event->key() == Qt::Key_PageDown && TopRow() + VisibleRows() >= RowCount())
        SetTopRow(LastTopRow());
}

void T_EditorEx::keyReleaseEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier && !event->isAutoRepeat()) {
        SetOverwrite(!Overwrite());
        if (OnOverwriteChange)
            OnOverwriteChange();
        event->accept();
        return;
    }
    ted::TEditor::keyReleaseEvent(event);
}

// Links --------------------------------------------------------------------------------------------

void T_EditorEx::SetLinkCursor(bool on)
{
    linkCursor_ = on;
    if (on)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void T_EditorEx::mouseMoveEvent(QMouseEvent* event)
{
    ted::TEditor::mouseMoveEvent(event);
    if (!View().Url)
        return;
    const QPoint point = event->position().toPoint();
    // While a button is held (a click or a drag under way) the cursor stays as it was, so that
    // a click that jitters still opens its link; over the left bar there is no link.
    if (event->buttons() & Qt::LeftButton) {
        if (linkCursor_)
            viewport()->setCursor(Qt::PointingHandCursor);
        return;
    }
    if (IsOverLeftbar(point)) {
        if (linkCursor_)
            SetLinkCursor(false);
        return;
    }
    const int kind = TokenAtPoint(point);
    // The engine sets its own cursor on every move: the hand is set again each time.
    SetLinkCursor(kind == TokenKind::Link || kind == TokenKind::Mail);
}

void T_EditorEx::mouseReleaseEvent(QMouseEvent* event)
{
    ted::TEditor::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && singleClickOpen_ && (event->modifiers() & Qt::ControlModifier) &&
        linkCursor_)
        PostOpenLink();
}

void T_EditorEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    ted::TEditor::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && !singleClickOpen_ && linkCursor_)
        PostOpenLink();
}

void T_EditorEx::PostOpenLink()
{
    QMetaObject::invokeMethod(this, vcl::GuardedSlot([this] { OpenLink(); }), Qt::QueuedConnection);
}

void T_EditorEx::OpenLink()
{
    SetSelLength(0);
    std::string token;
    const int kind = TokenAtCaret(&token);
    if (kind == TokenKind::Link) {
        // The run of URL characters around the caret in its line, by the fixed default set.
        const int line = LineOfPos(CaretPos());
        const std::string text = LineText(line);
        const int64_t column = CaretPos() - LineStart(line);
        const TByteSet chars = DefaultUrlChars();
        auto isUrl = [&](int64_t i) { return chars.Contains(static_cast<unsigned char>(text[static_cast<size_t>(i)])); };
        int64_t from = std::min<int64_t>(column, static_cast<int64_t>(text.size()));
        int64_t to = from;
        while (from > 0 && isUrl(from - 1))
            --from;
        while (to < static_cast<int64_t>(text.size()) && isUrl(to))
            ++to;
        if (to > from)
            OpenUrl(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    } else if (kind == TokenKind::Mail) {
        OpenMail(token.starts_with("mailto:") ? token : "mailto:" + token);
    }
}

void T_EditorEx::OpenUrl(const std::string& url)
{
    if (OnLinkClick)
        OnLinkClick(url, TokenKind::Link);
}

void T_EditorEx::OpenMail(const std::string& address)
{
    if (OnLinkClick)
        OnLinkClick(address, TokenKind::Mail);
}

// Automatic wrap width ---------------------------------------------------------------------------

void T_EditorEx::UpdateAutoWrap()
{
    if (!ex_.AutoWrap || CharWidth() <= 0)
        return;
    const int bytes = AutoWrapByte(*this);
    if (bytes != WrapByte())
        SetWrapByte(bytes);
}

bool T_EditorEx::eventFilter(QObject* watched, QEvent* event)
{
    const bool result = ted::TEditor::eventFilter(watched, event);
    if (watched == viewport() && event->type() == QEvent::Resize)
        UpdateAutoWrap();
    return result;
}

void T_EditorEx::setVisible(bool visible)
{
    if (!visible && isVisible())
        UpdateAutoWrap();
    ted::TEditor::setVisible(visible);
}

// Free functions -----------------------------------------------------------------------------------

namespace {

// The character class of the character at `i` of `text` (see EditorCaretWord); `size` its bytes.
int CharClass(std::string_view text, size_t i, size_t& size)
{
    size = 1;
    if (i >= text.size())
        return 1;
    const auto b = static_cast<unsigned char>(text[i]);
    if (win::IsDBCSLeadByte(static_cast<char>(b)) && i + 1 < text.size()) {
        size = 2;
        const auto t = static_cast<unsigned char>(text[i + 1]);
        switch (b) {
        case 0x82: return t >= 0x9F ? 6 : 4;
        case 0x83: return t >= 0x9F ? 8 : 5;
        case 0x81:
        case 0x84:
        case 0x87:
            if (t == 0x58)
                return 7;
            if (t == 0x5B)
                return 5;
            return 8;
        default: return 7;
        }
    }
    if (b <= 32)
        return 1;
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || b == '_' || (b >= 'a' && b <= 'z'))
        return 3;
    return 2;
}

} // namespace

// Classes: bytes 0-32 1; "0"-"9", "A"-"Z", "_", "a"-"z" 3; other single bytes 2; hiragana 6,
// other 0x82 characters 4; katakana 0x83 from trail 0x9F 8, other 0x83 5; lead 0x81, 0x84,
// 0x87: trail 0x58 7, the prolonged sound mark 0x5B 5 (it joins katakana), others 8; other
// double-byte characters 7. The word is the run of the caret's class that holds the caret, or
// begins there when the class changes exactly at the caret.
std::string EditorCaretWord(const ted::TEditor& editor)
{
    const int row = editor.Row();
    if (row < 0 || row >= editor.RowCount())
        return {};
    const std::string text = editor.RowText(row);
    const int64_t rowStart = editor.RowStart(row);
    const size_t caret = static_cast<size_t>(std::clamp<int64_t>(editor.CaretPos() - rowStart, 0, static_cast<int64_t>(text.size())));
    size_t runStart = 0;
    int runClass = 0;
    size_t size = 1;
    for (size_t i = 0; i < caret; i += size) {
        const int c = CharClass(text, i, size);
        if (c != runClass) {
            runStart = i;
            runClass = c;
        }
    }
    // Past the end of the row the caret stands on nothing: class 1, as a blank.
    const int caretClass = CharClass(text, caret, size);
    const size_t start = caretClass == runClass ? runStart : caret;
    size_t end = caret;
    while (end < text.size()) {
        if (CharClass(text, end, size) != caretClass)
            break;
        end += size;
    }
    return editor.TextRange(rowStart + static_cast<int64_t>(start), static_cast<int64_t>(end - start));
}

void ClearEditor(ted::TEditor& editor)
{
    editor.Lines().Clear();
    editor.SetTopRow(0);
    editor.SetLeftCol(0);
}

void ResetEditorText(ted::TEditor& editor, std::string_view text)
{
    editor.Lines().SetText(text);
    editor.SetTopRow(0);
    editor.SetLeftCol(0);
}

} // namespace orrelin

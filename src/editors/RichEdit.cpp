/*
 * Gives the rich-edit control a multi-level undo history and paints marks for line breaks, tabs,
 * full-width spaces and the end of the text over it. A paint runs the base control first, then
 * opens a painter on the viewport and keeps it in canvas_ while DrawEditMarks runs. That method
 * asks VisibleMarks for byte positions, and DrawMark turns each into a baseline and font through
 * MarkCell. The setters of the marks only store a value and ask the viewport for an update, so
 * painting stays in paintEvent.
 */
#include "editors/RichEdit.h"

#include "platform/win/Codepage932.h"

#include <QFontMetrics>
#include <QPen>
#include <QPainter>
#include <QPaintEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QScrollBar>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace orrelin {

T_UndoRichEdit::T_UndoRichEdit(QWidget* parent) : richedit::TRichEdit(parent), undo_(std::make_unique<T_Undo>())
{
    // The base control is fully built by now, so the history can hook into it.
    undo_->Attach(this);
}

T_UndoRichEdit::~T_UndoRichEdit() = default;

bool T_UndoRichEdit::CanRedo() { return undo_->Enabled() ? undo_->CanRedo() : CanUndo(); }

void T_UndoRichEdit::Redo()
{
    if (undo_->Enabled())
        undo_->Redo();
    else
        Undo();
}

T_EditMark::T_EditMark(T_EditMarks& owner, std::string mark) : owner_(owner), mark_(std::move(mark)) {}

void T_EditMark::SetColor(vcl::TColor value)
{
    // An unchanged value asks for no repaint; update() only queues one, so several changes in a
    // row share a paint.
    if (value != color_) {
        color_ = value;
        owner_.Owner().viewport()->update();
    }
}

void T_EditMark::SetMark(const std::string& value)
{
    if (value != mark_) {
        mark_ = value;
        owner_.Owner().viewport()->update();
    }
}

void T_EditMark::SetEnabled(bool value)
{
    if (value != enabled_) {
        enabled_ = value;
        owner_.Owner().viewport()->update();
    }
}

T_EditMarks::T_EditMarks(T_RichEdit& owner) : owner_(owner)
{
    using namespace win::literals;
    // The order fixes the index numbers that VisibleMarks and DrawMark use. The texts are held as
    // Shift-JIS bytes, which DrawMark converts back.
    items_[0] = std::make_unique<T_EditMark>(*this, "[EOF]");
    items_[1] = std::make_unique<T_EditMark>(*this, "↓"_sj);
    items_[2] = std::make_unique<T_EditMark>(*this, ">");
    items_[3] = std::make_unique<T_EditMark>(*this, "□"_sj);
}

void T_EditMarks::SetVisible(bool value)
{
    if (value != visible_) {
        visible_ = value;
        owner_.viewport()->update();
    }
}

// An index outside 0 to 3 throws std::out_of_range; a negative one becomes a huge size_t and
// throws too.
T_EditMark& T_EditMarks::GetItem(int index) { return *items_.at(static_cast<size_t>(index)); }
const T_EditMark& T_EditMarks::GetItem(int index) const { return *items_.at(static_cast<size_t>(index)); }

bool T_EditMarks::AnyEnabled() const
{
    for (const auto& item : items_)
        if (item->Enabled())
            return true;
    return false;
}

T_RichEdit::T_RichEdit(QWidget* parent) : T_UndoRichEdit(parent), editMarks_(*this)
{
    T_RichEdit::UpdateMarkFont();
}

T_RichEdit::~T_RichEdit() = default;

std::vector<T_MarkPlace> T_RichEdit::VisibleMarks() const
{
    std::vector<T_MarkPlace> places;
    if (!editMarks_.Shown())
        return places;
    const int length = GetTextLength();
    // The lines the view shows, from the first visible one down to the one at its bottom edge.
    const richedit::CHARRANGE lines = VisibleRange();
    const int from = std::clamp(lines.cpMin, 0, length);
    const int to = std::clamp(lines.cpMax, from, length);
    const bool eol = editMarks_.GetItem(1).Enabled();
    const bool tab = editMarks_.GetItem(2).Enabled();
    const bool wide = editMarks_.GetItem(3).Enabled();
    if (eol || tab || wide) {
        // Two bytes more than the range are read, so that a double-byte character starting at `to`
        // is seen whole. With from 10, to 20 and a length of 100, bytes 10 to 21 are read and the
        // scan stops after index 10. An empty text gives an end of -1 and no scan.
        const std::string text = GetTextRange(from, std::min(length, to + 2));
        const int end = std::min(to, length - 1) - from;
        // Steps by whole characters: a trail byte can have the value of a lead byte, and taking it
        // for one would put the rest of the scan out of step.
        for (int i = 0; i <= end && i < static_cast<int>(text.size());) {
            const char c = text[static_cast<size_t>(i)];
            if (c == '\0')
                break;
            if (c == '\t') {
                if (tab)
                    places.push_back({2, from + i});
            } else if (c == '\r') {
                // Only the carriage return is marked; the line feed of a pair is stepped over, so
                // a line break gets one mark.
                if (eol)
                    places.push_back({1, from + i});
            } else if (win::IsDBCSLeadByte(c) && i + 1 < static_cast<int>(text.size())) {
                // A double-byte character is one: only a whole full-width space is marked.
                if (wide && c == '\x81' && text[static_cast<size_t>(i) + 1] == '\x40')
                    places.push_back({3, from + i});
                i += 2;
                continue;
            }
            ++i;
        }
    }
    // Added wherever the view stands; DrawEditMarks drops it when the last paragraph is out of
    // sight.
    if (editMarks_.GetItem(0).Enabled())
        places.push_back({0, length});
    return places;
}

void T_RichEdit::DrawEditMarks()
{
    if (!editMarks_.Shown())
        return;
    UpdateMarkFont();
    if (canvas_ != nullptr) {
        canvas_->setFont(markFont_);
        canvas_->setBrush(Qt::NoBrush);
    }
    for (const T_MarkPlace& place : VisibleMarks()) {
        // Finding the place of the end of the text lays out the whole document up to it; below
        // the view the mark would not show, so a long text is not laid out on every paint for it.
        if (place.mark == 0 && !ShowsLastBlock())
            continue;
        DrawMark(place.mark, place.position);
    }
}

bool T_RichEdit::ShowsLastBlock() const
{
    // cursorForPosition gives the nearest text position, so a document that ends above the bottom
    // edge also yields its last block.
    return cursorForPosition(QPoint(0, viewport()->height() - 1)).block() == document()->lastBlock();
}

T_MarkCell T_RichEdit::MarkCell(int position) const
{
    T_MarkCell cell;
    const QPoint p = PosFromChar(position);
    cell.x = p.x();
    // Control positions count Shift-JIS bytes, QTextDocument positions UTF-16 units. The clamp
    // below keeps to the last valid cursor position, which is one less than characterCount().
    const int charPos = Core().Document().ByteToChar(position);
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(charPos, 0, document()->characterCount() - 1));
    const QTextBlock block = cursor.block();
    // A cursor's format is that of the character before it: step over the character itself,
    // unless the mark stands behind the line's last one.
    if (!cursor.atBlockEnd())
        cursor.movePosition(QTextCursor::NextCharacter);
    // Whatever the character format leaves unset comes from the document's default font. Underline
    // and strikeout are then cleared, so a mark in underlined text is not underlined itself.
    cell.font = cursor.charFormat().font().resolve(document()->defaultFont());
    cell.font.setUnderline(false);
    cell.font.setStrikeOut(false);
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout != nullptr ? layout->lineForTextPosition(charPos - block.position()) : QTextLine();
    // Without a laid-out line the baseline is estimated from the character's top plus the font's
    // ascent.
    if (!line.isValid()) {
        cell.baseline = p.y() + QFontMetrics(cell.font, viewport()).ascent();
        return cell;
    }
    // The layout's position is in document coordinates; taking off the scroll bar values makes it
    // one of the viewport.
    const QPointF origin = layout->position() - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    cell.baseline = static_cast<int>(std::lround(origin.y() + line.y() + line.ascent()));
    return cell;
}

void T_RichEdit::DrawMark(int mark, int position)
{
    if (canvas_ == nullptr)
        return;
    const T_EditMark& item = editMarks_.GetItem(mark);
    const QColor colour = vcl::ToQColor(item.Color());
    const T_MarkCell cell = MarkCell(position);
    const QFontMetrics metrics(cell.font, viewport());
    // Each mark sets its own pen and font; save and restore keep them from reaching the next one.
    canvas_->save();
    if (mark == 1) {
        // A downward arrow in the middle of the character's cell, from near the top of its
        // letters down to the baseline; its head grows with the font.
        canvas_->setPen(QPen(colour, 1, Qt::SolidLine));
        const int x = cell.x + metrics.horizontalAdvance(QLatin1Char('W')) / 2;
        // With an ascent of 12 and a baseline of 100, the shaft runs from 90 to 99 and the head
        // measures 3; an ascent of 20 makes the head 5.
        const int top = cell.baseline - metrics.ascent() + 2;
        const int bottom = cell.baseline - 1;
        const int head = std::max(3, metrics.ascent() / 4);
        canvas_->drawLine(x, top, x, bottom);
        canvas_->drawLine(x, bottom, x - head, bottom - head);
        canvas_->drawLine(x, bottom, x + head, bottom - head);
    } else {
        canvas_->setPen(colour);
        canvas_->setFont(cell.font);
        canvas_->drawText(QPoint(cell.x, cell.baseline), win::SjisToQString(item.Mark()));
    }
    canvas_->restore();
}

void T_RichEdit::UpdateMarkFont()
{
    markFont_ = DefaultQFont();
    if (canvas_ != nullptr)
        canvas_->setFont(markFont_);
}

void T_RichEdit::paintEvent(QPaintEvent* e)
{
    T_UndoRichEdit::paintEvent(e);
    if (!editMarks_.Shown())
        return;
    // Opened after the base class has painted: the marks lie over the text, and two painters are
    // not active on the viewport at once.
    QPainter painter(viewport());
    canvas_ = &painter;
    DrawEditMarks();
    canvas_ = nullptr;
}

void T_RichEdit::changeEvent(QEvent* e)
{
    T_UndoRichEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        UpdateMarkFont();
}

} // namespace orrelin

// Painting over the engine's text: the left bar's numbers and row marks, the marks of blanks,
// tabs, line ends, wrapped rows and the end of the text, the caret row's underline and the wrap
// line. The engine paints text, selection and colours; everything here reads the row map.

#include "platform/teditor/Editor.h"
#include "platform/teditor/EditorLexer.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace ted {

namespace {

QColor ColorOf(vcl::TColor color) { return vcl::ToQColor(color); }

// The number of a left-bar row: right-aligned to `digits`, leading blanks as "0" with zeroLead.
QString LeftbarNumber(int number, int digits, bool zeroLead)
{
    return QString::number(number).rightJustified(digits, zeroLead ? QLatin1Char('0') : QLatin1Char(' '));
}

} // namespace

void TEditor::paintEvent(QPaintEvent* event)
{
    CatchUp();
    // A scheme whose colours or settings changed is applied before the engine paints.
    if (colorizer_ && colorizer_->Generation() != colorizerGeneration_) {
        colorizerGeneration_ = colorizer_->Generation();
        Restyle();
    }
    // Colour what the window shows before the engine paints it (see TEditorLexer). Usually done
    // already where the text or the scroll position was set (ColourVisible).
    ColourVisible();
    // The engine sets its scroll range as it wraps the rows it paints. A bar that changed since
    // it was last painted is dirty and is painted after this viewport in the same pass, with the
    // range the engine leaves; the update the engine's change would ask for would paint it once
    // more in a pass of its own. Such a bar takes no updates while the engine paints.
    QScrollBar* bars[] = {verticalScrollBar(), horizontalScrollBar()};
    bool held[2] = {};
    for (int i = 0; i < 2; ++i) {
        held[i] = bars[i]->isVisible() && bars[i]->updatesEnabled() && !(StateOf(*bars[i]) == paintedBars_[i]);
        if (held[i])
            bars[i]->setAttribute(Qt::WA_UpdatesDisabled, true);
    }
    painting_ = true;
    QsciScintillaBase::paintEvent(event);
    painting_ = false;
    for (int i = 0; i < 2; ++i) {
        if (held[i])
            bars[i]->setAttribute(Qt::WA_UpdatesDisabled, false);
    }
    // After a new text the engine wraps the rows it shows as it paints them, which changes its
    // scroll range, and asks for the whole window again. A paint of the whole window has drawn
    // the rows as wrapped already (the engine wraps before it draws): the repaint asked for
    // while painting would draw the same again.
    if ((QRegion(viewport()->rect()) - event->region()).isEmpty())
        QCoreApplication::removePostedEvents(viewport(), QEvent::UpdateLater);
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    PaintLeftbar(painter, event->rect());
    painter.save();
    painter.setClipRect(TextArea(), Qt::IntersectClip);
    PaintMarks(painter, event->rect());
    DrawWrapLine(painter);
    painter.restore();
}

void TEditor::PaintLeftbar(QPainter& painter, const QRect& area)
{
    const TEditorLeftbar& bar = prop_.Leftbar;
    if (!bar.Visible)
        return;
    const int width = static_cast<int>(Send(SCI_GETMARGINWIDTHN, 0));
    if (width <= 0 || area.left() >= width)
        return;
    const int height = RowHeight();
    const int top = TopRow();
    const int rows = VisibleRows() + 1;
    const bool lineMode = bar.ShowNumberMode == TNumberMode::nmLine;
    const int digits = std::max(bar.Column, 1);
    const QFont& font = engineFont_;
    for (int i = 0; i < rows; ++i) {
        const int row = top + i;
        if (!HasRow(row))
            break;
        const QRect rowRect(0, i * height, width, height);
        if (!rowRect.intersects(area))
            continue;
        if (lineMode && row > 0 && RowAttribute(row - 1) == 1)
            continue;  // a continuation row has no number of its own
        const int line = RowToLine(row);
        const bool marked = isLineMarked_ && isLineMarked_(line);
        if (!bar.ShowNumber && !marked)
            continue;
        const int number = (lineMode ? line : row) + (bar.ZeroBase ? 0 : 1);
        const QString text = LeftbarNumber(number, digits, bar.ZeroLead);
        QFont numberFont = font;
        if (marked) {
            painter.fillRect(QRect(0, rowRect.top(), width - 2, height), ColorOf(rowMarkColor_.BkColor));
            numberFont.setBold(rowMarkColor_.Style.Contains(vcl::TFontStyle::fsBold));
            numberFont.setItalic(rowMarkColor_.Style.Contains(vcl::TFontStyle::fsItalic));
            numberFont.setUnderline(rowMarkColor_.Style.Contains(vcl::TFontStyle::fsUnderline));
            painter.setPen(ColorOf(rowMarkColor_.Color));
        } else {
            painter.setPen(ColorOf(bar.Color));
        }
        painter.setFont(numberFont);
        const QRect textRect(bar.LeftMargin, rowRect.top(), width - bar.LeftMargin - 2, height);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    if (bar.Edge) {
        painter.setPen(ColorOf(bar.Color));
        painter.drawLine(width - 1, area.top(), width - 1, area.bottom());
    }
}

void TEditor::PaintMarks(QPainter& painter, const QRect& area)
{
    const TEditorMarks& marks = prop_.Marks;
    const int height = RowHeight();
    const int top = TopRow();
    const int rows = VisibleRows() + 1;
    const double cell = cellWidth_;
    const int base = TextStart() - HorzOffset();
    const int cellPixels = static_cast<int>(std::lround(cell));
    std::vector<double> x;
    int laidOutLine = -1;
    std::string_view text;

    for (int i = 0; i < rows; ++i) {
        const int row = top + i;
        if (!HasRow(row))
            break;
        const int y = i * height;
        if (y > area.bottom() || y + height < area.top())
            continue;
        const int line = RowToLine(row);
        if (line != laidOutLine) {
            text = LineUtf8(line);
            layout().Positions(text, x);
            laidOutLine = line;
        }
        const auto start = layout().RowStartInLine(row);
        const int end = start.utf8 + layout().RowUtf8Length(row);
        const double rowLeft = x[start.utf8];
        auto xAt = [&](int byte) { return base + static_cast<int>(std::lround(x[byte] - rowLeft)); };

        for (int b = start.utf8; b < end;) {
            char32_t c = 0;
            const int n = DecodeUtf8(text, b, c);
            const int px = xAt(b);
            if (c == ' ' && extraMarks_.SpaceMark.Visible) {
                painter.setPen(ColorOf(extraMarks_.SpaceMark.Color));
                painter.drawRect(px + 1, y + 1, cellPixels - 3, height - 3);
            } else if (c == 0x3000 && extraMarks_.DBSpaceMark.Visible) {
                painter.setPen(ColorOf(extraMarks_.DBSpaceMark.Color));
                painter.drawRect(px + 1, y + 1, 2 * cellPixels - 3, height - 3);
            } else if (c == '\t' && extraMarks_.TabMark.Visible) {
                painter.setPen(ColorOf(extraMarks_.TabMark.Color));
                const int m = y + height / 2;
                const int e = px + cellPixels - 2;
                painter.drawLine(px + 1, m, e, m);
                painter.drawLine(e - 2, m - 2, e, m);
                painter.drawLine(e, m, e - 3, m + 3);
            }
            b += n;
        }

        const int xe = xAt(end);
        if (layout().RowAttribute(row) == 1) {
            if (marks.WrapMark.Visible) {
                painter.setPen(ColorOf(marks.WrapMark.Color));
                const int m = y + height / 2;
                painter.drawLine(xe + 1, m, xe + cellPixels - 2, m);
                painter.drawLine(xe + 1, m, xe + 3, m - 2);
                painter.drawLine(xe + 1, m, xe + 3, m + 2);
            }
        } else if (line + 1 < LineCount()) {
            if (marks.RetMark.Visible) {
                painter.setPen(ColorOf(marks.RetMark.Color));
                const int cx = xe + cellPixels / 2;
                painter.drawLine(cx, y + 3, cx, y + height - 4);
                painter.drawLine(cx, y + height - 4, cx - 2, y + height - 6);
                painter.drawLine(cx, y + height - 4, cx + 2, y + height - 6);
            }
        } else if (marks.EofMark.Visible) {
            painter.setPen(ColorOf(marks.EofMark.Color));
            painter.drawText(QRect(xe + 2, y, 6 * cellPixels, height), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("[EOF]"));
        }
    }

    if (marks.Underline.Visible) {
        const int caretRow = Row();
        if (caretRow >= top && caretRow < top + rows) {
            const int y = (caretRow - top + 1) * height - 1;
            // Across the whole row, past the wrap column too.
            const int right = viewport()->width();
            painter.setPen(ColorOf(marks.Underline.Color));
            if (right > TextStart())
                painter.drawLine(TextStart(), y, right, y);
        }
    }
}

void TEditor::DrawWrapLine(QPainter& painter)
{
    if (!prop_.WordWrap || !extraMarks_.WrapLine.Visible)
        return;
    const int x = TextStart() + static_cast<int>(std::lround(prop_.WrapOption.WrapByte * cellWidth_)) - HorzOffset();
    painter.setPen(ColorOf(extraMarks_.WrapLine.Color));
    painter.drawLine(x, 0, x, viewport()->height());
}

} // namespace ted

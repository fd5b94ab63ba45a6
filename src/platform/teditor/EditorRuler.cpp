/*
 * Places and paints the strip above the editor's text from the editor's current properties and
 * scroll position. Refresh sizes the strip from the top margin and the ruler height, hides it when
 * that leaves no height, and requests a repaint. paintEvent reads everything afresh from the
 * editor, so the strip keeps no drawing state.
 */
#include "platform/teditor/EditorRuler.h"

#include "platform/teditor/Editor.h"

#include <QPainter>

namespace ted {

TRulerStrip::TRulerStrip(TEditor& editor) : QWidget(&editor), editor_(editor)
{
    // Qt does not clear the background then, so paintEvent must fill the whole rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize TRulerStrip::sizeHint() const
{
    // Refresh and paintEvent both take the band height from here, so they agree.
    return QSize(100, fontMetrics().height() + 4);
}

void TRulerStrip::Refresh()
{
    const TEditorProp& prop = editor_.Prop();
    const int frame = editor_.frameWidth();
    const int height = std::max(prop.Margin.Top, 0) + (prop.Ruler.Visible ? sizeHint().height() : 0);
    // Over the text area only: a vertical scroll bar beside it keeps its own column.
    const int right = editor_.viewport()->geometry().right() + 1;
    setGeometry(frame, frame, std::max(right - frame, 0), height);
    setVisible(height > 0);
    update();
}

void TRulerStrip::paintEvent(QPaintEvent*)
{
    const TEditorProp& prop = editor_.Prop();
    QPainter painter(this);
    painter.fillRect(rect(), vcl::ToQColor(prop.Color));
    if (!prop.Ruler.Visible)
        return;
    const int band = sizeHint().height();
    painter.fillRect(QRect(0, 0, width(), band), vcl::ToQColor(prop.Ruler.BkColor));
    const double cell = editor_.CharWidth();
    // The x of column 0, which goes negative once the text is scrolled far enough right.
    const int origin = editor_.LeftMargin() - editor_.HorzOffset();
    // At least 1, because columns are taken modulo it below.
    const int range = std::max(prop.Ruler.GaugeRange, 1);

    const int caretCol = editor_.Col();
    const int caretX = origin + static_cast<int>(caretCol * cell);
    painter.fillRect(QRect(caretX, 0, static_cast<int>(cell), band), vcl::ToQColor(prop.Ruler.MarkColor));

    painter.setPen(vcl::ToQColor(prop.Ruler.Color));
    const int first = std::max(0, static_cast<int>((0 - origin) / cell));
    const int last = static_cast<int>((width() - origin) / cell) + 1;
    for (int col = first; col <= last; ++col) {
        const int x = origin + static_cast<int>(col * cell);
        if (x < editor_.LeftMargin())
            continue;
        // With a range of 10, multiples of 10 get the tallest tick, column 5 half the band, column
        // 3 a quarter.
        const int tick = col % range == 0 ? band - 2 : (col % range == range / 2 ? band / 2 : band / 4);
        painter.drawLine(x, band - 1, x, band - 1 - tick);
        // A number is drawn whole or not at all.
        const QString number = QString::number(col);
        if (col % range == 0 && col > 0 && x + 2 + fontMetrics().horizontalAdvance(number) <= width())
            painter.drawText(QPoint(x + 2, fontMetrics().ascent() + 1), number);
    }
    if (prop.Ruler.Edge)
        painter.drawLine(0, band - 1, width(), band - 1);
}

} // namespace ted

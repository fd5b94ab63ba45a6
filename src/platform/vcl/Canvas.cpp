/*
 * Paints through QPainter; a colour that converts to an invalid QColor skips the fill, or leaves
 * the painter's current pen for the text.
 */
#include "platform/vcl/Canvas.h"

#include "platform/win/Codepage932.h"

#include <QPainter>

namespace vcl {

void TCanvas::FillRect(const TRect& rect)
{
    const QColor color = ToQColor(Brush.Color);
    if (color.isValid())
        painter_.fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), color);
}

void TCanvas::TextOut(int x, int y, std::string_view text)
{
    const QColor color = ToQColor(Font.Color);
    if (color.isValid())
        painter_.setPen(color);
    const QString shown = win::SjisToQString(text);
    const QFontMetrics metrics = painter_.fontMetrics();
    // drawText places the baseline, so the ascent turns the top y into it.
    painter_.drawText(QPoint(x, y + metrics.ascent()), shown);
}

} // namespace vcl

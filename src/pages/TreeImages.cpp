/*
 * Paints the icons of the node tree in code, so no image files are needed. AddTreeImages fills a
 * list in a fixed order of two sets, and BuildOverlayImages later replaces one entry by its index,
 * so it has to run after the list is filled and any change of order must be made in both.
 * NodeMarkPictures stands apart from the list and returns its own pixmaps.
 */
#include "pages/TreeImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <functional>

namespace orrelin {

namespace {

// The pictures are drawn on a 16-pixel grid and scaled to the list's size; a taller size keeps
// the square picture and centres it.
QPixmap Picture(QSize size, const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // For 16 x 18 the scale is 1 and the picture moves down by 1; for 14 x 14 the scale is 0.875
    // and nothing moves.
    const qreal scale = std::min(size.width(), size.height()) / 16.0;
    p.translate((size.width() - 16 * scale) / 2, (size.height() - 16 * scale) / 2);
    p.scale(scale, scale);
    draw(p);
    return pixmap;
}

void MarkGlyph(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(QRectF(9.5, 0.5, 6, 6));
}

void CheckGlyph(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 150, 40), 2));
    p.drawPolyline(QPolygonF({QPointF(1, 11), QPointF(4, 14), QPointF(9, 8)}));
}

// A sheet of paper with a coloured band; plain-text nodes get ruled lines, rich-text nodes a
// filled band.
void Document(QPainter& p, const QColor& color, bool plain)
{
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 11, 14);
    // The rules fall at y 4, 7 and 10; the band covers 3 to 12 across and 2 to 5 down, inside the
    // outline.
    if (plain) {
        p.setPen(color);
        for (int y = 4; y <= 12; y += 3)
            p.drawLine(4, y, 11, y);
    } else {
        p.fillRect(3, 2, 10, 4, color);
        p.setPen(QColor(150, 150, 150));
        p.drawLine(4, 9, 11, 9);
        p.drawLine(4, 12, 11, 12);
    }
}

// A small padlock, its body `left` pixels from the picture's left.
void Padlock(QPainter& p, int left)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 110, 110), 1.5));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, so 180 * 16 is the upper half circle; the arcTo
    // calls in Clip take whole degrees, negative for clockwise.
    p.drawArc(QRectF(left + 1.5, 1.5, 6, 7), 0, 180 * 16);
    p.drawLine(QPointF(left + 1.5, 5), QPointF(left + 1.5, 7));
    p.drawLine(QPointF(left + 7.5, 5), QPointF(left + 7.5, 7));
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(230, 180, 40));
    p.drawRect(QRectF(left + 0.5, 6.5, 8, 6));
}

// A paper clip, `left` pixels from the picture's left.
void Clip(QPainter& p, int left)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 90, 150), 1.3));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(left + 5.5, 4);
    path.lineTo(left + 5.5, 10);
    path.arcTo(QRectF(left + 3.5, 8, 4, 4), 0, -180);
    path.lineTo(left + 3.5, 2.5);
    path.arcTo(QRectF(left + 1.5, 0.5, 6, 4), 180, -180);
    path.lineTo(left + 7.5, 11);
    path.arcTo(QRectF(left + 1.5, 8, 6, 6), 0, -180);
    path.lineTo(left + 1.5, 5);
    p.drawPath(path);
}

} // namespace

std::optional<QSize> TreeImageSize(int iconSize)
{
    switch (iconSize) {
    case 14: return QSize(14, 14);
    case 16: return QSize(16, 16);
    case 18: return QSize(16, 18);
    default: return std::nullopt;
    }
}

void AddTreeImages(vcl::TCustomImageList& list, QSize size)
{
    static const std::array<QColor, 10> kColors{
        QColor(70, 110, 200), QColor(60, 160, 80),  QColor(210, 60, 60),   QColor(230, 160, 30),
        QColor(150, 80, 190), QColor(40, 170, 180), QColor(120, 120, 120), QColor(200, 100, 150),
        QColor(130, 90, 40),  QColor(20, 20, 120)};
    list.SetSize(size);
    // Each set takes 12 places: mark, check, then ten documents. In a list that starts empty,
    // rich-text documents get 2 to 11 and plain-text ones 14 to 23, and color `c` of set `s` sits
    // at 12 * s + 2 + c.
    for (int set = 0; set < 2; ++set) {
        list.Add(QIcon(Picture(size, MarkGlyph)));
        list.Add(QIcon(Picture(size, CheckGlyph)));
        for (const QColor& color : kColors)
            list.Add(QIcon(Picture(size, [&](QPainter& p) { Document(p, color, set == 1); })));
    }
}

R_NodeMarkPictures NodeMarkPictures()
{
    const auto draw = [](QSize size, const std::function<void(QPainter&)>& paint) {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(p);
        return pixmap;
    };
    // The pair is two 10-pixel halves, so the clip is drawn with an offset of 10.
    return {draw(QSize(10, 14), [](QPainter& p) { Padlock(p, 0); }),
            draw(QSize(10, 14), [](QPainter& p) { Clip(p, 0); }),
            draw(QSize(20, 14), [](QPainter& p) { Padlock(p, 0); Clip(p, 10); })};
}

void BuildOverlayImages(vcl::TCustomImageList& list)
{
    // Index 12 must exist to be replaced. After AddTreeImages it holds the second set's mark, a
    // repeat of entry 0, so no document picture is lost.
    if (list.Count() <= 12)
        return;
    const QSize size = list.Size();
    QPixmap combined(size);
    combined.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to QIcon.
        QPainter p(&combined);
        list.Icon(0).paint(&p, QRect(QPoint(0, 0), size));
        list.Icon(1).paint(&p, QRect(QPoint(0, 1), size));
    }
    list.Replace(12, QIcon(combined));
}

} // namespace orrelin

#include "pages/TreeImages.h"

#include <QPainter>
#include <QPixmap>

namespace orrelin {

namespace {

constexpr int kSize = 16;

QPixmap Blank()
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap MarkGlyph()
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(QRectF(9.5, 0.5, 6, 6));
    return pixmap;
}

QPixmap CheckGlyph()
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 150, 40), 2));
    p.drawPolyline(QPolygonF({QPointF(1, 11), QPointF(4, 14), QPointF(9, 8)}));
    return pixmap;
}

// A sheet of paper with a coloured band; plain-text nodes get ruled lines, rich-text nodes a
// filled band.
QPixmap Document(const QColor& color, bool plain)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 11, 14);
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
    return pixmap;
}

} // namespace

void AddTreeImages16(vcl::TCustomImageList& list)
{
    static const std::array<QColor, 10> kColors{
        QColor(70, 110, 200), QColor(60, 160, 80),  QColor(210, 60, 60),   QColor(230, 160, 30),
        QColor(150, 80, 190), QColor(40, 170, 180), QColor(120, 120, 120), QColor(200, 100, 150),
        QColor(130, 90, 40),  QColor(20, 20, 120)};
    for (int set = 0; set < 2; ++set) {
        list.Add(QIcon(MarkGlyph()));
        list.Add(QIcon(CheckGlyph()));
        for (const QColor& color : kColors)
            list.Add(QIcon(Document(color, set == 1)));
    }
}

void BuildOverlayImages(vcl::TCustomImageList& list)
{
    if (list.Count() <= 12)
        return;
    QPixmap combined(16, 16);
    combined.fill(Qt::transparent);
    {
        QPainter p(&combined);
        list.Icon(0).paint(&p, QRect(0, 0, 16, 16));
        list.Icon(1).paint(&p, QRect(0, 1, 16, 16));
    }
    list.Replace(12, QIcon(combined));
}

} // namespace orrelin

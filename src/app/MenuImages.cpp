#include "app/MenuImages.h"

#include "app/MainActions.h"
#include "pages/TreeImages.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace orrelin {

namespace {

constexpr int kSize = 16;
const QColor kOutline(70, 70, 70);

QIcon Draw(const std::function<void(QPainter&)>& paint)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    p.end();
    return QIcon(pixmap);
}

void Folder(QPainter& p, bool open)
{
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(1.5, 3.5, 5, 2));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    if (open) {
        p.setBrush(QColor(250, 220, 130));
        p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
    }
}

void Document(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(3.5, 1.5), QPointF(10.5, 1.5), QPointF(13.5, 4.5), QPointF(13.5, 14.5),
                             QPointF(3.5, 14.5)}));
    p.setPen(QColor(140, 140, 140));
    for (int y = 6; y <= 12; y += 2)
        p.drawLine(5, y, 11, y);
}

void Lock(QPainter& p)
{
    p.setPen(QPen(QColor(120, 120, 120), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
    p.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
    p.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(230, 180, 40));
    p.drawRect(QRectF(2.5, 7.5, 11, 7));
    p.setPen(QColor(90, 60, 0));
    p.drawLine(8, 10, 8, 12);
}

// A glyph over a band in the colour it applies (rows 12 to 15, filled in by the window).
void Band(QPainter& p, const QColor& colour)
{
    p.fillRect(0, 12, kSize, 4, colour);
}

void TextColour(QPainter& p)
{
    QFont font;
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, -1, kSize, 13), Qt::AlignCenter, QStringLiteral("A"));
    Band(p, Qt::black);
}

void BackColour(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(255, 255, 160));
    p.drawRect(QRectF(2.5, 1.5, 11, 9));
    p.setPen(Qt::black);
    p.drawLine(5, 4, 11, 4);
    p.drawLine(5, 7, 9, 7);
    Band(p, Qt::yellow);
}

void NodeColour(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 4, 4));
    p.drawRect(QRectF(6.5, 6.5, 4, 4));
    p.drawLine(QPointF(3.5, 5.5), QPointF(3.5, 8.5));
    p.drawLine(QPointF(3.5, 8.5), QPointF(6.5, 8.5));
    p.setPen(Qt::black);
    p.drawLine(12, 8, 15, 8);
    Band(p, Qt::red);
}

void TabGroup(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(200, 220, 250));
    p.drawRect(QRectF(1.5, 2.5, 5, 3));
    p.drawRect(QRectF(7.5, 2.5, 5, 3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 5.5, 13, 9));
}

void Tool(QPainter& p)
{
    p.setPen(QPen(QColor(90, 90, 110), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 12), QPointF(10, 6));
    p.setPen(QPen(QColor(90, 90, 110), 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(11.5, 4.5), 3, 3);
}

void Macro(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(250, 240, 210));
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    p.setPen(QPen(QColor(40, 90, 170), 1.4));
    QPainterPath path;
    path.moveTo(5, 11);
    path.lineTo(5, 5);
    path.lineTo(8, 9);
    path.lineTo(11, 5);
    path.lineTo(11, 11);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

} // namespace

void FillMenuImages(vcl::TCustomImageList& list)
{
    list.Clear();
    for (int i = 0; i < kMenuImageCount; ++i)
        list.Add(QIcon());
    list.Replace(9, Draw([](QPainter& p) { Folder(p, false); }));
    list.Replace(10, Draw([](QPainter& p) { Folder(p, true); }));
    list.Replace(11, Draw(Document));
    list.Replace(43, Draw(Lock));
    list.Replace(44, Draw(TextColour));
    list.Replace(116, Draw(TabGroup));
    list.Replace(117, Draw(Tool));
    list.Replace(119, Draw(Macro));
    list.Replace(153, Draw(NodeColour));
    list.Replace(176, Draw(BackColour));
    vcl::TCustomImageList nodes;
    AddTreeImages16(nodes);
    for (int i = 0; i < 12; ++i)
        list.Replace(kNodeIconImageBase + i, nodes.Icon(i));
}

} // namespace orrelin

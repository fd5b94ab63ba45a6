/*
 * Paints small icons from vector shapes, at the moment an icon is first asked for. Draw wraps a
 * painter function in an icon engine; the first request runs that function on a transparent
 * pixmap, and later requests are served from the kept result. The painter functions build their
 * pictures from the helpers here, of which Ink and Fill lay a pale halo under strokes and shapes.
 * Helpers that change the pen, brush or transform restore them before returning, so the order of
 * calls decides only what lies on top.
 */
#include "app/Glyphs.h"

#include <QFont>
#include <QIconEngine>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace orrelin::glyph {

namespace {

// Partly transparent, 160 of 255, so the halo softens into the background instead of forming a
// solid white rim.
const QColor kHalo(255, 255, 255, 160);

} // namespace

namespace {

// Hands every request to the icon of the painted pixmap, painting it on the first one; the
// disabled and selected looks are then made from it as for any pixmap icon.
class TPaintOnDemandEngine final : public QIconEngine {
public:
    explicit TPaintOnDemandEngine(Painter paint) : paint_(paint) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Painted().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Painted().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Painted().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Painted().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Painted().availableSizes(mode, state);
    }
    // The copy takes painted_ along: a clone of a painted engine shares the finished picture, and
    // one made earlier paints its own when asked.
    QIconEngine* clone() const override { return new TPaintOnDemandEngine(*this); }

private:
    const QIcon& Painted()
    {
        // A null icon marks the picture as not painted yet, so paint_ runs once per engine.
        if (painted_.isNull()) {
            QPixmap pixmap(kSize, kSize);
            // A new pixmap has undefined content, so it must be cleared before anything is painted
            // on it.
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            paint_(p);
            // The painter has to let go of the pixmap before the icon takes its copy.
            p.end();
            painted_ = QIcon(pixmap);
        }
        return painted_;
    }

    Painter paint_;
    QIcon painted_;
};

} // namespace

// The icon takes ownership of the engine.
QIcon Draw(Painter paint) { return QIcon(new TPaintOnDemandEngine(paint)); }

void Ink(QPainter& p, const QPainterPath& path, const QColor& colour, qreal width)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    // The halo goes first and is 1.5 wider than the stroke, so 0.75 shows on either side: a stroke
    // of width 1 lies on a halo of 2.5. Without a brush an open path is not filled in.
    p.setPen(QPen(kHalo, width + 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.restore();
}

void Ink(QPainter& p, QPointF a, QPointF b, const QColor& colour, qreal width)
{
    QPainterPath path(a);
    path.lineTo(b);
    Ink(p, path, colour, width);
}

void Fill(QPainter& p, const QPainterPath& path, const QColor& colour)
{
    p.save();
    // The halo pen is centred on the outline; the fill then covers its inner half and leaves 0.75
    // outside the shape.
    p.setPen(QPen(kHalo, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
    p.restore();
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, qreal width)
{
    const QPointF d = to - from;
    const qreal length = std::hypot(d.x(), d.y());
    // Coinciding points give no direction, and the division below would be by zero.
    if (length <= 0)
        return;
    const QPointF unit = d / length;
    const QPointF normal(-unit.y(), unit.x());
    const qreal head = width + 2.2;
    // The shaft ends where the head begins, so its round cap does not stick out at the point. From
    // (2, 8) to (14, 8) with width 2 the head is 4.2 long, the base lies at (9.8, 8) and the
    // corners at y 3.8 and 12.2.
    const QPointF base = to - unit * head;
    Ink(p, from, base, colour, width);
    QPainterPath tip;
    tip.addPolygon(QPolygonF({to, base + normal * head, base - normal * head}));
    tip.closeSubpath();
    Fill(p, tip, colour);
}

QFont PixelFont(int pixels, bool bold, bool italic, bool serif)
{
    QFont font(serif ? QStringLiteral("Serif") : QStringLiteral("Sans Serif"));
    // The hint steers the choice of a substitute when the named family is not installed.
    font.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void Letters(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    // Centre the outline in the rectangle; fonts differ in their bearings.
    const QRectF bounds = path.boundingRect();
    // The rectangle gives only the centre: text larger than it is neither scaled nor clipped.
    path.translate(rect.center() - bounds.center());
    Fill(p, path, colour);
}

void Paper(QPainter& p, const QRectF& rect, bool ruled)
{
    // The fold follows the shorter side: a sheet of 10 x 13 loses a corner of about 2.9.
    const qreal fold = std::min(rect.width(), rect.height()) / 3.5;
    p.save();
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({rect.topLeft(), QPointF(rect.right() - fold, rect.top()),
                             QPointF(rect.right(), rect.top() + fold), rect.bottomRight(), rect.bottomLeft()}));
    if (ruled) {
        p.setPen(QColor(150, 150, 150));
        // For a sheet from 1.5 to 14.5 the rules fall at 5.5, 8, 10.5 and 13; the limit keeps them
        // off the lower edge.
        for (qreal y = rect.top() + 4; y < rect.bottom() - 1; y += 2.5)
            p.drawLine(QPointF(rect.left() + 2, y), QPointF(rect.right() - 2, y));
    }
    p.restore();
}

void Folder(QPainter& p, bool open)
{
    p.save();
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 200, 90));
    // The half coordinates centre a pen of width 1 on whole pixels, which keeps the edges sharp
    // under antialiasing.
    p.drawRect(QRectF(1.5, 3.5, 5, 2));
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    if (open) {
        p.setBrush(QColor(250, 220, 130));
        p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
    }
    p.restore();
}

void Lock(QPainter& p, const QRectF& rect)
{
    // Laid out on a 16 x 16 grid and scaled into the rectangle.
    p.save();
    p.translate(rect.topLeft());
    // The scale applies to pen widths as well, so in an 8 x 8 rectangle the 1.6 shackle is drawn
    // 0.8 wide.
    p.scale(rect.width() / kSize, rect.height() / kSize);
    p.setPen(QPen(QColor(120, 120, 120), 1.6));
    p.setBrush(Qt::NoBrush);
    // Angles count in sixteenths of a degree, so this is the upper half of the ellipse. It ends at
    // y 6, where the two legs take over; the body drawn later hides their lower ends.
    p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
    p.drawLine(QPointF(4.5, 6), QPointF(4.5, 8));
    p.drawLine(QPointF(11.5, 6), QPointF(11.5, 8));
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(kGold);
    p.drawRect(QRectF(2.5, 7.5, 11, 7));
    p.setPen(QColor(90, 60, 0));
    p.drawLine(8, 10, 8, 12);
    p.restore();
}

void Disk(QPainter& p, const QRectF& rect)
{
    p.save();
    p.setPen(QPen(QColor(20, 50, 110), 1));
    p.setBrush(QColor(60, 110, 200));
    p.drawRect(rect);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const qreal w = rect.width(), h = rect.height();
    p.drawRect(QRectF(rect.left() + w * 0.2, rect.top() + 0.5, w * 0.6, h * 0.4));
    p.setBrush(QColor(210, 215, 225));
    // The shares 0.62 and 0.38 add up to the full height, and the 0.5 taken off leaves the lower
    // border visible.
    p.drawRect(QRectF(rect.left() + w * 0.25, rect.top() + h * 0.62, w * 0.5, h * 0.38 - 0.5));
    p.restore();
}

void NodeBox(QPainter& p, const QRectF& rect, const QColor& fill)
{
    p.save();
    p.setPen(QPen(QColor(40, 70, 130), 1));
    p.setBrush(fill);
    p.drawRect(rect);
    p.restore();
}

void Magnifier(QPainter& p, QPointF centre, qreal radius)
{
    // The factor 0.72 is just above the 0.7071 of a diagonal, so the handle starts at the rim:
    // radius 4 gives an offset of 2.88 each way, 4.07 from the centre. The lens is drawn
    // afterwards and covers the handle's round end.
    const QPointF handleStart = centre + QPointF(radius, radius) * 0.72;
    Ink(p, handleStart, handleStart + QPointF(3.6, 3.6), QColor(110, 70, 30), 2.4);
    p.save();
    p.setPen(QPen(kOutline, 1.4));
    p.setBrush(QColor(200, 230, 255, 220));
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

void Pencil(QPainter& p, QPointF tip, qreal length)
{
    // Drawn along the diagonal up and to the right of the tip.
    const QPointF dir(0.7071, -0.7071);
    // At right angles to `dir`, and both have length 1, so the factors below are plain distances:
    // the shaft is 3.6 wide, and `length` includes the 3 of the sharpened end.
    const QPointF normal(0.7071, 0.7071);
    const QPointF woodEnd = tip + dir * 3.0;
    const QPointF end = tip + dir * length;
    p.save();
    p.setPen(QPen(QColor(120, 80, 20), 0.8));
    p.setBrush(kGold);
    p.drawPolygon(QPolygonF({woodEnd + normal * 1.8, end + normal * 1.8, end - normal * 1.8, woodEnd - normal * 1.8}));
    p.setBrush(QColor(240, 210, 170));
    p.drawPolygon(QPolygonF({tip, woodEnd + normal * 1.8, woodEnd - normal * 1.8}));
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(tip + dir * 0.6, 0.8, 0.8);
    p.restore();
}

void Clipboard(QPainter& p)
{
    p.save();
    p.setPen(QPen(QColor(110, 70, 30), 1));
    p.setBrush(QColor(190, 140, 80));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 12.5), 1, 1);
    p.setBrush(QColor(170, 170, 170));
    p.setPen(QPen(kOutline, 1));
    p.drawRect(QRectF(5.5, 1.5, 5, 2.5));
    p.restore();
}

namespace {

// A round badge with two white strokes on it.
void Badge(QPainter& p, QPointF centre, const QColor& fill, const QColor& edge, QPointF a, QPointF b)
{
    p.save();
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawEllipse(centre, 3.6, 3.6);
    p.setPen(QPen(Qt::white, 1.4));
    p.drawLine(centre - a, centre + a);
    p.drawLine(centre - b, centre + b);
    p.restore();
}

} // namespace

void PlusBadge(QPainter& p, QPointF centre)
{
    Badge(p, centre, kGreen, QColor(10, 90, 30), QPointF(2, 0), QPointF(0, 2));
}

void CrossBadge(QPainter& p, QPointF centre)
{
    Badge(p, centre, kRed, QColor(120, 10, 10), QPointF(1.6, 1.6), QPointF(-1.6, 1.6));
}

void NoSign(QPainter& p, QPointF centre, qreal radius)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kHalo, 3.4));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(kRed, 1.8));
    p.drawEllipse(centre, radius, radius);
    // The factor puts the ends of the bar on the circle at 45 degrees: radius 6 gives 4.24 each
    // way.
    const QPointF d(radius * 0.7071, radius * 0.7071);
    p.drawLine(centre - d, centre + d);
    p.restore();
}

void TextRows(QPainter& p, Qt::Alignment align, std::initializer_list<qreal> widths, qreal left, qreal right)
{
    // Whole pixels, so that the rows stay crisp.
    qreal y = 3.5;
    for (qreal w : widths) {
        qreal x = left;
        if (align & Qt::AlignRight)
            x = right - w;
        else if (align & Qt::AlignHCenter)
            x = std::round((left + right - w) / 2);
        Ink(p, QPointF(x, y), QPointF(x + w, y), kInk, 1.2);
        y += 3;
    }
}

void SmallTree(QPainter& p)
{
    // The connecting lines come first, so that the boxes cover their ends; 8.5 and 12.5 are the
    // middles of the two child boxes.
    Ink(p, QPointF(3.5, 5), QPointF(3.5, 12.5), kOutline);
    Ink(p, QPointF(3.5, 8.5), QPointF(6, 8.5), kOutline);
    Ink(p, QPointF(3.5, 12.5), QPointF(6, 12.5), kOutline);
    NodeBox(p, QRectF(1.5, 1.5, 5, 4));
    NodeBox(p, QRectF(6.5, 6.5, 5, 4));
    NodeBox(p, QRectF(6.5, 10.5, 5, 4));
}

void Paperclip(QPainter& p)
{
    QPainterPath clip(QPointF(6, 11));
    clip.lineTo(6, 4);
    // A cubic bend covers three quarters of the way to its control points: this one peaks at y
    // 1.75, and the lower one reaches 15.125, inside the 16 grid.
    clip.cubicTo(QPointF(6, 1), QPointF(10.5, 1), QPointF(10.5, 4));
    clip.lineTo(10.5, 12.5);
    clip.cubicTo(QPointF(10.5, 16), QPointF(3.5, 16), QPointF(3.5, 12.5));
    clip.lineTo(3.5, 6);
    Ink(p, clip, QColor(90, 100, 120), 1.4);
}

} // namespace orrelin::glyph

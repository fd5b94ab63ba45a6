#pragma once
// The drawing kit of the menu and tool-bar pictures: 16 x 16 pictures in one style (grey outlines,
// white paper, a few saturated colours). Bare strokes and letters get a light halo so that they
// read on dark window colours as well as on light ones.

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <initializer_list>

namespace orrelin::glyph {

inline constexpr int kSize = 16;

inline const QColor kOutline{70, 70, 70};
inline const QColor kInk{40, 40, 40};
inline const QColor kBlue{40, 100, 200};
inline const QColor kGreen{30, 150, 60};
inline const QColor kRed{210, 40, 40};
inline const QColor kGold{230, 180, 40};
inline const QColor kNodeFill{200, 220, 250};

// The painter of one picture. A plain function, not a closure: a picture is painted when it is
// first shown, long after the call that made its icon.
using Painter = void (*)(QPainter&);

// An icon of the picture `paint` paints on a transparent 16 x 16 pixmap. It is painted when first
// shown: most pictures belong to menus that a run may never open, and painting all of them made
// a noticeable part of the program's start.
QIcon Draw(Painter paint);

// A stroke (or the outline of a path) with its halo.
void Ink(QPainter& p, const QPainterPath& path, const QColor& colour = kInk, qreal width = 1.0);
void Ink(QPainter& p, QPointF a, QPointF b, const QColor& colour = kInk, qreal width = 1.0);
// A filled shape with its halo and no outline.
void Fill(QPainter& p, const QPainterPath& path, const QColor& colour);

// An arrow from `from` to `to` with a filled head.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour = kBlue, qreal width = 2.0);
// Text in `rect` drawn as a filled outline with a halo.
void Letters(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour = kInk);
QFont PixelFont(int pixels, bool bold = false, bool italic = false, bool serif = false);

// A sheet of paper with a folded corner, optionally with ruled lines.
void Paper(QPainter& p, const QRectF& rect, bool ruled = true);
void Folder(QPainter& p, bool open);
void Lock(QPainter& p, const QRectF& rect);
void Disk(QPainter& p, const QRectF& rect);
// A tree node as the pictures show it: a small box.
void NodeBox(QPainter& p, const QRectF& rect, const QColor& fill = kNodeFill);
void Magnifier(QPainter& p, QPointF centre, qreal radius);
void Pencil(QPainter& p, QPointF tip, qreal length);
void Clipboard(QPainter& p);
void Paperclip(QPainter& p);
// Text lines of a paragraph, 3 pixels apart from the top: widths set from the left, right or
// centre between `left` and `right`.
void TextRows(QPainter& p, Qt::Alignment align, std::initializer_list<qreal> widths, qreal left = 2, qreal right = 14);
// A small tree: a parent box and two children below it.
void SmallTree(QPainter& p);

// Small marks in a corner: a plus, a cross, a "no" sign over the whole picture.
void PlusBadge(QPainter& p, QPointF centre);
void CrossBadge(QPainter& p, QPointF centre);
void NoSign(QPainter& p, QPointF centre, qreal radius);

} // namespace orrelin::glyph

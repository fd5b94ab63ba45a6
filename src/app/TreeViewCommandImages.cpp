/*
 * Paints the toolbar and menu pictures for nodes, marks, views, favourites, tools, keystrokes and
 * help, in coordinates running from about 0 to 16. Functions that take only a painter draw one
 * picture or a shared part of one; those with more parameters hold what related pictures have in
 * common. kTreePictures ties an image index to its function, and AddTreeViewCommandImages passes
 * each function to Draw and stores the result in the list. Pen and brush stay in force until
 * changed, and later shapes cover earlier ones, so the order of calls inside a picture matters.
 */
#include "app/CommandImages.h"

#include "app/Glyphs.h"

#include <QPolygonF>

#include <cmath>
#include <numbers>
#include <utility>

namespace orrelin {

namespace {

using namespace glyph;

// Another picture drawn smaller, its top left corner at `at`.
void Shrunk(QPainter& p, QPointF at, qreal scale, Painter paint)
{
    // The saved state keeps the shift and scale away from whatever the caller draws next.
    // Translating before scaling leaves `at` in the caller's units: at (5, 5) with scale 0.65, a
    // picture 16 wide ends at 15.4.
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    paint(p);
    p.restore();
}

// Pictures of nodes.

void NodeAdd(QPainter& p)
{
    // The connecting line comes first so that the two boxes lie over its ends.
    Ink(p, QPointF(3.5, 5), QPointF(3.5, 11), kOutline);
    NodeBox(p, QRectF(1.5, 1.5, 6, 4));
    NodeBox(p, QRectF(1.5, 9.5, 6, 4), QColor(200, 240, 200));
    PlusBadge(p, QPointF(11.5, 11.5));
}

void NodeAddChild(QPainter& p)
{
    // An elbow from the parent down to y 9.5, the middle of the child box, then across to that
    // box's left edge at x 5.5.
    Ink(p, QPointF(3.5, 5), QPointF(3.5, 9.5), kOutline);
    Ink(p, QPointF(3.5, 9.5), QPointF(5.5, 9.5), kOutline);
    NodeBox(p, QRectF(1.5, 1.5, 6, 4));
    NodeBox(p, QRectF(5.5, 7.5, 5, 4), QColor(200, 240, 200));
    PlusBadge(p, QPointF(12, 12));
}

void NodeMoveTo(QPainter& p, QPointF from, QPointF to)
{
    // The box is centred on (8, 8), so the four directions can use mirrored arrow points. The
    // arrow comes second to stay visible where it touches the box.
    NodeBox(p, QRectF(4.5, 5.5, 7, 5));
    Arrow(p, from, to, kGreen, 1.8);
}

void NodeUp(QPainter& p) { NodeMoveTo(p, QPointF(8, 5), QPointF(8, 0)); }

void NodeDown(QPainter& p) { NodeMoveTo(p, QPointF(8, 11), QPointF(8, 16)); }

void NodeLeft(QPainter& p) { NodeMoveTo(p, QPointF(4.5, 8), QPointF(0, 8)); }

void NodeRight(QPainter& p) { NodeMoveTo(p, QPointF(11.5, 8), QPointF(16, 8)); }

void NodeRename(QPainter& p)
{
    NodeBox(p, QRectF(0.5, 4.5, 11, 7), Qt::white);
    Ink(p, QPointF(3, 8), QPointF(7, 8), kInk, 1.2);
    Pencil(p, QPointF(8, 13), 9);
}

void NodeSort(QPainter& p)
{
    // "A" fills the upper left quarter and "Z" the lower left one, which leaves the right half for
    // the arrow.
    Letters(p, QRectF(0, 0, 8, 8), QStringLiteral("A"), PixelFont(8, true));
    Letters(p, QRectF(0, 8, 8, 8), QStringLiteral("Z"), PixelFont(8, true));
    Arrow(p, QPointF(12, 1), QPointF(12, 15), kBlue, 1.6);
}

void NodeCheck(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 3.5, 11, 11));
    // The tick ends at (14, 2), beyond the box's right and top edges, so it stands out from the
    // frame.
    QPainterPath tick(QPointF(3.5, 8.5));
    tick.lineTo(6.5, 12);
    tick.lineTo(14, 2);
    Ink(p, tick, kGreen, 2.2);
}

// Three rows of a tree with one selected and an arrow to the row that gets selected next.
void NodeSelect(QPainter& p, bool up)
{
    // Rows are 5.5 apart: the boxes start at y 0.5, 6 and 11.5. Each title line runs at its box's
    // middle, 1.75 below the top, and the middle row is the selected one.
    for (int row = 0; row < 3; ++row) {
        const bool selected = row == 1;
        NodeBox(p, QRectF(1.5, 0.5 + row * 5.5, 4, 3.5), selected ? QColor(60, 120, 220) : kNodeFill);
        Ink(p, QPointF(7, 2.25 + row * 5.5), QPointF(10, 2.25 + row * 5.5), kOutline, 1);
    }
    // Both arrows pass the selected middle row and run on towards the row above or below it.
    if (up)
        Arrow(p, QPointF(13.5, 10), QPointF(13.5, 1), kGreen, 1.6);
    else
        Arrow(p, QPointF(13.5, 5), QPointF(13.5, 15), kGreen, 1.6);
}

void NodePrev(QPainter& p) { NodeSelect(p, true); }

void NodeNext(QPainter& p) { NodeSelect(p, false); }

void NodeReadOnly(QPainter& p)
{
    NodeBox(p, QRectF(0.5, 1.5, 10, 7));
    NoSign(p, QPointF(10.5, 10.5), 4.5);
}

void NodeCopyTitle(QPainter& p)
{
    NodeBox(p, QRectF(0.5, 0.5, 8, 6));
    Paper(p, QRectF(6.5, 5.5, 8, 10));
}

void NodeCopyPath(QPainter& p)
{
    // Two stepped boxes stand for the path from parent to child, where NodeCopyTitle shows a
    // single box.
    NodeBox(p, QRectF(0.5, 0.5, 4, 3));
    NodeBox(p, QRectF(3.5, 4.5, 4, 3));
    Paper(p, QRectF(7.5, 5.5, 8, 10));
}

void NodeSaveKeepNode(QPainter& p)
{
    // NodeLoadKeepNode starts with the same tree; the sign at the upper right tells the two apart.
    SmallTree(p);
    Disk(p, QRectF(9.5, 0.5, 6, 6));
}

void NodeLoadKeepNode(QPainter& p)
{
    SmallTree(p);
    QPainterPath arc;
    // Moving to the arc's start first avoids a stray line from the origin. Qt counts angles
    // anticlockwise, so the sweep of -270 runs clockwise from the left point over the top and the
    // right to the bottom.
    arc.arcMoveTo(QRectF(9, 0.5, 6, 6), 180);
    arc.arcTo(QRectF(9, 0.5, 6, 6), 180, -270);
    Ink(p, arc, kGreen, 1.4);
}

// One level of children opened or closed under a parent.
void ChildLevel(QPainter& p, bool expand)
{
    NodeBox(p, QRectF(1.5, 1.5, 5, 4));
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8.5, 1.5, 6, 6));
    p.setPen(QPen(kInk, 1));
    // This bar is drawn in both cases and alone reads as a minus; the upright bar added for
    // `expand` crosses it at (11.5, 4.5) and makes it a plus.
    p.drawLine(QPointF(10, 4.5), QPointF(13, 4.5));
    if (expand) {
        p.drawLine(QPointF(11.5, 3), QPointF(11.5, 6));
        // The elbow leaves the parent's lower edge and turns at y 12.5, the middle of the child
        // box.
        Ink(p, QPointF(3.5, 5.5), QPointF(3.5, 12.5), kOutline);
        Ink(p, QPointF(3.5, 12.5), QPointF(6, 12.5), kOutline);
        NodeBox(p, QRectF(6.5, 10.5, 5, 4));
    } else {
        // Collapsing shows no child, only an arrow pointing up to the parent.
        Arrow(p, QPointF(4, 15), QPointF(4, 7.5), kBlue, 1.4);
    }
}

void NodeExpandChild(QPainter& p) { ChildLevel(p, true); }

void NodeCollapseChild(QPainter& p) { ChildLevel(p, false); }

// Pictures of marks.

void RedMark(QPainter& p, QPointF centre)
{
    // The dark red pen and red brush remain set afterwards; a caller that goes on drawing with the
    // painter directly has to set its own.
    p.setPen(QPen(QColor(120, 10, 10), 1));
    p.setBrush(kRed);
    p.drawEllipse(centre, 3.2, 3.2);
}

void MarkSet(QPainter& p)
{
    NodeBox(p, QRectF(0.5, 5.5, 10, 7));
    RedMark(p, QPointF(11.5, 4.5));
}

void MarkNext(QPainter& p)
{
    // The mark's top is at 11.5 - 3.2 = 8.3, so the green arrow ending at 7.5 stops just short of
    // it.
    RedMark(p, QPointF(5, 11.5));
    Arrow(p, QPointF(5, 0.5), QPointF(5, 7.5), kGreen, 1.6);
    Arrow(p, QPointF(12, 2), QPointF(12, 14), kBlue, 1.2);
}

void MarkPrev(QPainter& p)
{
    // MarkNext turned upside down: each y is 16 minus the one there, as 4.5 for 11.5.
    RedMark(p, QPointF(5, 4.5));
    Arrow(p, QPointF(5, 15.5), QPointF(5, 8.5), kGreen, 1.6);
    Arrow(p, QPointF(12, 14), QPointF(12, 2), kBlue, 1.2);
}

// Text lines with a red mark at the left: the editor's line marks.
void EditorMark(QPainter& p)
{
    TextRows(p, Qt::AlignLeft, {8, 9, 7, 9}, 6, 15);
    RedMark(p, QPointF(3, 6));
}

void MarkSetEdit(QPainter& p) { EditorMark(p); }

void MarkNextEdit(QPainter& p)
{
    // Does not use EditorMark, whose mark sits at y 6: here the mark is at 12 to leave room for
    // the arrow coming down from above.
    TextRows(p, Qt::AlignLeft, {8, 9, 7, 9}, 6, 15);
    RedMark(p, QPointF(3, 12));
    Arrow(p, QPointF(3, 0.5), QPointF(3, 8), kGreen, 1.4);
}

void MarkPrevEdit(QPainter& p)
{
    TextRows(p, Qt::AlignLeft, {8, 9, 7, 9}, 6, 15);
    // The mark moves up to y 4, so the arrow can rise to it from below.
    RedMark(p, QPointF(3, 4));
    Arrow(p, QPointF(3, 15.5), QPointF(3, 8), kGreen, 1.4);
}

void MarkClearEdit(QPainter& p)
{
    // The cross comes last so that it lies over the text rows.
    EditorMark(p);
    CrossBadge(p, QPointF(12, 12));
}

void MarkAttach(QPainter& p)
{
    Paperclip(p);
    RedMark(p, QPointF(12, 4));
}

// Pictures of views.

// A window frame with a title bar.
void Window(QPainter& p)
{
    // The half coordinates put the one unit wide frame line on whole units. The title bar is
    // filled inside that line and ends at y 4.5, where the pictures built on this frame can begin
    // their contents.
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 1.5, 15, 13));
    p.fillRect(QRectF(1, 2, 14, 2.5), kBlue);
}

void ViewFolder(QPainter& p)
{
    Window(p);
    p.fillRect(QRectF(1, 4.5, 5.5, 9.5), kNodeFill);
    Ink(p, QPointF(6.5, 4.5), QPointF(6.5, 14), kOutline, 1);
    // The first row starts at x 2 and the two below at x 3, which indents them like children under
    // a parent.
    for (qreal y : {6.5, 9.0, 11.5})
        Ink(p, QPointF(y == 6.5 ? 2 : 3, y), QPointF(5.5, y), kInk, 1);
}

void ViewMemo(QPainter& p)
{
    p.setPen(QPen(QColor(160, 140, 30), 1));
    p.setBrush(QColor(255, 240, 120));
    // The fifth corner cuts off the lower right, from (14.5, 10.5) to (10.5, 14.5), like a turned
    // corner of a note.
    p.drawPolygon(QPolygonF({QPointF(1.5, 1.5), QPointF(14.5, 1.5), QPointF(14.5, 10.5), QPointF(10.5, 14.5),
                             QPointF(1.5, 14.5)}));
    TextRows(p, Qt::AlignLeft, {8, 9, 6}, 4, 13);
}

void ViewTreeAlign(QPainter& p)
{
    Window(p);
    p.fillRect(QRectF(1, 4.5, 4.5, 9.5), kNodeFill);
    p.fillRect(QRectF(10.5, 4.5, 4.5, 9.5), QColor(230, 230, 230));
    // The two shafts overlap at y 9, so together they read as one arrow with a head at both ends,
    // crossing the inner edges of both side panes.
    Arrow(p, QPointF(5, 9), QPointF(12.5, 9), kGreen, 1.2);
    Arrow(p, QPointF(11, 9), QPointF(3.5, 9), kGreen, 1.2);
}

void ViewWordWrap(QPainter& p)
{
    Ink(p, QPointF(1.5, 3), QPointF(14, 3), kInk, 1.2);
    QPainterPath wrap(QPointF(1.5, 7.5));
    wrap.lineTo(12, 7.5);
    // Both control points lie at x 15.5, but the curve only reaches 14.625 at its middle, so the
    // turn stays inside the picture.
    wrap.cubicTo(QPointF(15.5, 7.5), QPointF(15.5, 12.5), QPointF(12, 12.5));
    wrap.lineTo(8, 12.5);
    Ink(p, wrap, kBlue, 1.4);
    // Starts at x 9, over the end of the path at x 8, so that no gap shows before the arrow head.
    Arrow(p, QPointF(9, 12.5), QPointF(5.5, 12.5), kBlue, 1.4);
    Ink(p, QPointF(1.5, 12.5), QPointF(3.5, 12.5), kInk, 1.2);
}

// U+00B6 is the pilcrow, the usual sign for a paragraph mark.
void ViewRichMark(QPainter& p) { Letters(p, QRectF(0, 0, 16, 16), QStringLiteral("\u00B6"), PixelFont(15, true), kBlue); }

// A calendar sheet with rings and a grid of days, in `rect`.
void Calendar(QPainter& p, const QRectF& rect)
{
    // The sheet is always drawn in kSize units and scaled into `rect`, line widths included, so
    // one routine serves both the full picture and the small one beside a node. Restoring the
    // painter undoes the scaling for the caller.
    p.save();
    p.translate(rect.topLeft());
    p.scale(rect.width() / kSize, rect.height() / kSize);
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 2.5, 13, 12));
    p.fillRect(QRectF(2, 3, 12, 3), kRed);
    p.setPen(QColor(120, 120, 120));
    // x takes 4, 7 and 10 and y takes 8, 10 and 12, which gives nine dots.
    for (int x = 4; x <= 12; x += 3)
        for (int y = 8; y <= 12; y += 2)
            p.drawPoint(QPointF(x, y));
    p.setPen(QPen(kOutline, 1.4));
    // The rings run from y 1 to 4 and so cross the sheet's upper edge at 2.5.
    p.drawLine(QPointF(5, 1), QPointF(5, 4));
    p.drawLine(QPointF(11, 1), QPointF(11, 4));
    p.restore();
}

void ViewNodeDate(QPainter& p)
{
    NodeBox(p, QRectF(0.5, 0.5, 7, 5));
    Calendar(p, QRectF(5, 5, 11, 11));
}

void ViewBrowser(QPainter& p)
{
    p.setPen(QPen(QColor(20, 70, 140), 1));
    p.setBrush(QColor(110, 170, 240));
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    // Without a brush the narrow ellipse is an outline only, a meridian on the globe. The straight
    // lines are its equator and two parallels, kept short enough to end inside the circle.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(240, 250, 255), 0.9));
    p.drawEllipse(QPointF(8, 8), 2.8, 6.3);
    p.drawLine(QPointF(1.8, 8), QPointF(14.2, 8));
    p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
    p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
}

void ViewStayOnTop(QPainter& p)
{
    // The needle is drawn first, since the pin's collar reaches down to y 10.5 and covers its
    // upper end.
    Ink(p, QPointF(8, 10), QPointF(8, 15.5), kOutline, 1.4);
    p.setPen(QPen(QColor(120, 10, 10), 1));
    p.setBrush(kRed);
    p.drawRect(QRectF(5.5, 1.5, 5, 5));
    p.drawPolygon(QPolygonF({QPointF(3.5, 10.5), QPointF(12.5, 10.5), QPointF(10.5, 6.5), QPointF(5.5, 6.5)}));
}

void ViewLock(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(220, 230, 245));
    p.drawPolygon(QPolygonF({QPointF(0.5, 9.5), QPointF(2.5, 3.5), QPointF(10.5, 3.5), QPointF(12.5, 9.5)}));
    p.drawLine(QPointF(0, 9.5), QPointF(16, 9.5));
    // Drawn last so that the lock lies in front of the shape behind it.
    Lock(p, QRectF(7, 6, 9, 10));
}

// A tree with expand or collapse boxes.
void TreeToggle(QPainter& p, bool expand)
{
    for (qreal y : {2.5, 9.5}) {
        p.setPen(QPen(kOutline, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, y, 6, 6));
        p.setPen(QPen(kInk, 1));
        // As in ChildLevel, the level bar is common to both signs, and `expand` adds the upright
        // one. Both are centred on (4.5, y + 3), the middle of the box.
        p.drawLine(QPointF(3, y + 3), QPointF(6, y + 3));
        if (expand)
            p.drawLine(QPointF(4.5, y + 1.5), QPointF(4.5, y + 4.5));
        Ink(p, QPointF(9.5, y + 3), QPointF(14.5, y + 3), kOutline, 1.2);
    }
}

void ViewExpands(QPainter& p) { TreeToggle(p, true); }

void ViewCollapse(QPainter& p) { TreeToggle(p, false); }

void ViewStatusBar(QPainter& p)
{
    Window(p);
    // The strip ends at y 14, so the frame's lower line at 14.5 stays visible.
    p.fillRect(QRectF(1, 11, 14, 3), QColor(190, 190, 190));
    Ink(p, QPointF(2.5, 12.5), QPointF(6, 12.5), kInk, 1);
}

// A tab with the way to the next or previous one.
void TabStep(QPainter& p, bool editorTab, bool next)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(editorTab ? Qt::white : QColor(220, 230, 245));
    p.drawPolygon(QPolygonF({QPointF(3.5, 14.5), QPointF(3.5, 3.5), QPointF(12.5, 3.5), QPointF(12.5, 14.5)}));
    // What fills the tab tells the kinds apart: rows of text for an editor tab, a blue title strip
    // for a file.
    if (editorTab)
        TextRows(p, Qt::AlignLeft, {0, 5, 4}, 5, 11);
    else
        p.fillRect(QRectF(4, 4, 8, 2.5), kBlue);
    // The two directions mirror each other about x 8. The arrow starts within the tab and ends
    // outside it, past the edge at 12.5 or 3.5.
    Arrow(p, next ? QPointF(5, 10) : QPointF(11, 10), next ? QPointF(15.5, 10) : QPointF(0.5, 10), kGreen, 1.8);
}

// The first flag picks the kind of tab, the second the arrow's direction.
void ViewNextFile(QPainter& p) { TabStep(p, false, true); }

void ViewPrevFile(QPainter& p) { TabStep(p, false, false); }

void ViewNextEditTab(QPainter& p) { TabStep(p, true, true); }

void ViewPrevEditTab(QPainter& p) { TabStep(p, true, false); }

void ViewClose(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({QPointF(0.5, 12.5), QPointF(0.5, 3.5), QPointF(11.5, 3.5), QPointF(11.5, 12.5)}));
    CrossBadge(p, QPointF(11.5, 11.5));
}

void ViewPopupImg(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(190, 225, 250));
    p.drawRect(QRectF(0.5, 2.5, 15, 11));
    // No pen from here on, so neither the green hills nor the gold disc gets an outline.
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF({QPointF(1, 13), QPointF(6, 6), QPointF(10, 11), QPointF(12, 9), QPointF(15, 13)}));
    p.setBrush(kGold);
    p.drawEllipse(QPointF(11.5, 5.5), 1.6, 1.6);
}

void ViewCust(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(0.5, 1.5, 15, 5));
    // x takes 2, 5, 8 and 11: four buttons on the bar, with the pencil over its lower edge.
    for (int x = 2; x <= 11; x += 3)
        p.fillRect(QRectF(x, 3, 2, 2), kBlue);
    Pencil(p, QPointF(5, 15), 10);
}

void ListVisible(QPainter& p)
{
    Window(p);
    for (qreal y : {6.5, 9.5, 12.5}) {
        // The bullet reaches one unit above and below y, which centres it on the line beside it.
        p.fillRect(QRectF(2, y - 1, 2, 2), kBlue);
        Ink(p, QPointF(5.5, y), QPointF(13.5, y), kInk, 1);
    }
}

// Pictures of favourites, tools, keystrokes, help and pseudo macros.

QPainterPath StarPath(QPointF centre, qreal outer)
{
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart. Since y grows downwards, the start at minus 90 degrees
        // puts the first tip at the top: with centre (7, 7.5) and `outer` 6.5 it lies at (7, 1).
        // Even corners are tips, odd ones lie inwards at 0.45 of the radius.
        const qreal angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const qreal r = i % 2 == 0 ? outer : outer * 0.45;
        star << centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    QPainterPath path;
    path.addPolygon(star);
    path.closeSubpath();
    return path;
}

void Star(QPainter& p, QPointF centre, qreal outer)
{
    // Saved and restored, so the star's gold colours do not carry over to later shapes.
    p.save();
    p.setPen(QPen(QColor(160, 110, 0), 1));
    p.setBrush(QColor(250, 200, 40));
    p.drawPath(StarPath(centre, outer));
    p.restore();
}

void FavoAdd(QPainter& p)
{
    Star(p, QPointF(7, 7.5), 6.5);
    PlusBadge(p, QPointF(12, 12));
}

void FavoEdit(QPainter& p)
{
    Star(p, QPointF(7, 7.5), 6.5);
    Pencil(p, QPointF(8, 15), 8);
}

void FavoJoin(QPainter& p)
{
    // The paper comes first so that the star lies over its upper left corner.
    Paper(p, QRectF(4.5, 3.5, 10, 12));
    Star(p, QPointF(5.5, 5.5), 5);
}

void ToolOption(QPainter& p)
{
    QPainterPath gear;
    const QPointF c(8, 8);
    QPolygonF teeth;
    // Eight teeth: two corners out, two corners in, around the circle.
    for (int i = 0; i < 32; ++i) {
        const qreal angle = (i + 0.5) * std::numbers::pi / 16;
        // The whole-number division pairs the points: i 0 and 1 lie at 7.4, 2 and 3 at 5.0, 4 and
        // 5 at 7.4 again. The 32 points are 11.25 degrees apart, so a tooth with its gap takes 45.
        const qreal r = (i / 2) % 2 == 0 ? 7.4 : 5.0;
        teeth << c + QPointF(r * std::cos(angle), r * std::sin(angle));
    }
    gear.addPolygon(teeth);
    gear.closeSubpath();
    gear.addEllipse(c, 2.2, 2.2);
    // The inner circle lies inside both outlines, so the odd-even rule leaves it unfilled, as the
    // hole of the gear.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(QPen(QColor(50, 60, 80), 1));
    p.setBrush(QColor(150, 160, 180));
    p.drawPath(gear);
}

void ToolKeyBind(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(230, 230, 230));
    p.drawRoundedRect(QRectF(0.5, 3.5, 15, 9), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    // Four columns, at x 2, 5, 8 and 11, in two rows of keys; the wide bar below them is the space
    // key.
    for (int x = 2; x <= 12; x += 3) {
        p.drawRect(QRectF(x, 5, 2, 2));
        p.drawRect(QRectF(x, 8, 2, 2));
    }
    p.drawRect(QRectF(4, 11, 8, 1));
}

void ToolTitleDialog(QPainter& p)
{
    Window(p);
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    // An input field with a short line of text in it, and a grey button below on the right.
    p.drawRect(QRectF(2.5, 7.5, 11, 3));
    p.setPen(QPen(kInk, 1));
    p.drawLine(QPointF(4, 9), QPointF(8, 9));
    p.fillRect(QRectF(9.5, 11.5, 4, 2), QColor(200, 200, 200));
}

void ToolPasteWindow(QPainter& p)
{
    Window(p);
    Shrunk(p, QPointF(5, 5), 0.65, Clipboard);
}

void ToolRelation(QPainter& p)
{
    Paper(p, QRectF(0.5, 0.5, 8, 10), false);
    // At 0.7 the gear's centre moves to 10.6 and its teeth reach out to about 15.8, just inside
    // the picture.
    Shrunk(p, QPointF(5, 5), 0.7, ToolOption);
}

void KeyRec(QPainter& p)
{
    p.setPen(QPen(QColor(120, 10, 10), 1));
    p.setBrush(kRed);
    p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
}

void KeyStop(QPainter& p)
{
    QPainterPath square;
    square.addRect(QRectF(3, 3, 10, 10));
    Fill(p, square, QColor(80, 90, 110));
}

void KeyPlay(QPainter& p)
{
    p.setPen(QPen(QColor(10, 90, 30), 1));
    p.setBrush(kGreen);
    p.drawPolygon(QPolygonF({QPointF(3.5, 2.5), QPointF(13.5, 8), QPointF(3.5, 13.5)}));
}

void KeyLoad(QPainter& p)
{
    Folder(p, true);
    // Loading and saving share this small keyboard at the lower right; the folder or the disk
    // behind it tells which is meant.
    Shrunk(p, QPointF(6, 9), 0.6, ToolKeyBind);
}

void KeySave(QPainter& p)
{
    Disk(p, QRectF(0.5, 0.5, 10, 10));
    Shrunk(p, QPointF(6, 9), 0.6, ToolKeyBind);
}

void RoundSign(QPainter& p, const QString& text)
{
    // The blue disc shared by the help signs; `text` is centred on it in white and should be a
    // single character to fit.
    p.setPen(QPen(QColor(20, 60, 140), 1));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(8, 8), 6.8, 6.8);
    Letters(p, QRectF(1, 1, 14, 14), text, PixelFont(11, true), Qt::white);
}

void HelpContents(QPainter& p) { RoundSign(p, QStringLiteral("?")); }

void HelpAbout(QPainter& p) { RoundSign(p, QStringLiteral("i")); }

void HelpUser(QPainter& p)
{
    p.setPen(QPen(QColor(20, 60, 140), 1));
    p.setBrush(QColor(90, 140, 220));
    p.drawRect(QRectF(2.5, 0.5, 11, 14));
    // The white strip along the foot gives the look of a book's page edges under its cover.
    p.fillRect(QRectF(3, 13, 10.5, 1.5), Qt::white);
    Letters(p, QRectF(3, 1, 10, 11), QStringLiteral("?"), PixelFont(10, true), Qt::white);
}

// The full-size use of the sheet that ViewNodeDate draws small.
void MacExCalendar(QPainter& p) { Calendar(p, QRectF(0, 0, 16, 16)); }

void MacExNow(QPainter& p)
{
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    // The longer hand points straight up, the shorter red one roughly towards four o'clock.
    Ink(p, QPointF(8, 8), QPointF(8, 3.5), kInk, 1.4);
    Ink(p, QPointF(8, 8), QPointF(11, 9.5), kRed, 1.2);
}

void MacExCountLetter(QPainter& p)
{
    Letters(p, QRectF(0, 0, 16, 16), QStringLiteral("12"), PixelFont(10, true), kBlue);
    Ink(p, QPointF(1.5, 14), QPointF(14.5, 14), kInk, 1);
}

// A new picture needs a row here as well as its function, or it never reaches the list. The order
// of the rows does not matter, as each carries its own index.
const std::pair<int, Painter> kTreePictures[] = {
    {img::NodeAdd, NodeAdd},
    {img::NodeAddChild, NodeAddChild},
    {img::NodeUp, NodeUp},
    {img::NodeDown, NodeDown},
    {img::NodeLeft, NodeLeft},
    {img::NodeRight, NodeRight},
    {img::NodeRename, NodeRename},
    {img::NodeSort, NodeSort},
    {img::NodeCheck, NodeCheck},
    {img::NodePrev, NodePrev},
    {img::NodeNext, NodeNext},
    {img::NodeReadOnly, NodeReadOnly},
    {img::MarkSet, MarkSet},
    {img::MarkNext, MarkNext},
    {img::MarkPrev, MarkPrev},
    {img::ViewFolder, ViewFolder},
    {img::ViewMemo, ViewMemo},
    {img::ViewTreeAlign, ViewTreeAlign},
    {img::ViewWordWrap, ViewWordWrap},
    {img::ViewRichMark, ViewRichMark},
    {img::ViewNodeDate, ViewNodeDate},
    {img::ViewBrowser, ViewBrowser},
    {img::ViewStayOnTop, ViewStayOnTop},
    {img::ViewLock, ViewLock},
    {img::ViewExpands, ViewExpands},
    {img::ViewCollapse, ViewCollapse},
    {img::ListVisible, ListVisible},
    {img::FavoAdd, FavoAdd},
    {img::FavoEdit, FavoEdit},
    {img::ToolOption, ToolOption},
    {img::ToolKeyBind, ToolKeyBind},
    {img::ToolTitleDialog, ToolTitleDialog},
    {img::KeyRec, KeyRec},
    {img::KeyStop, KeyStop},
    {img::KeyPlay, KeyPlay},
    {img::HelpContents, HelpContents},
    {img::HelpAbout, HelpAbout},
    {img::MacExCalendar, MacExCalendar},
    {img::MacExNow, MacExNow},
    {img::MacExCountLetter, MacExCountLetter},
    {img::NodeCopyTitle, NodeCopyTitle},
    {img::NodeCopyPath, NodeCopyPath},
    {img::NodeSaveKeepNode, NodeSaveKeepNode},
    {img::NodeLoadKeepNode, NodeLoadKeepNode},
    {img::NodeExpandChild, NodeExpandChild},
    {img::NodeCollapseChild, NodeCollapseChild},
    {img::MarkSetEdit, MarkSetEdit},
    {img::MarkNextEdit, MarkNextEdit},
    {img::MarkPrevEdit, MarkPrevEdit},
    {img::MarkClearEdit, MarkClearEdit},
    {img::MarkAttach, MarkAttach},
    {img::ViewStatusBar, ViewStatusBar},
    {img::ViewNextFile, ViewNextFile},
    {img::ViewPrevFile, ViewPrevFile},
    {img::ViewNextEditTab, ViewNextEditTab},
    {img::ViewPrevEditTab, ViewPrevEditTab},
    {img::ViewClose, ViewClose},
    {img::ViewPopupImg, ViewPopupImg},
    {img::ViewCust, ViewCust},
    {img::KeyLoad, KeyLoad},
    {img::KeySave, KeySave},
    {img::HelpUser, HelpUser},
    {img::FavoJoin, FavoJoin},
    {img::ToolPasteWindow, ToolPasteWindow},
    {img::ToolRelation, ToolRelation},
};

} // namespace

void AddTreeViewCommandImages(vcl::TCustomImageList& list)
{
    // The pictures go to the indexes given in the table instead of being appended, so a picture's
    // number does not depend on its row.
    for (const auto& [index, paint] : kTreePictures)
        list.Replace(index, Draw(paint));
}

} // namespace orrelin

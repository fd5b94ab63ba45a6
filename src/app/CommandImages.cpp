/*
 * Paints the command pictures in code and puts them into an image list. Each picture is a function
 * that draws with a QPainter on a square of about 16 units, mostly by combining shared shapes such
 * as Paper, Arrow and Pencil. The table kPictures ties these functions to image indexes, and
 * AddTextCommandImages walks it, renders each entry through Draw and stores the result. Later
 * shapes cover earlier ones, so the order of calls inside a picture is its layering. Code that
 * moves, turns or mirrors the painter saves and restores it, so its caller goes on in plain
 * coordinates.
 */
#include "app/CommandImages.h"

#include "app/Glyphs.h"

#include <QPolygonF>

#include <utility>

namespace orrelin {

namespace {

using namespace glyph;

// Pictures of files.

// Paper standing in the left part of the picture, leaving room for a badge at the lower right.
void SmallPaper(QPainter& p) { Paper(p, QRectF(2.5, 1.5, 9, 12)); }

// The sheet's right edge is at 2.5 + 9 = 11.5, so the badge is centred on that edge and sticks out
// half its width.
void FileNew(QPainter& p) { SmallPaper(p); PlusBadge(p, QPointF(11.5, 11.5)); }

void FileOpen(QPainter& p)
{
    // The sheet goes first so that the folder covers whatever part of it they share.
    Paper(p, QRectF(5.5, 0.5, 8, 9), false);
    Folder(p, true);
}

void FileSave(QPainter& p) { Disk(p, QRectF(1.5, 1.5, 13, 13)); }

void FileSaveAll(QPainter& p)
{
    // The second disk is shifted by 5 both ways and painted last, so it hides the lower right of
    // the first and the two read as a stack.
    Disk(p, QRectF(0.5, 0.5, 10, 10));
    Disk(p, QRectF(5.5, 5.5, 10, 10));
}

void FileSaveAs(QPainter& p)
{
    Disk(p, QRectF(0.5, 0.5, 12, 12));
    Pencil(p, QPointF(8, 15), 8);
}

void FileClose(QPainter& p) { SmallPaper(p); CrossBadge(p, QPointF(11.5, 11.5)); }

void FileCloseAll(QPainter& p)
{
    Paper(p, QRectF(0.5, 0.5, 8, 10), false);
    Paper(p, QRectF(3.5, 3.5, 8, 10));
    CrossBadge(p, QPointF(11.5, 11.5));
}

void FileReload(QPainter& p)
{
    SmallPaper(p);
    QPainterPath arc;
    // Qt measures arc angles counter-clockwise from three o'clock. The arc around (11, 11) starts
    // at 200 degrees, lower left, and sweeps 250 through the bottom and the right side to 450,
    // which is the top. The gap of 110 degrees stays at the upper left.
    arc.arcMoveTo(QRectF(7, 7, 8, 8), 200);
    arc.arcTo(QRectF(7, 7, 8, 8), 200, 250);
    Ink(p, arc, kGreen, 1.8);
    // This short arrow sits by the arc's starting point, about (7.2, 12.4), not by its end at the
    // top.
    Arrow(p, QPointF(8.6, 12.8), QPointF(7.8, 14.6), kGreen, 1.4);
}

void FileExport(QPainter& p)
{
    Paper(p, QRectF(1.5, 1.5, 9, 13));
    // The arrow starts inside the sheet, which spans x 1.5 to 10.5, and ends outside it at 15.5.
    // FileImport does the reverse, starting outside and ending inside.
    Arrow(p, QPointF(6, 9), QPointF(15.5, 9), kBlue);
}

void FileImport(QPainter& p)
{
    Paper(p, QRectF(5.5, 1.5, 9, 13));
    Arrow(p, QPointF(0.5, 9), QPointF(10, 9), kGreen);
}

void FileProp(QPainter& p)
{
    SmallPaper(p);
    p.setPen(QPen(QColor(20, 60, 140), 1));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(11.5, 11.5), 4, 4);
    // The letter's box is centred on (11.5, 11.5), the same point as the disc, so a change to one
    // has to be made to the other.
    Letters(p, QRectF(8.5, 8, 6, 7), QStringLiteral("i"), PixelFont(8, true), Qt::white);
}

void FileExit(QPainter& p)
{
    p.setPen(QPen(QColor(90, 50, 20), 1));
    p.setBrush(QColor(170, 110, 60));
    p.drawRect(QRectF(2.5, 1.5, 7, 13));
    p.setBrush(kGold);
    p.drawEllipse(QPointF(8, 8.5), 0.8, 0.8);
    Arrow(p, QPointF(8, 8), QPointF(15.5, 8), kRed);
}

// Pictures of editing and attachments.

void EditCut(QPainter& p)
{
    // The blades cross at about (8, 6.5), so the one from the upper left ends at the right-hand
    // ring and the other at the left-hand one.
    Ink(p, QPointF(4, 1), QPointF(10.5, 10), kOutline, 1.4);
    Ink(p, QPointF(12, 1), QPointF(5.5, 10), kOutline, 1.4);
    p.setPen(QPen(kRed, 1.5));
    // Without this the rings would be filled with whatever brush the painter holds.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(4.5, 12.5), 2.3, 2.3);
    p.drawEllipse(QPointF(11.5, 12.5), 2.3, 2.3);
}

void EditCopy(QPainter& p)
{
    Paper(p, QRectF(1.5, 0.5, 8, 10));
    Paper(p, QRectF(6.5, 5.5, 8, 10));
}

void EditPaste(QPainter& p)
{
    Clipboard(p);
    Paper(p, QRectF(7.5, 6.5, 7, 9));
}

void Turn(QPainter& p, bool back)
{
    // A curved arrow over the top, pointing left (undo) or right (redo).
    p.save();
    // Redo is undo mirrored: the scale negates x and the translation brings it back, so x becomes
    // kSize - x. With the two calls swapped the picture would land left of the square.
    if (!back) {
        p.translate(kSize, 0);
        p.scale(-1, 1);
    }
    QPainterPath curve(QPointF(13, 13));
    curve.cubicTo(QPointF(14.5, 6), QPointF(9, 3), QPointF(5, 5.5));
    Ink(p, curve, kBlue, 2);
    QPainterPath head;
    // The curve ends at (5, 5.5), inside this triangle, so the head painted afterwards hides the
    // end of the stroke.
    head.addPolygon(QPolygonF({QPointF(1.5, 7.5), QPointF(7.5, 2.5), QPointF(7.5, 9)}));
    head.closeSubpath();
    Fill(p, head, kBlue);
    p.restore();
}

void EditUndo(QPainter& p) { Turn(p, true); }

void EditRedo(QPainter& p) { Turn(p, false); }

void EditDelete(QPainter& p)
{
    Ink(p, QPointF(3, 3), QPointF(13, 13), kRed, 2.6);
    Ink(p, QPointF(13, 3), QPointF(3, 13), kRed, 2.6);
}

void EditReadOnly(QPainter& p)
{
    Pencil(p, QPointF(2, 14), 14);
    // The sign reaches from 6 to 15 both ways and is painted last, so it stays whole over the
    // pencil. EditReadFile places it the same way over a disk.
    NoSign(p, QPointF(10.5, 10.5), 4.5);
}

void EditReadFile(QPainter& p)
{
    Disk(p, QRectF(1.5, 1.5, 11, 11));
    NoSign(p, QPointF(10.5, 10.5), 4.5);
}

void EditSelectAll(QPainter& p)
{
    p.setPen(QPen(kBlue, 1, Qt::DashLine));
    // An alpha of 60 out of 255 gives only a light tint, and the text rows are painted after it so
    // that they keep their full colour.
    p.setBrush(QColor(60, 120, 220, 60));
    p.drawRect(QRectF(0.5, 0.5, 15, 15));
    TextRows(p, Qt::AlignLeft, {10, 8, 10, 6}, 3, 13);
}

void EditSelectWord(QPainter& p)
{
    Ink(p, QPointF(1, 8), QPointF(3, 8), kInk, 1.2);
    // The three strokes share y 8 and read as one line of text. The middle one, from 6 to 10, lies
    // inside the block and is white to stand out from the blue.
    p.fillRect(QRectF(4.5, 4.5, 7, 7), QColor(60, 120, 220));
    Ink(p, QPointF(6, 8), QPointF(10, 8), Qt::white, 1.2);
    Ink(p, QPointF(13, 8), QPointF(15, 8), kInk, 1.2);
}

void EditAttach(QPainter& p) { Paperclip(p); }

void EditPasteText(QPainter& p)
{
    Clipboard(p);
    Paper(p, QRectF(5.5, 5.5, 9, 10), false);
    Letters(p, QRectF(6.5, 7, 7, 8), QStringLiteral("T"), PixelFont(9, true));
}

void EditPasteFmt(QPainter& p)
{
    Clipboard(p);
    Paper(p, QRectF(5.5, 5.5, 9, 10), false);
    Letters(p, QRectF(6.5, 6, 8, 9), QStringLiteral("A"), PixelFont(9, true), kRed);
}

void EditInputSupport(QPainter& p)
{
    Ink(p, QPointF(2.5, 1), QPointF(2.5, 6), kInk, 1.2);
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 6.5, 12, 9));
    // The frame's pen is 1 wide, so its left side covers x 2 to 3 and its right side 14 to 15. A
    // bar from 3 to 14 fills the inside exactly without touching the outline.
    p.fillRect(QRectF(3, 7, 11, 2.5), QColor(60, 120, 220));
    Ink(p, QPointF(4.5, 12.5), QPointF(11, 12.5), kInk, 1);
}

void EditAutoMakeNode(QPainter& p)
{
    Clipboard(p);
    NodeBox(p, QRectF(6.5, 8.5, 7, 5), QColor(200, 240, 200));
    PlusBadge(p, QPointF(12, 12));
}

void EditCopyStruct(QPainter& p)
{
    SmallTree(p);
    Paper(p, QRectF(10.5, 0.5, 5, 6), false);
}

void EditClearNodes(QPainter& p)
{
    SmallTree(p);
    CrossBadge(p, QPointF(12, 4));
}

void EditSplit(QPainter& p)
{
    Paper(p, QRectF(2.5, 0.5, 11, 6), false);
    Paper(p, QRectF(2.5, 9.5, 11, 6), false);
    p.setPen(QPen(kRed, 1, Qt::DashLine));
    // The sheets end at y 6.5 and begin again at 9.5, so y 8 is the middle of the gap.
    p.drawLine(QPointF(0, 8), QPointF(16, 8));
}

void EditConcat(QPainter& p)
{
    Paper(p, QRectF(0.5, 2.5, 6, 11), false);
    Paper(p, QRectF(9.5, 2.5, 6, 11), false);
    // The plus is centred between the sheets, and its bar from 5 to 11 reaches 1.5 into each of
    // them, so it has to come after both.
    Ink(p, QPointF(5, 8), QPointF(11, 8), kGreen, 1.8);
    Ink(p, QPointF(8, 5), QPointF(8, 11), kGreen, 1.8);
}

// Two chain links across the picture.
void Chain(QPainter& p, const QColor& colour)
{
    p.save();
    p.translate(8, 8);
    // A negative angle turns counter-clockwise in Qt, so the chain rises from the lower left to
    // the upper right around (8, 8).
    p.rotate(-45);
    QPainterPath a, b;
    // The links span -7 to 1 and -1 to 7 and so overlap by 2 in the middle. A radius of 2.2 is
    // half the height of 4.4, which makes the ends full half circles.
    a.addRoundedRect(QRectF(-7, -2.2, 8, 4.4), 2.2, 2.2);
    b.addRoundedRect(QRectF(-1, -2.2, 8, 4.4), 2.2, 2.2);
    Ink(p, a, colour, 1.6);
    Ink(p, b, colour, 1.6);
    p.restore();
}

void EditNodeLink(QPainter& p)
{
    NodeBox(p, QRectF(0.5, 0.5, 6, 5));
    p.save();
    // Moves the chain away from the node box at the upper left: its centre goes from 8 to 2 + 8 *
    // 0.85 = 8.8 both ways.
    p.translate(2, 2);
    p.scale(0.85, 0.85);
    Chain(p, kBlue);
    p.restore();
}

void EditLetterConv(QPainter& p)
{
    Letters(p, QRectF(0, 0, 8, 9), QStringLiteral("A"), PixelFont(9, true));
    Letters(p, QRectF(8, 7, 8, 9), QStringLiteral("a"), PixelFont(10, true), kBlue);
    Arrow(p, QPointF(3, 12), QPointF(8, 14), kGreen, 1.2);
}

void EditClearFmt(QPainter& p)
{
    Letters(p, QRectF(0, 0, 12, 13), QStringLiteral("A"), PixelFont(13, true));
    // An eraser laid across the corner.
    p.save();
    // The two parts are laid out along one axis, pink from -4 to 1 and white from 1 to 4, and
    // turned together. The white end comes out at the upper right.
    p.translate(11, 11);
    p.rotate(-45);
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(240, 150, 170));
    p.drawRect(QRectF(-4, -2, 5, 4));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1, -2, 3, 4));
    p.restore();
}

void AttachEdit(QPainter& p)
{
    Paperclip(p);
    Pencil(p, QPointF(8, 15), 8);
}

void AttachMove(QPainter& p)
{
    Paperclip(p);
    Arrow(p, QPointF(7, 9), QPointF(15.5, 9), kGreen, 1.8);
}

// Pictures of finding and moving.

void FindFirst(QPainter& p) { Magnifier(p, QPointF(6.5, 6.5), 4.5); }

void FindNext(QPainter& p)
{
    Magnifier(p, QPointF(5.5, 5.5), 4);
    // FindPrev is the same picture with the two ends of this arrow swapped, so a change to one
    // belongs in the other too.
    Arrow(p, QPointF(13, 2), QPointF(13, 10), kGreen, 1.8);
}

void FindPrev(QPainter& p)
{
    Magnifier(p, QPointF(5.5, 5.5), 4);
    Arrow(p, QPointF(13, 10), QPointF(13, 2), kGreen, 1.8);
}

void FindReplace(QPainter& p)
{
    Magnifier(p, QPointF(5.5, 5.5), 4);
    Pencil(p, QPointF(8.5, 15), 8);
}

void FindGrep(QPainter& p)
{
    Paper(p, QRectF(0.5, 0.5, 8, 10), false);
    Paper(p, QRectF(3.5, 3.5, 8, 10), false);
    Magnifier(p, QPointF(9.5, 9.5), 3.5);
}

void FindPage(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(220, 230, 245));
    // The tab's lower edge and the page's upper edge share y 4.5, so the two join without a gap.
    p.drawRect(QRectF(1.5, 1.5, 5, 3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(0.5, 4.5, 13, 10));
    Magnifier(p, QPointF(8.5, 9.5), 3.2);
}

void FindToken(QPainter& p)
{
    p.fillRect(QRectF(0.5, 1.5, 9, 5), QColor(60, 120, 220));
    Ink(p, QPointF(2, 4), QPointF(8, 4), Qt::white, 1.2);
    Magnifier(p, QPointF(7.5, 9.5), 3.5);
}

void MovePrev(QPainter& p) { Arrow(p, QPointF(14, 8), QPointF(1.5, 8), kGreen, 3); }

void MoveNext(QPainter& p) { Arrow(p, QPointF(2, 8), QPointF(14.5, 8), kGreen, 3); }

void MoveNode(QPainter& p)
{
    NodeBox(p, QRectF(9.5, 5.5, 6, 5));
    Chain(p, kBlue);
}

// Pictures of formats.

void Bold(QPainter& p) { Letters(p, QRectF(0, 0, 16, 16), QStringLiteral("B"), PixelFont(14, true)); }

void Italic(QPainter& p) { Letters(p, QRectF(0, 0, 16, 16), QStringLiteral("I"), PixelFont(14, true, true, true)); }

void Underline(QPainter& p)
{
    Letters(p, QRectF(0, 0, 16, 13), QStringLiteral("U"), PixelFont(12, true));
    // The stroke covers y 13.8 to 15.2 and so stays clear of the letter's box, which ends at 13.
    Ink(p, QPointF(3, 14.5), QPointF(13, 14.5), kInk, 1.4);
}

void StrikeOut(QPainter& p)
{
    Letters(p, QRectF(0, 0, 16, 16), QStringLiteral("S"), PixelFont(14, true));
    Ink(p, QPointF(1.5, 8.5), QPointF(14.5, 8.5), kRed, 1.4);
}

void AlignLeft(QPainter& p) { TextRows(p, Qt::AlignLeft, {12, 8, 12, 6}); }

void AlignCenter(QPainter& p) { TextRows(p, Qt::AlignHCenter, {12, 7, 12, 5}); }

void AlignRight(QPainter& p) { TextRows(p, Qt::AlignRight, {12, 8, 12, 6}); }

void Bullets(QPainter& p)
{
    // Pen and brush are set again for each row, so a dot does not depend on what Ink left in the
    // painter after the row before.
    for (qreal y : {3.5, 8.0, 12.5}) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(3, y), 1.6, 1.6);
        Ink(p, QPointF(6.5, y), QPointF(14, y), kInk, 1.2);
    }
}

void Font(QPainter& p)
{
    Letters(p, QRectF(0, 0, 10, 14), QStringLiteral("A"), PixelFont(14, false, false, true));
    Letters(p, QRectF(8, 4, 8, 12), QStringLiteral("a"), PixelFont(10, true), kBlue);
}

void Larger(QPainter& p)
{
    Letters(p, QRectF(0, 2, 11, 14), QStringLiteral("A"), PixelFont(13, true));
    // Smaller uses the same arrow with its ends swapped and a letter of 9 pixels instead of 13.
    Arrow(p, QPointF(13.5, 9), QPointF(13.5, 1), kBlue, 1.6);
}

void Smaller(QPainter& p)
{
    Letters(p, QRectF(0, 4, 10, 12), QStringLiteral("A"), PixelFont(9, true));
    Arrow(p, QPointF(13.5, 1), QPointF(13.5, 9), kBlue, 1.6);
}

// Lines shifted to one side with an arrow showing the way the indent goes.
void Indent(QPainter& p, bool leftSide, bool inward)
{
    p.save();
    // The drawing below is made for the left side only, and the right side mirrors it with x
    // becoming kSize - x, which also turns the arrow round. Inward therefore points away from the
    // margin on both sides.
    if (!leftSide) {
        p.translate(kSize, 0);
        p.scale(-1, 1);
    }
    TextRows(p, Qt::AlignRight, {7, 7, 7, 7}, 2, 15);
    if (inward)
        Arrow(p, QPointF(1, 8), QPointF(6.5, 8), kBlue, 1.6);
    else
        Arrow(p, QPointF(6.5, 8), QPointF(0.5, 8), kRed, 1.6);
    // The margin line is painted last, over the tip of the outward arrow, which ends on it at x
    // 0.5.
    Ink(p, QPointF(0.5, 1.5), QPointF(0.5, 14.5), kOutline, 1);
    p.restore();
}

void IndentLeft(QPainter& p) { Indent(p, true, true); }

void UnindentLeft(QPainter& p) { Indent(p, true, false); }

void IndentRight(QPainter& p) { Indent(p, false, true); }

void UnindentRight(QPainter& p) { Indent(p, false, false); }

void Paragraph(QPainter& p)
{
    TextRows(p, Qt::AlignLeft, {9, 7, 9, 5}, 1, 11);
    // Two arrows that start at the same point, (13.5, 8), make one arrow with a head at each end.
    Arrow(p, QPointF(13.5, 8), QPointF(13.5, 1), kBlue, 1.2);
    Arrow(p, QPointF(13.5, 8), QPointF(13.5, 15), kBlue, 1.2);
}

void RichLink(QPainter& p)
{
    Chain(p, kBlue);
    // Chain has restored the painter, so this underline is level and not turned with the links.
    Ink(p, QPointF(1, 15), QPointF(15, 15), kBlue, 1);
}

void TabSet(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(250, 235, 180));
    p.drawRect(QRectF(0.5, 9.5, 15, 5));
    // Ticks fall at 3.5, 6.5, 9.5, 12.5 and 15.5, the last one on the ruler's right edge. The
    // added half makes a pen 1 wide cover one whole column, such as 3 to 4.
    for (int x = 3; x < 16; x += 3)
        p.drawLine(QPointF(x + 0.5, 9.5), QPointF(x + 0.5, 11.5));
    Arrow(p, QPointF(1, 4.5), QPointF(10, 4.5), kBlue, 1.6);
    Ink(p, QPointF(11.5, 1), QPointF(11.5, 8), kInk, 1.4);
}

// Three colour swatches in a row.
void Swatches(QPainter& p, qreal y)
{
    const QColor colours[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(kOutline, 1));
        p.setBrush(colours[i]);
        // The squares start at x 0.5, 4.5 and 8.5, each 3 wide with a gap of 1, so the row ends at
        // 11.5. A row at y 12.5 reaches 15.5, about the lowest that fits the square.
        p.drawRect(QRectF(0.5 + i * 4, y, 3, 3));
    }
}

void RichColorFmt(QPainter& p)
{
    TextRows(p, Qt::AlignLeft, {10, 7}, 1, 12);
    Swatches(p, 9.5);
    Pencil(p, QPointF(10, 15), 7);
}

void RichEditorFmt(QPainter& p)
{
    Paper(p, QRectF(0.5, 0.5, 10, 13));
    Swatches(p, 12.5);
    Pencil(p, QPointF(10, 10), 7);
}

// Each entry carries its own index, so the order of the rows has no effect as long as no index
// appears twice. The img:: prefix tells the index from the painting function, which often has the
// same name. A new picture needs its function above and a row here.
const std::pair<int, Painter> kPictures[] = {
    {img::FileNew, FileNew},
    {img::FileOpen, FileOpen},
    {img::FileSave, FileSave},
    {img::FileSaveAll, FileSaveAll},
    {img::FileClose, FileClose},
    {img::FileReload, FileReload},
    {img::FileExport, FileExport},
    {img::FileImport, FileImport},
    {img::FileProp, FileProp},
    {img::FileExit, FileExit},
    {img::EditCut, EditCut},
    {img::EditCopy, EditCopy},
    {img::EditPaste, EditPaste},
    {img::EditUndo, EditUndo},
    {img::EditRedo, EditRedo},
    {img::EditDelete, EditDelete},
    {img::EditReadOnly, EditReadOnly},
    {img::EditReadFile, EditReadFile},
    {img::EditSelectAll, EditSelectAll},
    {img::EditAttach, EditAttach},
    {img::EditPasteText, EditPasteText},
    {img::EditSplit, EditSplit},
    {img::EditConcat, EditConcat},
    {img::EditNodeLink, EditNodeLink},
    {img::EditLetterConv, EditLetterConv},
    {img::EditClearFmt, EditClearFmt},
    {img::FindFirst, FindFirst},
    {img::FindNext, FindNext},
    {img::FindPrev, FindPrev},
    {img::FindReplace, FindReplace},
    {img::FindGrep, FindGrep},
    {img::FindPage, FindPage},
    {img::MovePrev, MovePrev},
    {img::MoveNext, MoveNext},
    {img::MoveNode, MoveNode},
    {img::RichBold, Bold},
    {img::RichItalic, Italic},
    {img::RichUnderline, Underline},
    {img::RichStrikeOut, StrikeOut},
    {img::RichAlignLeft, AlignLeft},
    {img::RichAlignCenter, AlignCenter},
    {img::RichAlignRight, AlignRight},
    {img::RichBullets, Bullets},
    {img::RichFont, Font},
    {img::RichLarger, Larger},
    {img::RichSmaller, Smaller},
    {img::RichIndentLeft, IndentLeft},
    {img::RichUnindentLeft, UnindentLeft},
    {img::RichIndentRight, IndentRight},
    {img::RichUnindentRight, UnindentRight},
    {img::RichParagraph, Paragraph},
    {img::RichLink, RichLink},
    {img::RichTabSet, TabSet},
    {img::FileSaveAs, FileSaveAs},
    {img::FileCloseAll, FileCloseAll},
    {img::EditSelectWord, EditSelectWord},
    {img::EditInputSupport, EditInputSupport},
    {img::EditPasteFmt, EditPasteFmt},
    {img::EditAutoMakeNode, EditAutoMakeNode},
    {img::EditCopyStruct, EditCopyStruct},
    {img::EditClearNodes, EditClearNodes},
    {img::FindToken, FindToken},
    {img::RichColorFmt, RichColorFmt},
    {img::RichEditorFmt, RichEditorFmt},
    {img::AttachEdit, AttachEdit},
    {img::AttachMove, AttachMove},
};

} // namespace

void AddTextCommandImages(vcl::TCustomImageList& list)
{
    // Draw runs for each entry on every call, so nothing is cached between lists.
    for (const auto& [index, paint] : kPictures)
        list.Replace(index, Draw(paint));
}

void AddCommandImages(vcl::TCustomImageList& list)
{
    // The text pictures can also be added alone through this function; the tree view's pictures
    // follow as a second set.
    AddTextCommandImages(list);
    AddTreeViewCommandImages(list);
}

} // namespace orrelin

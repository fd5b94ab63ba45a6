/*
 * Fills the main window's image list with pictures drawn in code, and later recolours single ones.
 * FillMenuImages first gives each index an empty icon and then replaces those that have a picture.
 * When a colour changes, PaintColourBand repaints the bottom rows of one image in the list, and
 * RefreshActionImages afterwards makes the actions showing that index take the new picture. The
 * drawing helpers are passed to Draw, which supplies the painter.
 */
#include "app/MenuImages.h"

#include "app/CommandImages.h"
#include "app/Glyphs.h"
#include "app/MainActions.h"
#include "pages/TreeImages.h"

#include <QFont>

namespace orrelin {

namespace {

using namespace glyph;

// A glyph over a band in the colour it applies (rows 12 to 15, filled in by the window).
void Band(QPainter& p, const QColor& colour)
{
    // The same rectangle as in PaintColourBand; the two must stay equal, or a recoloured band
    // would leave part of the first one showing.
    p.fillRect(0, 12, kSize, 4, colour);
}

void TextColour(QPainter& p)
{
    // The letter is kept to rows 0 to 11, clear of the band.
    Letters(p, QRectF(0, 0, kSize, 12), QStringLiteral("A"), PixelFont(12, true));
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

// Two node boxes joined by an elbow line, with a stroke for the node's text. The lower box ends at
// 6.5 + 4 = 10.5, so the band starting at row 12 does not cover it.
void NodeColour(QPainter& p)
{
    Ink(p, QPointF(3.5, 5.5), QPointF(3.5, 8.5), kOutline);
    Ink(p, QPointF(3.5, 8.5), QPointF(6.5, 8.5), kOutline);
    NodeBox(p, QRectF(1.5, 1.5, 4, 4), Qt::white);
    NodeBox(p, QRectF(6.5, 6.5, 4, 4), Qt::white);
    Ink(p, QPointF(12, 8.5), QPointF(15, 8.5), kInk);
    Band(p, Qt::red);
}

void TabGroup(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(200, 220, 250));
    p.drawRect(QRectF(1.5, 2.5, 5, 3));
    p.drawRect(QRectF(7.5, 2.5, 5, 3));
    p.setBrush(Qt::white);
    // The page is drawn after the tabs so that its top edge lies over their lower edges, both at y
    // 5.5.
    p.drawRect(QRectF(1.5, 5.5, 13, 9));
}

void Tool(QPainter& p)
{
    Ink(p, QPointF(4, 12), QPointF(10, 6), QColor(90, 90, 110), 2.2);
    QPainterPath ring;
    ring.addEllipse(QPointF(11.5, 4.5), 3, 3);
    Ink(p, ring, QColor(90, 90, 110), 1.4);
}

void Macro(QPainter& p)
{
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(250, 240, 210));
    p.drawRect(QRectF(2.5, 1.5, 11, 13));
    p.setPen(QPen(QColor(40, 90, 170), 1.4));
    QPainterPath path;
    // The five points trace a letter M on the sheet.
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
    // Replace needs an existing index, so the list is brought to its full length with empty icons
    // before any picture is set.
    for (int i = 0; i < kMenuImageCount; ++i)
        list.Add(QIcon());
    list.Replace(9, Draw([](QPainter& p) { Folder(p, false); }));
    list.Replace(10, Draw([](QPainter& p) { Folder(p, true); }));
    list.Replace(img::Lock, Draw([](QPainter& p) { Lock(p, QRectF(0, 0, kSize, kSize)); }));
    list.Replace(img::TextColour, Draw(TextColour));
    list.Replace(img::TabGroup, Draw(TabGroup));
    list.Replace(img::Tool, Draw(Tool));
    list.Replace(img::Macro, Draw(Macro));
    list.Replace(img::NodeColour, Draw(NodeColour));
    list.Replace(img::BackColour, Draw(BackColour));
    // The node icons: once where the icon menus address them, and again from 9 + icon on for the
    // list extraction by icon, where icon 2 is also the favourites' document (icons 0 and 1 are
    // the tree's overlays; 9 and 10 are the folders).
    vcl::TCustomImageList nodes;
    AddTreeImages16(nodes);
    for (int i = 0; i < 12; ++i) {
        list.Replace(kNodeIconImageBase + i, nodes.Icon(i));
        // Without this test icons 0 and 1 would overwrite the two folders set above.
        if (i >= 2)
            list.Replace(kListIconImageBase + i, nodes.Icon(i));
    }
    AddCommandImages(list);
}

void PaintColourBand(vcl::TCustomImageList& list, int index, const QColor& colour)
{
    // Painting starts from the present image, so the picture above the band is kept. An index
    // still holding an empty icon gives a null pixmap and starts from a transparent one.
    QPixmap glyph = list.Icon(index).pixmap(kSize, kSize);
    if (glyph.isNull()) {
        glyph = QPixmap(kSize, kSize);
        glyph.fill(Qt::transparent);
    }
    {
        // The inner block ends the painter before the pixmap is handed to QIcon; a pixmap should
        // not be copied while a painter is active on it.
        QPainter painter(&glyph);
        // Painting transparent over existing pixels changes nothing, which is how an invalid
        // colour leaves the old band in place.
        painter.fillRect(QRect(0, 12, kSize, 4), colour.isValid() ? colour : QColor(Qt::transparent));
    }
    list.Replace(index, QIcon(glyph));
}

void RefreshActionImages(vcl::TActionList& actions, int index)
{
    for (int i = 0; i < actions.Count(); ++i) {
        vcl::TAction* action = actions.Actions(i);
        // Sets the index the action already has, for the sake of taking the picture again; call it
        // after the list's image was replaced.
        if (action->ImageIndex() == index)
            action->SetImageIndex(index);
    }
}

} // namespace orrelin

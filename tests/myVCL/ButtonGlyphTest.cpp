/*
 * Checks where a button's picture and caption are placed and how the picture's images are made,
 * shared and released. A T_ButtonGlyph makes an image for a state when CreateImage asks for it and
 * stores it in a T_GlyphList, which glyphs of the same size share through the T_GlyphCache.
 * Releasing the last image of a list drops the list, and the cache goes with the last glyph. The
 * final test joins both halves by looking for the drawn picture in a real button and comparing its
 * place with CalcButtonLayout.
 */
#include "myVCL/ui/ButtonGlyph.h"
#include "myVCL/ui/DropButtonEx.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>

using namespace orrelin;

namespace {

// A picture without an alpha channel: olive (the transparent colour) with a square.
QPixmap SquareGlyph(int size, QRect square, const QColor& color = Qt::black)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 0));
    QPainter painter(&image);
    painter.fillRect(square, color);
    painter.end();
    return QPixmap::fromImage(image);
}

TEST(CalcButtonLayout, PlacesGlyphAndCaptionByLayoutMarginAndSpacing)
{
    struct Case {
        const char* what;
        QRect client;
        QPoint offset;
        QSize glyph;
        QSize text;
        TButtonLayout layout;
        int margin;
        int spacing;
        QPoint glyphPos;
        QPoint textPos;
    };
    const QSize g(16, 16);
    const QSize t(20, 10);
    // In the first row glyph, spacing and caption take 16 + 4 + 20 = 40 of 60, so the margin is 10
    // and the caption starts at 10 + 16 + 4 = 30. With margin and spacing both -1 the free 24 are
    // split in three: glyph at 8, caption at 8 + 16 + 8 = 32. With margin 3 and spacing -1, 21
    // remain beside the caption, half of that is 10, and the caption starts at 3 + 16 + 10 = 29.
    const Case cases[] = {
        {"left, margin shares the room", {0, 0, 60, 20}, {}, g, t, blGlyphLeft, -1, 4, {10, 2}, {30, 5}},
        {"right", {0, 0, 60, 20}, {}, g, t, blGlyphRight, -1, 4, {34, 2}, {10, 5}},
        {"both -1: a third each", {0, 0, 60, 20}, {}, g, t, blGlyphLeft, -1, -1, {8, 2}, {32, 5}},
        {"spacing -1: half the rest", {0, 0, 60, 20}, {}, g, t, blGlyphLeft, 3, -1, {3, 2}, {29, 5}},
        {"both given", {0, 0, 60, 20}, {}, g, t, blGlyphLeft, 2, 1, {2, 2}, {19, 5}},
        {"top", {0, 0, 40, 50}, {}, g, {30, 12}, blGlyphTop, -1, 4, {12, 9}, {5, 29}},
        {"bottom", {0, 0, 40, 50}, {}, g, {30, 12}, blGlyphBottom, -1, 4, {12, 25}, {5, 9}},
        {"no glyph: the caption is centred, spacing ignored", {0, 0, 60, 20}, {}, {}, t, blGlyphLeft, -1, 4, {20, 10},
         {20, 5}},
        {"no caption: the glyph is centred", {0, 0, 60, 20}, {}, g, {}, blGlyphLeft, -1, 4, {22, 2}, {38, 10}},
        {"client corner and pressed offset", {5, 3, 60, 20}, {1, 1}, g, t, blGlyphLeft, -1, 4, {16, 6}, {36, 9}},
        {"too little room divides toward zero", {0, 0, 20, 20}, {}, g, t, blGlyphLeft, -1, -1, {-5, 2}, {6, 5}},
    };
    // The last row has 20 - 36 = -16 to share. A third of it is -5 and not -6, because integer
    // division drops the fraction toward zero, so the caption starts at -5 + 16 - 5 = 6.
    for (const Case& c : cases) {
        const TButtonLayoutResult r = CalcButtonLayout(c.client, c.offset, c.glyph, c.text, c.layout, c.margin, c.spacing);
        EXPECT_EQ(r.GlyphPos, c.glyphPos) << c.what;
        EXPECT_EQ(r.TextBounds.topLeft(), c.textPos) << c.what;
        // A default QSize is -1 by -1, so the row without a caption expects empty bounds of 0 by
        // 0.
        EXPECT_EQ(r.TextBounds.size(), c.text.expandedTo(QSize(0, 0))) << c.what;
    }
}

TEST(GlyphList, ReleasedSlotsAreTakenAgainLowestFirst)
{
    T_GlyphList list(8, 8);
    const QImage image = SquareGlyph(8, {2, 2, 4, 4}).toImage();
    EXPECT_EQ(list.AddMasked(image, QColor()), 0);
    EXPECT_EQ(list.AddMasked(image, QColor()), 1);
    EXPECT_EQ(list.AddMasked(image, QColor()), 2);
    // Slot 1 is released before slot 0, so handing slots out in the order of their release would
    // give 1 first and fail below.
    list.Delete(1);
    list.Delete(0);
    // Counting this release again would make ImageCount 0 although slot 2 is still in use.
    list.Delete(0);  // free already: nothing changes
    EXPECT_EQ(list.ImageCount(), 1);
    EXPECT_EQ(list.AddMasked(image, QColor()), 0);
    EXPECT_EQ(list.AddMasked(image, QColor()), 1);
    // Slot 2 was never released, so the list has to grow and the next index is 3.
    EXPECT_EQ(list.AddMasked(image, QColor()), 3);
    EXPECT_EQ(list.ImageCount(), 4);
}

TEST(ButtonGlyph, GlyphsOfOneSizeShareAListAndTheLastGlyphFreesTheCache)
{
    const QPalette palette = QApplication::palette();
    {
        // Held by pointers so that the test can end these two glyphs one at a time; c lives until
        // the end of the block.
        auto a = std::make_unique<T_ButtonGlyph>();
        auto b = std::make_unique<T_ButtonGlyph>();
        T_ButtonGlyph c;
        a->SetGlyph(SquareGlyph(16, {4, 4, 8, 8}));
        b->SetGlyph(SquareGlyph(16, {2, 2, 8, 8}));
        c.SetGlyph(SquareGlyph(24, {4, 4, 8, 8}));
        EXPECT_EQ(a->CreateImage(TGlyphState::Up, palette), 0);
        EXPECT_EQ(a->CreateImage(TGlyphState::Down, palette), 0);  // one image: pressed shows it too
        EXPECT_EQ(a->CreateImage(TGlyphState::Disabled, palette), 1);
        // Index 2 shows the sharing: a already holds 0 and 1 in the same list.
        EXPECT_EQ(b->CreateImage(TGlyphState::Up, palette), 2);
        c.CreateImage(TGlyphState::Up, palette);
        ASSERT_NE(a->List(), nullptr);
        EXPECT_EQ(a->List(), b->List());
        EXPECT_NE(c.List(), a->List());
        ASSERT_NE(T_GlyphCache::Instance(), nullptr);
        EXPECT_EQ(T_GlyphCache::Instance()->ListCount(), 2);

        // Releases both of a's images, normal and disabled, which leaves the single one of b.
        a.reset();
        EXPECT_EQ(b->List()->ImageCount(), 1);
        b.reset();
        EXPECT_EQ(T_GlyphCache::Instance()->ListCount(), 1) << "the list of 16 x 16 images went with its last image";
    }
    EXPECT_EQ(T_GlyphCache::Instance(), nullptr);
}

TEST(ButtonGlyph, ANewPictureReleasesTheOldImagesAndRepaints)
{
    const QPalette palette = QApplication::palette();
    T_ButtonGlyph glyph;
    int invalidated = 0;
    glyph.OnInvalidate = [&] { ++invalidated; };
    EXPECT_EQ(glyph.CreateImage(TGlyphState::Up, palette), -1);  // no picture yet
    glyph.SetGlyph(SquareGlyph(10, {0, 0, 5, 5}));
    const int first = glyph.CreateImage(TGlyphState::Up, palette);
    // Copied out now, because the next SetGlyph releases the slot.
    const QImage before = glyph.List()->Icon(first).pixmap(10, 10).toImage();
    glyph.SetGlyph(SquareGlyph(10, {5, 5, 5, 5}));
    EXPECT_EQ(invalidated, 2);
    EXPECT_EQ(glyph.List(), nullptr);
    // If the old images were still there, this would give an empty picture and the pixel checks
    // below would fail too.
    const QImage after = glyph.List() ? QImage() : [&] {
        const int index = glyph.CreateImage(TGlyphState::Up, palette);
        return glyph.List()->Icon(index).pixmap(10, 10).toImage();
    }();
    // The first square covers 0 to 4 and the second 5 to 9, so pixel (1, 1) is drawn only in the
    // old picture and (7, 7) only in the new one.
    EXPECT_EQ(qAlpha(before.pixel(1, 1)), 255);
    EXPECT_EQ(qAlpha(after.pixel(1, 1)), 0);
    EXPECT_EQ(after.pixel(7, 7), QColor(Qt::black).rgba());
}

// The transparent colour drops out; the disabled image draws the dark shape in the shadow colour
// with the highlight colour one pixel right and down.
TEST(ButtonGlyph, TransparentColourAndTheDisabledLook)
{
    // Fixed colours make the expected pixels independent of the application's palette.
    QPalette palette;
    palette.setColor(QPalette::Light, QColor(255, 255, 255));
    palette.setColor(QPalette::Dark, QColor(100, 100, 100));
    T_ButtonGlyph glyph;
    glyph.SetGlyph(SquareGlyph(10, {3, 3, 4, 4}));
    // Nobody set this colour: SetGlyph took it from the picture.
    EXPECT_EQ(glyph.TransparentColor, QColor(128, 128, 0));
    const QImage up = glyph.List() ? QImage() : [&] {
        const int index = glyph.CreateImage(TGlyphState::Up, palette);
        return glyph.List()->Icon(index).pixmap(10, 10).toImage();
    }();
    EXPECT_EQ(qAlpha(up.pixel(0, 0)), 0);
    EXPECT_EQ(up.pixel(4, 4), QColor(Qt::black).rgba());

    const int index = glyph.CreateImage(TGlyphState::Disabled, palette);
    const QImage disabled = glyph.List()->Icon(index).pixmap(10, 10).toImage();
    EXPECT_EQ(qAlpha(disabled.pixel(0, 0)), 0);
    // The shape covers 3 to 6 and its highlight, moved by one, 4 to 7. The shadow colour wins
    // where they overlap, so the highlight shows only along the right and bottom edges, as at (7,
    // 7), and (8, 8) lies outside both.
    EXPECT_EQ(disabled.pixel(3, 3), QColor(100, 100, 100).rgba());
    EXPECT_EQ(disabled.pixel(7, 7), QColor(255, 255, 255).rgba());  // the highlight shows past the shape
    EXPECT_EQ(qAlpha(disabled.pixel(8, 8)), 0);
}

// A flat button draws its glyph where the layout puts it.
TEST(ButtonGlyph, AButtonDrawsItsGlyphByItsLayout)
{
    for (const TButtonLayout layout : {blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom}) {
        T_CustomDropButton button;
        button.resize(60, 60);
        button.Layout = layout;
        button.SetCaption("ab");
        // The bottom row stays olive: the picture's transparent colour is read there.
        button.SetGlyph(SquareGlyph(10, {0, 0, 10, 9}, Qt::red));
        // grab renders the widget into a pixmap, so the button need not be shown on screen.
        const QImage shot = button.grab().toImage();
        // The red square's top-left corner.
        QPoint found(-1, -1);
        // Searches row by row and stops at the first red pixel. If there is none, found stays at
        // (-1, -1) and the comparison fails.
        for (int y = 0; y < shot.height() && found.x() < 0; ++y)
            for (int x = 0; x < shot.width() && found.x() < 0; ++x)
                if (shot.pixelColor(x, y) == Qt::red)
                    found = QPoint(x, y);
        // The 60 by 60 button is expected to keep one pixel free on each side, which leaves 58 by
        // 58 starting at (1, 1). Its margin and spacing are not set here, so the -1 and 4 below
        // stand for its defaults.
        const QSize text = QFontMetrics(button.font()).boundingRect(QRect(0, 0, 58, 0), Qt::TextSingleLine, "ab").size();
        const QPoint expected =
            CalcButtonLayout(QRect(1, 1, 58, 58), {}, QSize(10, 10), text, layout, -1, 4).GlyphPos;
        EXPECT_EQ(found, expected) << static_cast<int>(layout);
    }
}

} // namespace

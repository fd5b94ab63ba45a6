// The input-assist list and the image preview offscreen: picking with keys and the mouse, what
// closes the list without a pick, and how pictures are sized.
#include "dialogs/InputSupport.h"
#include "dialogs/PopupImg.h"

#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace orrelin;

namespace {

// How often the list closed and what it reported picked last.
struct ListClosed {
    int count = 0;
    // Starts at -2, which is neither a row nor the -1 of a close without a pick, so a handler that
    // never ran cannot pass for either.
    int picked = -2;
};

// Each test begins with the list already open at three entries and the first one highlighted;
// every close is recorded in closed.
class InputSupportTest : public testing::Test {
protected:
    InputSupportTest()
    {
        for (const char* title : {"first", "second", "third"})
            list.ListBox1->addItem(QString::fromLatin1(title));
        list.ListBox1->setCurrentRow(0);
        // PickedIndex() is read inside the handler, so what is recorded is the value a real caller
        // would find at the moment of closing.
        list.OnClose = [this](TfrmInputSupport* sender) {
            ++closed.count;
            closed.picked = sender->PickedIndex();
        };
        // Sizing comes after filling, since it goes by the items, and before the popup.
        list.FitToItems();
        list.move(100, 100);
        list.Popup();
        // Keys and clicks are sent only once the window is exposed. ASSERT_TRUE cannot be used in
        // a constructor, because it returns from the function.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    // In viewport coordinates, which is why the clicks go to the viewport and not to the list
    // widget.
    QPoint RowCentre(int row) const { return list.ListBox1->visualItemRect(list.ListBox1->item(row)).center(); }

    TfrmInputSupport list;
    ListClosed closed;
};

// From row 0, two steps down reach row 2, and Enter reports that row. The second round shows that
// Esc does not report it once more.
TEST_F(InputSupportTest, KeysPickTheHighlightedEntryOrNothing)
{
    QTest::keyClick(list.ListBox1, Qt::Key_Down);
    QTest::keyClick(list.ListBox1, Qt::Key_Down);
    QTest::keyClick(list.ListBox1, Qt::Key_Return);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(closed.count, 1);
    EXPECT_EQ(closed.picked, 2);

    list.Popup();
    EXPECT_EQ(list.PickedIndex(), -1) << "each popup starts with nothing picked";
    QTest::keyClick(list.ListBox1, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(closed.count, 2);
    EXPECT_EQ(closed.picked, -1);
}

TEST_F(InputSupportTest, ADoubleClickPicksOnlyOnAnItem)
{
    QWidget* viewport = list.ListBox1->viewport();
    // Guards the next click: were there no room below row 2, the point three pixels above the
    // bottom edge would lie on an item and prove nothing.
    ASSERT_GT(viewport->height(), RowCentre(2).y() + TfrmInputSupport::kItemHeight)
        << "the list leaves space below its last item";
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 3));
    EXPECT_TRUE(list.isVisible()) << "empty space below the last item";
    EXPECT_EQ(closed.count, 0);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, RowCentre(1));
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(closed.picked, 1);
}

// The window is closed directly, without a key or a click. Row 0 is highlighted all the while, yet
// the report is -1: a highlight is not a pick.
TEST_F(InputSupportTest, LosingTheFocusClosesWithoutAPick)
{
    list.close();
    EXPECT_EQ(closed.count, 1);
    EXPECT_EQ(closed.picked, -1);
}

TEST(PopupImageSize, LargePicturesShrinkKeepingTheirShapeSmallOnesAreCentred)
{
    const R_PopupImgLimits limits;  // 20 x 20 to 700 x 500
    // Scaling keeps the ratio and cuts off fractions: 2100 x 1000 becomes 700 wide and 1000 * 700
    // / 2100 = 333 high. The minimum works on each side by itself, so 300 x 5 only grows in
    // height, to 20, and the picture is not stretched.
    const struct {
        QSize picture;
        QSize image;
        bool stretch;
    } cases[] = {
        {{1400, 500}, {700, 250}, true},   // too wide: the width decides
        {{600, 1000}, {300, 500}, true},   // too high: the height decides
        {{1400, 1000}, {700, 500}, true},  // both limits met at once
        {{2100, 1000}, {700, 333}, true},  // integer division
        {{10, 10}, {20, 20}, false},       // smaller than the minimum: centred, unscaled
        {{300, 5}, {300, 20}, false},
        {{700, 500}, {700, 500}, false},
    };
    for (const auto& c : cases) {
        const R_PopupImgSize size = PopupImageSize(c.picture, limits);
        EXPECT_EQ(size.Image, c.image) << c.picture.width() << " x " << c.picture.height();
        EXPECT_EQ(size.Stretch, c.stretch) << c.picture.width() << " x " << c.picture.height();
    }
}

// The preview stands at the mouse, moved left and up as far as it takes to stay in the work area.
TEST(PopupImagePlace, AtTheMouseInsideTheWorkArea)
{
    // A 200 x 200 preview can start no further right than 1024 - 200 = 824 and no lower than 740 -
    // 200 = 540. Each axis is moved separately, so a corner case changes both.
    const vcl::TRect work{0, 0, 1024, 740};
    const struct {
        QPoint cursor;
        QPoint place;
    } cases[] = {
        {{100, 100}, {100, 100}},
        {{1000, 100}, {824, 100}},  // past the right edge
        {{100, 700}, {100, 540}},   // past the bottom
        {{1020, 730}, {824, 540}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupImagePlace(c.cursor, QSize(200, 200), work), c.place) << c.cursor.x() << "," << c.cursor.y();
}

class PopupImgTest : public testing::Test {
protected:
    // Writes a picture of one colour and returns its path in code page 932, as ShowImage takes it.
    // Using the same name again replaces the file.
    std::string Picture(const char* name, QSize size, QColor color)
    {
        QImage image(size, QImage::Format_RGB32);
        // A new QImage holds undefined pixels until it is filled.
        image.fill(color);
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path));
        return win::QStringToSjis(path);
    }
    QTemporaryDir dir;
    TfrmPopupImg preview;
};

TEST_F(PopupImgTest, APictureIsShownScaledInsideItsMargins)
{
    ASSERT_TRUE(preview.ShowImage(Picture("wide.png", {1400, 500}, Qt::red)));
    // The 700 x 250 image with 5 pixels on every side gives 710 x 260.
    EXPECT_EQ(preview.size(), QSize(710, 260));
    EXPECT_EQ(preview.Image1->geometry(), QRect(5, 5, 700, 250));
    EXPECT_EQ(preview.Image1->pixmap().size(), QSize(700, 250));

    // The label is raised to the minimum of 20 x 20, so the window is 30 x 30, while the pixmap
    // keeps its own 10 x 10.
    ASSERT_TRUE(preview.ShowImage(Picture("small.png", {10, 10}, Qt::blue)));
    EXPECT_EQ(preview.size(), QSize(30, 30));
    EXPECT_EQ(preview.Image1->size(), QSize(20, 20));
    EXPECT_EQ(preview.Image1->pixmap().size(), QSize(10, 10)) << "unstretched";
    EXPECT_TRUE(preview.Image1->alignment() & Qt::AlignHCenter);
}

TEST_F(PopupImgTest, TheSameFileIsNotLoadedAgainAndABrokenFileKeepsThePicture)
{
    const std::string file = Picture("shot.png", {100, 80}, Qt::green);
    ASSERT_TRUE(preview.ShowImage(file));
    // The file changes on disk; hovering the same link again shows what was loaded.
    Picture("shot.png", {300, 200}, Qt::green);
    ASSERT_TRUE(preview.ShowImage(file));
    // Both sizes fit the limits unscaled, so a fresh load would show here as 300 x 200.
    EXPECT_EQ(preview.Image1->size(), QSize(100, 80));

    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("not a picture");
    // Closing writes the buffered bytes out, so the preview meets a file with wrong content and
    // not an empty one.
    out.close();
    EXPECT_FALSE(preview.ShowImage(win::QStringToSjis(broken)));
    // A failed load leaves name and picture as they were, so the two still belong together.
    EXPECT_EQ(preview.FileName(), file);
    EXPECT_EQ(preview.Image1->size(), QSize(100, 80));
}

TEST_F(PopupImgTest, EscHidesIt)
{
    ASSERT_TRUE(preview.ShowImage(Picture("shot.png", {40, 40}, Qt::green)));
    preview.show();
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
}

} // namespace

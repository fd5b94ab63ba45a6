// The colour picker's drop-down on a real X server: opened from its button's arrow, kept as a
// picture under <build>/artefacts, and checked through the widgets and a few pixels.

#include "myVCL/ui/ColorPicker.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace orrelin;
using namespace win::literals;
using colorpicker::TCell;

namespace {

// Opens the picker from a shown button, saves a picture of both windows and then checks the layout
// and the painted frame. The picture is taken from the screen and is only kept for viewing, while
// the pixel checks use an image rendered from the grid itself. Each window must be exposed before
// it is photographed, and Escape closes the drop-down at the end.
constexpr vcl::TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

TEST(ColorPickerScreenshot, TheDropDownShowsFortyCellsAndFramesTheCurrentColour)
{
    TfraColorPicker::RememberPage(0);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* button = new T_ColorDropButton(&window);
    button->SetButtonCaption("文字"_sj);
    button->SetButtonWidth(64);
    // No OnGetColors handler is set here, so the colour marked later has to come from the swatch.
    ShowColor(*button, Rgb(51, 102, 255));
    layout->addWidget(button);
    layout->addStretch();
    window.resize(320, 60);
    window.move(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mousePress(button->Arrow(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button->Arrow(), Qt::LeftButton, {}, QPoint(5, 5));
    T_ColorPicker* picker = button->Arrow()->Picker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    // Being exposed does not mean being fully painted; these rounds let the outstanding paint
    // events run before the screen is read.
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();

    const QRect area = window.frameGeometry().united(picker->frameGeometry()).adjusted(-4, -4, 4, 4);
    // Window id 0 means the whole screen, which is needed because the button's window and the
    // picker are separate top-level windows. The area covers both frames plus 4 pixels on each
    // side.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ORRELIN_ARTEFACTS_DIR)));
    EXPECT_TRUE(shot.save(QStringLiteral(ORRELIN_ARTEFACTS_DIR "/color-picker-dropdown.png"), "PNG"));

    // Under the main part, on the palette page, every cell of the grid inside it.
    EXPECT_EQ(picker->pos(), button->MainButton()->mapToGlobal(QPoint(0, button->MainButton()->height())));
    T_ColorGrid* grid = picker->Frame->grdCustom;
    ASSERT_TRUE(picker->Frame->OnPalettePage());
    int cells = 0;
    // Leaves out row 0, the automatic entry, and the last row for other colours: 5 rows of 8
    // columns make 40.
    for (int row = 1; row < colorpicker::kOtherRow; ++row)
        for (int col = 0; col < colorpicker::kColumns; ++col)
            cells += grid->rect().contains(grid->SwatchRect({col, row})) ? 1 : 0;
    EXPECT_EQ(cells, 40);
    EXPECT_TRUE(grid->rect().contains(grid->CellRect({colorpicker::kColumns - 1, colorpicker::kOtherRow})));

    // The black frame 2 pixels around the current colour's swatch, and none around another.
    const QImage image = grid->grab().toImage();
    const QRect selected = grid->SwatchRect({5, 3});
    const QRect other = grid->SwatchRect({2, 4});
    EXPECT_EQ(grid->Current(), (TCell{5, 3}));
    // QRect::right() is the last column inside the swatch, so left() - 2 and right() + 2 are both
    // the second pixel outside it.
    EXPECT_EQ(image.pixelColor(selected.left() - 2, selected.center().y()), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(selected.right() + 2, selected.center().y()), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(other.left() - 2, other.center().y()), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(selected.center()), QColor(51, 102, 255));

    QTest::keyClick(&window, Qt::Key_Escape);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(button->Arrow()->DroppedDown());
}

} // namespace

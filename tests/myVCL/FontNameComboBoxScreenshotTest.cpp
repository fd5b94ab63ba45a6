// The font name combo box's open list on a real X server, over the families installed on the
// machine with the filters of the main window's font bar. One picture of the open list is kept
// under <build>/artefacts; the checks go through the widgets, not the picture.
#include "myVCL/ui/FontNameComboBox.h"

#include "platform/win/Codepage932.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace orrelin;

TEST(FontNameComboLooks, TheOpenListShowsScreenFamiliesWithoutVerticalFaces)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QWidget window;
    window.resize(320, 80);
    auto* combo = new TFontNameComboBox(&window);
    combo->SetCollectFilters(kDefaultCollectFilters - TFontNameFilters{fnfPrinter});
    combo->setGeometry(10, 10, 280, 22);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(combo->ItemHeight(), 16);

    const std::vector<std::string> names = combo->Names();
    ASSERT_FALSE(names.empty()) << "no font family installed";
    for (const std::string& name : names)
        EXPECT_NE(name.front(), '@') << name;
    // A family installed for Japanese text is listed (the tests' machines have one).
    bool japanese = false;
    for (const TFontFamily& family : TFontNameComboBox::SharedFontList().Families())
        japanese = japanese || FontKinds(family.Name, family.Kind).Contains(fnfJapanese);
    EXPECT_TRUE(japanese);

    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    EXPECT_EQ(view->model()->rowCount(), static_cast<int>(names.size()));
    EXPECT_EQ(view->visualRect(view->model()->index(0, 0)).height(), combo->ItemHeight());
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();

    QWidget* popup = view->window();
    const QRect area = popup->geometry().united(window.frameGeometry());
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ORRELIN_ARTEFACTS_DIR)));
    const QString file = QStringLiteral(ORRELIN_ARTEFACTS_DIR "/font-name-combo-open.png");
    EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();

    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
}

} // namespace

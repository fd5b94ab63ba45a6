// The font name combo box on a fixed family list: what it lists, choosing by mouse and by keys,
// the value's fallback, the control that follows it, and the row height.
#include "myVCL/ui/FontNameComboBox.h"

#include "platform/win/Codepage932.h"
#include "support/MouseMove.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

class FontNameCombo : public testing::Test {
protected:
    void SetUp() override
    {
        TFontFace japanese{"ゴシック"_sj, kFontTrueType, false, false, kShiftJisCharset};
        TFontFace vertical = japanese;
        vertical.Name = "@ゴシック"_sj;
        TFontNameComboBox::SetSharedFontList(TFontFamilyList::Build(
            {vertical, {"Bitmap", kFontRaster, false, true, 0}, {"DejaVu Sans", kFontTrueType, false, false, 0},
             {"DejaVu Serif", kFontTrueType, false, false, 0}, japanese},
            nullptr));
        combo = std::make_unique<TFontNameComboBox>();
        combo->OnChange = [this] { changes.push_back(combo->Value()); };
        combo->resize(200, 24);
        combo->show();
        combo->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(combo.get()));
        combo->setFocus();
    }
    void TearDown() override { TFontNameComboBox::SetSharedFontList(TFontFamilyList()); }

    // Opens the list with the mouse, as a user clicks the control.
    QAbstractItemView* OpenByMouse()
    {
        QTest::mouseClick(combo.get(), Qt::LeftButton);
        QAbstractItemView* view = combo->view();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        return view;
    }

    std::unique_ptr<TFontNameComboBox> combo;
    std::vector<std::string> changes;
};

// A family that several foundries make is listed once, under the name a document gives it.
TEST(FontFamilies, AreListedOnceWithoutTheirFoundry)
{
    const std::pair<const char*, const char*> names[] = {
        {"C059 [UKWN]", "C059"},
        {"Nimbus Sans [URW ]", "Nimbus Sans"},
        {"Noto Sans CJK JP", "Noto Sans CJK JP"},
        {"Odd [name", "Odd [name"},
        {"[tag]", "[tag]"},
    };
    for (const auto& [family, name] : names)
        EXPECT_EQ(FamilyWithoutFoundry(QString::fromLatin1(family)), QString::fromLatin1(name)) << family;
    std::set<std::string> seen;
    for (const TFontFace& face : ScreenFontFaces()) {
        EXPECT_EQ(face.Name.find(" ["), std::string::npos) << face.Name;
        EXPECT_TRUE(seen.insert(face.Name).second) << face.Name << " twice";
    }
}

TEST_F(FontNameCombo, ListsEveryFamilyButVerticalFacesWithTheirIcons)
{
    EXPECT_EQ(combo->Names(), (std::vector<std::string>{"Bitmap", "DejaVu Sans", "DejaVu Serif", "ゴシック"_sj}));
    EXPECT_EQ(combo->RowIcon(0), 0);  // raster
    EXPECT_EQ(combo->RowIcon(1), 1);  // TrueType
    EXPECT_EQ(combo->Value(), "");

    combo->SetCollectFilters(combo->CollectFilters() | TFontNameFilters{fnfLyingFont});
    EXPECT_EQ(combo->Names().front(), "@ゴシック"_sj);
    combo->SetExclusiveFilters({fnfTrueType});
    combo->SetExclusiveFilters({fnfTrueType, fnfRaster});
    EXPECT_EQ(combo->ExclusiveFilters(), TFontNameFilters{fnfRaster});
    EXPECT_EQ(combo->Names(), std::vector<std::string>{"Bitmap"});
    combo->SetExclusiveFilters({});

    combo->SetVisibleFontNames({"Bitmap"});
    combo->SetInvisibleFontNames({"bitmap", "DejaVu Serif"});
    EXPECT_TRUE(combo->VisibleFontNames().empty());
    EXPECT_EQ(combo->Names(), (std::vector<std::string>{"@ゴシック"_sj, "DejaVu Sans", "ゴシック"_sj}));
}

TEST_F(FontNameCombo, AClickOnARowChoosesItAndTheFollowingControlTakesTheFace)
{
    QLabel follower(QStringLiteral("sample"));
    combo->SetChangeControl(&follower);
    // The follower's own face is not listed: the first family is chosen.
    EXPECT_EQ(combo->Value(), "Bitmap");
    changes.clear();

    QAbstractItemView* view = OpenByMouse();
    const QModelIndex serif = view->model()->index(2, 0);
    // The pointer goes to the row first, as a hand does; a release right at the opening click
    // would be taken for the end of that click.
    testsupport::MouseMove(view->viewport(), view->visualRect(serif).center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(serif).center());
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(combo->Value(), "DejaVu Serif");
    EXPECT_EQ(changes, std::vector<std::string>{"DejaVu Serif"});
    EXPECT_EQ(follower.font().family(), QStringLiteral("DejaVu Serif"));
}

TEST_F(FontNameCombo, KeysOpenTheListAndChooseARow)
{
    combo->SetValue("dejavu sans");
    EXPECT_EQ(combo->Value(), "DejaVu Sans");
    changes.clear();
    QTest::keyClick(combo.get(), Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(combo->Value(), "ゴシック"_sj);
    EXPECT_EQ(changes, std::vector<std::string>{"ゴシック"_sj});
}

TEST_F(FontNameCombo, AValueNotListedSelectsTheFirstFamily)
{
    combo->SetValue("DejaVu Serif");
    changes.clear();
    combo->SetValue("ＭＳ 明朝"_sj);
    EXPECT_EQ(combo->Value(), "Bitmap");
    EXPECT_EQ(changes, std::vector<std::string>{"Bitmap"});
    combo->SetValue("BITMAP");  // the same family: no change
    EXPECT_EQ(changes.size(), 1u);
}

// The face a text asks for shows as it is, also when no family of the list has it; choosing a
// row afterwards works as ever.
TEST_F(FontNameCombo, ShowValueShowsANameNotListedAsItIs)
{
    // What the closed box reads: the chosen row, or with none chosen its placeholder text.
    const auto shown = [this] {
        return win::QStringToSjis(combo->currentIndex() >= 0 ? combo->currentText() : combo->placeholderText());
    };
    struct Case {
        std::string name;
        std::string value;
    };
    const Case cases[] = {
        {"DejaVu Serif", "DejaVu Serif"},
        {"dejavu sans", "DejaVu Sans"},  // a listed family, as the list spells it
        {"ＭＳ ゴシック"_sj, "ＭＳ ゴシック"_sj},
        {"ＭＳ ゴシック"_sj, "ＭＳ ゴシック"_sj},  // again: no change
        {"ＭＳ 明朝"_sj, "ＭＳ 明朝"_sj},
        {"Bitmap", "Bitmap"},
    };
    std::vector<std::string> expectedChanges;
    for (const Case& c : cases) {
        combo->ShowValue(c.name);
        EXPECT_EQ(combo->Value(), c.value) << c.name;
        EXPECT_EQ(shown(), c.value) << c.name;
        if (expectedChanges.empty() || expectedChanges.back() != c.value)
            expectedChanges.push_back(c.value);
    }
    EXPECT_EQ(changes, expectedChanges);

    combo->ShowValue("ＭＳ ゴシック"_sj);
    // In the letters of a value, not in those of a hint.
    EXPECT_EQ(combo->palette().color(QPalette::PlaceholderText), combo->palette().color(QPalette::ButtonText));
    combo->SetItemHeight(20);  // the list made anew keeps what it shows
    EXPECT_EQ(shown(), "ＭＳ ゴシック"_sj);
    QTest::keyClick(combo.get(), Qt::Key_Home);
    EXPECT_EQ(combo->Value(), "Bitmap");
    EXPECT_EQ(shown(), "Bitmap");
}

TEST_F(FontNameCombo, TheFollowingControlIsForgottenWhenItGoes)
{
    auto follower = std::make_unique<QLabel>();
    QFont font = follower->font();
    font.setFamily(QStringLiteral("DejaVu Serif"));
    follower->setFont(font);
    combo->SetChangeControl(follower.get());
    EXPECT_EQ(combo->Value(), "DejaVu Serif");
    follower.reset();
    EXPECT_EQ(combo->ChangeControl(), nullptr);
    combo->SetValue("DejaVu Sans");  // no control to follow any more
    EXPECT_EQ(combo->Value(), "DejaVu Sans");
}

TEST_F(FontNameCombo, TheRowsFollowTheControlsHeight)
{
    combo->resize(200, 20);
    EXPECT_EQ(combo->ItemHeight(), 14);
    QAbstractItemView* view = OpenByMouse();
    EXPECT_EQ(view->visualRect(view->model()->index(1, 0)).height(), 14);
    QTest::keyClick(view, Qt::Key_Escape);

    // A larger font makes the rows as high as its letters.
    QFont large = combo->font();
    large.setPixelSize(30);
    combo->setFont(large);
    EXPECT_GE(combo->ItemHeight(), 30);
}

} // namespace

/*
 * Drives the binder objects that tie editor settings (bracket pairs, reserved words, element
 * colours) to Qt widgets, and the colour box they share. The fixtures hand a binder the addresses
 * of plain widgets, load data or call Fill, then act as a user would through cells, keys, clicks
 * and row selection. Results are read back through the binder's save methods or straight from the
 * settings records it points to. OnChange feeds a counter, which separates edits that must be
 * reported from loading and selecting, which must stay silent.
 */
#include "editors/EditorExCustTools.h"

#include "editors/EditorExCust.h"
#include "platform/win/Codepage932.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

ted::TEditorColor Colour(vcl::TColor fore, vcl::TColor back = vcl::clNone)
{
    ted::TEditorColor color;
    color.Color = fore;
    color.BkColor = back;
    return color;
}

// Pair i carries its index in both texts and in its colour, so pair 4 is "<4", "4>" with colour 4.
// After a deletion a test can tell which pair moved where, and whether its colour moved along.
std::vector<T_BracketPair> Pairs(int count)
{
    std::vector<T_BracketPair> pairs;
    for (int i = 0; i < count; ++i)
        pairs.push_back({"<" + std::to_string(i), std::to_string(i) + ">", Colour(static_cast<vcl::TColor>(i))});
    return pairs;
}

// The bracket binder on a grid, two colour boxes and three style boxes.
class BracketBinderTest : public testing::Test {
protected:
    void SetUp() override
    {
        cust.SetEditor(&grid);
        cust.SetColorBox(T_FontColorCust::kForeground, &fore);
        cust.SetColorBox(T_FontColorCust::kBackground, &back);
        cust.SetStyleCheckBox(0, &bold);
        cust.SetStyleCheckBox(1, &italic);
        cust.SetStyleCheckBox(2, &underline);
        // Attached before anything is loaded, so a count of 0 after a load shows that filling the
        // grid is not reported as an edit.
        cust.OnChange = [this](T_CustomCust&) { ++changes; };
    }
    // Types a pair into the grid's row for a new one, as committing the two cells does.
    void TypePair(const char* left, const char* right)
    {
        // The row is read once, before the cells are set, because committing a pair may append
        // another row. The last row is free only while there are fewer than ten pairs; at ten it
        // holds a pair, which this would overwrite.
        const int row = grid.rowCount() - 1;
        grid.setCurrentCell(row, 0);
        // The table takes ownership of the items, so they are not deleted here.
        grid.setItem(row, 0, new QTableWidgetItem(QString::fromLatin1(left)));
        grid.setItem(row, 1, new QTableWidgetItem(QString::fromLatin1(right)));
    }
    std::vector<T_BracketPair> Saved() const
    {
        std::vector<T_BracketPair> pairs;
        cust.SaveToBrackets(pairs);
        return pairs;
    }

    // Column 0 holds the left bracket and column 1 the right. The widgets are declared before the
    // binder and so destroyed after it, which keeps the addresses it was given valid for its whole
    // life. As members they must not get a Qt parent that would delete them too.
    QTableWidget grid{0, 2};
    T_ColorBox fore{nullptr};
    T_ColorBox back{nullptr};
    QCheckBox bold;
    QCheckBox italic;
    QCheckBox underline;
    T_CustBrackets cust;
    int changes = 0;
};

TEST_F(BracketBinderTest, TenPairsAtMostAndADeletedPairMakesRoomAgain)
{
    cust.LoadFromBrackets(Pairs(9));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(grid.rowCount(), 10);  // nine pairs and the row for a new one
    TypePair("[", "]");
    EXPECT_EQ(cust.PairCount(), 10);
    EXPECT_EQ(grid.rowCount(), 10) << "no row for an eleventh pair";

    // The current cell picks the pair that Ctrl+Delete removes. Pairs 4 to 8 move up to rows 3 to
    // 7 and "[" from row 9 to row 8, which leaves row 9 for "{".
    grid.setCurrentCell(3, 0);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(cust.PairCount(), 9);
    EXPECT_EQ(grid.rowCount(), 10) << "the row for a new pair is back";
    TypePair("{", "}");
    const std::vector<T_BracketPair> saved = Saved();
    ASSERT_EQ(saved.size(), 10u);
    EXPECT_EQ(saved[3].LeftBracket, "<4");
    EXPECT_EQ(saved[3].ItemColor, Colour(4)) << "the deleted pair's colour went with it";
    EXPECT_EQ(saved[8].LeftBracket, "[");
    EXPECT_EQ(saved[9].LeftBracket, "{");
    // Two additions and one deletion give at least three reports. The bound is open because a
    // typed pair is committed as two cells, and each may report.
    EXPECT_GE(changes, 3);

    // Loaded full, the grid offers no row for a new pair either.
    cust.LoadFromBrackets(Pairs(10));
    EXPECT_EQ(grid.rowCount(), 10);
    cust.LoadFromBrackets(Pairs(12));  // more than the grid would take: none is lost
    // The limit of ten applies to adding in the grid, not to loading, so a longer list from the
    // settings survives a load and save.
    EXPECT_EQ(Saved().size(), 12u);
}

TEST_F(BracketBinderTest, ANewPairTakesTheShownColourAndAPairWithAnEmptyPartIsDropped)
{
    cust.LoadFromBrackets(Pairs(1));
    EXPECT_EQ(fore.Selected(), Colour(0).Color);  // the first pair's colour is shown
    fore.SetSelected(vcl::clBlue);                // on the first pair
    QTest::keyClick(&bold, Qt::Key_Space);
    TypePair("<<", ">>");
    // TypePair filled row 1, so this is row 2, the next row for a new pair. With only its left
    // part set it must be missing from the save, which leaves two pairs.
    grid.setCurrentCell(grid.rowCount() - 1, 0);
    grid.setItem(grid.rowCount() - 1, 0, new QTableWidgetItem(QStringLiteral("'")));  // no right part
    const std::vector<T_BracketPair> saved = Saved();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].ItemColor.Color, vcl::clBlue);
    EXPECT_TRUE(saved[0].ItemColor.Style.Contains(vcl::TFontStyle::fsBold));
    // No colour was chosen for the second pair: it got the blue and bold that the boxes still
    // showed from the first one.
    EXPECT_EQ(saved[1].ItemColor.Color, vcl::clBlue);
    EXPECT_TRUE(saved[1].ItemColor.Style.Contains(vcl::TFontStyle::fsBold));

    // Selecting a row shows its colour without reporting a change.
    const int before = changes;
    grid.setCurrentCell(0, 1);
    EXPECT_EQ(fore.Selected(), vcl::clBlue);
    EXPECT_EQ(changes, before);
}

// The reserved-word binder: sorting a sorted memo changes nothing; words are saved trimmed.
TEST(ReserveBinder, SortingAndSaving)
{
    QPushButton sort;
    QCheckBox caseBox;
    QPlainTextEdit memo;
    T_CustReserve cust;
    cust.SetControl(T_CustReserve::kSortButton, &sort);
    cust.SetControl(T_CustReserve::kCaseCheckBox, &caseBox);
    cust.SetControl(T_CustReserve::kMemo, &memo);
    int changes = 0;
    cust.OnChange = [&](T_CustomCust&) { ++changes; };

    // Sorted without regard to case: by character code "End" would come before "begin". The order
    // ignores case even though the case box is checked.
    cust.LoadFromWordList({"begin", "End", "if"}, true);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(caseBox.isChecked());
    QTest::mouseClick(&sort, Qt::LeftButton);
    EXPECT_EQ(changes, 0) << "an already sorted list";
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("begin\nEnd\nif"));

    memo.setPlainText(QString::fromUtf8("  while \n\nbegin\n　全角"));
    // Replacing the memo's text may itself count as a change, so counting starts again before the
    // click.
    changes = 0;
    QTest::mouseClick(&sort, Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    QTest::keyClick(&caseBox, Qt::Key_Space);
    EXPECT_EQ(changes, 2);
    std::vector<std::string> words;
    // Starts as the opposite of the expected result, so the false below must come from the save.
    // The box was loaded checked and the Space key cleared it.
    bool caseSensitive = true;
    cust.SaveToWordList(words, caseSensitive);
    // "while" stays ahead of "begin" because its line is sorted with the leading blanks still on;
    // trimming happens at the save. The empty line is dropped, and the full-width space before the
    // last word is kept as text.
    EXPECT_EQ(words, (std::vector<std::string>{"while", "begin", "　全角"_sj}));
    EXPECT_FALSE(caseSensitive);
}

// The colour binder over one definition's parts.
class ColourBinderTest : public testing::Test {
protected:
    void SetUp() override
    {
        fountain = DefaultFountain(T_FountainKind::Java);
        cust.SetListBox(&list);
        cust.SetColorBox(T_FontColorCust::kForeground, &fore);
        cust.SetColorBox(T_FontColorCust::kBackground, &back);
        // Only style box 0 is bound here; the binder has to work with the other two left unset.
        cust.SetStyleCheckBox(0, &bold);
        cust.SetBkControls({&backLabel, &unify});
        cust.SetStyleControls({&styleGroup});
        cust.SamplePanel = &sample;
        cust.Fountain = &fountain;
        cust.View = &view;
        cust.Marks = &marks;
        cust.ExMarks = &exMarks;
        cust.OnChange = [this](T_CustomCust&) { ++changes; };
        // Comes last, since the list is built from the records and controls assigned above.
        cust.Fill();
    }

    T_FountainData fountain;
    ted::TEditorViewInfo view;
    ted::TEditorMarks marks;
    T_EditorExMarks exMarks;
    QListWidget list;
    T_ColorBox fore{nullptr};
    T_ColorBox back{nullptr};
    QCheckBox bold;
    QLabel backLabel;
    QPushButton unify;
    QWidget styleGroup;
    QLabel sample;
    T_CustColors cust;
    int changes = 0;
};

TEST_F(ColourBinderTest, TheListFollowsTheKindAndMarksDisableWhatTheyDoNotHave)
{
    // Java: six colours, the emphasis colour, four marks and four extra marks.
    ASSERT_EQ(list.count(), 6 + 1 + 4 + 4);
    // Rows 0 to 5 are the colours, 6 the emphasis colour, 7 to 10 the marks and 11 to 14 the extra
    // marks.
    EXPECT_EQ(list.item(5)->text(), win::SjisToQString("選択範囲"_sj));
    // The address is that of the view's own field, not of a copy, so an edit through the binder
    // lands directly in the caller's record.
    EXPECT_EQ(cust.ElementColor(5), &view.Colors.Select);
    EXPECT_EQ(list.item(6)->text(), win::SjisToQString("強調"_sj));
    EXPECT_TRUE(unify.isEnabled()) << "the first element is selected";
    EXPECT_EQ(changes, 0);

    struct Case {
        int row;
        bool background;
        bool unify;
    };
    // An ordinary colour, the first mark, the first element and the last extra mark. Going back to
    // row 0 between two marks checks that disabled controls are enabled again.
    for (const Case& c : {Case{1, true, false}, Case{7, false, false}, Case{0, true, true}, Case{14, false, false}}) {
        list.setCurrentRow(c.row);
        EXPECT_EQ(back.isEnabled(), c.background) << c.row;
        EXPECT_EQ(backLabel.isEnabled(), c.background) << c.row;
        EXPECT_EQ(styleGroup.isEnabled(), c.background) << c.row;
        EXPECT_EQ(bold.isEnabled(), c.background) << c.row;
        EXPECT_EQ(unify.isEnabled(), c.unify) << c.row;
    }
    EXPECT_EQ(changes, 0) << "selecting shows, it does not change";

    // A change in the boxes goes into the selected element: a mark takes the foreground only.
    list.setCurrentRow(7);
    // Setting the box's colour counts as an edit by the user and is reported once; the two such
    // calls here make up the count of 2 at the end.
    fore.SetSelected(vcl::clRed);
    EXPECT_EQ(marks.RetMark.Color, vcl::clRed);
    list.setCurrentRow(1);
    fore.SetSelected(vcl::clGreen);
    EXPECT_EQ(fountain.Color("Str").Color, vcl::clGreen);
    EXPECT_EQ(sample.palette().color(QPalette::WindowText), vcl::ToQColor(vcl::clGreen));
    EXPECT_EQ(changes, 2);
}

TEST_F(ColourBinderTest, UnifyingTheBackgroundSparesHighlightsAndMarks)
{
    // The two highlight backgrounds and the mark's colour are set to values other than yellow, so
    // anything overwritten by the call would show.
    fountain.Color("Str").BkColor = vcl::clHighlight;
    fountain.Color("Int").BkColor = vcl::clMenuHighlight;
    marks.RetMark.Color = vcl::clNavy;
    cust.UnifyBackground(vcl::clYellow);
    EXPECT_EQ(fountain.Color("Ank").BkColor, vcl::clYellow);
    EXPECT_EQ(fountain.Color("Str").BkColor, vcl::clHighlight);
    EXPECT_EQ(fountain.Color("Int").BkColor, vcl::clMenuHighlight);
    EXPECT_EQ(fountain.Reserve.BkColor, vcl::clYellow);
    EXPECT_EQ(marks.RetMark.Color, vcl::clNavy);
    // A direct call to UnifyBackground does not raise OnChange, so a caller that needs the report
    // has to see to it itself.
    EXPECT_EQ(changes, 0);
}

// The colour box names its colours in words; the constant names are the settings file's. A
// colour without a name shows its value, and every entry gives back its colour.
TEST(ColorBox, NamesColoursInWordsAndGivesTheirValuesBack)
{
    T_ColorBox box{nullptr};
    for (int i = 0; i < box.count(); ++i)
        EXPECT_FALSE(box.itemText(i).startsWith(QStringLiteral("cl"))) << box.itemText(i).toStdString();
    const struct {
        vcl::TColor color;
        const char* shown;
    } cases[] = {
        {vcl::clBtnFace, "ボタンの表面"}, {vcl::clNavy, "紺"}, {vcl::clYellow, "黄"}, {0x123456, "$00123456"}};
    for (const auto& c : cases) {
        box.SetSelected(c.color);
        EXPECT_EQ(box.currentText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(box.Selected(), c.color) << c.shown;
        // An index without an entry would give a null icon, so the unnamed colour too must have a
        // current entry with an icon.
        EXPECT_FALSE(box.itemIcon(box.currentIndex()).isNull()) << c.shown;
    }
}

} // namespace

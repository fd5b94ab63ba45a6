/*
 * Drives the column settings frame as a user would and checks what it hands back. A layout text
 * goes in through SetText, a row is selected, the move buttons are clicked or the width field is
 * typed into, and GetText gives the edited layout. The tests parse that text with T_ColumnItemList
 * instead of comparing it raw, so they can look at one column's width or at the order alone. A row
 * must be selected before an edit, because the buttons and the width field act on the current
 * column.
 */
#include "myVCL/ui/ColumnCust.h"

#include "platform/vcl/ui/UpDown.h"
#include "platform/win/Codepage932.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

using namespace orrelin;
using namespace win::literals;

namespace {

// Columns A (first) to D, widths 10, 20, 30, 40, all visible.
std::string Layout()
{
    T_ColumnItemList list;
    for (int i = 0; i < 4; ++i)
        list.AddColumn(std::string(1, char('A' + i)), 10 * (i + 1), false, true, 0);
    return list.GetText();
}

// The order in the layout text the frame gives out, as one string of captions such as "ADBC".
std::string Order(const TfraColumnCust& frame)
{
    T_ColumnItemList list;
    list.SetText(frame.GetText());
    std::string s;
    for (int i = 0; i < list.Count(); ++i)
        s += list.Items(i)->Caption;
    return s;
}

// The order in the list on screen. Compared with Order, it shows that the widget and the stored
// layout moved together.
std::string Shown(const TfraColumnCust& frame)
{
    std::string s;
    for (int i = 0; i < frame.lstColumns->count(); ++i)
        s += frame.lstColumns->item(i)->text().toStdString();
    return s;
}

} // namespace

TEST(ColumnCustFrame, MovesTheSelectedColumnAndKeepsItSelected)
{
    TfraColumnCust frame;
    frame.show();
    int notices = 0;
    // Filling the frame from a text is not a user's change, so SetText must leave this count at 0.
    frame.OnChange = [&](TfraColumnCust*) { ++notices; };
    frame.SetText(Layout());
    EXPECT_EQ(notices, 0);

    frame.lstColumns->setCurrentRow(3);
    EXPECT_EQ(frame.edtColumnsWidth->text(), "40");
    // Column D goes from row 3 to 2 to 1: ABCD, ABDC, ADBC. The second click only moves D because
    // the selection followed it after the first.
    QTest::mouseClick(frame.spbColumnsUp, Qt::LeftButton);
    QTest::mouseClick(frame.spbColumnsUp, Qt::LeftButton);
    EXPECT_EQ(Order(frame), "ADBC");
    EXPECT_EQ(Shown(frame), "ADBC");
    EXPECT_EQ(frame.lstColumns->currentRow(), 1);
    // At row 1 the column may not pass the first one.
    EXPECT_FALSE(frame.spbColumnsUp->isEnabled());
    EXPECT_TRUE(frame.spbColumnsDown->isEnabled());
    // Qt drops mouse clicks on a disabled button, so the handler is called directly to show that
    // it keeps the limit itself.
    frame.spbColumnsMoveClick(frame.spbColumnsUp);  // as a click that slipped through
    EXPECT_EQ(Order(frame), "ADBC");

    QTest::mouseClick(frame.spbColumnsDown, Qt::LeftButton);
    QTest::mouseClick(frame.spbColumnsDown, Qt::LeftButton);
    EXPECT_EQ(Order(frame), "ABCD");
    EXPECT_FALSE(frame.spbColumnsDown->isEnabled());
    // Two moves up and two down. The refused move gave no notice.
    EXPECT_EQ(notices, 4);
    EXPECT_TRUE(frame.Modified());
    // The width field follows the moved column, and edits it.
    frame.edtColumnsWidth->setText("44");
    T_ColumnItemList list;
    list.SetText(frame.GetText());
    // D is back at row 3 and still selected, so the 44 went to it.
    EXPECT_EQ(list.Items(3)->Width, 44);
}

TEST(ColumnCustFrame, WidthFieldTakesDigitsAndALeadingMinus)
{
    // Each case types into the field for column B. The text shown and the width stored can differ:
    // 400000 stays in the field while the column gets 999, the upper limit.
    const struct {
        const char* start;
        int caret;  // -1: everything selected
        const char* typed;
        const char* text;
        int width;
    } cases[] = {
        {"40", -1, "-1", "-1", -1},
        {"40", 0, "-", "-40", -1},  // beyond the range: the least width
        {"40", 1, "-", "40", 40},   // a minus inside is refused
        {"40", 2, "5a.+", "405", 405},
        {"40", 2, "0000", "400000", 999},
        {"", 0, "-", "-", 20},      // no number yet: the width stays
        {"12", 2, "\b\b7", "7", 7},
    };
    for (const auto& c : cases) {
        TfraColumnCust frame;
        frame.SetText(Layout());
        frame.lstColumns->setCurrentRow(1);  // B, width 20
        // Setting the start text already counts as an edit: "40" gives B the width 40 before any
        // key. An empty text holds no number, which is why that case still ends with B's first
        // width, 20.
        frame.edtColumnsWidth->setText(c.start);
        if (c.caret < 0)
            frame.edtColumnsWidth->selectAll();
        else
            frame.edtColumnsWidth->setCursorPosition(c.caret);
        // Keys go in one at a time, because a backspace has to be sent as a key and not as text.
        // "12" with "\b\b7" passes through "1" and the empty field to "7".
        for (const char* p = c.typed; *p; ++p) {
            if (*p == '\b')
                QTest::keyClick(frame.edtColumnsWidth, Qt::Key_Backspace);
            else
                QTest::keyClicks(frame.edtColumnsWidth, QString(QChar(*p)));
        }
        EXPECT_EQ(frame.edtColumnsWidth->text().toStdString(), c.text) << c.start << " + " << c.typed;
        T_ColumnItemList list;
        list.SetText(frame.GetText());
        EXPECT_EQ(list.Items(1)->Width, c.width) << c.start << " + " << c.typed;
    }
}

TEST(ColumnCustFrame, AnEmptyLayoutLeavesNothingToEdit)
{
    TfraColumnCust frame;
    // Loaded first, so that the empty text has columns to remove.
    frame.SetText(Layout());
    frame.SetText("");
    EXPECT_EQ(frame.lstColumns->count(), 0);
    EXPECT_FALSE(frame.spbColumnsUp->isEnabled());
    EXPECT_FALSE(frame.spbColumnsDown->isEnabled());
    frame.edtColumnsWidth->setText("5");  // no column to take it
    EXPECT_EQ(frame.GetText(), "");
    // Neither the two loads nor the width typed with no column counts as a change.
    EXPECT_FALSE(frame.Modified());
}

TEST(ColumnCustFrame, CaptionsLoseTheirHotKeysOnlyOnScreen)
{
    T_ColumnItemList list;
    list.AddColumn("名前"_sj, 100, false, true, 0);
    list.AddColumn("日付(&D)"_sj, 60, false, false, 1);
    TfraColumnCust frame;
    frame.SetText(list.GetText());
    EXPECT_EQ(win::QStringToSjis(frame.lstColumns->item(1)->text()), "日付"_sj);
    // The whole text comes back unchanged, with "(&D)" still in the second caption.
    EXPECT_EQ(frame.GetText(), list.GetText());
}

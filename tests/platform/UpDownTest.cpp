/*
 * Checks an up-down control tied to a line edit. UpDownPosition turns the edit's text into a
 * position inside a range, with a fallback for text it cannot read. The widget tests drive the
 * arrows and the edit's own keys, then compare the text, the click count and the arrow heights.
 */
#include "platform/vcl/ui/UpDown.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace vcl;

TEST(UpDownPosition, TheNumberInTheTextKeptInRange)
{
    const struct {
        const char* text;
        int position;
    } cases[] = {
        {"0", 0}, {"42", 42}, {" 7 ", 7}, {"-1", -1}, {"999", 999},
        {"1000", 999}, {"-5", -1}, {"99999999999999999999", 5},  // too long for a number: the last one
        {"", 5}, {"-", 5}, {"12a", 5}, {"1,000", 5},
    };
    // The range is -1 to 999 and the fallback 5, so "1000" is cut to 999 while "12a" gives 5.
    for (const auto& c : cases)
        EXPECT_EQ(UpDownPosition(QString::fromLatin1(c.text), -1, 999, 5), c.position) << "[" << c.text << "]";
}

TEST(UpDown, ArrowsAndKeysStepInsideTheRange)
{
    QLineEdit edit;
    TUpDown upDown;
    // The range goes in before the edit is tied to the control, which then writes its position "0"
    // into it.
    upDown.SetRange(-1, 2);
    upDown.SetAssociate(&edit);
    EXPECT_EQ(edit.text(), "0");
    int clicks = 0;
    upDown.OnClick = [&](TUpDown*) { ++clicks; };

    const struct {
        const char* what;
        std::function<void()> act;
        const char* text;
    } steps[] = {
        {"up arrow", [&] { QTest::mouseClick(upDown.btnUp, Qt::LeftButton); }, "1"},
        {"Up key", [&] { QTest::keyClick(&edit, Qt::Key_Up); }, "2"},
        {"up at the top", [&] { QTest::mouseClick(upDown.btnUp, Qt::LeftButton); }, "2"},
        {"down from a typed value", [&] { edit.setText("0"); QTest::mouseClick(upDown.btnDown, Qt::LeftButton); }, "-1"},
        {"Down key at the bottom", [&] { QTest::keyClick(&edit, Qt::Key_Down); }, "-1"},
        {"up from text that is no number", [&] { edit.setText("x"); QTest::keyClick(&edit, Qt::Key_Up); }, "0"},
    };
    // The steps share one edit, so their order matters: "x" cannot be read, so the last position
    // -1 counts and one step up gives "0".
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(edit.text().toStdString(), s.text) << s.what;
    }
    // All six steps count, also the two that stop at an end of the range.
    EXPECT_EQ(clicks, 6);
    EXPECT_EQ(upDown.Position(), 0);
    upDown.SetPosition(50);
    EXPECT_EQ(edit.text(), "2");
    // Narrowing the range pulls the position along, here from 2 to 1.
    upDown.SetRange(-1, 1);
    EXPECT_EQ(edit.text(), "1");
}

// The arrows keep the height of their edit, one half each, however tall the row they sit in
// grows: a page with room to spare must not stretch them into bars.
TEST(UpDown, ArrowsStayAsTallAsTheEditWhateverRoomTheRowHas)
{
    for (const int pageHeight : {60, 400}) {
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* row = new QHBoxLayout;
        auto* edit = new QLineEdit(&page);
        auto* upDown = new TUpDown(&page);
        upDown->SetAssociate(edit);
        row->addWidget(edit);
        row->addWidget(upDown);
        column->addLayout(row);
        column->addWidget(new QLineEdit(&page));
        page.resize(200, pageHeight);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        // An edit 21 high gives 11, so arrows from 9 to 11 pass, which leaves room for rounding.
        const int half = edit->height() / 2 + 1;
        EXPECT_LE(upDown->btnUp->height(), half) << pageHeight;
        EXPECT_LE(upDown->btnDown->height(), half) << pageHeight;
        EXPECT_GE(upDown->btnUp->height(), half - 2) << pageHeight;
        EXPECT_LE(upDown->height(), edit->height()) << pageHeight;
    }
}

/*
 * Checks how TfrmPropEx shows an R_PropEx and what it writes back, together with the conversions
 * behind its icon and list bar numbers. A test fills `props` and hands Run a function that works
 * on the open dialog; Run registers it with the prompter before Execute shows the dialog. Unless
 * that function has closed the dialog, Run presses OK, so the expectations after Run read what was
 * written back. Dialog and `props` belong to the fixture, so a second Run in one test meets the
 * state the first one left.
 */
#include "dialogs/PropEx.h"

#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

TEST(PropExMaps, IconSlotsAndListBarValues)
{
    // Image 2 is slot 0, 3 is slot 1 and 8 is slot 6, but slot 7 is image 11: the images 9 and 10
    // in between have no slot. An image without a slot gives -1, so the way back is tried just for
    // the slots found.
    const int images[] = {0, 1, 2, 3, 8, 9, 10, 11, 12, -1};
    const int slotOf[] = {-1, -1, 0, 1, 6, -1, -1, 7, -1, -1};
    for (size_t i = 0; i < std::size(images); ++i) {
        EXPECT_EQ(IconSlotOfImage(images[i]), slotOf[i]) << images[i];
        if (slotOf[i] >= 0) {
            EXPECT_EQ(IconImageOfSlot(slotOf[i]), images[i]);
        }
    }
    EXPECT_EQ(IconImageOfSlot(8), -1);

    // Up to 7 the stored value is the item itself, with no icon (-1). From 8 on it is item 7 with
    // icon `stored - 8`: 10 splits into item 7 and icon 2, 15 into item 7 and icon 7.
    const struct {
        uint8_t stored;
        int item;
        int icon;
    } cases[] = {{0, 0, -1}, {6, 6, -1}, {7, 7, -1}, {8, 7, 0}, {10, 7, 2}, {15, 7, 7}};
    for (const auto& c : cases) {
        // -2 is no expected result, so an output that ListBarChoice leaves unwritten fails the
        // test.
        int item = -2;
        int icon = -2;
        ListBarChoice(c.stored, item, icon);
        EXPECT_EQ(item, c.item) << int(c.stored);
        EXPECT_EQ(icon, c.icon) << int(c.stored);
        // Read back unchanged, a stored 7 included.
        EXPECT_EQ(ListBarValue(item, icon), c.stored);
    }
}

class PropExDialogTest : public testing::Test {
protected:
    PropExDialogTest()
    {
        for (int i = 0; i < 8; ++i)
            props.IconNames[static_cast<size_t>(i)] = "icon" + std::to_string(i + 1);
        props.NodeCount = 12345;
        props.FileExists = true;
    }
    // Runs the dialog, `answer` working on it while it shows; the modal result.
    int Run(const std::function<void(TfrmPropEx&)>& answer, bool readOnly = false,
            std::vector<R_OtherIconNames> others = {})
    {
        prompter.AnswerDialog<TfrmPropEx>([&](TfrmPropEx& d) {
            testsupport::ShowActive(d);
            answer(d);
            // A test that pressed Cancel has hidden the dialog already; pressing OK is left to the
            // cases that end with it still open.
            if (d.isVisible())
                d.btnOk->click();
            return d.result();
        });
        return dialog.Execute(props, readOnly, nullptr, others, iconDir);
    }

    testsupport::ScriptedPrompter prompter;
    TfrmPropEx dialog;
    R_PropEx props;
    std::string iconDir;
};

TEST_F(PropExDialogTest, TheFirstIconNameStaysTickedAndAnEmptyNameKeepsTheOld)
{
    Run([](TfrmPropEx& d) {
        EXPECT_EQ(d.lblNodeCount->text(), QStringLiteral("12,345"));
        d.lvwIconNames->item(0)->setCheckState(Qt::Unchecked);
        d.lvwIconNames->item(1)->setCheckState(Qt::Unchecked);
        // The dialog ticks the first name again by itself, while the second stays unticked.
        EXPECT_EQ(d.lvwIconNames->item(0)->checkState(), Qt::Checked);
        // F2 edits the name; Enter on an empty name puts the old one back.
        d.lvwIconNames->setFocus();
        d.lvwIconNames->setCurrentRow(2);
        QTest::keyClick(d.lvwIconNames, Qt::Key_F2);
        // F2 moves the focus to the editor inside the list, so the keys that follow have to go to
        // the focus widget and not to the list.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, d.lvwIconNames);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "   ");
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's item delegate commits on Return through a queued call, so events have to run before
        // the name is read.
        QApplication::processEvents();
        EXPECT_EQ(d.lvwIconNames->item(2)->text(), QStringLiteral("icon3"));
        // A name typed while OK is pressed is taken, and the dialog stays open.
        d.lvwIconNames->setCurrentRow(3);
        QTest::keyClick(d.lvwIconNames, Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), "Four");
        // The dialog is closed by code while the name editor is still open. This first attempt
        // just ends the edit; Run's own OK closes the dialog afterwards.
        d.done(vcl::mrOk);
        QApplication::processEvents();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
        EXPECT_EQ(d.lvwIconNames->item(3)->text(), QStringLiteral("Four"));
        EXPECT_EQ(d.cmbDefaultIcon->itemText(3), QStringLiteral("Four"));
        // The fourth name is entry 3 of cmbDefaultIcon but entry 4 here, as this box has one entry
        // ahead of the names.
        EXPECT_EQ(d.cmbDrawIconNum->itemText(4), QStringLiteral("Four"));
    });
    // Bit i stands for the name at index i. With bit 1 cleared, 0xFF becomes 0xFD; bit 0 stays set
    // because the first tick came back.
    EXPECT_EQ(props.IconMenuVisible, 0xFD);
    EXPECT_EQ(props.IconNames[2], "icon3");
    EXPECT_EQ(props.IconNames[3], "Four");
}

TEST_F(PropExDialogTest, TheIconOfTheListBarIsChosenOnlyWithTheLastItem)
{
    // 3 is below 8, so it selects a plain item without an icon and the icon box starts disabled.
    props.VisibleListEx = 3;
    Run([](TfrmPropEx& d) {
        EXPECT_FALSE(d.cmbNodeListIcon->isEnabled());
        testsupport::ClickButton(d.grpListBarVisible->findChildren<QRadioButton*>().at(kListBarIconItem));
        EXPECT_TRUE(d.cmbNodeListIcon->isEnabled());
        EXPECT_TRUE(d.lblNodeListIcon->isEnabled());
        d.cmbNodeListIcon->setCurrentIndex(2);
        d.edtDefaultExt->setText(QStringLiteral(".TXT"));
    });
    // Item 7 with icon 2 is stored as 8 + 2 = 10. The extension loses its dot and its capitals on
    // the way back.
    EXPECT_EQ(props.VisibleListEx, 10);
    EXPECT_EQ(props.DefaultExt, "txt");
}

TEST_F(PropExDialogTest, TheTreeChoosesThePageAndReadOnlyKeepsOnlyTheFirst)
{
    Run(
        [](TfrmPropEx& d) {
            QTreeWidgetItem* icons = d.tvwMenu->topLevelItem(1);
            d.tvwMenu->setCurrentItem(icons->child(1));
            EXPECT_EQ(d.tbsPage->currentWidget()->objectName(), win::SjisToQString("ユーザー定義"_sj));
            // The user icon page is disabled in read-only mode, though the tree can still bring it
            // to the front.
            EXPECT_FALSE(d.btnUserIconLoad->isEnabled());
            EXPECT_TRUE(d.tbsPage->widget(0)->isEnabled());
            EXPECT_TRUE(d.chkReadOnly->isEnabled());
        },
        true);
}

TEST_F(PropExDialogTest, IconNamesAreCopiedFromAnotherNotebook)
{
    R_OtherIconNames other;
    other.Caption = "other.qon";
    other.Names = {"a", "b", "c", "d", "e", "f", "g", "h"};
    // 0x0F ticks the first four names, so a copy that took the names without the ticks would show.
    other.Visible = 0x0F;
    Run([](TfrmPropEx& d) {
        // isHidden looks at the panel's own flag, so the result doesn't depend on which page is in
        // front.
        EXPECT_FALSE(d.pnlIconNames->isHidden());
        d.btnIconNamesCopy->click();
    }, false, {other});
    EXPECT_EQ(props.IconNames, other.Names);
    EXPECT_EQ(props.IconMenuVisible, 0x0F);
}

TEST_F(PropExDialogTest, AUserIconOfTheWrongSizeIsRefused)
{
    QTemporaryDir dir;
    const std::string wrong = dir.filePath(QStringLiteral("wrong.bmp")).toStdString();
    QImage(100, 16, QImage::Format_RGB32).save(QString::fromStdString(wrong), "BMP");
    Run([&](TfrmPropEx& d) {
        EXPECT_FALSE(d.btnUserIconClear->isEnabled());
        // The answer has to be registered before LoadUserIcon, which brings the message up before
        // it returns.
        prompter.Answer(vcl::mrOk, "ビットマップサイズが不正です。"_sj);
        EXPECT_FALSE(d.LoadUserIcon(wrong));
        EXPECT_FALSE(d.btnUserIconClear->isEnabled());
    });
    EXPECT_FALSE(props.UserIconChanged);
    EXPECT_TRUE(props.UserIcon.isNull());
}

// The dialog is kept for the program run: a value with no item does not take the choice of the
// notebook shown before.
TEST_F(PropExDialogTest, AValueWithoutAnItemStaysAsItWas)
{
    props.MarkSave = 2;
    // This run leaves choice 2 in the shared dialog, which the second run must clear to -1 for the
    // unknown value 9.
    Run([](TfrmPropEx&) {});
    props.MarkSave = 9;
    Run([](TfrmPropEx& d) { EXPECT_EQ(TfrmPropEx::ItemIndex(d.grpMarkSave), -1); });
    EXPECT_EQ(props.MarkSave, 9);
}

TEST_F(PropExDialogTest, CancelGivesNothingBack)
{
    const R_PropEx before = props;
    // The changes are made before Cancel, so both would show in `props` if the dialog wrote while
    // being edited.
    EXPECT_EQ(Run([](TfrmPropEx& d) {
                  d.edtNewNodeName->setText(QStringLiteral("x"));
                  d.lvwIconNames->item(4)->setCheckState(Qt::Unchecked);
                  d.btnCancel->click();
              }),
              vcl::mrCancel);
    EXPECT_EQ(props.NewTitle, before.NewTitle);
    EXPECT_EQ(props.IconMenuVisible, before.IconMenuVisible);
}

} // namespace

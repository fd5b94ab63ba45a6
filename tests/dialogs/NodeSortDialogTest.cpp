// The node sort dialog offscreen: its texts, the option byte to and from the controls, and the
// choice made with keys and clicks.

#include "dialogs/NodeSort.h"

#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using namespace orrelin;
using namespace win::literals;

namespace {
using win::S;
}

TEST(NodeSortDialog, ShowsTheTextsOfTheForm)
{
    TfrmNodeSort dialog;
    EXPECT_EQ(S(dialog.windowTitle()), "ノードソート"_sj);
    EXPECT_EQ(S(dialog.grpTarget->title()), "ソート対象(&T)："_sj);
    EXPECT_EQ(S(dialog.rdoTarget[0]->text()), "文字のみ(&L)"_sj);
    EXPECT_EQ(S(dialog.rdoTarget[2]->text()), "アイコン＋文字(&S)"_sj);
    EXPECT_EQ(S(dialog.rdoTarget[3]->text()), "文字の色のみ(&C)"_sj);
    EXPECT_EQ(S(dialog.chkIconFix->text()), "アイコンは出現順(&F)"_sj);
    EXPECT_TRUE(dialog.rdoTarget[0]->isChecked());
    EXPECT_TRUE(dialog.btnOk->isDefault());
    EXPECT_EQ(dialog.GetSortFlags(), 0);
}

TEST(NodeSortDialog, OptionByteToAndFromTheControls)
{
    const struct {
        uint8_t set;
        int target;
        uint8_t got;
    } cases[] = {
        {0x00, 0, 0x00},
        {0x24, 3, 0x20},  // colour wins over icon only
        {0x0C, 1, 0x04},  // icon only wins over icon and text
        {0x08, 2, 0x08},
        {0x13, 0, 0x13},  // recurse, reverse, icon order of appearance
        {0xC0, 0, 0x00},  // bits without a name
    };
    TfrmNodeSort dialog;
    for (const auto& c : cases) {
        dialog.SetSortFlags(c.set);
        EXPECT_TRUE(dialog.rdoTarget[static_cast<size_t>(c.target)]->isChecked()) << int(c.set);
        EXPECT_EQ(dialog.GetSortFlags(), c.got) << int(c.set);
    }
}

TEST(NodeSortDialog, ChoiceByKeysAndClicks)
{
    TfrmNodeSort dialog;
    dialog.SetSortFlags(kNodeSortRecurse);
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmNodeSort>([](TfrmNodeSort& d) {
        testsupport::ShowActive(d);
        testsupport::PressHotKey(d, Qt::Key_O);  // アイコンのみ
        testsupport::PressHotKey(d, Qt::Key_R);  // 逆順ソート
        testsupport::ClickButton(d.chkRecurse);
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    });
    EXPECT_EQ(vcl::RunModal(dialog), vcl::mrOk);
    EXPECT_EQ(dialog.GetSortFlags(), kNodeSortIconOnly | kNodeSortReverse);
}

#include "dialogs/FindPageEx.h"
#include "dialogs/Search.h"

#include "ShowDialog.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// What the user types into a history box stays as typed when the box loses the focus: entries
// that differ only in case, or that begin with the typed text, are offered, never put in its
// place. The find and replace boxes, and the page search's.
TEST(SearchHistory, TypedTextStaysAsTypedWhenTheBoxLosesTheFocus)
{
    TfrmReplace replace(nullptr);
    replace.SetText(2, "apple,x,Xylophone");
    replace.SetText(3, "x,apple");
    replace.SetText(0, "");
    replace.SetText(1, "");
    TfrmFindPageEx pageSearch(nullptr);
    pageSearch.cmbFindStr->addItems({QStringLiteral("apple"), QStringLiteral("x")});
    struct Case {
        QDialog* dialog;
        QComboBox* box;
        const char* typed;
    };
    const Case cases[] = {
        {&replace, replace.cmbReplaceStr, "X"},
        {&replace, replace.cmbFindStr, "APPLE"},
        {&replace, replace.cmbFindStr, "ap"},
        {&replace, replace.cmbFindStr, "X"},
        {&pageSearch, pageSearch.cmbFindStr, "APPLE"},
        {&pageSearch, pageSearch.cmbFindStr, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        testsupport::ShowActive(*c.dialog);
        c.box->setFocus();
        c.box->lineEdit()->clear();
        QTest::keyClicks(c.box->lineEdit(), QString::fromLatin1(c.typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), c.box->lineEdit());
        EXPECT_EQ(c.box->currentText(), QString::fromLatin1(c.typed));
        c.dialog->hide();
    }
}

// Tab into the find dialog's target group, and Alt with its key, land on the checked target,
// also after the program checked another one while the dialog is shown.
TEST(Search, TheFocusEntersTheTargetGroupAtTheCheckedTarget)
{
    TfrmSearch d(nullptr);
    testsupport::ShowActive(d);
    using O = TFindOption;
    const struct {
        TFindOptions options;
        int target;
    } cases[] = {{{O::eFIND_TREE}, 2}, {{O::eFIND_TITLEONLY}, 0}, {{O::eFIND_TREE, O::eFIND_CHILD}, 3}, {{}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        R_FindData data;
        data.FindOptions = c.options;
        d.SetData(data);
        d.cmbFindStr->setFocus();
        for (int i = 0; i < 20 && !qobject_cast<QRadioButton*>(QApplication::focusWidget()); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), d.rdoTarget[c.target]);
        d.cmbFindStr->setFocus();
        testsupport::PressHotKey(d, Qt::Key_T);
        EXPECT_EQ(QApplication::focusWidget(), d.rdoTarget[c.target]);
    }
}

// A click on the tab `index`: the first activates it, a second switches its criterion.
void ClickTab(TfrmFindPageEx& d, int index)
{
    QTabBar* bar = d.pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

TEST(FindPageEx, ControlsFollowTheSwitchesAndTheDateChoice)
{
    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    vcl::TScreenScope screenScope{screen};
    TfrmFindPageEx d(nullptr);
    d.show();
    // Only the words criterion is on at first.
    EXPECT_TRUE(d.IsPageOn(0));
    EXPECT_FALSE(d.IsPageOn(2));
    EXPECT_FALSE(d.chkDateBefore->isEnabled());
    ClickTab(d, 2);
    EXPECT_FALSE(d.IsPageOn(2));  // activating a tab does not switch it
    ClickTab(d, 2);
    ASSERT_TRUE(d.IsPageOn(2));
    // Unset is offered for the deadline and completion dates only.
    EXPECT_FALSE(d.rdoDateUnset->isEnabled());
    d.rdoDateTarget[2]->click();
    EXPECT_TRUE(d.rdoDateUnset->isEnabled());
    d.rdoDateUnset->click();
    EXPECT_FALSE(d.dtpDateSet->isEnabled());
    EXPECT_FALSE(d.chkDateRange->isEnabled());
    d.rdoDateTarget[1]->click();
    EXPECT_TRUE(d.rdoDateSet->isChecked());
    EXPECT_FALSE(d.udDateRange->isEnabled());
    d.chkDateRange->click();
    EXPECT_TRUE(d.udDateRange->isEnabled());
    // Regex keeps the word box's mark but disables it.
    ClickTab(d, 0);
    d.chkWord->click();
    d.chkRegexp->click();
    EXPECT_FALSE(d.chkWord->isEnabled());
    EXPECT_TRUE(d.chkWord->isChecked());
    EXPECT_FALSE(d.Criteria().Options.Contains(TFindOption::eFIND_WORD));
}

// On the words page Alt+F runs the search and the fuzzy box has a key of its own.
TEST(FindPageEx, AltKeysReachTheirOwnControls)
{
    TfrmFindPageEx dialog(nullptr);
    testsupport::ShowActive(dialog);
    const bool before = dialog.chkFuzzy->isChecked();
    testsupport::PressHotKey(dialog, Qt::Key_A);
    EXPECT_NE(dialog.chkFuzzy->isChecked(), before);
    EXPECT_TRUE(dialog.isVisible());
    dialog.cmbFindStr->setEditText("apple");  // words to search for
    testsupport::PressHotKey(dialog, Qt::Key_F);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), vcl::mrOk);
}

TEST(FindPageEx, TheProgressBoxesAndHistoryGoBackIntoTheSettings)
{
    TfrmFindPageEx d(nullptr);
    R_FindPageData in;
    in.FindHist = "apple,pear";
    in.ProgressPers = (1u << TfrmFindPageEx::kPer10Bit) | (1u << TfrmFindPageEx::kPer100Bit);
    in.ProgressLimit = false;
    in.ProgressComplete = true;
    in.FindOptions = {TFindOption::eFIND_CASE};
    d.SetData(in);
    EXPECT_EQ(d.cmbFindStr->currentText(), "apple");
    R_FindPageData out;
    d.GetData(out);
    EXPECT_EQ(out.FindHist, in.FindHist);
    EXPECT_EQ(out.ProgressPers, in.ProgressPers);
    EXPECT_EQ(out.ProgressLimit, false);
    EXPECT_EQ(out.ProgressComplete, true);
    EXPECT_EQ(out.FindOptions, in.FindOptions);
}

TEST(FindPageEx, SearchRunsTheCriteriaOfTheControls)
{
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
    auto* root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
    auto add = [&](const std::string& title, const std::string& body, int icon, uint8_t mark) {
        auto* n = static_cast<T_TreeNode*>(nodes.AddChild(root, title));
        n->DocType = T_TreeNode::kDocTxt;
        n->Body = body;
        n->SetImageIndex(icon);
        n->Mark = mark;
        return n;
    };
    add("a", "red apple", 2, 0);
    add("b", "green apple", 3, T_TreeNode::kMarkMarked);
    add("c", "pear", 3, 0);
    root->SetImageIndex(0);

    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    vcl::TScreenScope screenScope{screen};
    TfrmFindPageEx d(nullptr);
    d.show();
    d.cmbFindStr->lineEdit()->setText("apple");
    // Icon criterion: icon 3 or marked.
    ClickTab(d, 1);
    ClickTab(d, 1);
    d.lvwIcon->item(1)->setCheckState(Qt::Checked);
    std::vector<R_NodeMatch> found;
    ASSERT_TRUE(d.Search(found, root, nullptr));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Node->Text(), "b");
    EXPECT_EQ(found[0].HitText, "apple");
    // Switching the words off leaves the icon alone: b and c.
    ClickTab(d, 0);
    ClickTab(d, 0);
    ASSERT_FALSE(d.IsPageOn(0));
    ASSERT_TRUE(d.Search(found, root, nullptr));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].Node->Text(), "c");
}

// The icon names are menu captions with an access key; the icon list shows them as text.
TEST(FindPageEx, TheIconListShowsTheIconNamesWithoutAccessKeys)
{
    TfrmFindPageEx d(nullptr);
    d.SetIcons({"アイコン-&1"_sj, "仕事(&W)"_sj, "A&&B"_sj, "無印"_sj, "", "", "", ""}, nullptr);
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i)
        shown.push_back(win::QStringToSjis(d.lvwIcon->item(i)->text()));
    EXPECT_EQ(shown, (std::vector<std::string>{"アイコン-1"_sj, "仕事"_sj, "A&B", "無印"_sj}));
}

} // namespace

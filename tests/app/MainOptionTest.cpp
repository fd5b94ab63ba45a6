#include "MainWindowFixture.h"

#include "dialogs/FindList.h"
#include "dialogs/Option.h"
#include "dialogs/PastePos.h"
#include "editors/EditorExCust.h"
#include "pages/Page.h"
#include "storage/ui/TreeViewEx.h"
#include "pages/Browser.h"
#include "platform/vcl/ui/UpDown.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

using namespace orrelin;
using namespace win::literals;

class MainOptionTest : public testsupport::MainWindowTest {
protected:
    ~MainOptionTest() override { T_Browser::HighlightColor = "YELLOW"; }

    static void ShowPage(TfrmOption& d, const char* caption)
    {
        const auto found = d.TreeView1->findItems(QString::fromUtf8(caption), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        d.TreeView1->setCurrentItem(found.front());
    }
    static QString ShownPage(const TfrmOption& d) { return d.PageControl1->tabText(d.PageControl1->currentIndex()); }
};

TEST_F(MainOptionTest, OkAppliesTheChangedSettingsToTheRunningWindow)
{
    ASSERT_TRUE(Enabled("acToolOption"));
    form.Pages()->PastePosDialog().SetSelectInserted(true);
    form.Settings().SysOptions.Exclude(TSysOption::eSYS_PASTENODE_SELECT);
    prompter.AnswerDialog<TfrmOption>([](TfrmOption& d) {
        // The paste-position dialog's choice is what the dialog shows.
        EXPECT_TRUE(d.chkPasteNodeSelect->isChecked());
        d.chkPasteNodeSelect->setChecked(false);
        d.edtAutoSave->setText(QStringLiteral("5"));
        d.chkFindListAutoSelect->setChecked(true);
        d.edtBrowserSelectColor->setText(QStringLiteral(" LIME "));
        d.edtToolBar[0]->setText(QStringLiteral("Main bar"));
        d.cmbFavoDir->setEditText(QStringLiteral("/srv/share"));
        ShowPage(d, "メモ");
        d.btnOk->click();
        return d.result();
    });
    Execute("acToolOption");
    EXPECT_TRUE(form.AutoSaveTimer().Enabled());
    EXPECT_EQ(form.AutoSaveTimer().Interval(), 5u * 60000u);
    EXPECT_TRUE(form.Pages()->FindList().AutoSelect());
    EXPECT_FALSE(form.Pages()->PastePosDialog().GetSelectInserted());
    EXPECT_EQ(T_Browser::HighlightColor, "LIME");
    EXPECT_EQ(Action("acViewStandard").Caption(), "Main bar");
    EXPECT_EQ(form.RecentText(TRecentList::FavoDirsMenu), "/srv/share");
    EXPECT_EQ(form.RecentText(TRecentList::FavoDirsPopup), "/srv/share");

    // The next opening starts on the page shown last; Cancel applies nothing.
    prompter.AnswerDialog<TfrmOption>([](TfrmOption& d) {
        EXPECT_EQ(ShownPage(d), QString::fromUtf8("メモ"));
        d.edtAutoSave->setText(QStringLiteral("0"));
        d.edtBrowserSelectColor->setText(QStringLiteral("RED"));
        d.btnCancel->click();
        return d.result();
    });
    Execute("acToolOption");
    EXPECT_TRUE(form.AutoSaveTimer().Enabled());
    EXPECT_EQ(form.Settings().AutoSave, 5);
    EXPECT_EQ(T_Browser::HighlightColor, "LIME");
}

TEST_F(MainOptionTest, TreeSettingsChangedInTheDialogReachTheOpenNotebook)
{
    testsupport::TestNotebook book;
    book.SaveTo(Path("a.qon"));
    TfraPage& page = OpenNotebook(Path("a.qon"));
    ASSERT_NE(page.Tree()->Images(), nullptr);
    prompter.AnswerDialog<TfrmOption>([](TfrmOption& d) {
        d.grpTreeIcon->SetItemIndex(2);
        d.chkTreeImages->setChecked(false);
        d.btnOk->click();
        return d.result();
    });
    Execute("acToolOption");
    EXPECT_EQ(form.Pages()->TreeSettings().IconSize, 18);
    EXPECT_FALSE(form.Pages()->TreeSettings().IconVisible);
    EXPECT_EQ(page.Tree()->Images(), nullptr);
}

} // namespace

/*
 * Drives the options, key-binding, popup and tool dialogs through the main window's commands and
 * checks what reaches the running window, the settings file and a restarted window. A scripted
 * prompter answers the dialogs: each queued lambda runs against its dialog when the command opens
 * it, so the answer has to be queued before the command is executed. Results are read either from
 * the fixture's window `form` or from Orrelin.ini, loaded afresh into a separate T_IniFile so that
 * only what is on disk counts.
 */
#include "MainWindowFixture.h"

#include "dialogs/FindList.h"
#include "dialogs/KeyBind.h"
#include "dialogs/Option.h"
#include "dialogs/PastePos.h"
#include "dialogs/PopupCust.h"
#include "dialogs/ToolCmd.h"
#include "dialogs/ToolCmdEdit.h"
#include "editors/EditorExCust.h"
#include "pages/Page.h"
#include "storage/ui/TreeViewEx.h"
#include "pages/Browser.h"
#include "platform/vcl/ui/UpDown.h"
#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "support/FileBytes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <utility>

namespace {

using namespace orrelin;
using namespace win::literals;

class MainOptionTest : public testsupport::MainWindowTest {
protected:
    // HighlightColor is static, so the "LIME" set by the first test would outlive its window and
    // reach later tests in the same process. The destructor also runs after a failed assertion.
    ~MainOptionTest() override { T_Browser::HighlightColor = "YELLOW"; }

    // Goes to a page by its caption in the tree. The ASSERT only leaves this helper: a caller
    // carries on with the page that was current before.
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
    // The two sources disagree here: the dialog says true, the option set lacks the flag. A
    // checked box can therefore only come from the paste-position dialog.
    form.Pages()->PastePosDialog().SetSelectInserted(true);
    form.Settings().SysOptions.Exclude(TSysOption::eSYS_PASTENODE_SELECT);
    prompter.AnswerDialog<TfrmOption>([](TfrmOption& d) {
        // The paste-position dialog's choice is what the dialog shows.
        EXPECT_TRUE(d.chkPasteNodeSelect->isChecked());
        d.chkPasteNodeSelect->setChecked(false);
        d.edtAutoSave->setText(QStringLiteral("5"));
        d.chkFindListAutoSelect->setChecked(true);
        // The blanks around the name must be trimmed: " LIME " is expected to arrive as "LIME".
        d.edtBrowserSelectColor->setText(QStringLiteral(" LIME "));
        d.edtToolBar[0]->setText(QStringLiteral("Main bar"));
        // One edit feeds two recent lists, the menu's and the popup's; both are checked below.
        d.cmbFavoDir->setEditText(QStringLiteral("/srv/share"));
        ShowPage(d, "メモ");
        d.btnOk->click();
        return d.result();
    });
    Execute("acToolOption");
    EXPECT_TRUE(form.AutoSaveTimer().Enabled());
    // The setting is in minutes and the timer in milliseconds: 5 * 60000 = 300000.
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
    // The 0 typed before Cancel must not arrive; the 5 from the first opening stays in the
    // settings.
    EXPECT_EQ(form.Settings().AutoSave, 5);
    EXPECT_EQ(T_Browser::HighlightColor, "LIME");
}

// The paste-position dialog starts as the settings say and goes back into them at exit: a start
// and an exit without a change leave the options as they were (with no settings file, the
// defaults), and a position chosen in the dialog is there after two restarts.
TEST_F(MainOptionTest, ThePastePositionDialogKeepsItsSettingsOverRestarts)
{
    // Copied before the first close, so that the later files are compared with the options the
    // window started with.
    const TSysOptions defaults = form.Settings().SysOptions;
    // Loads the file again on each call, so a value that is only in a window's memory does not
    // show up here.
    const auto stored = [this] {
        T_IniFile settings(nullptr, Path("Orrelin.ini"));
        settings.Load();
        return std::make_pair(settings.SysOptions, static_cast<int>(settings.PastePos));
    };
    // The first half of this pair is the single "select" flag, while `stored` returns the whole
    // option set; only the position can be compared directly.
    const auto shown = [](TfrmOrrelin& window) {
        const TfrmPastePos& dialog = window.Pages()->PastePosDialog();
        return std::make_pair(dialog.GetSelectInserted(), dialog.GetPastePosition());
    };
    ASSERT_TRUE(defaults.Contains(TSysOption::eSYS_PASTENODE_SELECT));
    EXPECT_EQ(shown(form), std::make_pair(true, 3));
    ASSERT_TRUE(form.close());
    EXPECT_EQ(stored(), std::make_pair(defaults, 3));

    // Chosen in the dialog: before the node (直前), the pasted nodes not selected.
    {
        // A new window on the same file stands for a restart. The block destroys it before the
        // next one is made.
        TfrmOrrelin first(Path("Orrelin.ini"));
        first.FormCreate();
        EXPECT_EQ(shown(first), std::make_pair(true, 3));
        prompter.AnswerDialog<TfrmPastePos>([](TfrmPastePos& d) {
            d.rdoPastePos[0]->click();
            // The box starts checked, as the pair above shows, so one click clears it.
            d.chkPasteNodeSelect->click();
            d.btnOk->click();
            return d.result();
        });
        // Closing the dialog with OK changes the dialog only as far as this test looks; the file
        // is read after the window has closed.
        ASSERT_EQ(vcl::RunModal(first.Pages()->PastePosDialog()), vcl::mrOk);
        ASSERT_TRUE(first.close());
    }
    // Comparing the whole set, less this one flag, also shows that no other option was lost on the
    // way.
    TSysOptions chosen = defaults;
    chosen.Exclude(TSysOption::eSYS_PASTENODE_SELECT);
    // The first round shows that the chosen values are read, the second that a window closed
    // without a change wrote the same values back. The check after the loop covers the last close.
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE(restart);
        EXPECT_EQ(stored(), std::make_pair(chosen, 0));
        TfrmOrrelin next(Path("Orrelin.ini"));
        next.FormCreate();
        EXPECT_EQ(shown(next), std::make_pair(false, 0));
        ASSERT_TRUE(next.close());
    }
    EXPECT_EQ(stored(), std::make_pair(chosen, 0));
}

TEST_F(MainOptionTest, TreeSettingsChangedInTheDialogReachTheOpenNotebook)
{
    testsupport::TestNotebook book;
    book.SaveTo(Path("a.qon"));
    TfraPage& page = OpenNotebook(Path("a.qon"));
    // The tree must have images first, or the null pointer at the end would prove nothing.
    ASSERT_NE(page.Tree()->Images(), nullptr);
    prompter.AnswerDialog<TfrmOption>([](TfrmOption& d) {
        // Item 2 of the group stands for an icon size of 18, as checked below.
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

// What a settings dialog changes is in the settings file as soon as it closes with OK, so that
// a program killed afterwards keeps it; Cancel writes nothing, and a file that cannot be
// written is said, the settings staying in use.
TEST_F(MainOptionTest, SettingsDialogsWriteTheSettingsFileAtOk)
{
    const std::string file = Path("Orrelin.ini");
    // Each reader turns its setting into a string, so that numbers, key bindings and menu texts
    // fit one table.
    const auto stored = [&file](const std::function<std::string(T_IniFile&)>& read) {
        T_IniFile settings(nullptr, file);
        settings.Load();
        return read(settings);
    };
    struct Case {
        const char* what;
        const char* action;
        // Queues the dialog's answer: its change, closed with OK (true) or Cancel.
        std::function<void(testsupport::ScriptedPrompter&, bool ok)> answer;
        std::function<std::string(T_IniFile&)> read;
        std::string expected;
    };
    const Case cases[] = {
        {"options: auto-save and backups", "acToolOption",
         [](testsupport::ScriptedPrompter& p, bool ok) {
             // `ok` is captured by value because this inner lambda runs later, when the outer one
             // has returned.
             p.AnswerDialog<TfrmOption>([ok](TfrmOption& d) {
                 d.edtAutoSave->setText(QStringLiteral("5"));
                 d.edtBackupCount->setText(QStringLiteral("3"));
                 (ok ? d.btnOk : d.btnCancel)->click();
                 return d.result();
             });
         },
         [](T_IniFile& s) { return std::to_string(s.AutoSave) + "/" + std::to_string(s.BackupCount); }, "5/3"},
        {"key binding", "acToolKeyBind",
         [this](testsupport::ScriptedPrompter& p, bool ok) {
             TfrmKeyBind::ForgetPlacement();
             p.AnswerDialog<TfrmKeyBind>([this, &p, ok](TfrmKeyBind& d) {
                 EXPECT_TRUE(d.SelectAction(&Action("acEditAutoClip")));
                 QTest::keyPress(d.edtHotKey, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
                 QTest::keyRelease(d.edtHotKey, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
                 d.btnAdd->click();
                 // After a binding was added, Cancel asks whether to discard the change. The
                 // answer is queued only for that round; in the OK round it would stay pending.
                 if (!ok)
                     p.Answer(vcl::mrYes, "変更を破棄しますか？"_sj);
                 (ok ? d.btnOk : d.btnCancel)->click();
                 return d.result();
             });
         },
         [](T_IniFile& s) {
             // Searches for the one binding, so others in the string do not matter; the bool
             // becomes "1" or "0".
             return std::to_string(s.KeyBinds.find("acEditAutoClip=Ctrl+Alt+K") != std::string::npos);
         },
         "1"},
        {"editor popups", "acToolPopupCust",
         [](testsupport::ScriptedPrompter& p, bool ok) {
             p.AnswerDialog<TfrmPopupCust>([ok](TfrmPopupCust& d) {
                 d.SelectMenu(1);
                 d.LoadMenuText("\". 0acRichBold\"");
                 (ok ? d.btnOk : d.btnCancel)->click();
                 return d.result();
             });
         },
         [](T_IniFile& s) { return s.RichPopupCust; }, "\". 0acRichBold\""},
        {"external tools", "acToolCmdEdit",
         [](testsupport::ScriptedPrompter& p, bool ok) {
             p.AnswerDialog<TfrmToolCmd>([&p, ok](TfrmToolCmd& d) {
                 // The tool editor opens from inside this dialog, so its answer is queued here,
                 // just before AddTool needs it.
                 p.AnswerDialog<TfrmToolCmdEdit>([](TfrmToolCmdEdit& e) {
                     e.SetText(1, "sorter");
                     e.SetText(2, "/usr/bin/sort");
                     return vcl::mrOk;
                 });
                 d.AddTool();
                 return ok ? vcl::mrOk : vcl::mrCancel;
             });
         },
         [](T_IniFile& s) { return s.ReadString("ToolCmd", "Item.01", ""); },
         "exec=/usr/bin/sort,\"options=eCMD_MAINMENU,eCMD_POPUPMENU\",title=sorter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read anew for each case, as the earlier cases have already changed the file.
        const std::string before = stored(c.read);
        ASSERT_NE(before, c.expected);
        // Cancel has to come first: after OK the file would hold the expected value and a write on
        // Cancel could go unseen.
        c.answer(prompter, false);
        Execute(c.action);
        EXPECT_EQ(stored(c.read), before) << "written on Cancel";
        c.answer(prompter, true);
        Execute(c.action);
        EXPECT_EQ(prompter.Pending(), 0);
        EXPECT_EQ(stored(c.read), c.expected);
    }

    // A settings file that cannot be replaced: the user is told, and the running window keeps
    // what was set.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(file + ".$$$")));
    // The directory just made occupies the name with ".$$$" added, which makes the save fail.
    // These bytes show that the old file is left whole.
    const std::string onDisk = testsupport::Slurp(file);
    prompter.AnswerDialog<TfrmOption>([](TfrmOption& d) {
        d.edtAutoSave->setText(QStringLiteral("7"));
        d.btnOk->click();
        return d.result();
    });
    // Queued behind the dialog's answer, because the error box appears only once OK has been
    // clicked.
    prompter.Answer(vcl::mrOk, "設定を保存できません。"_sj);
    Execute("acToolOption");
    EXPECT_EQ(prompter.Pending(), 0);
    EXPECT_EQ(prompter.Asked().back().type, vcl::mtError);
    EXPECT_EQ(testsupport::Slurp(file), onDisk);
    EXPECT_EQ(form.Settings().AutoSave, 7);
    EXPECT_EQ(form.AutoSaveTimer().Interval(), 7u * 60000u);
}

} // namespace

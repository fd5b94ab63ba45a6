/*
 * Works the whole option dialog as a user would and compares the settings before and after. The
 * fixture owns a settings store on a faked host, the tree and rich-text view settings, and a
 * prompter; Run registers a handler, executes the dialog, lets the handler edit the controls and
 * closes it with OK or Cancel. Snapshots of the settings as text show that an untouched OK and an
 * edited Cancel change nothing. The remaining tests follow single controls into their settings, or
 * exercise page selection, folder and colour picking, and the lists of icons and node colours.
 * Dialogs opened from within the option dialog need their own handler queued before the click that
 * opens them.
 */
#include "dialogs/Option.h"

#include "dialogs/OptionMap.h"
#include "editors/EditorExCust.h"
#include "myVCL/ui/BrowseDlg.h"
#include "myVCL/ui/ColorPicker.h"
#include "myVCL/ui/ColorPopup.h"
#include "myVCL/ui/FontDialog.h"
#include "platform/vcl/ui/UpDown.h"
#include "platform/win/Codepage932.h"
#include "storage/FakeSettingsHost.h"
#include "storage/IniFile.h"
#include "storage/IniFileKeys.h"
#include "storage/ui/FileDlg.h"
#include "support/ColorPicking.h"
#include "support/ScriptedPrompter.h"
#include "ShowDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace {

using namespace orrelin;
using namespace win::literals;
using O = TSysOption;

// The environment variable must name the test data folder before these tests run, since its value
// is used without a fallback.
std::string FixturePath() { return std::string(std::getenv("ORRELIN_TEST_DATA")) + "/options/settings.ini"; }

using testsupport::PickCell;
using testsupport::PickOtherColour;

// Public, so that the cases of a table reach the fixture.
class OptionDialogTest : public testing::Test {
public:
    OptionDialogTest()
    {
        // Bands are told apart by position. The menu bar comes first, so tool bars start at index
        // 1 and the dialog's tool-bar edit n belongs to band n + 1.
        auto band = [this](const char* name, bool toolBar, std::string caption) {
            testsupport::FakeSettingsHost::Band b;
            b.name = name;
            b.toolBar = toolBar;
            b.menuBar = !toolBar;
            b.caption = std::move(caption);
            host.bands.push_back(b);
        };
        band("ammMenu", false, "");
        band("tbrStandard", true, "標準"_sj);
        band("tbrEdit", true, "編集"_sj);
        band("tbrRich", true, "書式"_sj);
        band("tbrNode", true, "ノード"_sj);
        band("tbrFont", true, "フォント"_sj);
        // Built after the bands are in place, as it is given the host they belong to.
        store = std::make_unique<T_IniFile>(&host, std::string());
        store->LoadTreeInit(tree);
        store->LoadRichInit(rich);
    }

    // Every setting the map names takes its value from the fixture file.
    void LoadFixture()
    {
        // Reading goes through the same key tables that Snapshot writes from, so a key added to a
        // table is covered by both without a change here.
        const vcl::TMemIniFile ini(FixturePath());
        for (const auto& key : SettingsKeys())
            ReadKey(ini, key, *store);
        for (const auto& key : TreeInitKeys())
            ReadKey(ini, key, tree);
        for (const auto& key : RichInitKeys())
            ReadKey(ini, key, rich);
        store->Password3 = "s3cret pass";
        // Starts at 1 to leave out the menu bar. Each tool bar gets a caption of its own, so
        // captions written back to the wrong band would show up.
        for (size_t i = 1; i < host.bands.size(); ++i)
            host.bands[i].caption = "Bar " + std::to_string(i);
    }

    // Every key of the store and of the two view settings, and the tool-bar captions, as text.
    std::map<std::string, std::string> Snapshot() const
    {
        // Section and key together form the map key, since a key name alone need not be unique
        // across the tables. Captions live in the host rather than the store and are added under a
        // prefix of their own.
        std::map<std::string, std::string> values;
        for (const auto& key : SettingsKeys())
            values[key.Section + "/" + key.Key] = key.Text(*store);
        for (const auto& key : TreeInitKeys())
            values[key.Section + "/" + key.Key] = key.Text(tree);
        for (const auto& key : RichInitKeys())
            values[key.Section + "/" + key.Key] = key.Text(rich);
        for (const auto& band : host.bands)
            values["band/" + band.name] = band.caption;
        return values;
    }

    std::string Value(const std::string& key) const
    {
        // Looks at the key name without its section and takes the first match. An unknown name is
        // recorded as a failure and gives an empty text, so the test goes on to its other checks.
        for (const auto& k : SettingsKeys())
            if (k.Key == key)
                return k.Text(*store);
        ADD_FAILURE() << "no key " << key;
        return {};
    }

    // Opens the dialog; `answer` works it, then `button` closes it (nullptr: the answer closes it).
    int Run(const std::function<void(TfrmOption&)>& answer, bool ok = true, const std::string& page = {})
    {
        TfrmOption dialog(nullptr);
        // The start page has to be chosen before Execute, which does not return until the dialog
        // is closed.
        dialog.SelectPageByName(page);
        prompter.AnswerDialog<TfrmOption>([&](TfrmOption& d) {
            testsupport::ShowActive(d);
            answer(d);
            (ok ? d.btnOk : d.btnCancel)->click();
            // The button was clicked just before, so the result is already set. If that click
            // leaves the dialog open, as OK does during a name edit, the result is not yet the
            // final one; such tests register their own handler.
            return d.result();
        });
        const int result = dialog.Execute(*store, tree, rich);
        // Read while the dialog object still exists, so that tests can check which page was open
        // at the end.
        lastPage = dialog.GetSelectedPageName();
        return result;
    }

    static void ClickTreeNode(TfrmOption& d, const char* caption)
    {
        // Searches all levels for the exact caption and insists on one hit, as a repeated caption
        // would make the click ambiguous. The assertion leaves only this helper, not the test that
        // called it.
        const auto found = d.TreeView1->findItems(QString::fromUtf8(caption), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        // The rectangle is measured in the visible area, so the item must be scrolled into view
        // first, and the click has to go to the viewport rather than to the tree widget.
        d.TreeView1->scrollToItem(found.front());
        const QRect rect = d.TreeView1->visualItemRect(found.front());
        QTest::mouseClick(d.TreeView1->viewport(), Qt::LeftButton, {}, rect.center());
    }

    static QString ShownPage(const TfrmOption& d) { return d.PageControl1->tabText(d.PageControl1->currentIndex()); }

    // Declared before the store that holds a pointer to it, so it is destroyed after the store.
    testsupport::FakeSettingsHost host;
    std::unique_ptr<T_IniFile> store;
    T_TreeInit tree;
    T_RichInit rich;
    testsupport::ScriptedPrompter prompter;
    std::string lastPage;
};

TEST_F(OptionDialogTest, TheFixtureDiffersFromTheDefaultsInEveryKeyItNames)
{
    const vcl::TMemIniFile ini(FixturePath());
    int named = 0;
    auto check = [&](const auto& keys) {
        for (const auto& key : keys) {
            // A value in an INI file ends with its line and cannot contain a line break, so
            // getting this default back means that the file does not name the key.
            const std::string text = ini.ReadString(key.Section, key.Key, "\n");
            if (text == "\n")
                continue;
            ++named;
            // A fixture value equal to its default would hide a setting that the dialog resets,
            // and the test of an unchanged OK would pass wrongly.
            EXPECT_NE(text, key.Default) << key.Section << "/" << key.Key;
        }
    };
    check(SettingsKeys());
    check(TreeInitKeys());
    check(RichInitKeys());
    // A floor on the number of keys found: with an unreadable or nearly empty file the loop would
    // skip everything and pass.
    EXPECT_GT(named, 80);
}

TEST_F(OptionDialogTest, OkWithoutChangesLeavesEverySettingAsItWas)
{
    LoadFixture();
    // Taken after the fixture is loaded, so a control that cannot represent its stored value, or a
    // setting written from the wrong control, shows up as a difference under its key.
    const auto before = Snapshot();
    ASSERT_EQ(Run([](TfrmOption&) {}), vcl::mrOk);
    const auto after = Snapshot();
    for (const auto& [key, value] : before)
        EXPECT_EQ(after.at(key), value) << key;
}

TEST_F(OptionDialogTest, CancelWritesNothing)
{
    LoadFixture();
    const auto before = Snapshot();
    ASSERT_EQ(Run(
                  [](TfrmOption& d) {
                      for (QCheckBox* box : d.findChildren<QCheckBox*>())
                          box->setChecked(!box->isChecked());
                      // This also overwrites the tool-bar names. They belong to the host, and the
                      // snapshot includes them, so Cancel must keep them unchanged too.
                      for (QLineEdit* edit : d.findChildren<QLineEdit*>())
                          edit->setText(QStringLiteral("7"));
                      d.grpTaskBar->SetItemIndex(3);
                      d.spbNewFileIconNameInit->click();
                      d.spbNodeTextColorReset->click();
                      d.cmbFavoDir->setEditText(QStringLiteral("/new/folder"));
                  },
                  false),
              vcl::mrCancel);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(OptionDialogTest, EveryOptionBoxFlipsItsOwnMemberAndTheCommandTogglesStay)
{
    LoadFixture();
    const TSysOptions before = store->SysOptions;
    ASSERT_EQ(Run([](TfrmOption& d) {
                  // setChecked also reaches boxes that are disabled or on a page not shown, which
                  // a mouse click would not.
                  for (QCheckBox* box : d.findChildren<QCheckBox*>())
                      box->setChecked(!box->isChecked());
              }),
              vcl::mrOk);
    // A bit is 1 here exactly where the member changed, whatever its value in the fixture was.
    const uint64_t flipped = before.ToBits() ^ store->SysOptions.ToBits();
    for (int m = 0; m < 60; ++m) {
        const auto member = static_cast<O>(m);
        // These four are set by radio groups, so flipping the check boxes must leave them alone.
        // Together with the seven command toggles that makes 11 of the 60 members that stay, and
        // 49 that must flip.
        const bool radio = member == O::eSYS_SHOWTASKBAR || member == O::eSYS_TRAYMINTASKBAR
            || member == O::eSYS_TRAYCLOSEMINIMIZE || member == O::eSYS_LINKCTRLCLICK;
        EXPECT_EQ((flipped >> m & 1) != 0, option::EditedByDialog(member) && !radio) << OptionName(member);
    }
}

// One case of each kind of conversion, and the conversions with rules of their own.
TEST_F(OptionDialogTest, ControlsConvertIntoTheirSettings)
{
    // The steps run in this order: prepare changes the settings before the dialog opens, edit
    // works the controls, check reads the settings after OK. An empty prepare or edit is skipped;
    // check has to be given.
    struct Case {
        const char* name;
        std::function<void(OptionDialogTest&)> prepare;
        std::function<void(OptionDialogTest&, TfrmOption&)> edit;
        std::function<void(OptionDialogTest&)> check;
    };
    // Filled by the font dialog's handler and read again in check, so it has to outlive both.
    R_FontChoice chosenFont;
    const Case cases[] = {
        {"bool", {}, [](OptionDialogTest&, TfrmOption& d) { testsupport::ClickButton(d.chkAlwaysCanSave); },
         [](OptionDialogTest& t) { EXPECT_EQ(t.Value("AlwaysCanSave"), "1"); }},
        {"option member", {}, [](OptionDialogTest&, TfrmOption& d) { testsupport::ClickButton(d.chkScrollHalf); },
         [](OptionDialogTest& t) { EXPECT_TRUE(t.store->SysOptions.Contains(O::eSYS_SCROLL_HALF)); }},
        {"number kept in its range", {},
         [](OptionDialogTest&, TfrmOption& d) {
             // 12 is above the range and ends up as 9. The timer's arrow moves by 100, from 300 to
             // 400.
             d.edtBackupCount->setText(QStringLiteral("12"));
             d.edtTreeExpandTImer->setText(QStringLiteral("300"));
             d.udTreeExpandTImer->Step(+1);
         },
         [](OptionDialogTest& t) {
             EXPECT_EQ(t.store->BackupCount, 9);
             EXPECT_EQ(t.store->TreeExpandTimer, 400);
         }},
        {"colour into tree and list", {},
         [](OptionDialogTest& t, TfrmOption& d) {
             // Settings hold colours with red in the lowest byte, so red 0x12, green 0x34, blue
             // 0x56 is stored as 0x563412. One button sets both the tree and the list.
             PickOtherColour(t.prompter, d.btnTreeForeColor, QColor(0x12, 0x34, 0x56));
             PickCell(d.btnTreeBackColor, {1, 2});
             EXPECT_EQ(d.btnTreeBackColor->SwatchColor(), 0x0066FF);
         },
         [](OptionDialogTest& t) {
             EXPECT_EQ(t.store->TreeForeColor, 0x563412);
             EXPECT_EQ(t.store->ListForeColor, 0x563412);
             EXPECT_EQ(t.store->TreeBackColor, 0x0066FF);
             EXPECT_EQ(t.store->ListBackColor, 0x0066FF);
         }},
        {"automatic colour of the tree background", [](OptionDialogTest& t) { t.store->TreeBackColor = 0x123456; },
         [](OptionDialogTest&, TfrmOption& d) { PickCell(d.btnTreeBackColor, {6, colorpicker::kAutomaticRow}); },
         [](OptionDialogTest& t) { EXPECT_EQ(t.store->TreeBackColor, vcl::clWindow); }},
        {"font", {},
         [&chosenFont](OptionDialogTest& t, TfrmOption& d) {
             t.prompter.AnswerDialog<T_FontDialog>([&chosenFont](T_FontDialog& f) {
                 R_FontChoice font = f.Font();
                 font.Name = "DejaVu Sans";
                 font.Size = 14;
                 f.SetFont(font);
                 // Read back from the dialog instead of reusing the name set above, because the
                 // font it settles on may have another name on a system without that one.
                 chosenFont = f.Font();
                 return vcl::mrOk;
             });
             d.SpeedButton1->click();
             EXPECT_EQ(d.pnlTreeFont->text(), QStringLiteral(" %1 14pt").arg(win::SjisToQString(chosenFont.Name)));
         },
         [&chosenFont](OptionDialogTest& t) {
             EXPECT_EQ(t.tree.FontName, chosenFont.Name);
             EXPECT_EQ(t.tree.FontSize, 14);
         }},
        {"list", {},
         [](OptionDialogTest&, TfrmOption& d) {
             // Rows count from 0, so this is March. The comma belongs to the name and must not
             // split it into two entries.
             d.vleLongMonthNames->item(2, 0)->setText(QStringLiteral("Mar, third"));
             d.vleLongMonthNames->item(11, 0)->setText({});
         },
         [](OptionDialogTest& t) {
             // Asks for one item more than a year has. The list is padded with empty texts, so an
             // empty thirteenth item shows that nothing was stored after December, and the emptied
             // December still keeps its place.
             const auto months = option::ListItems(t.store->LongMonthNames, 13);
             EXPECT_EQ(months[2], "Mar, third");
             EXPECT_EQ(months[11], "");
             EXPECT_EQ(months[0], "1月"_sj);
             EXPECT_EQ(months[12], "");  // still twelve
         }},
        {"option-set bits of the task-bar group", {},
         [](OptionDialogTest&, TfrmOption& d) { testsupport::ClickButton(d.grpTaskBar->Button(2)); },
         [](OptionDialogTest& t) {
             EXPECT_TRUE(t.store->SysOptions.Contains(O::eSYS_SHOWTASKBAR));
             EXPECT_TRUE(t.store->SysOptions.Contains(O::eSYS_TRAYMINTASKBAR));
             EXPECT_FALSE(t.store->SysOptions.Contains(O::eSYS_TRAYCLOSEMINIMIZE));
         }},
        {"visible flag keeps only its three bits",
         [](OptionDialogTest& t) { t.store->VisibleFlag = {TPanelOption::ePANEL_ICON, TPanelOption::ePANEL_LIMIT}; }, {},
         [](OptionDialogTest& t) {
             // Nothing is edited in this case: pressing OK is enough to drop the icon member set
             // beforehand, while the limit member survives.
             EXPECT_EQ(t.store->VisibleFlag, (TPanelOptions{TPanelOption::ePANEL_LIMIT}));
         }},
        {"default extension", {},
         [](OptionDialogTest&, TfrmOption& d) { d.edtDefaultExt->setText(QStringLiteral(".tx")); },
         [](OptionDialogTest& t) { EXPECT_EQ(t.store->DefaultExt2, "tx"); }},
        {"icon size outside the group", [](OptionDialogTest& t) { t.tree.IconSize = 15; }, {},
         [](OptionDialogTest& t) { EXPECT_EQ(t.tree.IconSize, 14); }},
        {"empty tool-bar name", {},
         [](OptionDialogTest&, TfrmOption& d) {
             EXPECT_EQ(d.edtToolBar[1]->text(), win::SjisToQString("編集"_sj));
             // Edit 1 belongs to band 2 and edit 3 to band 4, as band 0 is the menu bar.
             d.edtToolBar[1]->clear();
             d.edtToolBar[3]->setText(QStringLiteral("Nodes"));
         },
         [](OptionDialogTest& t) {
             EXPECT_EQ(t.host.bands[2].caption, "(なし)"_sj);
             EXPECT_EQ(t.host.bands[4].caption, "Nodes");
             EXPECT_EQ(t.host.bands[5].caption, "フォント"_sj);  // the fifth tool bar has no edit
         }},
        {"sizes and font size that are no number",
         {},
         [](OptionDialogTest&, TfrmOption& d) {
             d.edtPopupImgMaxWidth->setText(QStringLiteral("wide"));
             d.edtPopupImgMinHeight->setText(QStringLiteral(" 33 "));
             d.cmbMenuFontSize->setEditText(QStringLiteral("big"));
         },
         [](OptionDialogTest& t) {
             // The first and last texts are no numbers and give 640 and 9, while the blanks around
             // 33 are ignored.
             EXPECT_EQ(t.store->NodeLinkPopupImgMaxW, 640);
             EXPECT_EQ(t.store->NodeLinkPopupImgMinH, 33);
             EXPECT_EQ(t.store->MenuFontSize, 9);
         }},
        {"link by Ctrl and click",
         {},
         [](OptionDialogTest&, TfrmOption& d) { testsupport::ClickButton(d.grpLinkCtrlClick->Button(1)); },
         [](OptionDialogTest& t) { EXPECT_TRUE(t.store->SysOptions.Contains(O::eSYS_LINKCTRLCLICK)); }},
        {"rich tab size and margins",
         {},
         [](OptionDialogTest&, TfrmOption& d) {
             EXPECT_EQ(d.grpRichNewTabSize->ItemIndex(), 2);  // 8 by default
             testsupport::ClickButton(d.grpRichNewTabSize->Button(0));
             // The second of the margin edits is the top one.
             d.edtRichBorder[1]->setText(QStringLiteral("5"));
         },
         [](OptionDialogTest& t) {
             EXPECT_EQ(t.rich.NewTabSize, 2);
             EXPECT_EQ(t.rich.BorderWidth.Top, 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new store and newly loaded view settings; otherwise the values
        // written by one case would become the starting point of the next.
        store = std::make_unique<T_IniFile>(&host, std::string());
        tree = {};
        rich = {};
        store->LoadTreeInit(tree);
        store->LoadRichInit(rich);
        // The host is shared by the cases, so the caption that the tool-bar case replaces has to
        // be put back by hand.
        host.bands[2].caption = "編集"_sj;
        if (c.prepare)
            c.prepare(*this);
        // A dialog that does not close with OK ends the test here, since check would read settings
        // that were not written.
        ASSERT_EQ(Run([&](TfrmOption& d) {
                      if (c.edit)
                          c.edit(*this, d);
                  }),
                  vcl::mrOk);
        c.check(*this);
    }
}

// The colour group's accelerator (C) opens its first colour's picker: its buttons take no focus.
TEST_F(OptionDialogTest, TheColourGroupsAcceleratorOpensItsFirstColour)
{
    bool opened = false;
    Run(
        [&](TfrmOption& d) {
            // The picker runs until it closes: the check and the Esc come from the event loop.
            QTimer::singleShot(100, &d, [&] {
                // Looked up from the timer because the key press below does not return while the
                // picker is open. Escape then closes the picker and lets that call finish. If the
                // picker had not opened, the flag would stay false.
                opened = d.btnTreeForeColor->Arrow()->DroppedDown();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
            QTest::keyClick(&d, Qt::Key_C, Qt::AltModifier);
        },
        false, "拡張-1"_sj);
    EXPECT_TRUE(opened);
}

TEST_F(OptionDialogTest, TheTreeChoosesThePageAndTheDialogStartsWhereAsked)
{
    ASSERT_EQ(Run(
                  [](TfrmOption& d) {
                      // Page names go in and out of the dialog as Shift-JIS bytes, while tab texts
                      // are Unicode, hence the two ways of writing the same kind of name.
                      EXPECT_EQ(ShownPage(d), QString::fromUtf8("日付"));
                      ClickTreeNode(d, "メモ");
                      EXPECT_EQ(ShownPage(d), QString::fromUtf8("メモ"));
                      ClickTreeNode(d, "基本");
                      EXPECT_EQ(ShownPage(d), QString::fromUtf8("基本"));
                      ClickTreeNode(d, "余白");
                  },
                  false, "日付"_sj),
              vcl::mrCancel);
    // The page clicked last is the one reported, even though the dialog was cancelled.
    EXPECT_EQ(lastPage, "余白"_sj);
    // An unknown page name is not an error; the dialog opens on the basic page.
    ASSERT_EQ(Run([](TfrmOption& d) { EXPECT_EQ(ShownPage(d), QString::fromUtf8("基本")); }, false, "no such page"),
              vcl::mrCancel);
}

TEST_F(OptionDialogTest, ATypedFavouriteFolderIsAddedOnOkOnce)
{
    store->FavoDirs = "/home/Notes";
    Run([](TfrmOption& d) {
        EXPECT_FALSE(d.spbFavoDirAdd->isEnabled());
        // The text is typed but the add button is not pressed: OK has to pick it up, with the
        // blanks around it removed.
        QTest::keyClicks(d.cmbFavoDir->lineEdit(), QStringLiteral("  /srv/share "));
        EXPECT_TRUE(d.spbFavoDirAdd->isEnabled());
    });
    EXPECT_EQ(store->FavoDirs, "/home/Notes,/srv/share");
    // Differs from the first folder in letter case only, so OK adds nothing.
    Run([](TfrmOption& d) { QTest::keyClicks(d.cmbFavoDir->lineEdit(), QStringLiteral("/HOME/notes")); });
    EXPECT_EQ(store->FavoDirs, "/home/Notes,/srv/share");

    Run([](TfrmOption& d) {
        // Selects the second and last folder, which can move up but not down. After moving, it
        // stands at index 0 and index 1 is the older folder, which is then deleted.
        d.cmbFavoDir->setCurrentIndex(1);
        EXPECT_TRUE(d.spbFavoDirUp->isEnabled());
        EXPECT_FALSE(d.spbFavoDirDown->isEnabled());
        d.spbFavoDirUp->click();
        EXPECT_EQ(d.cmbFavoDir->currentIndex(), 0);
        EXPECT_FALSE(d.spbFavoDirUp->isEnabled());
        d.cmbFavoDir->setCurrentIndex(1);
        d.spbFavoDirDel->click();
        // The box must be empty after deleting, because OK adds whatever text is left in it and
        // would bring the folder back.
        EXPECT_EQ(d.cmbFavoDir->currentText(), QString());
        EXPECT_FALSE(d.spbFavoDirDel->isEnabled());
    });
    EXPECT_EQ(store->FavoDirs, "/srv/share");
}

// The backup and favourite folders are picked with the folder picker, which starts at the text
// of their box; Cancel leaves the box as it was.
TEST_F(OptionDialogTest, FolderButtonsPickWithTheFolderPicker)
{
    QTemporaryDir dir;
    // Both folders have to exist on disk before the picker is asked to start in one and select the
    // other.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("backup/old")));
    const QString start = dir.filePath(QStringLiteral("backup"));
    const QString chosen = dir.filePath(QStringLiteral("backup/old"));
    Run([&](TfrmOption& d) {
        d.edtBackupDir->setText(start);
        // Queued while the option dialog's own handler is still running. The click further down
        // opens the picker and returns once it is closed, so the text can be checked right after
        // it.
        prompter.AnswerDialog<T_BrowseWindow>([&](T_BrowseWindow& w) {
            EXPECT_EQ(QString::fromStdString(w.SelectedPath()), start);
            w.SelectFolder(chosen.toStdString());
            QTest::mouseClick(w.btnOk, Qt::LeftButton);
            return w.result();
        });
        QTest::mouseClick(d.spbBackupDir, Qt::LeftButton);
        EXPECT_EQ(d.edtBackupDir->text(), chosen);

        d.cmbFavoDir->setEditText(start);
        prompter.AnswerDialog<T_BrowseWindow>([&](T_BrowseWindow& w) {
            EXPECT_EQ(QString::fromStdString(w.SelectedPath()), start);
            w.SelectFolder(chosen.toStdString());
            // The folder is selected but then cancelled, so the box has to keep the starting
            // folder.
            QTest::mouseClick(w.btnCancel, Qt::LeftButton);
            return w.result();
        });
        QTest::mouseClick(d.spbFavoDirBrowse, Qt::LeftButton);
        EXPECT_EQ(d.cmbFavoDir->currentText(), start);
    }, false);
}

TEST_F(OptionDialogTest, IconNamesAreEditedImportedAndReset)
{
    std::array<std::string, 8> names;
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = "page icon " + std::to_string(i);
    // Created here rather than by Run, because the icon names must be set before Execute and the
    // handler decides itself when the dialog closes.
    TfrmOption dialog(nullptr);
    dialog.SetIconNames(names);
    // Only two of the eight names are stored. The other places show the names given to the dialog,
    // so item 2 reads "page icon 2".
    store->NewFileIconName = "one,two";
    prompter.AnswerDialog<TfrmOption>([](TfrmOption& d) {
        testsupport::ShowActive(d);
        EXPECT_EQ(d.lvwNewFileIconName->item(0)->text(), QStringLiteral("one"));
        EXPECT_EQ(d.lvwNewFileIconName->item(2)->text(), QStringLiteral("page icon 2"));
        d.spbNewFileIconNameInit->click();
        EXPECT_EQ(d.lvwNewFileIconName->item(7)->text(), QString::fromUtf8("アイコン-&8"));
        d.spbNewFileIconNameImport->click();
        EXPECT_EQ(d.lvwNewFileIconName->item(0)->text(), QStringLiteral("page icon 0"));

        // While a name is edited, Cancel ends the edit without taking it and OK takes it; the
        // dialog stays open both times.
        ClickTreeNode(d, "ユーザー定義アイコン");
        d.lvwNewFileIconName->setCurrentRow(1);
        d.spbNewFileIconNameEdit->click();
        EXPECT_TRUE(d.EditingIconName());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("lost"));
        // The first click on Cancel only ends the edit: the typed text is dropped and the name
        // shown before returns.
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_FALSE(d.EditingIconName());
        EXPECT_EQ(d.lvwNewFileIconName->item(1)->text(), QStringLiteral("page icon 1"));
        // F2 starts an edit only when the list has the focus, which the click on Cancel may have
        // taken away.
        d.lvwNewFileIconName->setFocus();
        QTest::keyClick(d.lvwNewFileIconName, Qt::Key_F2);
        EXPECT_TRUE(d.EditingIconName());
        // Selects the old name so that the typed one replaces it instead of being added to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("kept"));
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.lvwNewFileIconName->item(1)->text(), QStringLiteral("kept"));
        // The first OK took the name being edited; this second one closes the dialog and stores
        // all eight.
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        return d.result();
    });
    ASSERT_EQ(dialog.Execute(*store, tree, rich), vcl::mrOk);
    EXPECT_EQ(option::ListItems(store->NewFileIconName, 8)[1], "kept");
    EXPECT_EQ(option::ListItems(store->NewFileIconName, 8)[7], "page icon 7");
}

TEST_F(OptionDialogTest, NodeColoursButTheStandardOneAreRecolouredRenamedAndReset)
{
    Run([this](TfrmOption& d) {
        // Entry 0 is the standard colour, which can be neither recoloured nor renamed, so its
        // controls are disabled.
        d.lvwNodeColor->setCurrentRow(0);
        EXPECT_FALSE(d.btnNodeTextColor->isEnabled());
        EXPECT_FALSE(d.edtNodeTextColorName->isEnabled());
        EXPECT_FALSE(d.btnNodeTextColorName->isEnabled());
        d.lvwNodeColor->setCurrentRow(3);
        EXPECT_TRUE(d.btnNodeTextColor->isEnabled());
        EXPECT_EQ(d.edtNodeTextColorName->text(), win::SjisToQString(store->NodeTextNames[3]));
        PickOtherColour(prompter, d.btnNodeTextColor, QColor(1, 2, 3));
        d.edtNodeTextColorName->setText(QStringLiteral("  dark  "));
        // The name is taken over by this button, not while typing, and loses the blanks around it.
        d.btnNodeTextColorName->click();
        d.lvwNodeColor->item(5)->setCheckState(Qt::Unchecked);
    });
    EXPECT_EQ(store->NodeTextColors[3], 0x030201);
    EXPECT_EQ(store->NodeTextNames[3], "dark");
    // Only entry 5 was unticked, so only bit 5 is set.
    EXPECT_EQ(store->NodeColorDisabled, 1 << 5);

    // Opens the dialog a second time on the settings just stored, so the reset has a changed
    // colour and name to undo.
    Run([](TfrmOption& d) {
        d.lvwNodeColor->setCurrentRow(3);
        d.spbNodeTextColorReset->click();
        EXPECT_EQ(d.edtNodeTextColorName->text(), QString::fromUtf8("オリーブ"));
        EXPECT_EQ(d.btnNodeTextColor->SwatchColor(), 0x008080);
    });
    EXPECT_EQ(store->NodeTextColors[1], 0x000080);
    EXPECT_EQ(store->NodeTextNames[3], "オリーブ"_sj);
    // After the reset, entry 0 is still the system's window text colour and not a fixed value.
    EXPECT_EQ(store->NodeTextColors[0], vcl::clWindowText);
}

TEST_F(OptionDialogTest, AUserIconBitmapOfTheWrongSizeIsReportedAndItsNameKept)
{
    QTemporaryDir dir;
    const QString wrong = dir.filePath(QStringLiteral("wrong.bmp"));
    QImage(32, 16, QImage::Format_RGB32).save(wrong);
    const QString good = dir.filePath(QStringLiteral("good.bmp"));
    QImage icons(384, 16, QImage::Format_RGB32);
    icons.fill(Qt::white);
    // Icons are 16 pixels wide, so x = 20 is column 4 of the second icon, which covers columns 16
    // to 31.
    icons.setPixelColor(20, 8, Qt::red);  // inside the second icon
    icons.save(good);

    TfrmOption dialog(nullptr);
    TfrmOption::R_IconSource source;
    // Swaps the first two: list entry 0 shows bitmap 1, so the red pixel must appear at (4, 8) of
    // the first entry.
    source.BitmapIndexes = {1, 0, 2, 3, 4, 5, 6, 7};
    dialog.SetIconSource(source);
    prompter.AnswerDialog<TfrmOption>([&](TfrmOption& d) {
        auto choose = [&](const QString& file) {
            // The file is captured by value because the handler is stored and runs later, when the
            // click opens the file dialog.
            prompter.AnswerDialog<T_OpenDialog>([file](T_OpenDialog& o) {
                o.Dialog().selectFile(file);
                return vcl::mrOk;
            });
            d.spbNewFileUserIcon->click();
        };
        choose(good);
        const QImage first = d.lvwNewFileIconName->item(0)->icon().pixmap(16, 16).toImage();
        EXPECT_EQ(first.pixelColor(4, 8), QColor(Qt::red));
        EXPECT_EQ(first.pixelColor(0, 0).alpha(), 0);  // the top-left colour is transparent
        prompter.AnswerDialog<T_OpenDialog>([wrong](T_OpenDialog& o) {
            o.Dialog().selectFile(wrong);
            return vcl::mrOk;
        });
        // Must be queued before the click, because the size message comes up while the click is
        // still being handled, after the file dialog has closed.
        prompter.Answer(vcl::mrOk, "ビットマップサイズが不正です。"_sj);
        d.spbNewFileUserIcon->click();
        EXPECT_EQ(d.edtNewFileUserIcon->text(), wrong);
        d.btnOk->click();
        return d.result();
    });
    ASSERT_EQ(dialog.Execute(*store, tree, rich), vcl::mrOk);
    // The bad size is only reported. The file name stays in the box and OK stores it.
    EXPECT_EQ(win::SjisToQString(store->NewFileUserIcon), wrong);
}

TEST_F(OptionDialogTest, TheAttributeUndoBoxFollowsTheUndoBox)
{
    Run([](TfrmOption& d) {
        // Set directly to start from a known state; the click that follows then unticks the box,
        // and the dependent box must be disabled at once.
        d.chkRichUndo->setChecked(true);
        EXPECT_TRUE(d.chkRichUndoAttr->isEnabled());
        testsupport::ClickButton(d.chkRichUndo);
        EXPECT_FALSE(d.chkRichUndoAttr->isEnabled());
    });
    EXPECT_FALSE(store->SysOptions.Contains(O::eSYS_RICHUNDO));
}

} // namespace

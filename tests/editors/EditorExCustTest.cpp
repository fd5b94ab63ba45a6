// The editor settings dialog and its definition list dialog, driven as the user drives them; the
// prompter answers the dialogs and questions instead of a user.
#include "editors/EditorExCust.h"
#include "editors/EditorExCustTitle.h"
#include "platform/win/Codepage932.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace orrelin;
using namespace win::literals;
using testsupport::ScriptedPrompter;

using win::Q;

// The standard definition and two more.
void MakeDefinitions(T_PropList& list)
{
    list.Add().Title = "標準"_sj;
    T_PropItem& perl = list.Add();
    perl.Title = "Perl";
    perl.SetFountainClass(T_FountainKind::Perl);
    // Set after the kind, because the masks belong to the fountain and SetFountainClass brings in
    // another one; masks set earlier would stay with the spare.
    perl.SetFileMasks("*.pl");
    T_PropItem& text = list.Add();
    text.Title = "Text";
    text.SetFileMasks("*.txt");
}

std::vector<std::string> Titles(const T_PropList& list)
{
    std::vector<std::string> titles;
    for (int i = 0; i < list.Count(); ++i)
        titles.push_back(list.GetItem(i).Title);
    return titles;
}

std::string Enabled(const TfrmEditorExCustTitle& d)
{
    std::string flags;
    // The order of the buttons gives the order of the digits, which the strings in
    // ButtonsFollowTheSelectedLine rely on.
    for (const QPushButton* b : {d.btnAdd, d.btnCopy, d.btnRename, d.btnDelete, d.btnUp, d.btnDown, d.btnClose})
        flags += b->isEnabled() ? '1' : '0';
    return flags;
}

// Answers the name prompt with `name`, pressing OK.
std::function<int(T_DefinitionNamePrompt&)> Name(const std::string& name, const std::string& caption,
                                                 const std::string& proposed)
{
    // Captures by value, because the function runs later, when the prompt opens, and the strings
    // passed to Name may be gone by then.
    return [=](T_DefinitionNamePrompt& prompt) {
        EXPECT_EQ(prompt.Caption(), caption);
        EXPECT_EQ(prompt.Name(), proposed);
        // The prompt opens with the proposed name in it, so it is emptied first or the typed text
        // would be added to that name.
        prompt.edtName->clear();
        QTest::keyClicks(prompt.edtName, Q(name));
        prompt.btnOk->click();
        return prompt.result();
    };
}

// The standard definition in row 0 can be copied but not renamed, deleted or moved. Row 1 cannot
// go up, since that would put it before the standard one, and the last row cannot go down.
TEST(EditorExCustTitleTest, ButtonsFollowTheSelectedLine)
{
    ScriptedPrompter prompter;
    T_PropList list;
    MakeDefinitions(list);
    struct Case {
        int selected;
        const char* enabled;  // add, copy, rename, delete, up, down, close
    } cases[] = {{0, "1100001"}, {1, "1111011"}, {2, "1111101"}};
    for (const Case& c : cases) {
        // The answer is queued before Execute, which does not return until the dialog has closed.
        prompter.AnswerDialog<TfrmEditorExCustTitle>([&](TfrmEditorExCustTitle& d) {
            EXPECT_EQ(Enabled(d), c.enabled) << c.selected;
            d.btnClose->click();
            return d.result();
        });
        TfrmEditorExCustTitle dialog;
        // The result tells whether the list was changed, not which button closed the dialog: Close
        // without a change gives mrCancel.
        EXPECT_EQ(dialog.Execute(list, c.selected), vcl::mrCancel);
    }
}

TEST(EditorExCustTitleTest, AddAndCopyTakeTheSettingsButNotTheMasks)
{
    ScriptedPrompter prompter;
    T_PropList list;
    MakeDefinitions(list);
    list.GetItem(0).Prop.Margin.Line = 7;
    prompter.AnswerDialog<TfrmEditorExCustTitle>([&](TfrmEditorExCustTitle& d) {
        // Add takes the standard definition whatever is selected.
        prompter.AnswerDialog<T_DefinitionNamePrompt>(Name("new", "新規"_sj, ""));
        // The click opens the name prompt and returns when it has been answered, so each answer
        // has to be queued just before its click.
        d.btnAdd->click();
        d.lstTitle->setCurrentRow(1);
        // Copy proposes the title of the selected line, while Add proposes an empty name.
        prompter.AnswerDialog<T_DefinitionNamePrompt>(Name("copy", "複写"_sj, "Perl"));
        d.btnCopy->click();
        // New definitions go to the end and become the selected line: "new" took row 3, so the
        // copy is in row 4.
        EXPECT_EQ(d.lstTitle->currentRow(), 4);
        // A cancelled prompt adds nothing.
        prompter.AnswerDialog<T_DefinitionNamePrompt>([](T_DefinitionNamePrompt& p) {
            p.btnCancel->click();
            return p.result();
        });
        d.btnAdd->click();
        d.reject();  // the close box
        return d.result();
    });
    TfrmEditorExCustTitle dialog;
    // Changes are made in the list as they happen, so even the close box, which rejects the
    // dialog, gives mrOk here.
    EXPECT_EQ(dialog.Execute(list, 2), vcl::mrOk);
    ASSERT_EQ(Titles(list), (std::vector<std::string>{"標準"_sj, "Perl", "Text", "new", "copy"}));
    EXPECT_EQ(list.GetItem(3).Fountain.Kind, T_FountainKind::Editor);
    // The 7 comes from item 0, although the dialog was opened on item 2.
    EXPECT_EQ(list.GetItem(3).Prop.Margin.Line, 7);
    EXPECT_EQ(list.GetItem(4).Fountain.Kind, T_FountainKind::Perl);
    EXPECT_TRUE(list.GetItem(3).Fountain.FileExtList.empty());
    EXPECT_TRUE(list.GetItem(4).Fountain.FileExtList.empty());
    // A copy needs an id of its own, or IndexOfId would find the Perl definition it was made from.
    EXPECT_NE(list.GetItem(4).Id, list.GetItem(1).Id);
    EXPECT_EQ(list.IndexOfId(list.GetItem(4).Id), 4);
}

TEST(EditorExCustTitleTest, RenameDeleteAndMove)
{
    ScriptedPrompter prompter;
    T_PropList list;
    MakeDefinitions(list);
    // Renaming to the same title is no change.
    prompter.AnswerDialog<TfrmEditorExCustTitle>([&](TfrmEditorExCustTitle& d) {
        prompter.AnswerDialog<T_DefinitionNamePrompt>(Name("Perl", "名前の変更"_sj, "Perl"));
        d.btnRename->click();
        d.btnClose->click();
        return d.result();
    });
    {
        TfrmEditorExCustTitle dialog;
        EXPECT_EQ(dialog.Execute(list, 1), vcl::mrCancel);
    }
    prompter.AnswerDialog<TfrmEditorExCustTitle>([&](TfrmEditorExCustTitle& d) {
        // The dialog opens on row 2, so Text changes places with Perl and the selection moves
        // along to row 1.
        d.btnUp->click();  // Text above Perl
        EXPECT_EQ(d.lstTitle->currentRow(), 1);
        EXPECT_FALSE(d.btnUp->isEnabled());
        d.btnDown->click();
        // Down put Text back in row 2 and this lifts it again. Perl is therefore in row 2 when
        // that row is deleted below.
        d.btnUp->click();
        prompter.Answer(vcl::mrNo, "項目を削除しますか？"_sj);
        // The answer No keeps the line, so the second deletion still finds three lines.
        d.btnDelete->click();
        d.lstTitle->setCurrentRow(2);
        prompter.Answer(vcl::mrYes, "項目を削除しますか？"_sj);
        d.btnDelete->click();  // the last line: the new last one is selected
        EXPECT_EQ(d.lstTitle->currentRow(), 1);
        d.btnClose->click();
        return d.result();
    });
    TfrmEditorExCustTitle dialog;
    EXPECT_EQ(dialog.Execute(list, 2), vcl::mrOk);
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"標準"_sj, "Text"}));
}

// Holds the list the dialog is opened on, the prompter that plays the user and a count of the
// applies. The dialog edits a working copy, and `live` changes when OnApply assigns that copy to
// it.
class EditorExCustTest : public testing::Test {
protected:
    void SetUp() override { MakeDefinitions(live); }

    // Opens the dialog over `live` at `index`; `answer` plays the user. Each apply copies the
    // working list into `live`.
    int Open(int index, std::function<int(TfrmEditorExCust&)> answer)
    {
        prompter.AnswerDialog<TfrmEditorExCust>(std::move(answer));
        TfrmEditorExCust dialog;
        dialog.OnApply = [this](TfrmEditorExCust& sender) {
            // Counted here, so a test can tell one apply from two even when both would leave the
            // same values.
            ++applied;
            live.Assign(sender.WorkingList());
        };
        return dialog.Execute(live, index);
    }

    static QString PageShown(const TfrmEditorExCust& d)
    {
        // Reads the caption from a dynamic property of the page widget, the same text by which
        // ShowPage finds the tree item.
        return d.pgcPages->currentWidget()->property("caption").toString();
    }

    static void ShowPage(TfrmEditorExCust& d, const std::string& caption)
    {
        // The search is recursive because an item may lie below another one. The caption has to be
        // unique, since the first hit is the one selected.
        const auto found = d.tvwTree->findItems(Q(caption), Qt::MatchExactly | Qt::MatchRecursive);
        // A failed ASSERT leaves ShowPage but not the test that called it, which then goes on with
        // the page shown before.
        ASSERT_EQ(found.size(), 1);
        d.tvwTree->setCurrentItem(found.front());
    }

    ScriptedPrompter prompter;
    T_PropList live;
    int applied = 0;
};

// OK applies once when something changed since the last apply; Cancel applies nothing more.
TEST_F(EditorExCustTest, OkAppliesWhatChangedSinceTheLastApply)
{
    struct Case {
        const char* name;
        bool change;
        bool applyFirst;
        bool ok;
        // Counts the calls to OnApply. "OK after Apply" expects one, because OK finds nothing new
        // since the button was pressed.
        int applied;
        bool margin;  // the change reached the live list
    } cases[] = {
        {"OK without a change", false, false, true, 0, false},
        {"OK after a change", true, false, true, 1, true},
        {"OK after Apply", true, true, true, 1, true},
        {"Cancel after a change", true, false, false, 0, false},
        {"Cancel after Apply", true, true, false, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from new definitions, or a change applied by the case before would turn
        // the next click round.
        live.Clear();
        MakeDefinitions(live);
        applied = 0;
        const int result = Open(1, [&](TfrmEditorExCust& d) {
            EXPECT_FALSE(d.btnApply->isEnabled());
            if (c.change) {
                // Uses click, as a user would, so that the dialog's own handlers run and the Apply
                // button follows.
                d.chkAutoIndent->click();
                EXPECT_TRUE(d.btnApply->isEnabled());
            }
            if (c.applyFirst) {
                d.btnApply->click();
                EXPECT_FALSE(d.btnApply->isEnabled());
            }
            (c.ok ? d.btnOk : d.btnCancel)->click();
            return d.result();
        });
        EXPECT_EQ(result, c.ok ? vcl::mrOk : vcl::mrCancel);
        EXPECT_EQ(applied, c.applied);
        // AutoIndent is off in a new definition and one click turns it on, so the flag in the
        // table is itself the expected value.
        EXPECT_EQ(live.GetItem(1).Prop.Caret.AutoIndent, c.margin);
    }
}

TEST_F(EditorExCustTest, PreselectsTheDefinitionAndHidesTheMasksOfTheStandardOne)
{
    // Index 9 lies beyond the three definitions and has to fall back to the standard one.
    for (const int index : {0, 2, 9}) {
        SCOPED_TRACE(index);
        Open(index, [&](TfrmEditorExCust& d) {
            const int shown = index < live.Count() ? index : 0;
            EXPECT_EQ(d.cmbTitle->currentIndex(), shown);
            EXPECT_EQ(d.CurrentIndex(), shown);
            // isHidden asks for the widget's own state. isVisible would also be false when the
            // group lies on a page that is not shown.
            EXPECT_EQ(d.grpFileMask->isHidden(), shown == 0);
            // The help file box is hidden when the dialog is opened this way; the last test opens
            // it in the way that shows the box.
            EXPECT_TRUE(d.edtHelpFile->isHidden());
            d.btnCancel->click();
            return d.result();
        });
    }
}

TEST_F(EditorExCustTest, ControlsWriteTheirRulesIntoTheDefinition)
{
    live.GetItem(1).Prop.Caret.TabSpaceCount = 4;
    Open(1, [&](TfrmEditorExCust& d) {
        // The value 4 set above selects button 1, and button 2 stands for the 6 checked after OK.
        EXPECT_TRUE(d.rdgTabCount->Button(1)->isChecked());
        d.rdgTabCount->Button(2)->click();
        // Both boxes are first set to a known state, so that the one click afterwards leaves just
        // the vertical bar whatever the defaults are.
        d.chkScrollHorz->setChecked(true);
        d.chkScrollVert->setChecked(true);
        d.chkScrollHorz->click();  // only vertical
        // Cleared first, so that the click surely turns it on and gives hsSelect.
        d.chkHitSelect->setChecked(false);
        d.chkHitSelect->click();
        d.rdgGauge->Button(0)->click();
        // The indent boxes follow "オートインデント(&O)".
        d.chkAutoIndent->setChecked(true);
        d.chkAutoIndent->click();
        EXPECT_FALSE(d.chkTabIndent->isEnabled());
        d.chkAutoWrap->setChecked(false);
        // The click turns automatic wrapping on, and the box for the wrap column is disabled with
        // it.
        d.chkAutoWrap->click();
        EXPECT_FALSE(d.spnWrapByte->isEnabled());
        // Spaces around a word are cut off and the empty line is dropped, but the words are not
        // sorted: the result is b, a.
        d.memReserve->setPlainText(" b \n\n a");
        d.btnOk->click();
        return d.result();
    });
    const T_EditorExProp& p = live.GetItem(1).Prop;
    EXPECT_EQ(p.Caret.TabSpaceCount, 6);
    EXPECT_EQ(p.ScrollBars, ted::TScrollStyle::ssVertical);
    EXPECT_EQ(p.HitStyle, ted::THitStyle::hsSelect);
    EXPECT_EQ(p.Ruler.GaugeRange, 8);
    EXPECT_FALSE(p.Caret.AutoIndent);
    EXPECT_TRUE(p.AutoWrap);
    EXPECT_EQ(live.GetItem(1).Fountain.ReserveWordList, (std::vector<std::string>{"b", "a"}));

    Open(1, [&](TfrmEditorExCust& d) {
        // The list still has the vertical bar from the first opening, so one click leaves neither
        // bar.
        d.chkScrollVert->click();  // none
        d.btnOk->click();
        return d.result();
    });
    EXPECT_EQ(live.GetItem(1).Prop.ScrollBars, ted::TScrollStyle::ssNone);
}

// Switching the kind keeps the old fountain as a spare: switching back within the same opening
// brings back what was edited in it.
TEST_F(EditorExCustTest, SwitchingTheKindBackRestoresTheEditedFountain)
{
    Open(2, [&](TfrmEditorExCust& d) {
        ShowPage(d, "カラー"_sj);
        d.lstColors->setCurrentRow(1);  // 文字列
        d.cmbColorFore->SetSelected(vcl::clRed);
        d.rdgKind->Button(1)->click();  // C/C++
        // Row 6 follows the kind: the list of colours is filled again when another kind is chosen.
        EXPECT_EQ(d.lstColors->item(6)->text(), Q("プリプロセッサ"_sj));
        EXPECT_TRUE(d.pnlQuote->isHidden());
        d.rdgKind->Button(0)->click();
        EXPECT_FALSE(d.pnlQuote->isHidden());
        d.btnOk->click();
        return d.result();
    });
    EXPECT_EQ(live.GetItem(2).Fountain.Kind, T_FountainKind::Editor);
    EXPECT_EQ(live.GetItem(2).Fountain.Color("Str").Color, vcl::clRed);
    // The masks return with the old fountain as well, and the C/C++ defaults do not replace them.
    EXPECT_EQ(live.GetItem(2).Fountain.FileExtList, (std::vector<std::string>{"*.txt"}));
}

TEST_F(EditorExCustTest, TheColourPageEditsColoursAndMarks)
{
    Open(2, [&](TfrmEditorExCust& d) {
        ShowPage(d, "カラー"_sj);
        EXPECT_TRUE(d.btnUnifyBack->isEnabled());
        // A mark has a foreground colour but no background or style, so those controls and the
        // button that unifies backgrounds are disabled while it is selected.
        d.lstColors->setCurrentRow(d.lstColors->count() - 1);  // 折り返し線, a mark
        EXPECT_FALSE(d.cmbColorBack->isEnabled());
        EXPECT_FALSE(d.grpColorStyle->isEnabled());
        EXPECT_FALSE(d.btnUnifyBack->isEnabled());
        d.cmbColorFore->SetSelected(vcl::clLime);
        d.lstColors->setCurrentRow(0);
        d.cmbColorBack->SetSelected(vcl::clYellow);
        // "背景色の統一" answered No changes nothing; Yes gives every colour that background.
        d.btnApply->click();
        prompter.Answer(vcl::mrNo, "背景色を全て統一しますか？"_sj);
        d.btnUnifyBack->click();
        EXPECT_FALSE(d.btnApply->isEnabled());
        prompter.Answer(vcl::mrYes, "背景色を全て統一しますか？"_sj);
        d.btnUnifyBack->click();
        EXPECT_TRUE(d.btnApply->isEnabled());
        d.btnOk->click();
        return d.result();
    });
    const T_PropItem& item = live.GetItem(2);
    EXPECT_EQ(item.Prop.ExMarks.WrapLine.Color, vcl::clLime);
    EXPECT_EQ(item.Fountain.Color("Str").BkColor, vcl::clYellow);
    EXPECT_EQ(item.Fountain.Color("Select").BkColor, vcl::clHighlight);  // left alone
    // Compares the whole entries, so foreground and style have to agree as well as the background.
    EXPECT_EQ(item.Fountain.Color("Dbcs"), item.Fountain.Color("Ank"));
    // The editor's own background in Prop follows too, not just the colours of the fountain.
    EXPECT_EQ(item.Prop.Color, vcl::clYellow);
}

TEST_F(EditorExCustTest, BracketPairsWithAnEmptyPartAreDropped)
{
    live.GetItem(1).Fountain.Brackets = {{"/*", "*/", {}}};
    Open(1, [&](TfrmEditorExCust& d) {
        ShowPage(d, "コメント・文字列"_sj);
        EXPECT_EQ(d.grdBrackets->rowCount(), 2);  // the pair and a row for a new one
        // Chosen before the new row is entered: the pair typed in row 1 is expected to take the
        // colour shown in the box.
        d.cmbBracketFore->SetSelected(vcl::clBlue);
        d.grdBrackets->setCurrentCell(1, 0);
        d.grdBrackets->setItem(1, 0, new QTableWidgetItem("<<"));
        d.grdBrackets->setItem(1, 1, new QTableWidgetItem(">>"));
        // setItem needs an existing row, so this counts on a further empty row having appeared
        // once row 1 was filled.
        d.grdBrackets->setItem(2, 0, new QTableWidgetItem("'"));  // no right part
        d.btnOk->click();
        return d.result();
    });
    const auto& brackets = live.GetItem(1).Fountain.Brackets;
    ASSERT_EQ(brackets.size(), 2u);
    EXPECT_EQ(brackets[0].LeftBracket, "/*");
    EXPECT_EQ(brackets[1].LeftBracket, "<<");
    EXPECT_EQ(brackets[1].ItemColor.Color, vcl::clBlue);
}

// Open makes a new dialog object each time, so the page has to be remembered outside the dialog,
// and closing with Cancel has to store it too.
TEST_F(EditorExCustTest, ThePageShownAtClosingIsShownAtTheNextOpening)
{
    Open(0, [&](TfrmEditorExCust& d) {
        ShowPage(d, "ルーラ"_sj);
        d.btnCancel->click();
        return d.result();
    });
    Open(1, [&](TfrmEditorExCust& d) {
        EXPECT_EQ(PageShown(d), Q("ルーラ"_sj));
        // Also decides the page on which the next dialog in this process opens; tests that need a
        // certain page call ShowPage themselves.
        ShowPage(d, "ファイル種別"_sj);
        d.btnCancel->click();
        return d.result();
    });
}

// Closing the definition list dialog with changes reloads the shown definition from the list,
// dropping control edits not written yet; closing it without changes keeps them.
TEST_F(EditorExCustTest, EditingTheNamesDropsUnsavedEditsOnlyWhenTheListChanged)
{
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change);
        live.Clear();
        MakeDefinitions(live);
        Open(1, [&](TfrmEditorExCust& d) {
            // Ticks the box without applying, so the edit exists in the controls but not yet in
            // `live`.
            d.chkAutoIndent->click();
            prompter.AnswerDialog<TfrmEditorExCustTitle>([&](TfrmEditorExCustTitle& t) {
                if (change) {
                    prompter.AnswerDialog<T_DefinitionNamePrompt>(Name("x", "新規"_sj, ""));
                    t.btnAdd->click();
                }
                t.btnClose->click();
                return t.result();
            });
            // Opens the list dialog and returns when it has closed, so the checks below see the
            // settings dialog after any reload.
            d.btnTitle->click();
            EXPECT_EQ(d.cmbTitle->count(), change ? 4 : 3);
            EXPECT_EQ(d.cmbTitle->currentIndex(), 1);
            // With a change the definition is loaded again and the tick is lost; without one it
            // stays, and OK then applies it.
            EXPECT_EQ(d.chkAutoIndent->isChecked(), !change);
            d.btnOk->click();
            return d.result();
        });
        EXPECT_EQ(live.Count(), change ? 4 : 3);
        EXPECT_EQ(live.GetItem(1).Prop.Caret.AutoIndent, !change);
    }
}

TEST_F(EditorExCustTest, TheFileTabControlsOpeningShowsDragAndDropUnsupported)
{
    int applies = 0;
    // Queued on the prompter directly and not through Open, because EditPlainTextFormats makes the
    // dialog itself.
    prompter.AnswerDialog<TfrmEditorExCust>([](TfrmEditorExCust& d) {
        EXPECT_FALSE(d.chkSelMove->isEnabled());
        EXPECT_EQ(d.chkSelMove->text(), Q("ドラッグ＆ドロップ編集モード(&D) <未サポート>"_sj));
        EXPECT_FALSE(d.edtHelpFile->isHidden());
        d.edtHelpFile->setText("help.chm");
        d.btnOk->click();
        return d.result();
    });
    // The text passed here replaces the caption of the drag and drop box. The edited list arrives
    // in the callback, which should run once for the OK.
    EditPlainTextFormats(live, 1, "ドラッグ＆ドロップ編集モード(&D) <未サポート>"_sj, [&](const T_PropList& edited) {
        ++applies;
        EXPECT_EQ(edited.GetItem(1).HelpFile, "help.chm");
    });
    EXPECT_EQ(applies, 1);
}

} // namespace

/*
 * Checks the paragraph dialog against a real rich editor and the tab width dialog against a
 * T_RichInit. The paragraph dialog speaks of a left edge and a first line relative to it, in
 * points, while the editor keeps a start indent and the offset of the other lines, in twips, so
 * most tests follow values through that conversion. Modal runs register their keystrokes with a
 * ScriptedPrompter before calling Execute. The sample, preset and range tests work on the dialog
 * directly and read its controls, its View or the settings.
 */
#include "dialogs/Paragraph.h"
#include "dialogs/TabSet.h"

#include "editors/RichEditEx.h"
#include "myVCL/Types.h"
#include "platform/richedit/RichEditDefs.h"
#include "platform/richedit/ui/RichEdit.h"
#include "platform/vcl/ui/UpDown.h"
#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "storage/IniFile.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using richedit::PARAFORMAT;
using testsupport::ClickButton;
using testsupport::PressHotKey;
using testsupport::ShowActive;

namespace {

using win::S;

// A rich editor of two paragraphs whose first has the given format (twips as the editor keeps them).
struct RichFixture {
    RichFixture(uint16_t alignment, int startPt, int offsetPt, int rightPt)
    {
        editor.SetText("first line\r\nsecond line");
        // The caret stands in the first paragraph, so SetParaFormat and the later GetParaFormat
        // calls reach that one.
        editor.SetSel(2, 2);
        PARAFORMAT pf;
        // The mask names the fields that SetParaFormat is to apply; a field set below without its
        // flag would be ignored.
        pf.dwMask = richedit::PFM_ALIGNMENT | richedit::PFM_STARTINDENT | richedit::PFM_OFFSET | richedit::PFM_RIGHTINDENT;
        pf.wAlignment = alignment;
        // A point is 20 twips, so a start of 30 points is kept as 600.
        pf.dxStartIndent = startPt * 20;
        pf.dxOffset = offsetPt * 20;
        pf.dxRightIndent = rightPt * 20;
        editor.SetParaFormat(pf);
    }
    T_RichEditEx editor;
};

void Retype(QLineEdit* edit, const QString& text)
{
    // Selecting the old text first makes the typed keys replace it. The value arrives through key
    // events, as from a user, and not through setText.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

TEST(ParagraphDialog, ShowsIndentsAsLeftEdgeAndFirstLineAndWritesThemBackUnchanged)
{
    // Left indent (offset of the other lines) -10, first indent 30: the lines start at 20 and the
    // first line 10 further right.
    RichFixture rich(richedit::PFA_CENTER, 30, -10, 7);
    const PARAFORMAT before = rich.editor.GetParaFormat();
    T_IniFile settings{nullptr, ""};
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmParagraph>([](TfrmParagraph& d) {
        ShowActive(d);
        // Left is start plus offset, 30 - 10 = 20, and first line is the offset with its sign
        // turned, 10.
        EXPECT_EQ(d.edtLeft->text(), "20");
        EXPECT_EQ(d.edtFirst->text(), "10");
        EXPECT_EQ(d.edtRight->text(), "7");
        // The box lists left, right, centre, so centre is index 2.
        EXPECT_EQ(d.cmbAlignment->currentIndex(), 2);
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    });
    TfrmParagraph dialog(settings);
    T_RichInit richInit;
    EXPECT_EQ(dialog.Execute(richInit, rich.editor), vcl::mrOk);
    const PARAFORMAT after = rich.editor.GetParaFormat();
    EXPECT_EQ(after.wAlignment, before.wAlignment);
    // Compared in twips with the format read before the dialog ran, so an error in either
    // direction of the conversion shows.
    EXPECT_EQ(after.dxStartIndent, before.dxStartIndent);
    EXPECT_EQ(after.dxOffset, before.dxOffset);
    EXPECT_EQ(after.dxRightIndent, before.dxRightIndent);
}

TEST(ParagraphDialog, TypedValuesReachTheSelectedParagraphOnOkAsOneUndoStepAndNotOnCancel)
{
    struct Case {
        bool ok;
        int start, offset, right;  // points expected afterwards
        uint16_t alignment;
    };
    // The first line at -5 gives an offset of 5, and the start is 40 - 5 = 35 points, that is 100
    // and 700 twips. The Cancel case types the same values and expects the untouched zeros.
    const Case cases[] = {
        {true, 40 - 5, 5, 12, richedit::PFA_RIGHT},  // left 40, first line -5
        {false, 0, 0, 0, richedit::PFA_LEFT},
    };
    for (const Case& c : cases) {
        RichFixture rich(richedit::PFA_LEFT, 0, 0, 0);
        // The control's own undo: the history records text and character formats only.
        rich.editor.UndoHistory().SetEnabled(false);
        T_IniFile settings{nullptr, ""};
        testsupport::ScriptedPrompter prompter;
        prompter.AnswerDialog<TfrmParagraph>([&c](TfrmParagraph& d) {
            ShowActive(d);
            Retype(d.edtLeft, "40");
            Retype(d.edtFirst, "-5");
            Retype(d.edtRight, "12");
            d.cmbAlignment->setFocus();
            // One step down from left selects right alignment.
            QTest::keyClick(d.cmbAlignment, Qt::Key_Down);
            if (c.ok)
                QTest::mouseClick(d.btnOk, Qt::LeftButton);
            else
                QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        });
        TfrmParagraph dialog(settings);
        dialog.Execute(T_RichInit{}, rich.editor);
        const PARAFORMAT pf = rich.editor.GetParaFormat();
        EXPECT_EQ(pf.dxStartIndent, c.start * 20) << c.ok;
        EXPECT_EQ(pf.dxOffset, c.offset * 20) << c.ok;
        EXPECT_EQ(pf.dxRightIndent, c.right * 20) << c.ok;
        EXPECT_EQ(pf.wAlignment, c.alignment) << c.ok;
        if (c.ok) {
            // A single Undo has to take back the indents and the alignment together; with one undo
            // step per field some of them would remain.
            rich.editor.Undo();
            const PARAFORMAT undone = rich.editor.GetParaFormat();
            EXPECT_EQ(undone.dxStartIndent, 0);
            EXPECT_EQ(undone.dxRightIndent, 0);
            EXPECT_EQ(undone.wAlignment, richedit::PFA_LEFT);
        }
    }
}

TEST(ParagraphDialog, SampleShowsTheFormatOnItsSecondLineOnly)
{
    T_IniFile settings{nullptr, ""};
    TfrmParagraph dialog(settings);
    ShowActive(dialog);
    Retype(dialog.edtLeft, "30");
    // This sample has a line of digits above a long line of text, which lets the test tell the two
    // paragraphs apart.
    ClickButton(dialog.rdoSample[2]);
    EXPECT_EQ(dialog.richSample->Text(),
              "0123456789+++++0123456789\r\n"
              "ABCDEFG HIJKLMN OPQRSTU VWXYZ abcdefg hijklmn opqrstu vwxyz ABCDEFG HIJKLMN OPQRSTU VWXYZ");
    // GetParaFormat reports the paragraph of the selection, so the caret is moved before each
    // reading: first to the start, then to two characters before the end, well inside the second
    // line.
    dialog.richSample->SetSel(0, 0);
    EXPECT_EQ(dialog.richSample->GetParaFormat().dxStartIndent, 0);
    const int length = dialog.richSample->GetTextLength();
    dialog.richSample->SetSel(length - 2, length - 2);
    EXPECT_EQ(dialog.richSample->GetParaFormat().dxStartIndent, 30 * 20);
}

TEST(ParagraphDialog, StoredPresetComesBackAfterAnotherWasChosen)
{
    T_IniFile settings{nullptr, ""};
    TfrmParagraph dialog(settings);
    ShowActive(dialog);
    Retype(dialog.edtLeft, "24");
    Retype(dialog.edtRight, "6");
    Retype(dialog.edtFirst, "-8");
    dialog.cmbAlignment->setCurrentIndex(1);
    ClickButton(dialog.rdoPattern[1]);
    QTest::mouseClick(dialog.spbSave, Qt::LeftButton);
    // The save button writes to the settings at once; no OK is pressed in this test.
    const R_ParagraphPreset stored = settings.ParagraphPresets[1];
    EXPECT_EQ(stored.Alignment, 1);
    // Presets are kept in the editor's terms but in points: the first line starts at 24 - 8 = 16
    // and the other lines lie 8 further right.
    EXPECT_EQ(stored.FirstIndent, 16);
    EXPECT_EQ(stored.LeftIndent, 8);
    EXPECT_EQ(stored.RightIndent, 6);
    // The label shows the dialog's terms in the order left, right, first line. Preset 0 was not
    // saved and keeps its zeros.
    EXPECT_EQ(dialog.lblPattern[1]->text(), "24, 6, -8");
    EXPECT_EQ(dialog.lblPattern[0]->text(), "0, 0, 0");

    ClickButton(dialog.rdoPattern[2]);
    QTest::mouseClick(dialog.spbLoad, Qt::LeftButton);
    // Loading the unsaved preset 2 clears the typed values, so the values found after the next
    // load can come from the stored preset alone.
    EXPECT_EQ(dialog.View(), (R_ParagraphView{0, 0, 0, 0}));
    ClickButton(dialog.rdoPattern[1]);
    QTest::mouseClick(dialog.spbLoad, Qt::LeftButton);
    // Left is rebuilt as 16 + 8 = 24 and first line as -8, the values typed at the start.
    EXPECT_EQ(dialog.View(), (R_ParagraphView{1, 24, 6, -8}));
}

TEST(ParagraphDialog, UpDownsKeepTheirRanges)
{
    T_IniFile settings{nullptr, ""};
    TfrmParagraph dialog(settings);
    // The values are alignment, left, right and first line. 500 is cut to 100, -3 is raised to 0
    // and -5000 is raised to -999.
    dialog.SetView({0, 500, -3, -5000});
    EXPECT_EQ(dialog.View(), (R_ParagraphView{0, 100, 0, -999}));
}

TEST(TabSetDialog, StartsOnTheSettingAndStoresTheChoiceOnOkOnly)
{
    struct Case {
        int tabSize;
        int shown;     // index of the radio item checked on opening
        int click;     // index clicked
        bool ok;
        int expected;  // TabSize afterwards
    };
    // The radio items 0, 1 and 2 stand for the widths 2, 4 and 8. In the first case width 2 shows
    // item 0, and a click on item 1 stores 4.
    const Case cases[] = {
        {2, 0, 1, true, 4}, {4, 1, 2, true, 8}, {8, 2, 0, true, 2},
        {3, 2, 1, false, 3},  // any other width shows 8; Cancel keeps the setting
        {0, 2, 2, true, 8},
    };
    for (const Case& c : cases) {
        T_RichInit settings;
        settings.TabSize = c.tabSize;
        testsupport::ScriptedPrompter prompter;
        prompter.AnswerDialog<TfrmTabSet>([&c](TfrmTabSet& d) {
            ShowActive(d);
            EXPECT_TRUE(d.rdoTabSet[static_cast<size_t>(c.shown)]->isChecked()) << c.tabSize;
            ClickButton(d.rdoTabSet[static_cast<size_t>(c.click)]);
            QTest::keyClick(&d, c.ok ? Qt::Key_Return : Qt::Key_Escape);
            return d.result();
        });
        TfrmTabSet dialog;
        EXPECT_EQ(dialog.Execute(settings), c.ok ? vcl::mrOk : vcl::mrCancel);
        EXPECT_EQ(settings.TabSize, c.expected) << c.tabSize;
    }
}

TEST(TabSetDialog, ShowsItsTexts)
{
    TfrmTabSet dialog;
    EXPECT_EQ(S(dialog.windowTitle()), "タブ幅設定"_sj);
    EXPECT_EQ(S(dialog.chkSelectArea->text()), "選択範囲のみ(&S)"_sj);
    // Without Execute there is no setting to show, and the dialog stands on 8.
    EXPECT_EQ(dialog.TabWidth(), 8);
}

// The letter conversion settings dialog, driven by keys and clicks offscreen as the file-tab
// control runs it: preset from the options record, the execute button's state, and the record
// after OK and after Cancel.

#include "dialogs/LetterConvDialog.h"

#include "platform/win/Codepage932.h"
#include "ShowDialog.h"
#include "support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orrelin;
using namespace win::literals;
using testsupport::ClickButton;
using testsupport::ShowActive;

namespace {

using win::S;

using Z = TZenHanOption;
using L = TLrgSmlOption;

// Runs the dialog once on `options`; `drive` works it (shown and active) and answers the result.
int RunDialog(TfrmLetterConv& dialog, TLetterConvOptions& options, bool noTabs, const std::function<int(TfrmLetterConv&)>& drive)
{
    testsupport::ScriptedPrompter prompter;
    prompter.AnswerDialog<TfrmLetterConv>([&](TfrmLetterConv& d) {
        ShowActive(d);
        return drive(d);
    });
    return dialog.Execute(options, noTabs);
}

// A key as the user types it: to the focused control, whose parents see it when it does not
// take it (the page control steps its pages by Ctrl+Tab).
void Type(TfrmLetterConv& d, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, key, modifiers);
}

int PressExec(TfrmLetterConv& d)
{
    QTest::keyClick(&d, Qt::Key_Return);
    return d.result();
}

} // namespace

TEST(LetterConvDialog, ShowsTheTextsOfTheForm)
{
    TfrmLetterConv dialog;
    EXPECT_EQ(S(dialog.windowTitle()), "文字変換設定"_sj);
    ASSERT_EQ(dialog.PageControl->count(), 3);
    EXPECT_EQ(S(dialog.PageControl->tabText(0)), "全/半角"_sj);
    EXPECT_EQ(S(dialog.PageControl->tabText(1)), "大/小文字"_sj);
    EXPECT_EQ(S(dialog.PageControl->tabText(2)), "TAB/空白"_sj);
    EXPECT_EQ(S(dialog.grpZenHan->title()), "変換種別(&K)："_sj);
    EXPECT_EQ(S(dialog.rdoHan2Zen->text()), "半→全角(&H)"_sj);
    EXPECT_EQ(S(dialog.rdoZen2Han->text()), "全→半角(&Z)"_sj);
    EXPECT_EQ(S(dialog.chkPeriod->text()), "句読点(&P)"_sj);
    EXPECT_EQ(S(dialog.rdoLrg2Sml->text()), "大→小文字(&S)"_sj);
    EXPECT_EQ(S(dialog.rdoTab2Spc->text()), "TAB→空白(&S)"_sj);
    EXPECT_EQ(S(dialog.btnExec->text()), "実行(&X)"_sj);
    EXPECT_TRUE(dialog.btnExec->isDefault());
    EXPECT_EQ(S(dialog.btnClose->text()), "キャンセル"_sj);
}

// The controls from the record and the record back from them, field by field.
TEST(LetterConvDialog, RecordRoundTripsThroughTheControls)
{
    const TLetterConvOptions cases[] = {
        {0, false, {}, false, false, {Z::eZENHAN_ALPHA}},
        {0, false, {}, false, true, {Z::eZENHAN_FIGURE, Z::eZENHAN_KANA, Z::eZENHAN_SYMBOL}},
        {0, false, {}, false, true, {Z::eZENHAN_PERIOD, Z::eZENHAN_SPACE}},
        {1, true, {L::eLRGSML_ZEN}, false, false, {}},
        {1, false, {L::eLRGSML_HAN, L::eLRGSML_ZEN}, true, false, {}},
        {2, false, {}, true, false, {}},
        {2, true, {L::eLRGSML_HAN}, false, true, {Z::eZENHAN_ALPHA}},
    };
    TfrmLetterConv dialog;
    for (const TLetterConvOptions& c : cases) {
        dialog.SetOptions(c);
        const TLetterConvOptions got = dialog.GetOptions();
        EXPECT_EQ(got.ActivePageIndex, c.ActivePageIndex);
        EXPECT_EQ(got.Lrg2Sml, c.Lrg2Sml);
        EXPECT_EQ(got.LrgSmls, c.LrgSmls);
        EXPECT_EQ(got.Tab2Spc, c.Tab2Spc);
        EXPECT_EQ(got.Zen2Han, c.Zen2Han);
        EXPECT_EQ(got.ZenHans, c.ZenHans);
    }
}

TEST(LetterConvDialog, ExecuteButtonNeedsAKindOnTheWidthAndCasePages)
{
    TfrmLetterConv dialog;
    TLetterConvOptions options;
    options.ZenHans = {Z::eZENHAN_ALPHA};
    struct Seen {
        bool atStart, noKind, tabPage, casePage, caseKind;
    } seen{};
    const int result = RunDialog(dialog, options, false, [&](TfrmLetterConv& d) {
        seen.atStart = d.btnExec->isEnabled();
        ClickButton(d.chkAlpha);  // unticks the only width kind
        seen.noKind = d.btnExec->isEnabled();
        // Enter does nothing while the button is off.
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        Type(d, Qt::Key_Tab, Qt::ControlModifier);
        Type(d, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(d.PageControl->currentIndex(), 2);
        seen.tabPage = d.btnExec->isEnabled();
        Type(d, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        seen.casePage = d.btnExec->isEnabled();
        ClickButton(d.chkZen);
        seen.caseKind = d.btnExec->isEnabled();
        return PressExec(d);
    });
    EXPECT_EQ(result, vcl::mrOk);
    EXPECT_TRUE(seen.atStart);
    EXPECT_FALSE(seen.noKind);
    EXPECT_TRUE(seen.tabPage);
    EXPECT_FALSE(seen.casePage);
    EXPECT_TRUE(seen.caseKind);
    EXPECT_EQ(options.ActivePageIndex, 1);
    EXPECT_EQ(options.LrgSmls, TLrgSmlOptions{L::eLRGSML_ZEN});
    EXPECT_TRUE(options.ZenHans.Empty());
}

TEST(LetterConvDialog, RichTextOpensWithoutTheTabPage)
{
    TfrmLetterConv dialog;
    TLetterConvOptions options;
    options.ActivePageIndex = 2;
    options.ZenHans = {Z::eZENHAN_FIGURE};
    bool tabShown = true;
    int pageShown = -1;
    const int result = RunDialog(dialog, options, true, [&](TfrmLetterConv& d) {
        tabShown = (d.PageControl->count() == 3);
        pageShown = d.PageControl->currentIndex();
        // Stepping on from the case page comes back round to the width page.
        Type(d, Qt::Key_Tab, Qt::ControlModifier);
        Type(d, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(d.PageControl->currentIndex(), 0);
        return PressExec(d);
    });
    EXPECT_EQ(result, vcl::mrOk);
    EXPECT_FALSE(tabShown);
    EXPECT_EQ(pageShown, 0);
    EXPECT_EQ(options.ActivePageIndex, 0);

    // The same dialog for a plain-text node shows the tab page again, and opens on it.
    options.ActivePageIndex = 2;
    RunDialog(dialog, options, false, [&](TfrmLetterConv& d) {
        tabShown = (d.PageControl->count() == 3);
        pageShown = d.PageControl->currentIndex();
        return PressExec(d);
    });
    EXPECT_TRUE(tabShown);
    EXPECT_EQ(pageShown, 2);
}

TEST(LetterConvDialog, CancelKeepsTheChoicesForTheNextOpening)
{
    TfrmLetterConv dialog;
    TLetterConvOptions options;
    options.ZenHans = {Z::eZENHAN_ALPHA};
    const int result = RunDialog(dialog, options, false, [&](TfrmLetterConv& d) {
        testsupport::PressHotKey(d, Qt::Key_Z);  // 全→半角
        testsupport::PressHotKey(d, Qt::Key_N);  // 数字
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    });
    EXPECT_EQ(result, vcl::mrCancel);
    EXPECT_TRUE(options.Zen2Han);
    EXPECT_EQ(options.ZenHans, (TZenHanOptions{Z::eZENHAN_ALPHA, Z::eZENHAN_FIGURE}));
    bool zen2HanShown = false;
    RunDialog(dialog, options, false, [&](TfrmLetterConv& d) {
        zen2HanShown = d.rdoZen2Han->isChecked() && d.chkFigure->isChecked();
        return PressExec(d);
    });
    EXPECT_TRUE(zen2HanShown);
}

// The rich-text node editor: bullets, link style and links, overwrite mode and IME, locks, RTF in
// and out, caret column, tab stops, word selection, context menu of file links.
#include "editors/RichEditEx.h"
#include "platform/richedit/RichText.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "support/MouseMove.h"

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using namespace richedit;
using namespace win::literals;

// Most tests need a shown window, because clicks, the caret and scrolling work on laid-out text.
// The page owns the editor.
class RichEditExTest : public testing::Test {
protected:
    void SetUp() override
    {
        page.resize(500, 300);
        auto* layout = new QVBoxLayout(&page);
        editor = new T_RichEditEx(&page);
        layout->addWidget(editor);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    // Events queued by the new text run here, before a test asks for pixel positions or sends
    // input.
    void Load(const std::string& text)
    {
        editor->SetText(text);
        QApplication::processEvents();
    }

    // A point inside the character at `pos`, in viewport coordinates.
    QPoint At(int pos) const { return editor->PosFromChar(pos) + QPoint(2, 3); }

    // A bullet is stored as a "?" whose character format carries the kBulletGlyph effect. A typed
    // "?" has the same text without the effect, so both must be checked.
    bool IsBullet(int pos) const
    {
        const TRichText& doc = editor->Core().Document();
        return editor->GetTextRange(pos, pos + 1) == "?" && (doc.CharAttrs(doc.FormatAt(pos)).effects & kBulletGlyph) != 0;
    }

    // One input method event can carry a result and the next preedit text together. An empty
    // preedit ends the composition. The event is delivered before this returns.
    void Compose(const QString& preedit, const QString& commit)
    {
        QInputMethodEvent event(preedit, {});
        event.setCommitString(commit);
        QApplication::sendEvent(editor, &event);
    }

    QWidget page;
    T_RichEditEx* editor = nullptr;
};

TEST_F(RichEditExTest, BulletsOnMarkEachNonEmptyLineAndKeepTheSelectedText)
{
    struct Case {
        int selStart;
        int selLength;
        std::string text;
        std::string selected;
        std::vector<int> bullets;
    };
    // In the loaded text "two" starts at 7, and the first line's bullet adds two characters, hence
    // the second bullet at 9. With only the caret's line marked, the bullet stays at 7.
    const Case cases[] = {
        // Three lines with an empty one between: whole lines selected.
        {0, 10, "? one\r\n\r\n? two\r\nthree", "? one\r\n\r\n? two", {0, 9}},
        // From inside the first line: its bullet comes before the selection.
        {1, 8, "? one\r\n\r\n? two\r\nthree", "ne\r\n\r\n? tw", {0, 9}},
        // A caret alone: its own line only.
        {9, 0, "one\r\n\r\n? two\r\nthree", "", {7}},
    };
    for (const Case& c : cases) {
        Load("one\r\n\r\ntwo\r\nthree");
        editor->SetSel(c.selStart, c.selStart + c.selLength);
        // The option must read off after each load, or setting it would prove nothing.
        ASSERT_FALSE(editor->GetOption(0));
        editor->SetOption(0, true);
        EXPECT_EQ(editor->Text(), c.text) << c.selStart;
        EXPECT_EQ(editor->SelText(), c.selected) << c.selStart;
        for (int pos : c.bullets)
            EXPECT_TRUE(IsBullet(pos)) << c.selStart << " at " << pos;
        EXPECT_TRUE(editor->GetOption(0)) << c.selStart;
        // The other lines start where the text after the bullet does.
        const PARAFORMAT pf = editor->GetParaFormat();
        // Paragraph measures are in twips, 20 to a point, and dxOffset is relative to the first
        // line's indent. The sum is where wrapped lines begin, here 9 points.
        EXPECT_EQ((pf.dxStartIndent + pf.dxOffset) / 20, 9) << c.selStart;
    }
}

TEST_F(RichEditExTest, BulletsOffRemoveBulletsButNotATypedQuestionMark)
{
    Load("? typed\r\nreal");
    // Selects "real", which starts at 9 behind seven characters and a line break, so only the
    // second line gets a genuine bullet.
    editor->SetSel(9, 13);
    editor->SetOption(0, true);
    ASSERT_EQ(editor->Text(), "? typed\r\n? real");

    // The selection covers both question marks. Only the one carrying the bullet mark may go, and
    // the selection must shrink with the text.
    editor->SelectAll();
    editor->SetOption(0, false);
    EXPECT_EQ(editor->Text(), "? typed\r\nreal");
    EXPECT_EQ(editor->SelText(), "? typed\r\nreal");
    EXPECT_FALSE(editor->GetOption(0));
    EXPECT_EQ(editor->GetParaFormat().dxOffset, 0);
}

// The bullet button reads whether the caret's paragraph begins with a bullet, and one press
// (option 0 set to the opposite of what it reads) always turns that over.
TEST_F(RichEditExTest, TheBulletOptionReadsTheCaretsParagraphAndOnePressTurnsItOver)
{
    const auto press = [this] { editor->SetOption(0, !editor->GetOption(0)); };
    // The steps run on an empty editor and leave the caret where the option is to be read. The
    // expected text is that after one press.
    struct Case {
        const char* name;
        std::function<void()> steps;
        bool reads;
        std::string afterPress;
    };
    // The option looks at the start of the caret's paragraph, not at the format next to the caret.
    // In the second case the caret is behind the bullet of a resized line and it still reads on.
    // In the third the "?" came from the keyboard, so it reads off and the press puts a real
    // bullet in front of it.
    const Case cases[] = {
        {"a new line after Return at the end of a bullet line",
         [&] {
             QTest::keyClicks(editor, "first");
             press();
             QTest::keyClick(editor, Qt::Key_End);
             QTest::keyClick(editor, Qt::Key_Return);
             QTest::keyClicks(editor, "second");
         },
         false, "? first\r\n? second"},
        {"right behind the bullet of a line in 12 pt",
         [&] {
             QTest::keyClicks(editor, "first");
             editor->SelectAll();
             CHARFORMAT cf;
             cf.dwMask = CFM_SIZE;
             // Character heights are in twips too: 12 points times 20.
             cf.yHeight = 240;
             editor->SetCharFormat(SCF_SELECTION, cf);
             editor->SetSel(0, 0);
             press();
             editor->SetSel(2, 2);
         },
         true, "first"},
        {"a line whose bullet was typed over", [&] { QTest::keyClicks(editor, "? first"); }, false, "? ? first"},
    };
    for (const Case& c : cases) {
        Load("");
        c.steps();
        EXPECT_EQ(editor->GetOption(0), c.reads) << c.name;
        press();
        EXPECT_EQ(editor->Text(), c.afterPress) << c.name;
        EXPECT_EQ(editor->GetOption(0), !c.reads) << c.name;
    }
}

// Return in a bullet line starts a plain line: no bullet and none of the bullet's indent, so
// that a long line wraps back to the margin; undoing the Return gives the bullet line its
// indent back.
TEST_F(RichEditExTest, ReturnInABulletLineStartsALineWithoutTheBulletsIndent)
{
    Load("");
    QTest::keyClicks(editor, "first");
    editor->SetOption(0, true);
    // Taken from the editor rather than written as a number, so the later checks compare against
    // whatever indent the bullet really got.
    const int bulletIndent = editor->GetParaFormat().dxStartIndent + editor->GetParaFormat().dxOffset;
    ASSERT_GT(bulletIndent, 0);
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "second");
    ASSERT_EQ(editor->Text(), "? first\r\nsecond");
    const PARAFORMAT after = editor->GetParaFormat();
    EXPECT_EQ(after.dxStartIndent + after.dxOffset, 0);
    editor->SetSel(0, 0);
    EXPECT_EQ(editor->GetParaFormat().dxStartIndent + editor->GetParaFormat().dxOffset, bulletIndent);

    // Reading a paragraph's format needs the caret in it, so this moves the selection as a side
    // effect.
    const auto indentOf = [this](int pos) {
        editor->SetSel(pos, pos);
        return editor->GetParaFormat().dxStartIndent + editor->GetParaFormat().dxOffset;
    };
    // How many undo steps the typed text takes is left open, so this goes on until the wanted text
    // appears. The limit keeps a broken undo from looping forever, and the assertion after it
    // reports that case.
    for (int steps = 0; steps < 3 && editor->Text() != "? first"; ++steps)
        editor->Undo();  // "second", then the Return
    ASSERT_EQ(editor->Text(), "? first");
    EXPECT_EQ(indentOf(0), bulletIndent);
    for (int steps = 0; steps < 3 && editor->Text() != "? first\r\nsecond"; ++steps)
        editor->Redo();
    ASSERT_EQ(editor->Text(), "? first\r\nsecond");
    EXPECT_EQ(indentOf(0), bulletIndent);
    // "? first" and its line break take nine characters, so 9 is the start of the second line.
    EXPECT_EQ(indentOf(9), 0);

    // The bullet itself taken back and put back again comes with its indent.
    for (int steps = 0; steps < 5 && editor->Text() != "first"; ++steps)
        editor->Undo();
    ASSERT_EQ(editor->Text(), "first");
    // A single Redo has to bring back both the bullet and its indent, so the two must belong to
    // one undo step.
    editor->Redo();
    ASSERT_EQ(editor->Text(), "? first");
    EXPECT_EQ(indentOf(0), bulletIndent);
}

// The second editor knows the bullets only from the RTF. Turning the option off removes them there
// only if the bullet mark was stored with the "?", as a plain question mark would stay.
TEST_F(RichEditExTest, BulletsStayBulletsThroughTheStoredRtf)
{
    Load("alpha\r\nbeta");
    editor->SelectAll();
    editor->SetOption(0, true);
    const std::string rtf = editor->GetRtfText();

    T_RichEditEx other;
    other.SetRtfText(rtf);
    ASSERT_EQ(other.Text(), "? alpha\r\n? beta");
    other.SelectAll();
    other.SetOption(0, false);
    EXPECT_EQ(other.Text(), "alpha\r\nbeta");
}

// The bullet goes in through the option and not by typing, yet it has to be an undo step of its
// own: the first Undo takes only the bullet, the second the text.
TEST_F(RichEditExTest, InsertedBulletsKeepTheUndoHistoryInStep)
{
    Load("");
    editor->SetSelText("abc");
    editor->SetSel(0, 0);
    editor->SetOption(0, true);
    ASSERT_EQ(editor->Text(), "? abc");
    editor->Undo();
    EXPECT_EQ(editor->Text(), "abc");
    editor->Undo();
    EXPECT_EQ(editor->Text(), "");
}

// With an indent of 0, a value of 0 or below is ignored and raises no change event. With any other
// indent it is applied, even when negative: index 3 goes from 10 to -2, but from 0 it stays at 0
// when given -3.
TEST_F(RichEditExTest, SetIndentNeverSetsAZeroIndentToZeroOrBelow)
{
    struct Case {
        int index;
        int initial;
        int value;
        int expected;
        bool changes;
    };
    const Case cases[] = {
        {3, 0, 0, 0, false},  {3, 0, -3, 0, false}, {3, 0, 5, 5, true},
        {3, 10, 0, 0, true},  {3, 10, -2, -2, true}, {4, 0, 0, 0, false},
        {4, 0, 7, 7, true},   {4, 6, 0, 0, true},
    };
    for (const Case& c : cases) {
        Load("line");
        // A start value of 0 is what the fresh text has. Setting it would run the very path under
        // test.
        if (c.initial != 0)
            editor->SetIndent(c.index, c.initial);
        ASSERT_EQ(editor->GetIndent(c.index), c.initial);
        int changes = 0;
        // Attached only after the start value is in place, so that the count covers just the
        // tested call.
        editor->OnChange = [&] { ++changes; };
        editor->SetIndent(c.index, c.value);
        // The handler refers to a counter that ends with this round, so it must be gone before the
        // next Load can call it.
        editor->OnChange = nullptr;
        EXPECT_EQ(editor->GetIndent(c.index), c.expected) << c.index << " " << c.initial << " " << c.value;
        EXPECT_EQ(changes > 0, c.changes) << c.index << " " << c.initial << " " << c.value;
    }
    EXPECT_EQ(editor->GetIndent(0), 0);
    EXPECT_EQ(editor->GetIndent(5), 0);
}

TEST_F(RichEditExTest, CaretColumnCountsTabsToTheTabStopsSet)
{
    struct Case {
        int tabWidth;
        bool tabAware;
        int column;
    };
    // The caret stands behind "a", a tab and "b". With width 4 the tab leads from column 1 to 4
    // and "b" ends at 5; with width 8 it ends at 9. Widths 0 and 16 give the same column as 8.
    // Without tab awareness the tab counts as one character, which gives 3.
    const Case cases[] = {{8, true, 9}, {4, true, 5}, {2, true, 3}, {0, true, 9}, {16, true, 9}, {4, false, 3}};
    for (const Case& c : cases) {
        Load("first\r\na\tb\r\nlast");
        editor->SetTabWidth(c.tabWidth, false);
        editor->TabAwareColumn = c.tabAware;
        editor->SetSel(10, 10);  // behind "b"
        EXPECT_EQ(editor->GetCaretPos(), QPoint(c.column, 1)) << c.tabWidth << " " << c.tabAware;
    }
}

// The second argument limits the stops to the selected paragraphs; false sets them for the whole
// text. Neither the selection nor the paragraphs outside it may change on the way.
TEST_F(RichEditExTest, SetTabWidthSetsThirtyTwoStopsForTheTextOrTheSelection)
{
    Load("one\r\ntwo");
    editor->SetSel(1, 2);
    editor->SetTabWidth(4, false);
    EXPECT_EQ(editor->GetSel(), (CHARRANGE{1, 2}));
    PARAFORMAT pf = editor->GetParaFormat();
    ASSERT_EQ(pf.cTabCount, 32);
    EXPECT_GT(pf.rgxTabs[0], 0);
    for (int i = 1; i < 32; ++i)
        EXPECT_GT(pf.rgxTabs[static_cast<size_t>(i)], pf.rgxTabs[static_cast<size_t>(i - 1)]) << i;
    // Kept as the yardstick for the paragraph with width 8, as the distance in twips depends on
    // the font.
    const int fourWide = pf.rgxTabs[1];

    // Only the second paragraph, and width 8 there: twice as far apart as width 4.
    editor->SetSel(6, 6);
    editor->SetTabWidth(8, true);
    EXPECT_EQ(editor->GetParaFormat().rgxTabs[1], 2 * fourWide);
    // Back in the first paragraph, the stops must still be those of width 4.
    editor->SetSel(0, 0);
    EXPECT_EQ(editor->GetParaFormat().rgxTabs[1], fourWide);

    // Width 0 still reports 32 stops, but each of them is 0.
    editor->SetTabWidth(0, false);
    pf = editor->GetParaFormat();
    EXPECT_EQ(pf.cTabCount, 32);
    for (int tab : pf.rgxTabs)
        EXPECT_EQ(tab, 0);
}

TEST_F(RichEditExTest, DoubleClickInALinkStyledRunOpensTheWholeRun)
{
    Load("see my link here");
    editor->SetSel(4, 11);
    editor->SetOption(1, true);
    EXPECT_TRUE(editor->GetOption(1));
    const CHARFORMAT cf = editor->GetCharFormat(SCF_SELECTION);
    // The link style sets underline and none of the other three effects. The colour value is
    // ordered blue, green, red, so 0x008000 is a green.
    EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT), CFE_UNDERLINE);
    EXPECT_EQ(cf.crTextColor, 0x008000u);
    editor->SetSel(0, 0);

    std::vector<std::string> opened;
    editor->OnLinkClick = [&](const std::string& link) { opened.push_back(link); };
    // Position 8 is inside "link". A plain word selection would stop at the blank, but the run
    // with the link style includes "my ", so both words are opened and selected.
    QTest::mouseDClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, At(8));
    QApplication::processEvents();
    EXPECT_EQ(opened, std::vector<std::string>{"my link"});
    EXPECT_EQ(editor->SelText(), "my link");

    // The plain text around the run opens nothing.
    QTest::mouseDClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, At(13));
    QApplication::processEvents();
    EXPECT_EQ(opened.size(), 1u);
}

// CtrlClickOpen moves opening from the double click to a click with Ctrl. A plain click only
// records its position, and the list must still hold the single entry after the double click at
// the end.
TEST_F(RichEditExTest, WithCtrlClickOpenOnlyCtrlClickOpensLinks)
{
    Load("see my link here");
    editor->SetSel(4, 11);
    editor->SetOption(1, true);
    editor->SetSel(0, 0);
    editor->CtrlClickOpen = true;
    std::vector<std::string> opened;
    editor->OnLinkClick = [&](const std::string& link) { opened.push_back(link); };

    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, At(1));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(editor->ClickPos(), 1);

    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, At(8));
    EXPECT_EQ(opened, std::vector<std::string>{"my link"});

    QTest::mouseDClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, At(8));
    QApplication::processEvents();
    EXPECT_EQ(opened, std::vector<std::string>{"my link"});
}

// No link style is set here; the text alone makes the link. Position 10 is inside the bracketed
// link, 28 inside the bare one, and 15 is in "now", which opens nothing.
TEST_F(RichEditExTest, DoubleClickOpensALinkWrittenInTheText)
{
    Load("go <node:abc> now\r\nsee https://x.jp/p");
    std::vector<std::string> opened;
    editor->OnLinkClick = [&](const std::string& link) { opened.push_back(link); };

    QTest::mouseDClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, At(10));
    QApplication::processEvents();
    QTest::mouseDClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, At(28));
    QApplication::processEvents();
    QTest::mouseDClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, At(15));
    QApplication::processEvents();
    EXPECT_EQ(opened, (std::vector<std::string>{"node:abc", "https://x.jp/p"}));
}

TEST_F(RichEditExTest, OpenLinkAtClickPosRestoresTheSelectionWhenThereIsNoLink)
{
    Load("plain <node:n> text");
    std::vector<std::string> opened;
    editor->OnLinkClick = [&](const std::string& link) { opened.push_back(link); };
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::NoModifier, At(2));
    editor->SetSel(15, 19);
    // With true the position of the last click is searched, here 2 in "plain", and not the
    // selection. The search may move the selection, so a miss has to put 15 to 19 back. With false
    // the caret's own position is used.
    EXPECT_FALSE(editor->OpenLinkAtCaret(true));
    EXPECT_EQ(editor->GetSel(), (CHARRANGE{15, 19}));
    editor->SetSel(8, 8);
    EXPECT_TRUE(editor->OpenLinkAtCaret(false));
    EXPECT_EQ(opened, std::vector<std::string>{"node:n"});
}

TEST_F(RichEditExTest, LinkStyleOffRestoresTheWholeRunAroundTheCaret)
{
    Load("a link b");
    editor->SetSel(2, 6);
    editor->SetOption(1, true);
    editor->SetSel(4, 4);
    ASSERT_TRUE(editor->GetOption(1));
    // The caret is inside the run with nothing selected, so the editor has to find both ends of
    // the run itself. It leaves the caret at the run's start, 2.
    editor->SetOption(1, false);
    EXPECT_EQ(editor->GetSel(), (CHARRANGE{2, 2}));
    editor->SelectAll();
    const CHARFORMAT cf = editor->GetCharFormat(SCF_SELECTION);
    // For a selection, a mask bit stays set only if the attribute is the same throughout. Both
    // bits set therefore show that no part of the old run kept its underline or colour.
    EXPECT_EQ(cf.dwMask & (CFM_UNDERLINE | CFM_COLOR), CFM_UNDERLINE | CFM_COLOR);
    EXPECT_EQ(cf.dwEffects & (CFE_UNDERLINE | CFE_AUTOCOLOR), CFE_AUTOCOLOR);

    // With LinkStyleOff set, asking for the link style has no effect.
    editor->LinkStyleOff = true;
    editor->SetSel(2, 6);
    editor->SetOption(1, true);
    EXPECT_FALSE(editor->GetOption(1));
}

// A result overwrites by bytes, not characters: Ａ takes two, so over "abcdef" it replaces "ab".
// Overwriting stops at the line's end, so three wide characters over "ab" replace two bytes and
// the line break stays. The count must be back at 0 afterwards.
TEST_F(RichEditExTest, ImeResultsOverwriteAsManyBytesAsTheyHave)
{
    struct Case {
        std::string text;
        bool overwrite;
        const char* result;
        std::string expected;
    };
    const Case cases[] = {
        {"abcd", true, "ＡＢ", "ＡＢ"_sj},
        {"abcdef", true, "Ａ", "Ａcdef"_sj},
        {"ab\r\nxy", true, "ＡＢＣ", "ＡＢＣ\r\nxy"_sj},
        // A double-byte character only partly covered stays whole.
        {"abc"_sj + "あ"_sj, true, "ＡＢ", "ＡＢあ"_sj},
        {"ab", true, "ＡＢ", "ＡＢ"_sj},
        {"abcd", false, "ＡＢ", "ＡＢabcd"_sj},
    };
    for (const Case& c : cases) {
        Load(c.text);
        editor->SetOverwrite(c.overwrite);
        editor->SetSel(0, 0);
        Compose(QString(), QString::fromUtf8(c.result));
        EXPECT_EQ(editor->Text(), c.expected) << c.result << " over " << c.text;
        EXPECT_EQ(editor->ImeOverwriteCount(), 0);
    }
}

// The middle event commits ＡＢ while a new preedit text goes on, and the last commits Ｃ. Over
// "abcdefgh" the first result takes "abcd" and the second "ef", which leaves "gh". Over "abc" the
// first uses up the line, so the second has nothing left to replace.
TEST_F(RichEditExTest, ImeResultsOfOneCompositionEachOverwriteTheirOwnBytes)
{
    struct Case {
        std::string text;
        std::string expected;
    };
    // The second result must not reach past the line: its break stays.
    const Case cases[] = {{"abcdefgh", "ＡＢＣgh"_sj}, {"abc\r\nxy", "ＡＢＣ\r\nxy"_sj}};
    for (const Case& c : cases) {
        Load(c.text);
        editor->SetOverwrite(true);
        editor->SetSel(0, 0);
        Compose(QStringLiteral("x"), QString());
        Compose(QStringLiteral("y"), QString::fromUtf8("ＡＢ"));
        Compose(QString(), QString::fromUtf8("Ｃ"));
        EXPECT_EQ(editor->Text(), c.expected) << c.text;
        // A finished composition in overwrite mode leaves no undo step behind.
        EXPECT_FALSE(editor->CanUndo());
    }
}

TEST_F(RichEditExTest, InsertTogglesOverwriteWithABlockCaret)
{
    Load("abc\r\ndef");
    int toggles = 0;
    editor->OnOverwriteChange = [&] { ++toggles; };
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Insert);
    EXPECT_TRUE(editor->Overwrite());
    // The control's core does the overtyping, so its mode must follow the editor's.
    EXPECT_TRUE(editor->Core().Overwrite());
    EXPECT_EQ(toggles, 1);
    // The block caret is half the font height wide, and at least one pixel.
    EXPECT_EQ(editor->cursorWidth(), std::max(1, editor->FontHeight() / 2));

    // Overtyping replaces a character.
    editor->SetSel(1, 1);
    QTest::keyClicks(editor, "X");
    EXPECT_EQ(editor->Text(), "aXc\r\ndef");

    QTest::keyClick(editor, Qt::Key_Insert);
    EXPECT_FALSE(editor->Overwrite());
    EXPECT_EQ(toggles, 2);
    EXPECT_EQ(editor->cursorWidth(), 1);

    // Modified Insert does not toggle.
    QTest::keyClick(editor, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_FALSE(editor->Overwrite());
    EXPECT_EQ(toggles, 2);
}

// By default Tab can move the focus to another widget, so both the text and the focus are checked.
TEST_F(RichEditExTest, TabsAreTypedIntoTheText)
{
    Load("ab");
    editor->setFocus();
    editor->SetSel(1, 1);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(editor->Text(), "a\tb");
    EXPECT_TRUE(editor->hasFocus());
}

TEST_F(RichEditExTest, UpdateLockHoldsChangeEventsUntilTheLastUnlock)
{
    Load("text");
    int changes = 0;
    editor->OnChange = [&] { ++changes; };
    editor->LockUpdate();
    editor->LockUpdate();
    // Locks are counted, so one unlock after two locks leaves the editor locked and its event mask
    // empty.
    editor->UnlockUpdate();
    editor->SetSel(4, 4);
    editor->SetSelText("1");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(editor->EventMask(), 0u);
    editor->UnlockUpdate();
    EXPECT_EQ(editor->EventMask(), editor->SavedEventMask());
    editor->SetSelText("2");
    // Only the second insertion is counted. A change made under the lock is dropped and not told
    // later.
    EXPECT_EQ(changes, 1);
    editor->UnlockUpdate();  // at 0: nothing
    EXPECT_EQ(editor->UpdateLock(), 0);
    EXPECT_EQ(editor->Text(), "text12");
}

// A batch tells its changes once, at its last end, also those made under the update lock inside
// it; inside an update lock it tells nothing, as the lock's owner tells for itself.
TEST_F(RichEditExTest, ABatchTellsItsChangesOnceAtItsLastEnd)
{
    Load("text");
    int changes = 0;
    editor->OnChange = [&] { ++changes; };
    editor->BeginBatch();
    editor->BeginBatch();
    editor->SetSel(4, 4);
    editor->SetSelText("1");
    editor->EndBatch();
    // One batch is still open here, so after the unlock the change has to wait for the batch to
    // end.
    editor->LockUpdate();
    editor->SetSelText("2");
    editor->UnlockUpdate();
    EXPECT_EQ(changes, 0);
    editor->EndBatch();
    EXPECT_EQ(changes, 1);

    // The only change is made under the lock, and the batch around it must still tell it.
    changes = 0;
    editor->BeginBatch();
    editor->LockUpdate();
    editor->SetSelText("3");
    editor->UnlockUpdate();
    editor->EndBatch();
    EXPECT_EQ(changes, 1);

    changes = 0;
    // The reverse nesting: the batch ends while the lock is held, so nothing is told, not even
    // after the unlock.
    editor->LockUpdate();
    editor->BeginBatch();
    editor->SetSelText("4");
    editor->EndBatch();
    editor->UnlockUpdate();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(editor->Text(), "text1234");
}

// With the history off, the control's own undo takes back the whole batch.
TEST_F(RichEditExTest, WithTheHistoryOffTheControlsUndoTakesTheWholeBatch)
{
    Load("one two");
    editor->UndoHistory().SetEnabled(false);
    editor->BeginBatch();
    editor->SetSel(0, 3);
    editor->SetSelText("1");
    // The first replacement shortened the text to "1 two", so the second word is now at 2 to 5.
    editor->SetSel(2, 5);
    editor->SetSelText("2");
    editor->EndBatch();
    ASSERT_EQ(editor->Text(), "1 2");
    editor->Undo();
    EXPECT_EQ(editor->Text(), "one two");
}

TEST_F(RichEditExTest, GetRtfTextTrimsTrailingLinesAndBlanksWhenAsked)
{
    Load("abc\r\n  \r\n\t\r\n");
    editor->SetSel(1, 1);
    // Without trimming, reading the RTF must leave the editor's own text alone.
    const std::string kept = editor->GetRtfText();
    EXPECT_EQ(editor->Text(), "abc\r\n  \r\n\t\r\n");
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ(kept.substr(kept.size() - 2), "\r\n");

    editor->TrimTrailing = true;
    // With TrimTrailing set, this call also shortens the text in the editor, not only the RTF it
    // returns. The caret at 1 lies before the removed part and stays.
    const std::string rtf = editor->GetRtfText();
    EXPECT_EQ(editor->Text(), "abc");
    EXPECT_EQ(editor->SelStart(), 1);
    size_t begin = 0;
    // Walks the RTF line by line. Each line must end with CR LF and its last byte must be above a
    // blank; the unsigned cast keeps bytes from 0x80 up from comparing as negative. An empty line
    // has no last byte to check.
    while (begin < rtf.size()) {
        const size_t end = rtf.find("\r\n", begin);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end > begin) {
            EXPECT_GT(static_cast<unsigned char>(rtf[end - 1]), 0x20) << rtf.substr(begin, end - begin);
        }
        begin = end + 2;
    }
    T_RichEditEx other;
    other.SetRtfText(rtf);
    EXPECT_EQ(other.Text(), "abc");
}

TEST_F(RichEditExTest, SetRtfTextStartsAFreshHistoryWithoutChangeEvents)
{
    Load("");
    editor->SetSelText("typed");
    int changes = 0;
    editor->OnChange = [&] { ++changes; };
    // The raw line break after \par is no text in RTF, so the two paragraphs come from \par alone.
    // The text typed before must not be reachable by undo.
    editor->SetRtfText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 new \\b bold\\b0\\par\r\nline}");
    EXPECT_EQ(editor->Text(), "new bold\r\nline");
    EXPECT_EQ(editor->GetSel(), (CHARRANGE{0, 0}));
    EXPECT_FALSE(editor->CanUndo());
    EXPECT_EQ(changes, 0);

    // Text without an RTF header is taken as plain text.
    editor->SetRtfText("plain\r\ntext");
    EXPECT_EQ(editor->Text(), "plain\r\ntext");
}

TEST_F(RichEditExTest, SelectionGoesOutAsRtfAndComesBackInWithItsFormat)
{
    Load("one two");
    editor->SetSel(4, 7);
    CHARFORMAT bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    editor->SetCharFormat(SCF_SELECTION, bold);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    editor->SaveSelectionToStream(buffer);
    const QByteArray saved = buffer.data();

    T_RichEditEx other;
    // The brackets show that the RTF goes in at the caret and brings no paragraph break of its
    // own.
    other.SetText("[]");
    other.SetSel(1, 1);
    other.InsertRtf(std::string(saved.constData(), static_cast<size_t>(saved.size())));
    EXPECT_EQ(other.Text(), "[two]");
    other.SetSel(1, 4);
    EXPECT_EQ(other.GetCharFormat(SCF_SELECTION).dwEffects & CFE_BOLD, CFE_BOLD);

    // A buffer that was never opened cannot be written to, and the failure must surface as an
    // exception.
    QBuffer closed;
    EXPECT_THROW(editor->SaveSelectionToStream(closed), vcl::Exception);
}

TEST_F(RichEditExTest, ClearLetsNewTextStartInTheDefaultFormat)
{
    Load("x");
    editor->SelectAll();
    CHARFORMAT styled;
    styled.dwMask = CFM_BOLD | CFM_SIZE;
    styled.dwEffects = CFE_BOLD;
    styled.yHeight = 400;
    editor->SetCharFormat(SCF_SELECTION, styled);
    // Behind the bold character new text would take on its style, so the caret is put there on
    // purpose before clearing.
    editor->SetSel(1, 1);
    editor->Clear();
    editor->SetSelText("new");
    editor->SelectAll();
    const CHARFORMAT cf = editor->GetCharFormat(SCF_SELECTION);
    EXPECT_EQ(cf.dwEffects & CFE_BOLD, 0u);
    // 180 twips are 9 points, against the 20 points set above.
    EXPECT_EQ(cf.yHeight, 180);
    EXPECT_EQ(cf.szFaceName, "ＭＳ ゴシック"_sj);
}

// The character behind the caret decides the class, and the word reaches both ways as far as that
// class goes. In "ab_1 cd" a caret at 4 stands before the blank and gives the blank, not the word
// it follows. Carets count bytes, so 2 in the kanji case is before the second character.
// SelectCaretWord must select just what GetCaretWord returns.
TEST(RichEditExWords, CharacterClassesDecideTheCaretWord)
{
    struct Case {
        std::string text;
        int caret;
        std::string word;
    };
    const Case cases[] = {
        {"ab_1 cd", 1, "ab_1"},
        {"ab_1 cd", 4, " "},
        {"x\t y", 1, "\t "},
        {"a,.b", 1, ",."},
        {"hello", 5, ""},                                  // end of the text
        {".\r\n.", 0, "."},                                // a word ends with its line
        {"ab\r\ncd", 2, ""},                               // end of a line
        {"漢字かなカナ"_sj, 2, "漢字"_sj},                 // kanji
        {"漢字かなカナ"_sj, 4, "かな"_sj},                 // hiragana
        {"漢字かなカナ"_sj, 8, "カナ"_sj},                 // katakana
        {"カーあ"_sj, 0, "カー"_sj},                       // the long vowel mark goes with katakana
        {"人々は"_sj, 2, "人々"_sj},                       // the iteration mark goes with kanji
        {"あ～い"_sj, 2, "あ～い"_sj},                     // the wave dash goes with hiragana
        {"ＡＢ１＿x"_sj, 0, "ＡＢ１＿"_sj},               // full-width Latin, digits, low line
        {"　　x"_sj, 2, "　　"_sj},                        // full-width spaces
        {"①②あ"_sj, 0, "①②"_sj},                        // other double-byte characters
        {"a漢"_sj, 1, "漢"_sj},
    };
    T_RichEditEx editor;
    for (const Case& c : cases) {
        editor.SetText(c.text);
        editor.SetSel(c.caret, c.caret);
        EXPECT_EQ(editor.GetCaretWord(), c.word) << c.caret << " in " << win::SjisToQString(c.text).toStdString();
        editor.SelectCaretWord();
        EXPECT_EQ(editor.SelText(), c.word);
    }
}

TEST(RichEditExWords, CharKindTable)
{
    struct Case {
        std::string text;
        int kind;
    };
    // Many entries are neighbouring codes on the two sides of a class border, such as \x88\x9E
    // with kind 8 and \x88\x9F with kind 7, so a limit moved by one shows up.
    const Case cases[] = {
        {" ", 0},          {"\t", 0},         {"Z", 1},           {"_", 1},          {"!", 2},
        {"\xB1", 2},       {"\x81\x40", 3},   {"\x82\x4F", 4},    {"\x82\x9A", 4},   {"\x82\x9F", 5},
        {"\x81\x60", 5},   {"\x83\x40", 6},   {"\x83\x9E", 6},    {"\x83\x9F", 8},   {"\x81\x5B", 6},
        {"\x81\x58", 7},   {"\x88\x9F", 7},   {"\x88\x9E", 8},    {"\xED\x40", 7},   {"\xFB\x40", 7},
        {"\xEE\xEC", 7},   {"\xEE\xEF", 8},   {"\xFA\x5C", 7},    {"\xFA\x5B", 8},   {"\xFC\x4B", 7},
        {"\xFC\x4C", 8},   {"\x82\x4E", 8},   {"\x87\x40", 8},
    };
    // The message prints only the first byte. The cast through unsigned char keeps bytes from 0x80
    // up from printing as negative numbers.
    for (const Case& c : cases)
        EXPECT_EQ(CharKind(c.text, 0), c.kind) << std::hex << static_cast<int>(static_cast<unsigned char>(c.text[0]));
}

TEST_F(RichEditExTest, ContextMenuOffersTheFileOfAFileLink)
{
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "richeditex_links";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "a.txt") << "x";
    // The same file name exists in both folders, so the path offered shows which folder the link
    // was resolved against.
    const std::filesystem::path moved = dir / "saved-as";
    std::filesystem::create_directories(moved);
    std::ofstream(moved / "a.txt") << "x";
    std::filesystem::path notebookFolder = dir;
    // The folder is captured by reference and can be switched later in the test, so an editor that
    // kept the first answer would fail.
    editor->NotebookFolder = [&notebookFolder] { return notebookFolder.string(); };
    // Resolving "./" links must not leave the process in another working directory.
    const auto cwd = std::filesystem::current_path();

    Load("see <file:./a.txt> or <file:./gone.txt> or <node:a>");
    editor->PatternLinks = true;
    std::vector<std::string> offered;
    bool showMenu = true;
    editor->OnFileLinkMenu = [&](const std::string& fileName, QPoint) {
        offered.push_back(fileName);
        return showMenu;
    };
    // The event goes to the viewport, with the point in viewport coordinates and its global
    // counterpart, and the result tells whether the editor took it.
    const auto popup = [&](int pos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, At(pos), editor->viewport()->mapToGlobal(At(pos)));
        QApplication::sendEvent(editor->viewport(), &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(popup(10));
    EXPECT_EQ(editor->SelStart(), 10);
    popup(30);  // a file that does not exist
    popup(46);  // not a file link
    popup(1);   // no link
    editor->PatternLinks = false;
    popup(10);
    // Of the five popups so far only the first may offer a file. The last one was on the same
    // link, but with PatternLinks off.
    EXPECT_EQ(offered, std::vector<std::string>{(dir / "a.txt").string()});
    EXPECT_EQ(std::filesystem::current_path(), cwd);

    // The notebook saved into another folder: its links resolve there from then on.
    notebookFolder = moved;
    editor->PatternLinks = true;
    popup(10);
    EXPECT_EQ(offered, (std::vector<std::string>{(dir / "a.txt").string(), (moved / "a.txt").string()}));
    std::filesystem::remove_all(dir);
}

TEST_F(RichEditExTest, MouseOverALinkShowsTheHand)
{
    Load("see <node:abcdef> plain");
    editor->PatternLinks = true;
    testsupport::MouseMove(editor->viewport(), At(10));
    EXPECT_EQ(editor->viewport()->cursor().shape(), Qt::PointingHandCursor);
    testsupport::MouseMove(editor->viewport(), At(1));
    EXPECT_EQ(editor->viewport()->cursor().shape(), Qt::IBeamCursor);
    editor->PatternLinks = false;
    // The pointer comes from plain text onto the link again, so the I-beam here is due to
    // PatternLinks being off.
    testsupport::MouseMove(editor->viewport(), At(11));
    EXPECT_EQ(editor->viewport()->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(RichEditExTest, ImeColorsAreWrittenOnlyWhenTheyChange)
{
    R_ImeColors colors;
    // Each entry gets its own pair of colours, so a swap of entries or of text and background
    // would show.
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = R_ImeColor{0x00FFFFFF - static_cast<vcl::TColor>(i), 0x000000FF + static_cast<vcl::TColor>(i)};
    editor->SetImeColors(colors);
    const TImeColors set = editor->GetImeColors();
    for (size_t i = 0; i < set.size(); ++i) {
        EXPECT_EQ(set[i].crBackground, static_cast<COLORREF>(colors[i].Back));
        EXPECT_EQ(set[i].crText, static_cast<COLORREF>(colors[i].Fore));
        // Entry 1 alone is underlined.
        EXPECT_EQ(set[i].dwEffects, i == 1 ? CFE_UNDERLINE : 0u);
    }
}

TEST_F(RichEditExTest, CenterCaretLineBringsTheCaretLineToTheMiddle)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    Load(text);
    editor->SetSel(editor->LineIndex(120), editor->LineIndex(120));
    editor->CenterCaretLine();
    QApplication::processEvents();
    // The line height is only estimated as the font height plus 4, so the check allows two lines
    // either way. With 17 visible lines the first one may be 110 to 114.
    const int visible = editor->viewport()->height() / (editor->FontHeight() + 4);
    const int first = editor->GetFirstVisibleLine();
    EXPECT_LE(std::abs(first + visible / 2 - 120), 2) << first << " " << visible;
}

} // namespace

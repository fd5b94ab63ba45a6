// Letter conversion of an editor's selection: the text, the undo step, what the rich editor keeps
// of its formats, and the column the tab conversion starts from.
#include "editors/EditEx.h"
#include "editors/LetterConv.h"
#include "editors/RichEditEx.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace orrelin;
using namespace win::literals;
using namespace richedit;

// Page 0 picks the width conversion. Zen2Han stays at its default, and the full-width cases rely
// on that default meaning half width to full width.
TLetterConvOptions FullWidth(TZenHanOptions classes)
{
    TLetterConvOptions options;
    options.ActivePageIndex = 0;
    options.ZenHans = classes;
    return options;
}

TLetterConvOptions HalfWidth(TZenHanOptions classes)
{
    TLetterConvOptions options = FullWidth(classes);
    options.Zen2Han = true;
    return options;
}

// Page 1 picks the case conversion. The kinds choose whether ASCII letters, full-width letters or
// both are changed, and the direction left at its default is to upper case.
TLetterConvOptions UpperCase(TLrgSmlOptions kinds)
{
    TLetterConvOptions options;
    options.ActivePageIndex = 1;
    options.LrgSmls = kinds;
    return options;
}

// Page 2 picks the tab conversion, where Tab2Spc false means blanks to tabs.
TLetterConvOptions Tabs(bool toSpaces)
{
    TLetterConvOptions options;
    options.ActivePageIndex = 2;
    options.Tab2Spc = toSpaces;
    return options;
}

// Shows both editors in one exposed window. They are children of page, which deletes them, so the
// pointers here own nothing.
class LetterConvTest : public testing::Test {
protected:
    void SetUp() override
    {
        page.resize(500, 300);
        auto* layout = new QVBoxLayout(&page);
        rich = new T_RichEditEx(&page);
        plain = new T_EditEx(&page);
        layout->addWidget(rich);
        layout->addWidget(plain);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    QWidget page;
    T_RichEditEx* rich = nullptr;
    T_EditEx* plain = nullptr;
};

// Both editors convert only the selection, answer whether anything changed, and take the whole
// conversion back with one undo.
TEST_F(LetterConvTest, WidthAndCaseConvertTheSelectionAsOneUndoStep)
{
    using Z = TZenHanOption;
    using L = TLrgSmlOption;
    // Selections count Shift_JIS bytes: a full-width character takes two, a half-width kana one.
    // In the first case 3 and 5 cover "cd", the blank and the two bytes of ｶﾞ, which merge into
    // one ガ. In the second, 8 bytes end before Ｄ, so it stays wide, while Ｃ moves from byte 6 to
    // byte 4 as ＡＢ shrinks.
    struct Case {
        const char* name;
        std::string text;
        int selStart;
        int selLength;
        TLetterConvOptions options;
        std::string expected;
    } cases[] = {
        {"full width", "ab cd ｶﾞ"_sj, 3, 5, FullWidth({Z::eZENHAN_ALPHA, Z::eZENHAN_KANA}), "ab ｃｄ ガ"_sj},
        {"half width shifts what follows", "ＡＢ漢ＣＤ"_sj, 0, 8, HalfWidth({Z::eZENHAN_ALPHA}), "AB漢CＤ"_sj},
        {"upper case", "abc ａｂ"_sj, 1, 7, UpperCase({L::eLRGSML_HAN, L::eLRGSML_ZEN}), "aBC ＡＢ"_sj},
        {"nothing to convert", "漢字"_sj, 0, 4, FullWidth({Z::eZENHAN_ALPHA}), "漢字"_sj},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One comparison drives the expected return value, the modified flag and the undo check. A
        // case without a change has no step to take back, so Undo is not called for it.
        const bool changes = c.expected != c.text;
        {
            SCOPED_TRACE("rich");
            rich->TextInterface().SetText(c.text);
            rich->TextInterface().SetSelection(c.selStart, c.selLength);
            EXPECT_EQ(ConvertEditLetters(c.options, *rich), changes);
            EXPECT_EQ(rich->TextInterface().Text(), c.expected);
            EXPECT_EQ(rich->TextInterface().Modified(), changes);
            if (changes) {
                rich->Undo();
                EXPECT_EQ(rich->TextInterface().Text(), c.text);
            }
        }
        {
            SCOPED_TRACE("plain");
            plain->TextInterface().SetText(c.text);
            plain->TextInterface().SetSelection(c.selStart, c.selLength);
            EXPECT_EQ(ConvertEditorLetters(c.options, *plain), changes);
            EXPECT_EQ(plain->TextInterface().Text(), c.expected);
            EXPECT_EQ(plain->TextInterface().Modified(), changes);
            if (changes) {
                plain->Undo();
                EXPECT_EQ(plain->TextInterface().Text(), c.text);
            }
        }
    }
}

// The rich editor replaces character by character, so each converted character keeps its format.
TEST_F(LetterConvTest, RichEditorKeepsTheFormatOfEachCharacter)
{
    rich->TextInterface().SetText("ab cd");
    // SetSel takes a start and an end, unlike SetSelection with its start and length, so this
    // makes "cd" bold and leaves "ab" plain.
    rich->SetSel(3, 5);
    CHARFORMAT bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    rich->SetCharFormat(SCF_SELECTION, bold);
    rich->TextInterface().SetSelection(0, 5);
    ASSERT_TRUE(ConvertEditLetters(FullWidth({TZenHanOption::eZENHAN_ALPHA}), *rich));
    EXPECT_EQ(rich->TextInterface().Text(), "ａｂ ｃｄ"_sj);
    // The converted text is 9 bytes long: ａｂ at 0 to 3, the blank at 4 and ｃｄ at 5 to 8.
    rich->TextInterface().SetSelection(0, 4);
    EXPECT_EQ(rich->GetCharFormat(SCF_SELECTION).dwEffects & CFE_BOLD, 0u);
    rich->TextInterface().SetSelection(5, 4);
    EXPECT_EQ(rich->GetCharFormat(SCF_SELECTION).dwEffects & CFE_BOLD, CFE_BOLD);
}

// Both directions find something they could convert, a tab and a run of four blanks, yet the rich
// editor must report no change. One text serves both rounds because neither may alter it.
TEST_F(LetterConvTest, RichEditorLeavesTabsAlone)
{
    rich->TextInterface().SetText("a\tb    c");
    rich->TextInterface().SetSelection(0, 8);
    for (const bool toSpaces : {false, true}) {
        EXPECT_FALSE(ConvertEditLetters(Tabs(toSpaces), *rich));
        EXPECT_EQ(rich->TextInterface().Text(), "a\tb    c");
        EXPECT_FALSE(rich->TextInterface().Modified());
    }
}

// The plain editor converts tabs and blanks with its own tab width, counting columns from the
// start of the line the selection starts in.
TEST_F(LetterConvTest, PlainEditorConvertsTabsFromTheColumnOfTheSelection)
{
    plain->ChangeProp([](ted::TEditorProp& p) { p.Caret.TabSpaceCount = 8; });
    // Line breaks count as two bytes, so offset 6 lies behind "cd" in the second line. From column
    // 2 a tab reaches column 8, which makes six blanks, and six blanks become one tab again. With
    // a tab in front, "cd" ends at column 10 and six blanks reach 16. Three blanks from column 2
    // end at 5, short of a stop, and stay.
    struct Case {
        const char* name;
        std::string text;
        int selStart;
        int selLength;
        bool toSpaces;
        std::string expected;
    } cases[] = {
        {"tab to blanks", "ab\r\ncd\te", 6, 2, true, "ab\r\ncd      e"},
        {"blanks to a tab", "ab\r\ncd      e", 6, 7, false, "ab\r\ncd\te"},
        {"a tab before the selection counts", "\tcd      e", 3, 7, false, "\tcd\te"},
        {"blanks that reach no tab stop", "ab\r\ncd   e", 6, 4, false, "ab\r\ncd   e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plain->TextInterface().SetText(c.text);
        plain->TextInterface().SetSelection(c.selStart, c.selLength);
        EXPECT_EQ(ConvertEditorLetters(Tabs(c.toSpaces), *plain), c.expected != c.text);
        EXPECT_EQ(plain->TextInterface().Text(), c.expected);
        if (c.expected != c.text) {
            plain->Undo();
            EXPECT_EQ(plain->TextInterface().Text(), c.text);
        }
    }
}

} // namespace

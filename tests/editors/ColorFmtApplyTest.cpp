// Colour formats applied to a rich-text editor: the character formats of the coloured ranges and
// of the text around them, selection against whole text, the answer and the caret afterwards.
#include "editors/ColorFmt.h"
#include "editors/RichEditEx.h"
#include "platform/win/Codepage932.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orrelin;
using namespace richedit;
using namespace win::literals;

T_Font MakeFont(vcl::TColor color, std::string name, vcl::TFontStyles style)
{
    // The name is taken by value so that it can be moved into the font; the other two are plainly
    // assigned.
    T_Font font;
    font.Color = color;
    font.Name = std::move(name);
    font.Style = style;
    return font;
}

// Every kind of range gets its own mix of colour, face and effects. Strong words and URLs share
// the face "Sans", but differ in colour and effects, so a range given the wrong kind's font fails
// a comparison.
T_ColorFmt Format()
{
    T_ColorFmt f;
    f.Title = "t";
    f.LineCmt1 = "//";
    f.LineCmt1Font = MakeFont(vcl::clGreen, "Serif", {vcl::TFontStyle::fsItalic});
    f.Brackets.push_back({"[", "]", MakeFont(vcl::clRed, "Mono", {vcl::TFontStyle::fsBold})});
    f.StrongFont = MakeFont(vcl::clBlue, "Sans", {vcl::TFontStyle::fsUnderline, vcl::TFontStyle::fsStrikeOut});
    f.UrlFont = MakeFont(vcl::clBtnFace, "Sans", {});
    f.SetStrongsText("int\r\n");
    return f;
}

// A system colour is written as the RGB it stands for now.
constexpr COLORREF kSystemFace = 0xFFFFFFFF;

struct Expected {
    std::string text;  // the characters of the range
    COLORREF color;
    std::string face;
    uint32_t effects;
};

struct ApplyCase {
    const char* name;
    std::string text;
    // Equal start and end mean no selection, in which case the whole text is coloured.
    int selStart;
    int selEnd;
    bool coloured;
    // The order matters, because the search for each range resumes where the previous one ended.
    std::vector<Expected> ranges;  // in text order; every other character keeps the plain format
};

class ColorFmtApply : public testing::TestWithParam<ApplyCase> {};

TEST_P(ColorFmtApply, FormatsTheRangesAndNothingElse)
{
    const ApplyCase& c = GetParam();
    T_RichEditEx editor;
    editor.SetText(c.text);
    // The plain format has to be read before the colours are applied. Reading it selects
    // everything, so the case's own selection is set only afterwards.
    const CHARFORMAT plain = (editor.SelectAll(), editor.GetCharFormat(SCF_SELECTION));
    editor.SetSel(c.selStart, c.selEnd);
    const T_ColorFmt f = Format();
    EXPECT_EQ(ApplyColorFmt(f, editor), c.coloured);

    // CFE_AUTOCOLOR and CFE_PROTECTED are in the mask although no case expects them, so a coloured
    // range must have both bits cleared.
    constexpr uint32_t kEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_AUTOCOLOR | CFE_PROTECTED;
    std::vector<bool> inRange(c.text.size(), false);
    // Starting at the selection skips equal words before it: in "int int int" with selection 4 to
    // 7, the search finds the second "int", and the other two must stay plain.
    size_t from = static_cast<size_t>(c.selStart);
    for (const Expected& e : c.ranges) {
        const size_t at = c.text.find(e.text, from);
        ASSERT_NE(at, std::string::npos) << e.text;
        from = at + e.text.size();
        std::fill(inRange.begin() + static_cast<long>(at), inRange.begin() + static_cast<long>(from), true);
        // Byte offsets serve as editor positions, so a case's text needs one byte per character,
        // with \r\n counting as two.
        editor.SetSel(static_cast<int>(at), static_cast<int>(from));
        const CHARFORMAT got = editor.GetCharFormat(SCF_SELECTION);
        const COLORREF color = e.color == kSystemFace ? static_cast<COLORREF>(vcl::ColorToRGB(vcl::clBtnFace)) & 0xFFFFFFu : e.color;
        EXPECT_EQ(got.crTextColor, color) << e.text;
        EXPECT_EQ(got.szFaceName, e.face) << e.text;
        EXPECT_EQ(got.dwEffects & kEffects, e.effects) << e.text;
        EXPECT_EQ(got.yHeight, plain.yHeight) << "the size stays: " << e.text;
    }
    for (size_t i = 0; i < c.text.size(); ++i) {
        if (inRange[i] || c.text[i] == '\r' || c.text[i] == '\n')
            continue;
        // One character at a time, so the format read back belongs to that character alone.
        editor.SetSel(static_cast<int>(i), static_cast<int>(i) + 1);
        const CHARFORMAT got = editor.GetCharFormat(SCF_SELECTION);
        EXPECT_EQ(got.szFaceName, plain.szFaceName) << "byte " << i;
        EXPECT_EQ(got.dwEffects & kEffects, plain.dwEffects & kEffects) << "byte " << i;
    }
}

// COLORREF keeps red in the lowest byte and blue in the third, so 0x0000FF is red and 0xFF0000 is
// blue.
const COLORREF kGreen = 0x008000;
const COLORREF kRed = 0x0000FF;
const COLORREF kBlue = 0xFF0000;

INSTANTIATE_TEST_SUITE_P(
    Cases, ColorFmtApply,
    testing::Values(
        ApplyCase{"WholeTextWithoutSelection", "int x; // note\r\nsee [a b] http://x.jp", 0, 0, true,
                  {{"int", kBlue, "Sans", CFE_UNDERLINE | CFE_STRIKEOUT},
                   {"// note\r\n", kGreen, "Serif", CFE_ITALIC},
                   {"[a b]", kRed, "Mono", CFE_BOLD},
                   {"http://x.jp", kSystemFace, "Sans", 0}}},
        ApplyCase{"OnlyTheSelection", "int int int", 4, 7, true, {{"int", kBlue, "Sans", CFE_UNDERLINE | CFE_STRIKEOUT}}},
        ApplyCase{"NothingToColour", "plain words", 0, 0, false, {}},
        ApplyCase{"SelectionWithNothingToColour", "int print int", 5, 9, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColorFmtApplyCaret, CollapsesToTheLastColouredRangeOrTheSelectionStart)
{
    T_RichEditEx editor;
    editor.SetText("a int b int c");
    editor.SetSel(0, 0);
    ASSERT_TRUE(ApplyColorFmt(Format(), editor));
    // The words lie at 2 to 5 and 8 to 11; the caret lands at the start of the last one, not its
    // end.
    EXPECT_EQ(editor.GetSel().cpMin, 8);
    EXPECT_EQ(editor.SelLength(), 0);
    // Selects only the space after "a", so nothing is coloured and the caret falls back to
    // position 1.
    editor.SetSel(1, 2);
    ASSERT_FALSE(ApplyColorFmt(Format(), editor));
    EXPECT_EQ(editor.GetSel().cpMin, 1);
    EXPECT_EQ(editor.SelLength(), 0);
    // The update lock must be back at zero after both outcomes, coloured and not.
    EXPECT_EQ(editor.UpdateLock(), 0);
}

TEST(ColorFmtApplyCaret, ProtectedTextIsReleased)
{
    T_RichEditEx editor;
    editor.SetText("int");
    editor.SelectAll();
    CHARFORMAT cf;
    // The mask limits the change to protection, leaving the other attributes of the text alone.
    cf.dwMask = CFM_PROTECTED;
    cf.dwEffects = CFE_PROTECTED;
    editor.SetCharFormat(SCF_SELECTION, cf);
    editor.SetSel(0, 0);
    ASSERT_TRUE(ApplyColorFmt(Format(), editor));
    editor.SelectAll();
    EXPECT_EQ(editor.GetCharFormat(SCF_SELECTION).dwEffects & CFE_PROTECTED, 0u);
}

} // namespace

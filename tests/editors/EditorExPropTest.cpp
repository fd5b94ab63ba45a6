// The editor properties' XML: what GetXML writes, what LoadFromXML reads back and what it leaves.
#include "editors/EditorExProp.h"
#include "myVCL/XMLTools.h"
#include "myVCL/skParser.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace orrelin;
using namespace win::literals;

// The properties' XML inside an item element, parsed as the definitions file is.
struct Parsed {
    // Owns the whole tree. Item() returns a reference into it, so that reference is valid only as
    // long as this Parsed lives.
    std::unique_ptr<TDomDocument> document;
    const TDomNode& Item() const { return *document->GetDocumentElement(); }
};

// The properties are written as two elements side by side, EditorProp and EditorExProp. A document
// has a single root, so they are wrapped in an item element, which is also the node LoadFromXML is
// given.
Parsed Parse(const std::string& inner)
{
    TXMLParser parser;
    parser.LoadFromString("<item>\r\n" + inner + "</item>\r\n");
    return Parsed{parser.CreateDocument()};
}

// Reads into a fresh object, so a value the XML doesn't give shows either the type's default or
// what the reader puts in its place. The tests below depend on that difference.
T_EditorExProp ReadBack(const std::string& inner)
{
    // A named variable, because the document has to stay alive until LoadFromXML has finished with
    // its node.
    const Parsed parsed = Parse(inner);
    T_EditorExProp prop;
    prop.LoadFromXML(parsed.Item());
    return prop;
}

TEST(EditorExProp, DefaultsAreWrittenLineByLine)
{
    const T_EditorExProp prop;
    vcl::TStringList lines;
    lines.SetText(prop.GetXML());
    // Fatal on purpose: the loop below reads 31 entries, 19 lines of EditorProp and 12 of
    // EditorExProp, and must not run past a shorter list.
    ASSERT_EQ(lines.Count(), 31);
    // The list holds lines without their ends, so the closing CR LF can only be checked on the
    // whole string.
    EXPECT_TRUE(prop.GetXML().ends_with("</EditorExProp>\r\n"));
    // Compared character by character, so attribute order, the letter case of names and even the
    // blank in the ExMarks element count. A change in the writer's layout has to be made here too.
    const std::string expected[] = {
        "<EditorProp ver=\"1.0\" AutoWrap=\"0\" color=\"clWindow\" scrollbars=\"3\" wordwrap=\"1\">",
        "<Caret autoindent=\"0\" backspaceunindent=\"0\" freecaret=\"0\" nextline=\"1\" prevspaceindent=\"0\" "
        "rowselect=\"0\" selmove=\"0\" softtab=\"0\" style=\"0\" tabindent=\"1\" tabspacecount=\"8\" />",
        "<Font name=\"ＭＳ ゴシック\" size=\"9\" color=\"clWindowText\" style=\"\" />"_sj,
        "<Leftbar bkcolor=\"clWindow\" color=\"clGreen\" shownumber=\"1\" shownumbermode=\"1\" visible=\"1\" />",
        "<Margin character=\"0\" left=\"2\" line=\"0\" top=\"2\" />",
        "<Marks>",
        "<Eof color=\"clSilver\" visible=\"1\" />",
        "<Ret color=\"clSilver\" visible=\"1\" />",
        "<Wrap color=\"clSilver\" visible=\"1\" />",
        "<Underline color=\"clRed\" visible=\"1\" />",
        "</Marks>",
        "<Ruler bkcolor=\"clWindow\" color=\"clWindowText\" gaugerange=\"10\" markcolor=\"clBlue\" visible=\"0\" />",
        "<View>",
        "<Colors>",
        "<Select bkcolor=\"clHighlight\" color=\"clHighlightText\" style=\"\" />",
        "</Colors>",
        "</View>",
        "<WrapOption followretmark=\"1\" followpunctuation=\"1\" followstr=\"" + XmlEscape(prop.WrapOption.FollowStr) +
            "\" leading=\"0\" leadstr=\"" + XmlEscape(prop.WrapOption.LeadStr) + "\" punctuationstr=\"" +
            XmlEscape(prop.WrapOption.PunctuationStr) + "\" wordbreak=\"1\" wrapbyte=\"80\" />",
        "</EditorProp>",
        "<EditorExProp visiblemode=\"0\" wheelcount=\"1\">",
        "<ExColors>",
        "<RowMark bkcolor=\"clGreen\" color=\"clWindow\" />",
        "</ExColors>",
        "<ExMarks >",
        "<DBSpaceMark color=\"clSilver\" visible=\"1\" />",
        "<SpaceMark color=\"clSilver\" visible=\"0\" />",
        "<TabMark color=\"clSilver\" visible=\"1\" />",
        "<WrapLine color=\"clSilver\" visible=\"1\" />",
        "</ExMarks>",
        "<SaveOptions trimright=\"0\" backup=\"0\" />",
        "</EditorExProp>",
    };
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

TEST(EditorExProp, WhatIsWrittenIsReadBack)
{
    T_EditorExProp prop;
    prop.AutoWrap = true;
    prop.Color = 0x123456;
    prop.ScrollBars = ted::TScrollStyle::ssVertical;
    prop.WordWrap = false;
    prop.Caret.AutoIndent = true;
    prop.Caret.NextLine = false;
    prop.Caret.SoftTab = true;
    prop.Caret.Style = ted::TCaretStyle::csBrief;
    prop.Caret.TabSpaceCount = 4;
    // Has a double-byte name together with the characters XML must escape: ampersand, less-than
    // and quote. An escape missing on either side would break the way back.
    prop.Font.Name = "名前 & <\"quoted\">"_sj;
    prop.Font.Size = 12;
    prop.Font.Color = vcl::clNavy;
    prop.Font.Style = {vcl::TFontStyle::fsBold, vcl::TFontStyle::fsStrikeOut};
    prop.Leftbar.BkColor = vcl::clYellow;
    prop.Leftbar.ShowNumberMode = ted::TNumberMode::nmRow;
    prop.Leftbar.Visible = false;
    prop.Margin = {1, 3, 4, 5};
    prop.Marks.EofMark = {vcl::clRed, false};
    prop.Marks.Underline = {vcl::clBlue, false};
    prop.Ruler = {vcl::clBlack, vcl::clWhite, false, 5, vcl::clLime, true};
    prop.View.Colors.Select.BkColor = vcl::clAqua;
    prop.View.Colors.Select.Color = vcl::clPurple;
    prop.WrapOption.FollowStr = "」&\""_sj;
    prop.WrapOption.LeadStr = "<「"_sj;
    // An attribute that is present but empty must come back as an empty string and not as a
    // default.
    prop.WrapOption.PunctuationStr = "";
    prop.WrapOption.Leading = true;
    prop.WrapOption.WordBreak = false;
    prop.WrapOption.WrapByte = 72;
    prop.VisibleMode = T_eVisibleMode::eVM_FORCE;
    prop.WheelCount = 3;
    prop.ExColors.RowMark = {vcl::clMaroon, vcl::clWhite, {}};
    prop.ExMarks.SpaceMark = {vcl::clTeal, true};
    prop.ExMarks.WrapLine = {vcl::clGray, false};
    prop.SaveOptions = {T_eSaveOption::eSO_BACKUP};

    const T_EditorExProp back = ReadBack(prop.GetXML());
    // Compared as objects and again as XML: a written field that the comparison operator didn't
    // cover would still show up in the second check.
    EXPECT_EQ(back, prop);
    EXPECT_EQ(back.XML(), prop.XML());
}

TEST(EditorExProp, SomeWrittenValuesAreNotRead)
{
    T_EditorExProp prop;
    // The default is on. Off is written, but since the reader passes over it, the object read back
    // still has it on.
    prop.Leftbar.ShowNumber = false;
    prop.View.Colors.Select.Style = {vcl::TFontStyle::fsItalic};
    prop.ExColors.RowMark.Style = {vcl::TFontStyle::fsBold};
    const std::string xml = prop.GetXML();

    T_EditorExProp back;
    // Set beforehand to tell two cases apart. Had the reader left the style alone, Underline would
    // still be there afterwards, so the empty set found below proves that it was overwritten.
    back.ExColors.RowMark.Style = {vcl::TFontStyle::fsUnderline};
    back.LoadFromXML(Parse(xml).Item());
    EXPECT_TRUE(back.Leftbar.ShowNumber);             // shownumber is written, not read
    EXPECT_TRUE(back.View.Colors.Select.Style.Empty());  // so is the Select style
    EXPECT_TRUE(back.ExColors.RowMark.Style.Empty());  // never written: read as empty
}

TEST(EditorExProp, MissingAndMalformedValues)
{
    // Mixes missing attributes, values that aren't numbers and a name in capitals. An element that
    // is there but lacks an attribute doesn't fall back on the type's defaults, as the checks
    // show.
    const T_EditorExProp prop = ReadBack(
        "<EditorProp color=\"clWindow\">\r\n"
        "<Caret TABSPACECOUNT=\"4\" softtab=\"0\" style=\"x\" />\r\n"
        "<WrapOption wrapbyte=\"abc\" />\r\n"
        "<Margin />\r\n"
        "</EditorProp>\r\n");
    EXPECT_FALSE(prop.AutoWrap);  // only "1" turns it on
    // A missing number reads as 0, here no scroll bars, although a new object has both.
    EXPECT_EQ(prop.ScrollBars, ted::TScrollStyle::ssNone);
    EXPECT_TRUE(prop.WordWrap);   // a missing flag is on
    EXPECT_EQ(prop.Caret.TabSpaceCount, 4);  // names ignore case
    EXPECT_FALSE(prop.Caret.SoftTab);
    // Off in a new object, but a flag that is missing from an element that is present reads as on.
    EXPECT_TRUE(prop.Caret.AutoIndent);
    // Text that isn't a number gives the first caret style here, while for the wrap width below it
    // gives 80.
    EXPECT_EQ(prop.Caret.Style, ted::TCaretStyle::csDefault);
    EXPECT_EQ(prop.WrapOption.WrapByte, 80);
    // A new object has margins of 2. The empty Margin element brings them to 0.
    EXPECT_EQ(prop.Margin.Left, 0);
    EXPECT_EQ(prop.Margin.Top, 0);
    EXPECT_EQ(prop.WheelCount, 1);
}

TEST(EditorExProp, WithoutEditorExPropTheDefaultsComeBack)
{
    T_EditorExProp prop;
    prop.VisibleMode = T_eVisibleMode::eVM_CENTER;
    prop.WheelCount = 5;
    prop.SaveOptions = {T_eSaveOption::eSO_TRIMRIGHT};
    // EditorProp is there and EditorExProp isn't. The visible mode and the wheel count go back to
    // their defaults, but the save options keep what they held before, so loading into a used
    // object isn't the same as loading into a new one.
    prop.LoadFromXML(Parse("<EditorProp color=\"clWindow\"></EditorProp>\r\n").Item());
    EXPECT_EQ(prop.VisibleMode, T_eVisibleMode::eVM_NORMAL);
    EXPECT_EQ(prop.WheelCount, 1);
    EXPECT_TRUE(prop.SaveOptions.Contains(T_eSaveOption::eSO_TRIMRIGHT));

    // The opposite case: with no EditorProp the reader stops before it touches anything, so even
    // the wheel count, which was reset above, stays at 5.
    T_EditorExProp untouched;
    untouched.WheelCount = 5;
    untouched.LoadFromXML(Parse("<Other />\r\n").Item());
    EXPECT_EQ(untouched.WheelCount, 5);  // no EditorProp: nothing is read
}

TEST(EditorExProp, SaveOptionsFlagsAreOnUnlessZero)
{
    const T_EditorExProp prop = ReadBack(
        "<EditorProp color=\"clWindow\"></EditorProp>\r\n"
        "<EditorExProp><SaveOptions backup=\"0\" /></EditorExProp>\r\n");
    // Not named in the XML, and off in a new object, so the reader itself turned it on.
    EXPECT_TRUE(prop.SaveOptions.Contains(T_eSaveOption::eSO_TRIMRIGHT));
    EXPECT_FALSE(prop.SaveOptions.Contains(T_eSaveOption::eSO_BACKUP));
}

TEST(EditorExProp, AColourThatCannotBeReadRaisesAndKeepsWhatWasRead)
{
    T_EditorExProp prop;
    const Parsed parsed = Parse("<EditorProp AutoWrap=\"1\" color=\"bluish\"></EditorProp>\r\n");
    // The load isn't all or nothing. AutoWrap is read before the colour and stays set after the
    // exception, while Color keeps its old value, so whoever catches this holds a half-loaded
    // object.
    EXPECT_THROW(prop.LoadFromXML(parsed.Item()), vcl::EConvertError);
    EXPECT_TRUE(prop.AutoWrap);
    EXPECT_EQ(prop.Color, vcl::clWindow);
}

TEST(EditorExProp, ExMarksByIndex)
{
    // The index follows the order in which the marks are written to the XML: 0 is the double-byte
    // space mark and 3 the wrap line. ExMarkAt returns a reference, so writing through it changes
    // marks itself.
    T_EditorExMarks marks;
    ExMarkAt(marks, 3).Color = vcl::clRed;
    ExMarkAt(marks, 0).Visible = false;
    EXPECT_EQ(marks.WrapLine.Color, vcl::clRed);
    EXPECT_FALSE(marks.DBSpaceMark.Visible);
}

} // namespace

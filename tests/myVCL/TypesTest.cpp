/*
 * Checks the records that carry font, export, search and view settings: which values a new one
 * starts with, how wide some option sets are in memory, and which fields AssignTo passes on. The
 * font class is the common base, so AssignTo is tried with a plain font record, with an object of
 * the same class and with a sibling class. What arrives depends on the target: a sibling receives
 * the font part, the source's own class receives more, and a few fields stay behind even then.
 */
#include "myVCL/Types.h"

#include <gtest/gtest.h>

using namespace orrelin;

namespace {

// A view-settings class adds fields of its own; the font part must leave them alone.
class ViewFont : public T_FontData {
public:
    int Extra = 0;
};

} // namespace

TEST(T_FontData, DefaultsAreTheViewFont)
{
    const T_FontData font;
    EXPECT_EQ(font.FontCharset, 128);
    EXPECT_EQ(font.FontName, "MS UI Gothic");
    EXPECT_EQ(font.FontSize, 9);
}

TEST(T_FontData, AssignToCopiesCharsetNameAndSizeOnly)
{
    ViewFont source;
    source.FontCharset = 0;
    source.FontName = "Arial";
    source.FontSize = 14;
    source.Extra = 1;
    ViewFont dest;
    dest.Extra = 2;

    // Extra differs on the two sides (1 and 2), so a copy of the whole object would show up as 1
    // in dest.
    source.AssignTo(dest);

    EXPECT_EQ(dest.FontCharset, 0);
    EXPECT_EQ(dest.FontName, "Arial");
    EXPECT_EQ(dest.FontSize, 14);
    EXPECT_EQ(dest.Extra, 2);

    T_FontData plain;
    source.AssignTo(plain);
    EXPECT_EQ(plain.FontName, "Arial");
}

TEST(SharedRecords, DefaultsAreThoseOfAFreshStore)
{
    // "ＭＳ ゴシック" as code page 932 bytes.
    const std::string msGothic = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
    const R_FontData fontBox;
    EXPECT_EQ(fontBox.Charset, 128);
    EXPECT_EQ(fontBox.FontName, msGothic);
    // FontSize is text in this record, while T_FontData holds the number 9.
    EXPECT_EQ(fontBox.FontSize, "9");

    const R_Export exportData;
    EXPECT_EQ(exportData.NestMark, ".");
    EXPECT_EQ(exportData.NodeType, TNodeType::eNODE_AUTO);
    EXPECT_EQ(exportData.NodeFont.Charset, 128);
    EXPECT_EQ(exportData.NodeFont.FontColor, vcl::clWindowText);
    EXPECT_EQ(exportData.NodeFont.FontName, "MS UI Gothic");
    EXPECT_EQ(exportData.NodeFont.FontSize, "9");
    EXPECT_TRUE(exportData.NodeFont.FontStyles.Empty());

    const R_FindPageData findPage;
    EXPECT_TRUE(findPage.ProgressLimit);
    EXPECT_FALSE(findPage.ProgressComplete);
    EXPECT_TRUE(findPage.FindOptions.Empty());
}

TEST(SharedRecords, OptionSetsHaveTheirStoredWidths)
{
    // The operand of sizeof is not evaluated, so these temporaries are never built; only the
    // declared type of the member counts.
    EXPECT_EQ(sizeof(R_FindData{}.FindOptions), 2u);
    EXPECT_EQ(sizeof(R_ReplaceData{}.ReplaceOptsEx), 1u);
    EXPECT_EQ(sizeof(R_FontDataEx{}.FontStyles), 1u);
    EXPECT_EQ(sizeof(TSysOptions), 8u);
}

TEST(ViewSettings, DefaultsWhenCreated)
{
    const T_RichInit rich;
    EXPECT_EQ(rich.FontName, MsGothicFontName());
    EXPECT_EQ(rich.TabSize, 0);
    EXPECT_FALSE(rich.CaretPosTab);
    EXPECT_EQ(rich.ImeColors[1], (R_ImeColor{vcl::clSilver, vcl::clBlack}));
    EXPECT_EQ(rich.ImeColors[3], (R_ImeColor{vcl::clAqua, vcl::clBlack}));
    EXPECT_EQ(rich.EditMarks[0], R_EditMark{});

    const T_TreeInit tree;
    EXPECT_EQ(tree.FontName, "MS UI Gothic");
    EXPECT_EQ(tree.IconSize, 14);
    EXPECT_TRUE(tree.IconVisible);
    EXPECT_EQ(tree.InsertMarkColor, vcl::clNavy);
    EXPECT_EQ(tree.Width, 130);
}

TEST(ViewSettings, AssignToCopiesOwnFieldsOnlyToItsOwnClass)
{
    T_ListInit list;
    list.FontSize = 12;
    list.ColumnText = "x";
    list.Height = 80;
    T_FontData plain;
    list.AssignTo(plain);
    EXPECT_EQ(plain.FontSize, 12);
    T_ListInit otherList;
    list.AssignTo(otherList);
    EXPECT_EQ(otherList.ColumnText, "x");
    EXPECT_EQ(otherList.Height, 80);
    T_TreeInit tree;
    // T_TreeInit is a sibling of T_ListInit, so only the font part crosses over: FontSize becomes
    // 12 and Width keeps its default of 130.
    list.AssignTo(tree);
    EXPECT_EQ(tree.FontSize, 12);
    EXPECT_EQ(tree.Width, 130);

    T_RichInit rich;
    rich.TabSize = 4;
    rich.BorderWidth = {1, 2, 3, 4};
    rich.CaretPosTab = true;
    rich.EditMarks[2] = {vcl::clRed, true};
    T_RichInit otherRich;
    // BorderWidth and CaretPosTab are not carried over even between two T_RichInit objects. The
    // border is filled with 9s first, so that a copy (1, 2, 3, 4) and a reset to the default would
    // both be noticed.
    otherRich.BorderWidth = {9, 9, 9, 9};
    rich.AssignTo(otherRich);
    EXPECT_EQ(otherRich.TabSize, 4);
    EXPECT_EQ(otherRich.EditMarks[2], (R_EditMark{vcl::clRed, true}));
    EXPECT_EQ(otherRich.BorderWidth, (vcl::TRect{9, 9, 9, 9}));
    EXPECT_FALSE(otherRich.CaretPosTab);

    T_TreeInit source;
    source.AlignTop = true;
    source.InactiveBkColor = vcl::clRed;
    source.FontName = "Arial";
    T_TreeInit dest;
    source.AssignTo(dest);
    EXPECT_TRUE(dest.AlignTop);
    EXPECT_EQ(dest.InactiveBkColor, vcl::clRed);
    EXPECT_EQ(dest.FontName, "Arial");
}

// The node tree's view settings applied to a tree.
#include "storage/ui/TreeInitApply.h"

#include "platform/vcl/FontFaces.h"
#include "platform/win/Codepage932.h"
#include "storage/ui/TreeViewEx.h"

#include <gtest/gtest.h>

namespace {

using namespace orrelin;
using namespace win::literals;

T_TreeInit Settings()
{
    T_TreeInit settings;
    settings.FontName = "ＭＳ Ｐゴシック"_sj;
    settings.FontSize = 13;
    settings.InactiveBkColor = vcl::clYellow;
    settings.InsertMarkColor = vcl::clRed;
    return settings;
}

TEST(TreeInitApply, ANodeTreeTakesFontAndSelectionAndInsertMarkColours)
{
    T_TreeViewEx tree;
    tree.Items().AddChild(nullptr, "root");
    ApplyToTree(Settings(), tree);
    // The face the settings name, shown in the face installed for it.
    EXPECT_EQ(tree.font().family(), vcl::ResolveFontFamily(QStringLiteral("ＭＳ Ｐゴシック")));
    EXPECT_EQ(tree.font().pointSize(), 13);
    EXPECT_EQ(tree.InactiveSelectionColor, vcl::clYellow);
    EXPECT_EQ(tree.InsertMarkColor(), vcl::clRed);
    EXPECT_EQ(tree.UpdateCount(), 0);
    EXPECT_EQ(tree.Items().Count(), 1);
}

TEST(TreeInitApply, OtherTreesOrPlainFontsTakeOnlyTheFont)
{
    vcl::TTreeView plain;
    const vcl::TColor insertMark = plain.InsertMarkColor();
    ApplyToTree(Settings(), plain);
    EXPECT_EQ(plain.font().pointSize(), 13);
    EXPECT_EQ(plain.InsertMarkColor(), insertMark);

    T_TreeViewEx tree;
    T_FontData font;
    font.FontSize = 0;  // no size: the tree keeps its own
    const int size = tree.font().pointSize();
    ApplyToTree(font, tree);
    EXPECT_EQ(tree.font().family(), vcl::ResolveFontFamily(QStringLiteral("MS UI Gothic")));
    EXPECT_EQ(tree.font().pointSize(), size);
    EXPECT_EQ(tree.InactiveSelectionColor, vcl::clBtnFace);
}

} // namespace

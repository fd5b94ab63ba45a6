#include "storage/TreeNode.h"

#include "platform/vcl/DateTime.h"
#include "platform/win/Clock.h"
#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

using namespace orrelin;
using namespace win::literals;

namespace {

struct Notebook {
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    Notebook() { nodes.SetNodeFactory(T_TreeNode::Factory(defaults)); }
    T_TreeNode* Add(vcl::TTreeNode* parent, const std::string& title)
    {
        return static_cast<T_TreeNode*>(nodes.AddChild(parent, title));
    }
};

} // namespace

TEST(TreeNode, NewNodesTakeTheTreeDefaults)
{
    Notebook book;
    book.defaults = {".txt", 2, T_TreeNode::kDocTxt};
    T_TreeNode* n = book.Add(nullptr, "n");
    EXPECT_EQ(n->ImageIndex(), 14);
    EXPECT_EQ(n->SelectedIndex(), 14);
    EXPECT_EQ(n->IconNumber(), 2);
    EXPECT_EQ(n->DocType, T_TreeNode::kDocTxt);
    EXPECT_EQ(n->Ext, ".txt");
    EXPECT_EQ(n->EditColor, vcl::clWindow);
    EXPECT_EQ(n->FontColor, vcl::clWindowText);
    EXPECT_EQ(n->NodeDate.Dates[R_NodeDate::kDue], "");

    book.defaults = {};
    EXPECT_EQ(book.Add(nullptr, "rtf")->ImageIndex(), 2);
}

TEST(TreeNode, NewNodesAreDatedTodayEvenJustAfterMidnight)
{
    win::TFakeClock clock(QDateTime(QDate(2026, 4, 1), QTime(23, 59, 59, 900), Qt::LocalTime));
    Notebook book;
    T_TreeNode* before = book.Add(nullptr, "before");
    EXPECT_EQ(before->NodeDate.Dates[R_NodeDate::kCreated], "2026/04/01");
    EXPECT_EQ(before->NodeDate.Dates[R_NodeDate::kUpdated], "2026/04/01");
    clock.Advance(100);
    T_TreeNode* after = book.Add(nullptr, "after");
    EXPECT_EQ(after->NodeDate.Dates[R_NodeDate::kCreated], "2026/04/02");
    EXPECT_EQ(after->NodeDate.Dates[R_NodeDate::kUpdated], "2026/04/02");
}

TEST(TreeNode, MarkShowsItsOverlay)
{
    Notebook book;
    T_TreeNode* n = book.Add(nullptr, "n");
    const struct { uint8_t mark; int overlay; } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, -1}, {0, -1}};
    for (const auto& c : cases) {
        n->SetMark(c.mark);
        EXPECT_EQ(n->Mark, c.mark);
        EXPECT_EQ(n->OverlayIndex(), c.overlay) << int(c.mark);
    }
}

TEST(TreeNode, AttachmentsStayOrderedByName)
{
    Notebook book;
    T_TreeNode* n = book.Add(nullptr, "n");
    n->AddAttachment("b.txt", 1);
    n->AddAttachment("A.txt", 2);
    n->AddAttachment("c.txt", 3 | R_Attach::kInWorkFile);
    auto names = [&] {
        std::string s;
        for (const auto& a : n->Attachments)
            s += a.FileName + ";";
        return s;
    };
    EXPECT_EQ(names(), "A.txt;b.txt;c.txt;");

    EXPECT_THROW(n->DeleteAttachment(3), std::out_of_range);  // the state bits belong to the number
    n->DeleteAttachment(3 | R_Attach::kInWorkFile);
    n->RenameAttachment(0, "z.txt");
    EXPECT_EQ(names(), "b.txt;z.txt;");

    T_TreeNode* other = book.Add(nullptr, "o");
    other->AddAttachment("a.txt", 7);
    n->MoveAttachmentsFrom(*other);
    EXPECT_TRUE(other->Attachments.empty());
    EXPECT_EQ(names(), "a.txt;b.txt;z.txt;");
    EXPECT_EQ(n->Attachments[0].Number, 7);
}

TEST(TreeNode, TitleFromText)
{
    Notebook book;
    T_TreeNode* root = book.Add(nullptr, "ルート"_sj);
    T_TreeNode* n = book.Add(root, "old");
    const std::string longLine(200, 'x');
    const std::string kanjiAt128 = std::string(127, 'a') + "漢字"_sj + "\r\nrest";
    const struct { std::string text; std::string title; bool changed; } cases[] = {
        {"First line  \r\nsecond", "First line", true},
        {"a\tb\r\n", "a b", true},
        {longLine + "\r\n", std::string(128, 'x'), true},
        {kanjiAt128, std::string(127, 'a'), true},
        {longLine, longLine, true},  // no line break: the whole text
        {"  \r\nnext", "old", false},
        {"old", "old", false},
    };
    for (const auto& c : cases) {
        n->SetText("old");
        EXPECT_EQ(n->TitleFromText(c.text), c.changed) << c.text;
        EXPECT_EQ(n->Text(), c.title);
    }

    n->DocType = T_TreeNode::kDocRtf;
    n->Body = "{\\rtf1{\\fonttbl{\\f0 x;}}\\pard From RTF\\par more}";
    EXPECT_TRUE(n->TitleFromText());
    EXPECT_EQ(n->Text(), "From RTF");
    n->Body = "";
    EXPECT_FALSE(n->TitleFromText());
    EXPECT_FALSE(root->TitleFromText("new root title"));
    EXPECT_EQ(root->Text(), "ルート"_sj);
}

TEST(TreeNode, ParentPath)
{
    Notebook book;
    T_TreeNode* root = book.Add(nullptr, "ルート"_sj);
    T_TreeNode* x = book.Add(root, " x");
    T_TreeNode* y = book.Add(x, "y ");
    T_TreeNode* z = book.Add(y, "z");
    EXPECT_EQ(z->GetParentPath(0), "x\\y");
    EXPECT_EQ(z->GetParentPath('/'), "x/y");
    EXPECT_EQ(y->GetParentPath('/'), "x");
    EXPECT_EQ(x->GetParentPath('/'), "");
    EXPECT_EQ(root->GetParentPath('/'), "/");
    EXPECT_EQ(root->GetParentPath(0), "\\");
}

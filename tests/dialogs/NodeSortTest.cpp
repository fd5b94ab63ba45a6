// Sorting the children of a node as the node sort dialog's option byte says: the comparisons,
// the icon order of appearance, reverse and recursive sorts, on small trees.

#include "dialogs/NodeSort.h"

#include "storage/TreeNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrelin;

namespace {

struct Tree {
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root;
    Tree()
    {
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = Add(nullptr, "root", 0);
    }
    T_TreeNode* Add(T_TreeNode* parent, const std::string& title, int image, vcl::TColor color = vcl::clWindowText)
    {
        auto* node = static_cast<T_TreeNode*>(nodes.AddChild(parent, title));
        node->SetImageIndex(image);
        node->FontColor = color;
        return node;
    }
};

// The children's titles in order.
std::string Titles(const vcl::TTreeNode& node)
{
    std::string s;
    for (int i = 0; i < node.Count(); ++i)
        s += (i ? " " : "") + node.Item(i)->Text();
    return s;
}

} // namespace

TEST(NodeSort, ChildrenSortAsTheOptionByteSays)
{
    struct Child {
        const char* title;
        int image;
        vcl::TColor color;
    };
    // Icons 5, 2, 5, 0 (b's is a plain-text icon, 12 higher, that sorts with its twin 2).
    const std::vector<Child> children = {
        {"d", 5, 0x000000FF}, {"B", 14, 0x00000000}, {"a", 5, static_cast<vcl::TColor>(0x7FFFFFFF)},
        {"c", 0, static_cast<vcl::TColor>(0xFF000008)},
    };
    const struct {
        const char* name;
        uint8_t flags;
        const char* order;
    } cases[] = {
        {"titles ignoring case", 0, "a B c d"},
        {"titles descending", kNodeSortReverse, "d c B a"},
        {"icons", kNodeSortIconOnly, "c B d a"},
        {"icons in order of appearance", kNodeSortIconOnly | kNodeSortIconFix, "d a B c"},
        {"icons then titles", kNodeSortIconText, "c B a d"},
        {"icons of appearance then titles", kNodeSortIconText | kNodeSortIconFix, "a d B c"},
        // A signed colour far below another still sorts first: the difference of the two would
        // not fit in 32 bits.
        {"text colour", kNodeSortTextColor, "c B d a"},
        {"text colour reversed", kNodeSortTextColor | kNodeSortReverse, "a d B c"},
        {"colour wins over icons", kNodeSortTextColor | kNodeSortIconOnly, "c B d a"},
    };
    for (const auto& c : cases) {
        Tree tree;
        for (const Child& child : children)
            tree.Add(tree.root, child.title, child.image, child.color);
        SortNodeChildren(*tree.root, c.flags);
        EXPECT_EQ(Titles(*tree.root), c.order) << c.name;
    }
}

TEST(NodeSort, EqualTitlesStayInTheirOrderEitherWay)
{
    for (const uint8_t flags : {uint8_t{0}, uint8_t{kNodeSortReverse}}) {
        Tree tree;
        tree.Add(tree.root, "x", 1)->FontColor = 1;
        tree.Add(tree.root, "X", 2)->FontColor = 2;
        tree.Add(tree.root, "x", 3)->FontColor = 3;
        SortNodeChildren(*tree.root, flags);
        std::vector<vcl::TColor> colors;
        for (int i = 0; i < tree.root->Count(); ++i)
            colors.push_back(static_cast<T_TreeNode*>(tree.root->Item(i))->FontColor);
        EXPECT_EQ(colors, (std::vector<vcl::TColor>{1, 2, 3})) << int(flags);
    }
}

TEST(NodeSort, IconOrderOfAppearanceComesFromTheDirectChildren)
{
    Tree tree;
    tree.Add(tree.root, "p", 7);
    T_TreeNode* q = tree.Add(tree.root, "q", 3);
    const std::array<int, 12> order = NodeSortIconOrder(*tree.root, true);
    EXPECT_EQ(order[7], 0);
    EXPECT_EQ(order[3], 1);
    EXPECT_EQ(order[0], 12);
    EXPECT_EQ(order[11], 23);
    EXPECT_EQ(NodeSortIconOrder(*tree.root, false)[7], 7);

    // Below q, icons 3 and 7 sort by the top node's order (7 first), not by q's own (3 first).
    tree.Add(q, "q1", 3);
    tree.Add(q, "q2", 7);
    SortNodeChildren(*tree.root, kNodeSortIconOnly | kNodeSortIconFix | kNodeSortRecurse);
    EXPECT_EQ(Titles(*tree.root), "p q");
    EXPECT_EQ(Titles(*q), "q2 q1");
    // Without recursion the level below keeps its order.
    Tree flat;
    T_TreeNode* r = flat.Add(flat.root, "r", 0);
    flat.Add(r, "z", 0);
    flat.Add(r, "y", 0);
    SortNodeChildren(*flat.root, 0);
    EXPECT_EQ(Titles(*r), "z y");
    SortNodeChildren(*flat.root, kNodeSortRecurse);
    EXPECT_EQ(Titles(*r), "y z");
}

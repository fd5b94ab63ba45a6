#include "platform/vcl/TreeNodes.h"

#include <gtest/gtest.h>

namespace {

// a( b( c ) d ) e
struct Tree {
    vcl::TTreeNodes nodes;
    vcl::TTreeNode* a = nodes.AddChild(nullptr, "a");
    vcl::TTreeNode* b = nodes.AddChild(a, "b");
    vcl::TTreeNode* c = nodes.AddChild(b, "c");
    vcl::TTreeNode* d = nodes.AddChild(a, "d");
    vcl::TTreeNode* e = nodes.AddChild(nullptr, "e");
};

std::string PreOrder(const vcl::TTreeNodes& nodes)
{
    std::string s;
    for (auto* n = nodes.GetFirstNode(); n; n = n->GetNext())
        s += n->Text;
    return s;
}

} // namespace

TEST(TreeNodes, PreOrderIndexesAndLevels)
{
    Tree t;
    EXPECT_EQ(PreOrder(t.nodes), "abcde");
    EXPECT_EQ(t.nodes.Count(), 5);
    const vcl::TTreeNode* order[] = {t.a, t.b, t.c, t.d, t.e};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t.nodes.Item(i), order[i]);
        EXPECT_EQ(order[i]->AbsoluteIndex(), i);
    }
    EXPECT_EQ(t.nodes.Item(5), nullptr);
    EXPECT_EQ(t.nodes.Item(-1), nullptr);
    EXPECT_EQ(t.c->Level(), 2);
    EXPECT_EQ(t.d->Index(), 1);
    EXPECT_EQ(t.b->GetNextSibling(), t.d);
    EXPECT_EQ(t.d->GetPrevSibling(), t.b);
    EXPECT_EQ(t.e->GetNextSibling(), nullptr);
}

TEST(TreeNodes, InsertAndDeleteKeepTheOrder)
{
    Tree t;
    t.nodes.AddChildFirst(t.a, "0");
    t.nodes.Insert(t.e, "x");
    t.nodes.Add(t.c, "y");
    EXPECT_EQ(PreOrder(t.nodes), "a0bcydxe");
    t.b->Delete();
    EXPECT_EQ(PreOrder(t.nodes), "a0dxe");
    t.a->DeleteChildren();
    EXPECT_FALSE(t.a->HasChildren());
    t.nodes.Clear();
    EXPECT_EQ(t.nodes.Count(), 0);
}

TEST(TreeNodes, FactoryMakesTheNodes)
{
    struct Tagged : vcl::TTreeNode {
        using vcl::TTreeNode::TTreeNode;
        int tag = 7;
    };
    vcl::TTreeNodes nodes;
    nodes.SetNodeFactory([](vcl::TTreeNodes* owner) { return std::make_unique<Tagged>(owner); });
    auto* n = dynamic_cast<Tagged*>(nodes.AddChild(nullptr, "n"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->tag, 7);
    EXPECT_EQ(n->Owner(), &nodes);
}

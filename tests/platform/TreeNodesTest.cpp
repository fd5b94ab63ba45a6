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
        s += n->Text();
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

TEST(TreeNodes, DeepAndWideTreesStayCheap)
{
    // A chain deeper than any stack could recurse through, and a level wider than a linear
    // sibling lookup could walk for every node.
    vcl::TTreeNodes nodes;
    vcl::TTreeNode* n = nodes.AddChild(nullptr, "root");
    for (int i = 0; i < 200000; ++i)
        n = nodes.AddChild(n, "");
    EXPECT_EQ(n->Level(), 200000);
    vcl::TTreeNode* wide = nodes.AddChild(nullptr, "wide");
    for (int i = 0; i < 20000; ++i)
        nodes.AddChild(wide, "");
    int count = 0;
    for (auto* m = nodes.GetFirstNode(); m; m = m->GetNext())
        ++count;
    EXPECT_EQ(count, nodes.Count());
    EXPECT_EQ(nodes.Count(), 200001 + 20001);
    EXPECT_EQ(nodes.Item(200001), wide);
    EXPECT_EQ(wide->AbsoluteIndex(), 200001);
    nodes.GetFirstNode()->Delete();
    EXPECT_EQ(nodes.Count(), 20001);
}

TEST(TreeNodes, ObserverSeesEveryChange)
{
    struct Log : vcl::TTreeNodesObserver {
        std::string events;
        void NodeInserting(vcl::TTreeNode*, int index) override { events += "i" + std::to_string(index); }
        void NodeInserted(vcl::TTreeNode* n) override { events += "I" + n->Text(); }
        void NodeRemoving(vcl::TTreeNode* n) override { events += "R" + n->Text(); }
        void NodeRemoved(vcl::TTreeNode*, int index) override { events += "r" + std::to_string(index); }
        void NodeChanged(vcl::TTreeNode* n) override { events += "C" + n->Text(); }
        void NodesCleared() override { events += "X"; }
    } log;
    vcl::TTreeNodes nodes;
    nodes.SetObserver(&log);
    vcl::TTreeNode* a = nodes.AddChild(nullptr, "a");
    vcl::TTreeNode* b = nodes.AddChildFirst(nullptr, "b");
    a->SetExpanded(true);
    a->SetExpanded(true);  // no change, no notice
    b->SetText("c");
    b->Delete();
    nodes.Clear();
    EXPECT_EQ(log.events, "i0Iai0IbCaCcRcr0X");
}

/*
 * Checks the node container vcl::TTreeNodes without a widget: order, positions, moves, taking
 * nodes from another container, sorting and the notices an observer gets. Several tests build the
 * tree a( b( c ) d ) e, change it, and compare the captions joined in pre-order, so that one
 * string shows the whole order. That string does not show nesting, so parents and levels are
 * checked beside it. The observer tests use a Log that turns each notice into a short code, which
 * makes both the order and the number of notices comparable at once.
 */
#include "platform/vcl/TreeNodes.h"

#include <gtest/gtest.h>

namespace {

// a( b( c ) d ) e
struct Tree {
    // Must stay the first member: the initialisers below run in declaration order and each calls
    // nodes.AddChild. The container owns the nodes, and the pointers only refer to them.
    vcl::TTreeNodes nodes;
    vcl::TTreeNode* a = nodes.AddChild(nullptr, "a");
    vcl::TTreeNode* b = nodes.AddChild(a, "b");
    vcl::TTreeNode* c = nodes.AddChild(b, "c");
    vcl::TTreeNode* d = nodes.AddChild(a, "d");
    vcl::TTreeNode* e = nodes.AddChild(nullptr, "e");
};

// Steps with GetNext() from the first node until null, so an empty container gives an empty
// string. Captions of one letter keep the result unambiguous.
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
    // An index just past either end gives null; it is not an error.
    EXPECT_EQ(t.nodes.Item(5), nullptr);
    EXPECT_EQ(t.nodes.Item(-1), nullptr);
    EXPECT_EQ(t.c->Level(), 2);
    // Index() counts among siblings only: d is the second child of a, so it is 1, while its
    // AbsoluteIndex() is 3.
    EXPECT_EQ(t.d->Index(), 1);
    EXPECT_EQ(t.b->GetNextSibling(), t.d);
    EXPECT_EQ(t.d->GetPrevSibling(), t.b);
    EXPECT_EQ(t.e->GetNextSibling(), nullptr);
}

TEST(TreeNodes, InsertAndDeleteKeepTheOrder)
{
    Tree t;
    // "0" becomes the first child of a, "x" goes before e on the top level, and "y" is added after
    // c among the children of b, which reads a0bcydxe.
    t.nodes.AddChildFirst(t.a, "0");
    t.nodes.Insert(t.e, "x");
    t.nodes.Add(t.c, "y");
    EXPECT_EQ(PreOrder(t.nodes), "a0bcydxe");
    // Deleting b takes its children c and y along, so three letters leave the string.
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
    // The factory hands the node over through the unique_ptr, and it must pass the owner on to the
    // constructor for Owner() to be right.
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
    // The root and its chain make 200001 nodes, wide and its children 20001. In pre-order the
    // whole chain comes first, at 0 to 200000, so wide stands at 200001.
    EXPECT_EQ(nodes.Count(), 200001 + 20001);
    EXPECT_EQ(nodes.Item(200001), wide);
    EXPECT_EQ(wide->AbsoluteIndex(), 200001);
    // Takes the whole chain down in one call. Only wide and its 20000 children remain.
    nodes.GetFirstNode()->Delete();
    EXPECT_EQ(nodes.Count(), 20001);
}

TEST(TreeNodes, ObserverSeesEveryChange)
{
    // Lower-case i and r carry the index, upper-case letters the caption. Each insertion and
    // removal is told twice, before and after it happens.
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
    // Read in pieces: i0 Ia for a, i0 Ib for b placed before it, Ca for the one real expansion, Cc
    // for the new text, Rc r0 for the deletion, and X for Clear, which sends no notice for the
    // node a it removes.
    EXPECT_EQ(log.events, "i0Iai0IbCaCcRcr0X");
}

TEST(TreeNodes, MoveToPlacesTheNodeByAttachMode)
{
    using M = vcl::TNodeAttachMode;
    struct Case {
        const char* name;
        M mode;
        char destination;  // in a( b( c ) d ) e; 0 for nullptr
        const char* order;
        char parentOfMoved;  // 0 for the top level
    };
    // Moves d each time.
    const Case cases[] = {
        {"add after the last sibling of b", M::naAdd, 'b', "abcde", 'a'},
        {"add first among the siblings of c", M::naAddFirst, 'c', "abdce", 'b'},
        {"last child of e", M::naAddChild, 'e', "abced", 'e'},
        {"first child of b", M::naAddChildFirst, 'b', "abdce", 'b'},
        {"insert before b", M::naInsert, 'b', "adbce", 'a'},
        {"insert before e", M::naInsert, 'e', "abcde", 0},
        {"insert with no destination: last top-level", M::naInsert, 0, "abced", 0},
        {"add with no destination: top level", M::naAdd, 0, "abced", 0},
        {"first top-level", M::naAddFirst, 'a', "dabce", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh tree, because a move changes the order the next row starts from.
        Tree t;
        vcl::TTreeNode* byName[] = {t.a, t.b, t.c, t.d, t.e};
        vcl::TTreeNode* destination = c.destination ? byName[c.destination - 'a'] : nullptr;
        t.d->MoveTo(destination, c.mode);
        EXPECT_EQ(PreOrder(t.nodes), c.order);
        // The order alone is not enough: "abced" is the result both when d becomes a child of e
        // and when it goes last on the top level.
        EXPECT_EQ(t.d->Parent(), c.parentOfMoved ? byName[c.parentOfMoved - 'a'] : nullptr);
        EXPECT_EQ(t.nodes.Count(), 5);
        // A move shifts the nodes between the old and the new place, so every position is checked
        // again.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(t.nodes.Item(i)->AbsoluteIndex(), i);
    }
}

TEST(TreeNodes, MoveToNeverPutsANodeIntoItself)
{
    using M = vcl::TNodeAttachMode;
    Tree t;
    // The refused moves in turn: a node under itself, under its own descendant, before its own
    // descendant, before itself, and under a node of another container. Each must leave the tree
    // as it was.
    t.a->MoveTo(t.a, M::naAddChild);
    t.a->MoveTo(t.c, M::naAddChildFirst);
    t.a->MoveTo(t.c, M::naInsert);
    t.b->MoveTo(t.b, M::naInsert);
    vcl::TTreeNodes other;
    t.b->MoveTo(other.AddChild(nullptr, "x"), M::naAddChild);
    EXPECT_EQ(PreOrder(t.nodes), "abcde");
    EXPECT_EQ(t.b->Parent(), t.a);
    t.b->MoveTo(t.b, M::naAdd);  // last among its own siblings: allowed
    EXPECT_EQ(PreOrder(t.nodes), "adbce");
}

TEST(TreeNodes, MovesKeepStateAndTellTheObserverOnce)
{
    // Removal and insertion are logged too, so a move carried out as a delete and an insert would
    // show up as R and I. The m code holds the moved node, its new parent ("-" for the top level)
    // and the index.
    struct Log : vcl::TTreeNodesObserver {
        std::string events;
        void NodeRemoving(vcl::TTreeNode* n) override { events += "R" + n->Text(); }
        void NodeInserted(vcl::TTreeNode* n) override { events += "I" + n->Text(); }
        void NodeMoving(vcl::TTreeNode* n, vcl::TTreeNode* p, int index) override
        {
            events += "m" + n->Text() + (p ? p->Text() : "-") + std::to_string(index);
        }
        void NodeMoved(vcl::TTreeNode* n) override { events += "M" + n->Text(); }
    } log;
    Tree t;
    t.b->SetExpanded(true);
    t.nodes.SetObserver(&log);
    // Without b, the children of a are just d, so the place after d is index 1: mba1 Mb. The
    // second move puts b under the childless e: mbe0 Mb.
    t.b->MoveTo(t.d, vcl::TNodeAttachMode::naAdd);  // after d, index counted without b
    t.b->MoveTo(t.e, vcl::TNodeAttachMode::naAddChild);
    EXPECT_EQ(log.events, "mba1Mbmbe0Mb");
    EXPECT_TRUE(t.b->Expanded());
    EXPECT_EQ(t.c->Parent(), t.b);
    EXPECT_EQ(t.c->Level(), 2);
}

TEST(TreeNodes, TakenNodesMoveWithTheirSubtreesAndBelongToTheTaker)
{
    // The logs are declared before the containers, so they outlive the containers that point to
    // them.
    struct Log : vcl::TTreeNodesObserver {
        std::string events;
        void NodeInserting(vcl::TTreeNode*, int index) override { events += "i" + std::to_string(index); }
        void NodeInserted(vcl::TTreeNode* n) override { events += "I" + n->Text(); }
        void NodeChanged(vcl::TTreeNode* n) override { events += "C" + n->Text(); }
        void NodesCleared() override { events += "X"; }
    } takerLog, giverLog;
    vcl::TTreeNodes taker;
    taker.AddChild(nullptr, "x");
    Tree giver;
    giver.b->SetExpanded(true);
    taker.SetObserver(&takerLog);
    giver.nodes.SetObserver(&giverLog);
    const uint64_t generation = taker.Generation();

    taker.TakeNodes(giver.nodes);

    EXPECT_EQ(PreOrder(taker), "xabcde");
    EXPECT_EQ(taker.Count(), 6);
    EXPECT_NE(taker.Generation(), generation);
    EXPECT_EQ(giver.nodes.Count(), 0);
    EXPECT_EQ(giver.nodes.GetFirstNode(), nullptr);
    EXPECT_EQ(giverLog.events, "X");
    // Only the top-level nodes are announced: a arrives at index 1 behind x, and e at 2. An
    // observer that needs b, c and d has to walk down from a.
    EXPECT_EQ(takerLog.events, "i1Iai2Ie");
    // Every node is the taker's now: its changes reach the taker's observer, and the taker's
    // order and positions hold for it.
    for (vcl::TTreeNode* n = taker.GetFirstNode(); n; n = n->GetNext())
        EXPECT_EQ(n->Owner(), &taker) << n->Text();
    // The node objects themselves change hands, so the pointers held in giver stay good and now
    // describe places in taker: x a b c puts c at 3.
    EXPECT_EQ(giver.c->Parent(), giver.b);
    EXPECT_EQ(giver.c->AbsoluteIndex(), 3);
    EXPECT_EQ(giver.e->Index(), 2);
    EXPECT_TRUE(giver.b->Expanded());
    takerLog.events.clear();
    giver.c->SetText("z");
    EXPECT_EQ(takerLog.events, "Cz");
    EXPECT_EQ(giverLog.events, "X");
    giver.d->Delete();
    EXPECT_EQ(PreOrder(taker), "xabze");
    EXPECT_EQ(taker.Count(), 5);

    taker.TakeNodes(taker);  // from itself: nothing moves
    vcl::TTreeNodes empty;
    taker.TakeNodes(empty);
    EXPECT_EQ(PreOrder(taker), "xabze");
}

TEST(TreeNodes, SortingOrdersChildrenByCaption)
{
    vcl::TTreeNodes nodes;
    vcl::TTreeNode* root = nodes.AddChild(nullptr, "r");
    // The children z and y are added in the wrong order on purpose, so that the recursive flag
    // makes a visible difference.
    for (const char* s : {"c", "A", "b", "a"}) {
        vcl::TTreeNode* n = nodes.AddChild(root, s);
        nodes.AddChild(n, "z");
        nodes.AddChild(n, "y");
    }
    root->AlphaSort(false);
    std::string top;
    for (int i = 0; i < root->Count(); ++i)
        top += root->Item(i)->Text();
    EXPECT_EQ(top.size(), 4u);
    EXPECT_EQ(top.substr(2), "bc");  // a and A in the collation's order before b
    EXPECT_EQ(root->Item(0)->Item(0)->Text(), "z");  // not recursive
    root->AlphaSort(true);
    EXPECT_EQ(root->Item(0)->Item(0)->Text(), "y");
    // Sorting changes the places, so each child's own Index() must follow.
    for (int i = 0; i < root->Count(); ++i)
        EXPECT_EQ(root->Item(i)->Index(), i);
}

TEST(TreeNodes, ObserverHearsOfNestedUpdatesOnceAndMayRefuseExpanding)
{
    struct Log : vcl::TTreeNodesObserver {
        std::string events;
        bool allowCollapse = false;
        void UpdateBegun() override { events += "<"; }
        void UpdateEnded() override { events += ">"; }
        void NodeChanged(vcl::TTreeNode* n) override { events += "C" + n->Text(); }
        bool NodeExpanding(vcl::TTreeNode* n, bool expand) override
        {
            events += (expand ? "e" : "c") + n->Text();
            return expand || allowCollapse;
        }
    } log;
    vcl::TTreeNodes nodes;
    nodes.SetObserver(&log);
    // A node that is still being made is not in the container yet: no notice for it.
    nodes.SetNodeFactory([](vcl::TTreeNodes* owner) {
        auto node = std::make_unique<vcl::TTreeNode>(owner);
        node->SetImageIndex(3);
        return node;
    });
    nodes.BeginUpdate();
    nodes.BeginUpdate();
    vcl::TTreeNode* a = nodes.AddChild(nullptr, "a");
    nodes.EndUpdate();
    a->SetExpanded(true);
    a->SetExpanded(false);  // refused
    nodes.EndUpdate();
    nodes.EndUpdate();  // unbalanced: ignored
    // Only the outermost BeginUpdate and its EndUpdate are told, as < and >. Expanding is asked
    // and then done (ea Ca); collapsing is asked and refused (ca), so no C follows it.
    EXPECT_EQ(log.events, "<eaCaca>");
    EXPECT_TRUE(a->Expanded());
    EXPECT_EQ(a->ImageIndex(), 3);
}

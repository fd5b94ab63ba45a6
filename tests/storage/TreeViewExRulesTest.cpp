#include "storage/TreeViewExRules.h"

#include "platform/win/Codepage932.h"
#include "support/ChildTitles.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using vcl::TNodeAttachMode;
using vcl::TTreeNode;

namespace {

using testsupport::Children;

// Nodes of the notebook's kind without any window.
struct Nodes {
    Nodes() { items.SetNodeFactory(T_TreeNode::Factory(defaults)); }
    T_TreeNode* Add(TTreeNode* parent, const std::string& title, int icon = 0)
    {
        auto* n = static_cast<T_TreeNode*>(items.AddChild(parent, title));
        n->SetImageIndex(icon);
        return n;
    }
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes items;
};

TEST(TreeViewExRules, FindNodeByTitleThenByPath)
{
    Nodes t;
    T_TreeNode* root = t.Add(nullptr, "ルート"_sj);
    T_TreeNode* b = t.Add(root, "b");
    T_TreeNode* c = t.Add(b, "c");
    T_TreeNode* x = t.Add(root, "x");
    T_TreeNode* xb = t.Add(x, "B");
    T_TreeNode* xc = t.Add(xb, "C");
    T_TreeNode* yb = t.Add(x, "yb");
    t.Add(yb, "c");
    T_TreeNode* kanji = t.Add(root, "表"_sj);  // second byte 0x5C, the byte of "\"
    T_TreeNode* under = t.Add(kanji, "d");

    struct Case {
        const char* name;
        std::string text;
        TTreeNode* start;
        bool byPath;
        TTreeNode* found;
    };
    const Case cases[] = {
        {"title ignoring case", "X", nullptr, false, x},
        {"title from the start, wrapping", "b", xc, false, b},
        {"title after the start first", "b", x, false, xb},
        {"no such title", "b/c", nullptr, false, nullptr},
        {"empty", "", nullptr, true, nullptr},
        {"relative path anywhere, first in tree order", "b/c", nullptr, true, c},
        {"relative path below the start first", "b/c", x, true, xc},
        {"a title that only ends in the name is no match", "b/c", yb, true, c},
        {"absolute from the root", "/ルート/b"_sj, xc, true, b},
        {"absolute names only children of the root", "/ルート/c"_sj, nullptr, true, nullptr},
        {"absolute without the root's title", "/x/B", nullptr, true, xb},
        {"backslashes", "\\ルート\\x\\B\\c"_sj, nullptr, true, xc},
        {"a trail byte 0x5C stays", "表/d"_sj, nullptr, true, under},
        {"trail byte and backslash", "ルート\\表\\d"_sj, nullptr, true, under},
    };
    for (const Case& k : cases)
        EXPECT_EQ(FindNode(t.items, k.text, k.start, k.byPath), k.found) << k.name;
}

TEST(TreeViewExRules, MovesOfASelection)
{
    struct Case {
        const char* name;
        std::function<bool(const std::vector<TTreeNode*>&, const T_NodeMover&, TTreeNode* current)> move;
        const char* selected;
        const char* order;  // children of the root afterwards, with a child list in brackets
        bool moved;
    };
    const auto down = [](const auto& l, const auto& m, TTreeNode*) { return MoveNodesDown(l, m); };
    const auto up = [](const auto& l, const auto& m, TTreeNode*) { return MoveNodesUp(l, m); };
    const auto levelDown = [](const auto& l, const auto& m, TTreeNode*) { return MoveNodesLevelDown(l, m); };
    const Case cases[] = {
        {"down", down, "ACE", "BDFACE", true},
        {"down at the end", down, "DF", "ABCDEF", false},
        {"up", up, "BDF", "BDFACE", true},
        {"up at the start", up, "ACE", "ABCDEF", false},
        {"level down", levelDown, "BC", "A[BC]DEF", true},
        {"level down at the start", levelDown, "AB", "ABCDEF", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Nodes t;
        T_TreeNode* root = t.Add(nullptr, "r");
        std::map<char, TTreeNode*> node;
        for (char ch : std::string("ABCDEF"))
            node[ch] = t.Add(root, std::string(1, ch));
        std::vector<TTreeNode*> list;
        for (char ch : std::string(k.selected))
            list.push_back(node[ch]);
        const T_NodeMover mover = [](TTreeNode* n, TTreeNode* to, TNodeAttachMode mode) { n->MoveTo(to, mode); };
        EXPECT_EQ(k.move(list, mover, list.front()), k.moved);
        std::string order;
        for (int i = 0; i < root->Count(); ++i) {
            order += root->Item(i)->Text();
            if (root->Item(i)->HasChildren())
                order += "[" + Children(root->Item(i)) + "]";
        }
        EXPECT_EQ(order, k.order);
    }
}

TEST(TreeViewExRules, LevelUpOfASelectionEndsRightAfterTheParent)
{
    for (int depth : {2, 3}) {
        for (bool parentIsLast : {false, true}) {
            SCOPED_TRACE(std::to_string(depth) + (parentIsLast ? " last" : ""));
            Nodes t;
            T_TreeNode* top = t.Add(nullptr, "r");
            T_TreeNode* holder = depth == 3 ? t.Add(top, "h") : top;
            T_TreeNode* p = t.Add(holder, "P");
            if (!parentIsLast)
                t.Add(holder, "S");
            std::vector<TTreeNode*> list{t.Add(p, "a"), t.Add(p, "b")};
            t.Add(p, "c");
            const T_NodeMover mover = [](TTreeNode* n, TTreeNode* to, TNodeAttachMode mode) { n->MoveTo(to, mode); };
            EXPECT_TRUE(MoveNodesLevelUp(list, list[0], mover));
            EXPECT_EQ(Children(holder), parentIsLast ? "Pab" : "PabS");
            EXPECT_EQ(Children(p), "c");
        }
    }
    Nodes t;
    T_TreeNode* top = t.Add(nullptr, "r");
    std::vector<TTreeNode*> list{t.Add(top, "a")};
    EXPECT_FALSE(MoveNodesLevelUp(list, list[0], [](TTreeNode*, TTreeNode*, TNodeAttachMode) { FAIL(); }));
}

TEST(TreeViewExRules, IconFilterCountsAndFlags)
{
    Nodes t;
    // r( p( m  q( m ) )  s( q( m ) ) ) with m matching (icon 5)
    T_TreeNode* r = t.Add(nullptr, "r");
    T_TreeNode* p = t.Add(r, "p");
    t.Add(p, "m", 5);
    T_TreeNode* q = t.Add(p, "q");
    t.Add(q, "m", 17);  // a plain-text node with the same icon
    T_TreeNode* s = t.Add(r, "s");
    T_TreeNode* sq = t.Add(s, "q");
    t.Add(sq, "m", 5);

    RecountIconFilter(t.items, 5, true);
    EXPECT_EQ(p->FilterCount, 1);
    EXPECT_TRUE(p->FilterFlag);
    EXPECT_EQ(IconFilterMarker(*p, 5), "(1+)");
    EXPECT_EQ(IconFilterMarker(*s, 5), "(+)");
    EXPECT_EQ(IconFilterMarker(*q, 5), "(1)");
    EXPECT_EQ(IconFilterMarker(*r, 5), "(+)");  // no match among the children: the flag only
    r->FilterFlag = false;
    EXPECT_EQ(IconFilterMarker(*r, 5), "");
    s->SetExpanded(true);
    EXPECT_EQ(IconFilterMarker(*s, 5), "");  // expanded nodes carry no marker
    EXPECT_EQ(IconFilterMarker(*p, -1), "");

    RecountIconFilter(t.items, 5, false);
    EXPECT_EQ(p->FilterCount, 0);
    EXPECT_TRUE(s->FilterFlag);
    EXPECT_EQ(IconFilterMarker(*q, 5), "(+)");

    RecountIconFilter(t.items, -1, true);
    EXPECT_EQ(p->FilterCount, 0);
    EXPECT_FALSE(p->FilterFlag);
}

TEST(TreeViewExRules, IconFilterFollowsAChangedIcon)
{
    Nodes t;
    T_TreeNode* r = t.Add(nullptr, "r");
    T_TreeNode* a = t.Add(r, "a");
    T_TreeNode* b = t.Add(a, "b");
    T_TreeNode* c = t.Add(b, "c");
    T_TreeNode* d = t.Add(c, "d");
    RecountIconFilter(t.items, 3, true);
    EXPECT_FALSE(a->FilterFlag);

    d->SetImageIndex(3);
    UpdateIconFilterAncestors(*d, 3, true);
    EXPECT_EQ(c->FilterCount, 1);
    EXPECT_FALSE(c->FilterFlag);
    EXPECT_TRUE(b->FilterFlag);
    EXPECT_TRUE(a->FilterFlag);
    EXPECT_TRUE(r->FilterFlag);

    d->SetImageIndex(4);
    UpdateIconFilterAncestors(*d, 3, true);
    EXPECT_EQ(c->FilterCount, 0);
    EXPECT_FALSE(b->FilterFlag);
    EXPECT_FALSE(r->FilterFlag);

    // A collapsing node counts from the stored values of its collapsed children.
    d->SetImageIndex(3);
    RecountIconFilter(t.items, 3, true);
    b->SetExpanded(true);
    c->SetExpanded(false);
    c->FilterCount = 0;  // stale on purpose: a collapsed node is trusted
    RecountCollapsing(*b, 3, true);
    EXPECT_FALSE(b->FilterFlag);
    c->SetExpanded(true);
    RecountCollapsing(*b, 3, true);
    EXPECT_TRUE(b->FilterFlag);
    EXPECT_EQ(b->FilterCount, 0);
}

TEST(TreeViewExRules, SelectionColours)
{
    using namespace vcl;
    const TColor tree = clWindow, inactive = clBtnFace;
    struct Case {
        const char* name;
        TColor font;
        bool selected, focused;
        TColor foreSetting;
        TColor text, back;
    };
    const Case cases[] = {
        {"plain", clRed, false, true, clWindowText, clRed, tree},
        {"plain window text takes the setting", clWindowText, false, true, clNavy, clNavy, tree},
        {"selected window text", clWindowText, true, true, clWindowText, clHighlightText, clHighlight},
        {"selected white", clWhite, true, true, clWindowText, clWindowText, clWhite},
        {"selected white with the setting", clWhite, true, true, clMaroon, clMaroon, clWhite},
        {"selected lime", clLime, true, true, clWindowText, clWindowText, clLime},
        {"selected silver", clSilver, true, true, clWindowText, clWindowText, clSilver},
        {"selected light two channels", 0x30E0E0, true, true, clWindowText, clWindowText, 0x30E0E0},
        {"selected light one channel", 0x3030E0, true, true, clWindowText, clHighlightText, 0x3030E0},
        {"selected navy", clNavy, true, true, clWindowText, clHighlightText, clNavy},
        {"selected without focus", clRed, true, false, clWindowText, clRed, inactive},
    };
    for (const Case& k : cases) {
        const T_ItemColors c = NodeItemColors(k.font, k.selected, k.focused, tree, inactive, k.foreSetting);
        EXPECT_EQ(c.Text, k.text) << k.name;
        EXPECT_EQ(c.Back, k.back) << k.name;
    }
}

} // namespace

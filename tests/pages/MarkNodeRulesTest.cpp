// The headless rules of the Mark and Node commands on small trees: one level collapsed or
// expanded, the node-path link, and when each command is enabled.

#include "pages/PageMarkNodeCommands.h"

#include "platform/vcl/TreeNodes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace orrelin;

namespace {

// A tree from an outline: one line per node, two blanks of indent per level, "+" after the title
// of an expanded node; the first line is the root.
struct Outline {
    vcl::TTreeNodes nodes;
    // Borrowed pointers into nodes. Titles must be unique within an outline: a repeated one would
    // replace the earlier entry and leave that node out of reach by name.
    std::map<std::string, vcl::TTreeNode*> byTitle;

    // Reads the lines in order and keeps the chain of open ancestors in parents. A line may be at
    // most one level deeper than the line before it and must hold more than blanks.
    explicit Outline(const std::vector<std::string>& lines)
    {
        std::vector<vcl::TTreeNode*> parents;
        for (const std::string& line : lines) {
            const size_t indent = line.find_first_not_of(' ');
            const size_t level = indent / 2;
            std::string title = line.substr(indent);
            const bool expanded = title.ends_with("+");
            if (expanded)
                title.pop_back();
            // Cuts the chain back to the ancestors of this line. After "    a1" it holds r, a and
            // a1; "  b" is level 1, so only r is left and becomes its parent. A skipped level
            // would fill the gap with nullptr, and the node would lose its place under the tree.
            parents.resize(level);
            vcl::TTreeNode* node = nodes.AddChild(level ? parents.back() : nullptr, title);
            byTitle[title] = node;
            parents.push_back(node);
            expandedAtStart.push_back({node, expanded});
        }
        // Set once every child exists: a node without children cannot show expanded.
        for (const auto& [node, expanded] : expandedAtStart)
            node->SetExpanded(expanded);
    }
    // at() throws for an unknown title, so a misspelt name in a table fails instead of adding a
    // null entry.
    vcl::TTreeNode& operator[](const std::string& title) { return *byTitle.at(title); }
    // The titles of the expanded nodes, in tree order.
    std::string Expanded() const
    {
        // Reads the present state from the nodes, including those hidden below a collapsed one.
        // That is why "r a1" can be expected while a, the parent of a1, is closed.
        std::string s;
        for (vcl::TTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext())
            if (n->Expanded())
                s += (s.empty() ? "" : " ") + n->Text();
        return s;
    }
    // The states as the outline gave them, filled while the nodes are added. They are not updated
    // when a command changes the tree.
    std::vector<std::pair<vcl::TTreeNode*, bool>> expandedAtStart;
};

} // namespace

TEST(MarkNodeRules, CollapseOneLevel)
{
    // The levels are counted through expanded nodes. In the second case r is open at level 0, a
    // and b at level 1 and a1 at level 2, so a1 alone closes and "r a b" remains. Where a is
    // closed, its open child a1 is passed over, and b is closed as the deepest level that can be
    // seen.
    const struct {
        const char* name;
        std::vector<std::string> tree;
        const char* node;
        const char* expandedAfter;
    } cases[] = {
        {"children all collapsed: the node itself", {"r+", "  a", "    a1", "  b"}, "r", ""},
        {"the deepest expanded level", {"r+", "  a+", "    a1+", "      x", "  b+", "    b1"}, "r", "r a b"},
        {"only that level, in every branch",
         {"r+", "  a+", "    a1+", "      x", "  b+", "    b1+", "      y", "    b2"}, "r", "r a b"},
        {"a collapsed node's expanded children are not followed",
         {"r+", "  a", "    a1+", "      x", "  b+", "    b1"}, "r", "r a1"},
        {"below the node only", {"r+", "  a+", "    a1+", "      x", "  b+", "    b1"}, "a", "r a b"},
        {"a collapsed node stays", {"r+", "  a", "    a1+", "      x"}, "a", "r a1"},
        {"a node without children", {"r+", "  a"}, "a", "r"},
    };
    for (const auto& c : cases) {
        // Built anew per case because the command changes the tree.
        Outline tree(c.tree);
        CollapseOneLevel(tree[c.node]);
        EXPECT_EQ(tree.Expanded(), c.expandedAfter) << c.name;
    }
}

TEST(MarkNodeRules, ExpandOneLevel)
{
    // A closed node without children is no candidate: in "the next level down" b is closed at
    // level 1, yet a1 at level 2 is opened. In the case of a shallower answer after a deeper one,
    // a offers a2 at level 3 and then b offers b1 at level 2; the later answer counts, so b1 opens
    // and a2 stays closed.
    const struct {
        const char* name;
        std::vector<std::string> tree;
        const char* node;
        const char* expandedAfter;
    } cases[] = {
        {"a collapsed node opens with its children closed",
         {"r+", "  a", "    a1+", "      x", "    a2"}, "a", "r a"},
        {"children all expanded and childless: nothing", {"r+", "  a", "  b"}, "r", "r"},
        {"the next level down", {"r+", "  a+", "    a1", "      x", "  b"}, "r", "r a a1"},
        {"a shallow collapsed child wins at once",
         {"r+", "  a", "    a1", "  b+", "    b1+", "      b2", "        x"}, "r", "r a b b1"},
        // The search keeps the answer of the last child that has one: a deeper level found after
        // a shallower one is the level opened, in every branch down to it.
        {"the last answer among the children",
         {"r+", "  a+", "    a1", "      x", "  c+", "    d+", "      e+", "        f", "          y"}, "r",
         "r a a1 c d e f"},
        {"a shallower answer after a deeper one wins too",
         {"r+", "  a+", "    a1+", "      a2", "        x", "  b+", "    b1", "      y"}, "r", "r a a1 b b1"},
        {"only below the node",
         {"r+", "  a+", "    a1", "      x", "  b", "    b1"}, "a", "r a a1"},
    };
    for (const auto& c : cases) {
        Outline tree(c.tree);
        ExpandOneLevel(tree[c.node]);
        EXPECT_EQ(tree.Expanded(), c.expandedAfter) << c.name;
    }
}

TEST(MarkNodeRules, NodePathLink)
{
    Outline tree({"root", "  A", "    T", "  C"});
    // The root's title is left out of the path of the nodes below it, so T is /A/T, while the root
    // itself is written with two slashes. A file name goes in front, with "?" between it and the
    // path and its backslashes turned into slashes.
    const struct {
        const char* node;
        const char* file;
        const char* link;
    } cases[] = {
        {"T", "", "<node:/A/T>"},
        {"A", "", "<node:/A>"},
        {"root", "", "<node://root>"},
        {"T", "/home/u/book.qon", "<node:/home/u/book.qon?/A/T>"},
        {"T", "C:\\dir\\book.qon", "<node:C:/dir/book.qon?/A/T>"},
        {"C", "", "<node:/C>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NodePathLink(tree[c.node], c.file), c.link) << c.node << " " << c.file;
    // The parent path is trimmed; the title as it stands.
    Outline spaced({"root", "  A ", "    T "});
    EXPECT_EQ(NodePathLink(spaced["T "], ""), "<node:/A/T >");
}

TEST(MarkNodeRules, NodeCommandsEnabled)
{
    // root( a( a1 a2 ) b )
    Outline tree({"root+", "  a+", "    a1", "    a2", "  b"});
    // The position is the ordinal handed to NodeCommandEnabled, from Add as 0 to Next as 18. An
    // entry put in between shifts the ones after it, so the order must stay in step with the
    // function.
    enum : int { Add, AddChild, Check, Collapse, CopyTitle, CopyPath, Down, Expand, Left, Load, ReadOnly,
                 Rename, Right, Save, Sort, TitlesFromText, Up, Prev, Next };
    // The moves follow from the place in the tree. The first child a has no Up or Right for want
    // of a sibling before it, and no Left because its parent is the root; a2 has these three but
    // no Down. The last node b loses Next. With two nodes selected, Add, Collapse, Expand and
    // Rename are off as well.
    const struct {
        const char* name;
        const char* node;        // nullptr: no current node
        bool readOnly;
        int selected;
        // Must be listed in rising ordinal order, since the loop below gathers them that way and
        // the vectors are compared element by element.
        std::vector<int> enabled;
    } cases[] = {
        {"no current node", nullptr, false, 0, {}},
        {"root", "root", false, 1, {AddChild, Check, CopyTitle, CopyPath, Load, ReadOnly, Save, Sort, TitlesFromText, Next}},
        {"first child of the root", "a", false, 1,
         {Add, AddChild, Check, Collapse, CopyTitle, CopyPath, Down, Expand, Load, ReadOnly, Rename, Save, Sort,
          TitlesFromText, Prev, Next}},
        {"last child below a", "a2", false, 1,
         {Add, AddChild, Check, Collapse, CopyTitle, CopyPath, Expand, Left, Load, ReadOnly, Rename, Right, Save, Sort,
          TitlesFromText, Up, Prev, Next}},
        {"the last node", "b", false, 1,
         {Add, AddChild, Check, Collapse, CopyTitle, CopyPath, Expand, Load, ReadOnly, Rename, Right, Save, Sort,
          TitlesFromText, Up, Prev}},
        {"several selected", "a1", false, 2,
         {AddChild, Check, CopyTitle, CopyPath, Down, Left, Load, ReadOnly, Save, Sort, TitlesFromText, Prev, Next}},
        {"read-only page", "a1", true, 1, {CopyTitle, CopyPath, Load, Prev, Next}},
    };
    for (const auto& c : cases) {
        R_NodeFacts facts;
        facts.Current = c.node ? &tree[c.node] : nullptr;
        facts.ReadOnlyPage = c.readOnly;
        facts.SelectionCount = c.selected;
        // This and the node count are held fixed so that they do not switch off a command in the
        // table; they are varied after the loop.
        facts.SheetActive = true;
        facts.NodeCount = 5;
        std::vector<int> enabled;
        // The bound is the ordinal of Next and has to grow with the enum, or a new command would
        // go unchecked.
        for (int ordinal = 0; ordinal <= 18; ++ordinal)
            if (NodeCommandEnabled(ordinal, facts))
                enabled.push_back(ordinal);
        EXPECT_EQ(enabled, c.enabled) << c.name;
    }

    // The three that depend on the node tab, the option and the tree's size.
    R_NodeFacts facts;
    facts.Current = &tree["a"];
    // The tree still has five nodes: the rule goes by the count in the facts and does not count
    // for itself.
    facts.NodeCount = 1;
    facts.SaveKeepNode = true;
    EXPECT_FALSE(NodeCommandEnabled(ReadOnly, facts)) << "no node tab";
    EXPECT_FALSE(NodeCommandEnabled(Save, facts)) << "states saved with every save";
    EXPECT_FALSE(NodeCommandEnabled(TitlesFromText, facts)) << "a single node";
    facts.SheetActive = true;
    facts.SheetLockedForAttachment = true;
    EXPECT_FALSE(NodeCommandEnabled(ReadOnly, facts)) << "locked for an attachment";
    facts.SheetLockedForAttachment = false;
    // The same facts with the tab active and the lock lifted, which shows that the two refusals of
    // ReadOnly above came from those flags and not from the node count or the save option.
    EXPECT_TRUE(NodeCommandEnabled(ReadOnly, facts));
}

TEST(MarkNodeRules, MarkCommandsEnabled)
{
    // The three flags stand for the page, its plain-text tab and the row marks, in that order. A
    // page gives the even ordinals 0 to 6, the plain-text tab adds 7, and row marks add 1, 3 and
    // 5.
    const struct {
        const char* name;
        R_MarkFacts facts;
        std::vector<int> enabled;
    } cases[] = {
        {"no page", {false, false, false}, {}},
        {"a page, no plain-text tab", {true, false, false}, {0, 2, 4, 6}},
        {"a plain-text tab without row marks", {true, true, false}, {0, 2, 4, 6, 7}},
        {"a plain-text tab with row marks", {true, true, true}, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        std::vector<int> enabled;
        for (int ordinal = 0; ordinal <= 7; ++ordinal)
            if (MarkCommandEnabled(ordinal, c.facts))
                enabled.push_back(ordinal);
        EXPECT_EQ(enabled, c.enabled) << c.name;
    }
}

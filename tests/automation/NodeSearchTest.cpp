/*
 * Checks the node search against a notebook whose contents follow from each node's number, so the
 * expected hits can be computed instead of listed. The fixture builds the tree, SearchNodes
 * filters a scope of it by words, icons, dates and progress, and the titles found are compared in
 * tree order. The match list is both output and, when narrowing, input, so some tests depend on
 * what the previous search left in it. Word splitting and date arithmetic are checked on their own
 * first.
 */
#include "automation/NodeSearch.h"

#include "platform/vcl/TreeNodes.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using enum TFindOption;

namespace {

TEST(SplitWords, BlanksPartWordsAndQuotesKeepThemTogether)
{
    using W = std::vector<std::string>;
    EXPECT_EQ(SplitWords("  apple  pear\tplum "), (W{"apple", "pear", "plum"}));
    EXPECT_EQ(SplitWords("\"red apple\" pear"), (W{"red apple", "pear"}));
    // An empty pair of quotes gives no word, and a quote left open runs to the end of the text.
    EXPECT_EQ(SplitWords("\"\" x \"open"), (W{"x", "open"}));
    EXPECT_EQ(SplitWords("   "), W{});
    EXPECT_EQ(SplitWords("りんご　みかん"_sj), W{"りんご　みかん"_sj});  // a full-width blank is a character
}

TEST(AddDays, MovesAcrossMonthsAndYears)
{
    // Three days reach 12/31 and the other four lead to 01/04. The next case needs the leap day of
    // 2024, and text that is no date comes back unchanged.
    EXPECT_EQ(AddDays("2026/12/28", 7), "2027/01/04");
    EXPECT_EQ(AddDays("2024/03/01", -1), "2024/02/29");
    EXPECT_EQ(AddDays("not a date", 3), "not a date");
}

// A generated notebook: the root and 24 nodes below it in two levels; node i has the title
// "N<i>", icon i % 12, mark byte i % 4, deadline on day i of 2026/05 for even i, completed for
// i % 3 == 0, progress (i * 10) % 110, and a text with "apple" for i % 2, "pear" for i % 3.
class NodeSearchFixture : public ::testing::Test {
protected:
    NodeSearchFixture()
    {
        // The factory must be set before the first AddChild: the casts below are valid only if the
        // collection creates T_TreeNode objects.
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
        root->DocType = T_TreeNode::kDocTxt;
        root->SetImageIndex(0);
        root->NodeDate = R_NodeDate{{"2026/01/01", "2026/01/01", "", ""}, 0};
        T_TreeNode* parent = root;
        for (int i = 0; i < 24; ++i) {
            // N0, N6, N12 and N18 go under the root, and each becomes the parent of the five nodes
            // after it. Tree order is therefore number order. The parent is replaced only after
            // its own node has been added.
            auto* node = static_cast<T_TreeNode*>(nodes.AddChild(i % 6 == 0 ? root : parent, "N" + std::to_string(i)));
            if (i % 6 == 0)
                parent = node;
            node->DocType = T_TreeNode::kDocTxt;
            node->SetImageIndex(i % 12);
            node->Mark = static_cast<uint8_t>(i % 4);
            char day[16];
            // The day is i + 1, so N0 has 2026/05/01 and N23 has 2026/05/24.
            std::snprintf(day, sizeof day, "2026/05/%02d", i + 1);
            node->NodeDate.Dates[R_NodeDate::kCreated] = day;
            node->NodeDate.Dates[R_NodeDate::kDue] = i % 2 == 0 ? day : "";
            node->NodeDate.Dates[R_NodeDate::kCompleted] = i % 3 == 0 ? day : "";
            // Progress runs 0, 10, up to 100 and starts again after eleven nodes: N0, N11 and N22
            // have 0, N10 and N21 have 100.
            node->NodeDate.Progress = (i * 10) % 110;
            node->Body = std::string(i % 2 ? "an apple" : "") + (i % 3 == 0 ? " a pear" : "") + "\r\n";
            all.push_back(node);
        }
    }
    // The titles of the nodes i for which `expected(i)` holds, in tree order, after the root
    // (no icon, mark, deadline, progress or words) when `rootToo`.
    std::vector<std::string> Expected(const std::function<bool(int)>& expected, bool rootToo) const
    {
        std::vector<std::string> titles;
        if (rootToo)
            titles.push_back("root");
        // The walk starts after the root because std::stoi would throw on its title, which holds
        // no number.
        for (vcl::TTreeNode* n = root->GetNext(); n; n = n->GetNext()) {
            const int i = std::stoi(n->Text().substr(1));
            if (expected(i))
                titles.push_back(n->Text());
        }
        return titles;
    }
    static std::vector<std::string> Titles(const std::vector<R_NodeMatch>& matches)
    {
        std::vector<std::string> titles;
        for (const R_NodeMatch& m : matches)
            titles.push_back(m.Node->Text());
        return titles;
    }

    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root = nullptr;
    // all[i] is the node titled "N<i>"; the root is not in it.
    std::vector<T_TreeNode*> all;
};

R_NodeCriteria Words(const std::string& words, bool orMode = false, bool negate = false)
{
    R_NodeCriteria c;
    c.Words = words;
    c.OrMode = orMode;
    c.Not = negate;
    return c;
}

TEST_F(NodeSearchFixture, EachCriterionKeepsTheNodesWithKnownAnswers)
{
    struct Case {
        const char* what;
        R_NodeCriteria criteria;
        std::function<bool(int)> expected;
        bool rootToo = false;
    };
    R_NodeCriteria icons;
    icons.WordsOn = false;
    icons.IconOn = true;
    icons.IconItems[0] = true;  // icon 2
    icons.IconItems[7] = true;  // icon 11
    icons.IconItems[8] = true;  // checked
    // Three days around 05/10 give 05/07 to 05/13. With deadlines on even nodes only, that leaves
    // N6, N8, N10 and N12.
    R_NodeCriteria due;
    due.WordsOn = false;
    due.DateOn = true;
    due.DateTarget = R_NodeDate::kDue;
    due.Date = "2026/05/10";
    due.Before = due.After = due.RangeOn = true;
    due.RangeDays = 3;
    R_NodeCriteria before = due;
    before.After = before.RangeOn = false;
    // DateUnset wins over the date and range copied from `due`: just the nodes without a deadline
    // are expected, the root among them.
    R_NodeCriteria unset = due;
    unset.DateUnset = true;
    // Per10 covers 10 to 50 and Per100 covers 100. With ProgressLimit off a node needs no
    // deadline, and ProgressComplete drops nodes that have a completion date. So N1 (10) and N10
    // (100) stay, while N3 (30) and N21 (100) go.
    R_NodeCriteria progress;
    progress.WordsOn = false;
    progress.ProgressOn = true;
    progress.Per10 = progress.Per100 = true;
    progress.ProgressLimit = false;
    progress.ProgressComplete = true;
    // Filters combine with AND. The word is in odd nodes and deadlines are on even ones, so
    // nothing is left even with every progress class on.
    R_NodeCriteria both = Words("apple");
    both.ProgressOn = true;
    both.Per0 = both.Per10 = both.Per60 = both.Per100 = true;  // every class; deadline required
    const Case cases[] = {
        {"one word", Words("apple"), [](int i) { return i % 2 == 1; }},
        {"AND", Words("apple pear"), [](int i) { return i % 2 == 1 && i % 3 == 0; }},
        {"OR", Words("apple pear", true), [](int i) { return i % 2 == 1 || i % 3 == 0; }},
        {"NOT with AND keeps the nodes lacking a word", Words("apple pear", false, true),
         [](int i) { return !(i % 2 == 1 && i % 3 == 0); }, true},
        {"NOT with OR keeps the nodes holding none", Words("apple pear", true, true),
         [](int i) { return !(i % 2 == 1 || i % 3 == 0); }, true},
        {"a word only in the title", Words("N1"), [](int i) { return std::to_string(i).front() == '1'; }},
        {"blanks only: no node", Words("   "), [](int) { return false; }},
        // Icon 9 stands for the check mark in the icon list.
        {"icons and the check mark", icons,
         [](int i) { return i % 12 == 2 || i % 12 == 11 || i % 12 == 9 || (i % 4) & 2; }},
        {"deadline within three days either side", due, [](int i) { return i % 2 == 0 && i + 1 >= 7 && i + 1 <= 13; }},
        {"deadline before, no day count", before, [](int i) { return i % 2 == 0 && i + 1 <= 10; }},
        {"deadline unset", unset, [](int i) { return i % 2 == 1; }, true},
        {"progress classes without completed nodes", progress,
         [](int i) {
             const int p = (i * 10) % 110;
             const bool kept = p == 0 ? false : p <= 50 ? true : p <= 90 ? false : true;
             return kept && i % 3 != 0;
         }},
        {"words and progress together", both, [](int i) { return i % 2 == 1 && i % 2 == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<R_NodeMatch> found;
        ASSERT_TRUE(SearchNodes(c.criteria, TNodeScope::FromRoot, root, nullptr, found, {}));
        EXPECT_EQ(Titles(found), Expected(c.expected, c.rootToo));
    }
}

TEST_F(NodeSearchFixture, ScopesAndHitPositions)
{
    // The same list serves all three searches. Narrow reads the N7, N9 and N11 left by the first
    // one, and only N9 also holds "pear", so the order of the calls matters.
    std::vector<R_NodeMatch> found;
    // Under N6: N6 and its children N7..N11.
    ASSERT_TRUE(SearchNodes(Words("apple"), TNodeScope::UnderSelected, root, all[6], found, {}));
    EXPECT_EQ(Titles(found), (std::vector<std::string>{"N7", "N9", "N11"}));
    EXPECT_EQ(all[7]->ListIndex, 1);  // its place in the scope
    // Positions count from 0: in "an apple" the word starts at 3.
    EXPECT_EQ(found[0].HitPosition, 3);
    EXPECT_EQ(found[0].HitText, "apple");
    // Narrowing works on the nodes given.
    ASSERT_TRUE(SearchNodes(Words("pear"), TNodeScope::Narrow, root, nullptr, found, {}));
    EXPECT_EQ(Titles(found), (std::vector<std::string>{"N9"}));
    // A title hit lies past the body.
    ASSERT_TRUE(SearchNodes(Words("N13"), TNodeScope::FromRoot, root, nullptr, found, {}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].HitPosition, static_cast<int64_t>(all[13]->Body.Text().size()) + 1);
}

TEST_F(NodeSearchFixture, NothingSwitchedOnLeavesTheNodesAndEscAborts)
{
    // The list starts with N3 to show that a search with no criterion succeeds and returns the
    // list untouched, neither emptied nor filled with the whole scope.
    std::vector<R_NodeMatch> found{{all[3], -1, {}}};
    R_NodeCriteria none;
    none.WordsOn = false;
    ASSERT_TRUE(SearchNodes(none, TNodeScope::FromRoot, root, nullptr, found, {}));
    EXPECT_EQ(Titles(found), std::vector<std::string>{"N3"});
    int polls = 0;
    // The callback asks for the stop on its fifth call. The search then returns false and leaves
    // no partial hits, and N3 is gone from the list too.
    EXPECT_FALSE(SearchNodes(Words("apple"), TNodeScope::FromRoot, root, nullptr, found, [&] { return ++polls == 5; }));
    EXPECT_TRUE(found.empty());
}

TEST_F(NodeSearchFixture, TheWordsFilterReportsEveryNodeOfTheScope)
{
    // The root and its 24 nodes, each reported before it is searched.
    std::vector<std::pair<int, int>> reports;
    std::vector<R_NodeMatch> found;
    ASSERT_TRUE(SearchNodes(Words("apple"), TNodeScope::FromRoot, root, nullptr, found, {},
                            [&](int done, int total) { reports.emplace_back(done, total); }));
    ASSERT_EQ(reports.size(), 25u);
    // The first number counts the nodes already done, so the reports run from (0, 25) to (24, 25)
    // and never reach 25 of 25.
    for (size_t i = 0; i < reports.size(); ++i)
        EXPECT_EQ(reports[i], std::make_pair(static_cast<int>(i), 25));
    // Without words nothing reads the texts, and nothing is reported.
    reports.clear();
    R_NodeCriteria icons = Words("");
    icons.WordsOn = false;
    icons.IconOn = true;
    icons.IconItems[0] = true;
    ASSERT_TRUE(SearchNodes(icons, TNodeScope::FromRoot, root, nullptr, found, {},
                            [&](int done, int total) { reports.emplace_back(done, total); }));
    EXPECT_TRUE(reports.empty());
}

} // namespace

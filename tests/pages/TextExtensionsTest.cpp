#include "pages/TextExtensions.h"

#include "editors/EditorExData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrelin;

namespace {

// A notebook of named nodes: "name" at level 0, "  name" one level deeper, and so on.
struct ExtNotebook {
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    std::vector<T_TreeNode*> byOrder;

    struct Line {
        int level;
        const char* title;
        bool text;
        const char* ext;
    };

    explicit ExtNotebook(const std::vector<Line>& lines)
    {
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        std::vector<T_TreeNode*> parents;
        for (const Line& line : lines) {
            parents.resize(static_cast<size_t>(line.level));
            auto* node = static_cast<T_TreeNode*>(
                nodes.AddChild(parents.empty() ? nullptr : parents.back(), line.title));
            node->DocType = line.text ? T_TreeNode::kDocTxt : T_TreeNode::kDocRtf;
            node->Ext = line.ext;
            parents.push_back(node);
            byOrder.push_back(node);
        }
    }

    T_TreeNode* Node(const std::string& title) const
    {
        for (T_TreeNode* node : byOrder) {
            if (node->Text() == title)
                return node;
        }
        return nullptr;
    }
};

std::string Title(const T_TreeNode* node)
{
    return node ? node->Text() : "(none)";
}

} // namespace

TEST(CollectTextExtensions, CountsPlainTextNodesPerExtensionIgnoringCase)
{
    const struct {
        const char* name;
        std::vector<ExtNotebook::Line> lines;
        std::vector<R_ExtCount> expected;
    } cases[] = {
        {"empty notebook", {}, {}},
        {"rich-text nodes only, even with an extension", {{0, "root", false, "txt"}, {1, "a", false, "htm"}}, {}},
        {"TXT and txt are one extension with two nodes, spelt as met first",
         {{0, "root", false, ""}, {1, "a", true, "TXT"}, {1, "b", true, "txt"}, {2, "c", true, "Txt"}},
         {{"TXT", 3}}},
        {"sorted ignoring case; the empty extension is one too",
         {{0, "root", false, ""}, {1, "a", true, "pl"}, {1, "b", true, "HTM"}, {1, "c", true, ""},
          {2, "d", true, "cpp"}, {1, "e", true, "htm"}, {1, "f", false, "zzz"}},
         {{"", 1}, {"cpp", 1}, {"HTM", 2}, {"pl", 1}}},
    };
    for (const auto& c : cases) {
        ExtNotebook book(c.lines);
        EXPECT_EQ(CollectTextExtensions(book.nodes), c.expected) << c.name;
    }
}

TEST(NodesWithExt, FindsNodesOfEitherKindIgnoringCaseInTreeOrder)
{
    ExtNotebook book({{0, "root", false, ""},
                   {1, "a", true, "txt"},
                   {2, "b", false, "TXT"},
                   {1, "c", true, "text"},
                   {1, "d", true, "Txt"}});
    std::vector<std::string> titles;
    for (T_TreeNode* node : NodesWithExt(book.nodes, "tXt"))
        titles.push_back(node->Text());
    EXPECT_EQ(titles, (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_TRUE(NodesWithExt(book.nodes, "tx").empty());
}

TEST(FindTextNodeByExt, WalksFromTheSelectedNodeAndWrapsOnce)
{
    // Tree order: root a b c e d f
    ExtNotebook book({{0, "root", false, ""},
                   {1, "a", true, "txt"},
                   {1, "b", false, "txt"},  // rich text: never found
                   {1, "c", true, "TXT"},
                   {2, "e", true, "txt"},
                   {1, "d", true, "htm"},
                   {1, "f", true, "pl"}});
    const struct {
        const char* from;  // nullptr: nothing selected
        const char* ext;
        int direction;
        const char* found;
    } cases[] = {
        {"a", "txt", 1, "c"},      // skips the rich-text node with the extension
        {"c", "txt", 0, "e"},      // direction 0 walks forward
        {"e", "txt", 1, "a"},      // wraps past the end
        {"a", "txt", -1, "e"},     // backward wraps past the start
        {"e", "txt", -5, "c"},
        {"root", "TxT", 1, "a"},   // ignoring case
        {"d", "htm", 1, "d"},      // the only match, selected: found again after a full turn
        {"d", "htm", -1, "d"},
        {"b", "htm", 1, "d"},      // a rich-text start is just a position
        {nullptr, "txt", 1, "a"},  // no selection: from the first node on
        {nullptr, "txt", -1, "e"}, // or from the last one back
        {"a", "cpp", 1, "(none)"},
        {"f", "", 1, "(none)"},
    };
    for (const auto& c : cases) {
        const T_TreeNode* from = c.from ? book.Node(c.from) : nullptr;
        EXPECT_EQ(Title(FindTextNodeByExt(book.nodes, from, c.ext, c.direction)), c.found)
            << (c.from ? c.from : "(none)") << " " << c.ext << " " << c.direction;
    }
    vcl::TTreeNodes empty;
    EXPECT_EQ(FindTextNodeByExt(empty, nullptr, "txt", 1), nullptr);
}

TEST(ChooseEditorDefinition, PreselectsTheFirstMatchAfterTheStandardDefinition)
{
    T_PropList list;
    list.Add().SetFileMasks("*.txt");          // 0 standard: never chosen by its masks
    list.Add().SetFileMasks("*.htm,*.html");   // 1
    list.Add().SetFileMasks("*.txt,*.text");   // 2
    list.Add().SetFileMasks("*.html");         // 3: later match of html
    ASSERT_EQ(list.Count(), 4);

    const struct {
        bool textNode;
        const char* ext;
        int index;
    } cases[] = {
        {true, "html", 1},  // the first match wins
        {true, "HTM", 1},   // masks ignore case
        {true, "txt", 2},   // the standard definition's own mask does not count
        {true, "xyz", 0},   // no match: the standard definition
        {true, "", 0},
        {false, "html", 0},  // no plain-text node in the active tab
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseEditorDefinition(list, c.textNode, c.ext), c.index) << c.textNode << " " << c.ext;
}

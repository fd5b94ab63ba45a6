/*
 * Checks the rules that decide what the node dialogs offer: where a paste goes, whether and how a
 * node splits, which neighbours can be joined, and which tab may receive a move or copy. The rules
 * are called directly as functions on plain values and nodes, without opening a dialog. Notebook
 * builds the node trees in memory, and the join and move tests add helpers that arrange neighbours
 * or group nodes into open files. Most checks run over tables, where a row gives the input beside
 * the expected answer and often a name to show on failure.
 */
#include "dialogs/NodeChoices.h"

#include "platform/win/Codepage932.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace orrelin;
using namespace win::literals;

namespace {

// defaults is declared before nodes, so it exists before the factory is made from it and outlives
// the nodes the factory creates.
struct Notebook {
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    // The factory has to be in place before the first Add, whose cast relies on the tree creating
    // T_TreeNode objects.
    Notebook() { nodes.SetNodeFactory(T_TreeNode::Factory(defaults)); }
    // A null parent makes a top-level node. The document type is set after creation, replacing
    // whatever the defaults gave.
    T_TreeNode* Add(vcl::TTreeNode* parent, const std::string& title, uint8_t docType = T_TreeNode::kDocRtf)
    {
        auto* node = static_cast<T_TreeNode*>(nodes.AddChild(parent, title));
        node->DocType = docType;
        return node;
    }
};

} // namespace

TEST(PastePositionItem, LowSevenBitsSelectTheItem)
{
    // The top bit is ignored and the rest is capped at the last item: 0x81 leaves 1, paste after,
    // while 0xFF leaves 127, which is past 3 and becomes the last child.
    const struct {
        uint8_t value;
        int item;
    } cases[] = {
        {0, kPasteBefore}, {1, kPasteAfter}, {2, kPasteFirstChild}, {3, kPasteLastChild},
        {0x80, kPasteBefore}, {0x81, kPasteAfter}, {0x83, kPasteLastChild},
        // Beyond the last item the radio group keeps to its last one.
        {4, kPasteLastChild}, {0x7F, kPasteLastChild}, {0xFF, kPasteLastChild},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PastePositionItem(c.value), c.item) << int(c.value);
}

TEST(NodeSplitRules, SplitsOnlyWithTextAfterTheCaret)
{
    // A caret at 4 of 5 leaves one character to move, so the split is allowed; at 5 of 5, or in an
    // empty text, nothing would follow.
    const struct {
        int selStart, length;
        bool split;
    } cases[] = {{0, 0, false}, {0, 1, true}, {4, 5, true}, {5, 5, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CanSplitAt(c.selStart, c.length), c.split) << c.selStart << "/" << c.length;
}

TEST(NodeSplitRules, TheRootSplitsIntoAChildOnly)
{
    Notebook book;
    T_TreeNode* root = book.Add(nullptr, "root");
    T_TreeNode* child = book.Add(root, "child");
    T_TreeNode* grandchild = book.Add(child, "grandchild");
    // The second flag is the split into a child, which only the root gets; the nodes one and two
    // levels down both get the first flag instead.
    EXPECT_EQ(SplitChoices(*root), (R_SplitChoices{false, true}));
    EXPECT_EQ(SplitChoices(*child), (R_SplitChoices{true, false}));
    EXPECT_EQ(SplitChoices(*grandchild), (R_SplitChoices{true, false}));
}

namespace {

// A neighbour of the node being joined into.
struct Neighbour {
    // The constants below fill these fields by position, so reordering them would silently change
    // what each constant means. By default there is no neighbour at all.
    bool present = false;
    uint8_t docType = T_TreeNode::kDocRtf;
    bool readOnly = false;
    bool hasChildren = false;
};
constexpr Neighbour kNone{};
constexpr Neighbour kRtf{true};
constexpr Neighbour kTxt{true, T_TreeNode::kDocTxt};
constexpr Neighbour kReadOnly{true, T_TreeNode::kDocRtf, true};
constexpr Neighbour kParent{true, T_TreeNode::kDocRtf, false, true};
constexpr Neighbour kReadOnlyParent{true, T_TreeNode::kDocRtf, true, true};

struct ConcatCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    bool atRoot;  // the node is the root (a second top-level node follows it)
    uint8_t docType;
    Neighbour sibling, child;
    bool brother, firstChild;  // offered
    // Empty whenever at least one neighbour is offered; a message appears only when none is left.
    std::string error;
};

// Appends the node under parent, so calling it after the tested node has been added makes it that
// node's next sibling.
void AddNeighbour(Notebook& book, vcl::TTreeNode* parent, const Neighbour& n, const char* title)
{
    if (!n.present)
        return;
    T_TreeNode* node = book.Add(parent, title, n.docType);
    node->ReadOnly = n.readOnly;
    if (n.hasChildren)
        book.Add(node, std::string(title) + "'s child");
}

class ConcatCandidatesTest : public testing::TestWithParam<ConcatCase> {};

} // namespace

TEST_P(ConcatCandidatesTest, OffersTheJoinableNeighbours)
{
    const ConcatCase& c = GetParam();
    Notebook book;
    T_TreeNode* root = book.Add(nullptr, "root");
    T_TreeNode* node = root;
    // At the root the sibling column is not used. The second top-level node stands right after the
    // root and must still not be offered as a brother.
    if (c.atRoot) {
        book.Add(nullptr, "second top-level node");
    } else {
        node = book.Add(root, "node");
        AddNeighbour(book, root, c.sibling, "sibling");
    }
    node->DocType = c.docType;
    AddNeighbour(book, node, c.child, "child");

    const R_ConcatCandidates got = ConcatCandidates(*node);
    // Whether a neighbour is offered is checked first. The two title checks after these fall back
    // to the expected title for a null pointer, so they only test a neighbour that was really
    // found.
    EXPECT_EQ(got.Brother != nullptr, c.brother);
    EXPECT_EQ(got.Child != nullptr, c.firstChild);
    EXPECT_EQ(got.Brother ? got.Brother->Text() : "sibling", "sibling");
    EXPECT_EQ(got.Child ? got.Child->Text() : "child", "child");
    EXPECT_EQ(win::SjisToUtf8(got.Error), win::SjisToUtf8(c.error));
}

// The rows also fix which message wins when nothing is left. Read-only neighbours drop out first,
// then those with children, then rich text for a plain-text node. A read-only sibling with
// children therefore gives the read-only message, while a writable sibling with children beside a
// read-only child gives the one about children.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConcatCandidatesTest,
    testing::Values(
        ConcatCase{"LastChildWithoutChildren", false, T_TreeNode::kDocRtf, kNone, kNone, false, false,
                   "結合可能なノードが存在しません。"_sj},
        ConcatCase{"RootIgnoresTheNextTopLevelNode", true, T_TreeNode::kDocRtf, kNone, kNone, false, false,
                   "結合可能なノードが存在しません。"_sj},
        ConcatCase{"RootOffersItsChild", true, T_TreeNode::kDocRtf, kNone, kRtf, false, true, ""},
        ConcatCase{"Both", false, T_TreeNode::kDocRtf, kRtf, kRtf, true, true, ""},
        ConcatCase{"ReadOnlySiblingDropped", false, T_TreeNode::kDocRtf, kReadOnly, kRtf, false, true, ""},
        ConcatCase{"AllReadOnly", false, T_TreeNode::kDocRtf, kReadOnly, kReadOnly, false, false,
                   "編集可能なノードが存在しません。"_sj},
        ConcatCase{"ReadOnlyIsToldBeforeChildren", false, T_TreeNode::kDocRtf, kReadOnlyParent, kNone, false, false,
                   "編集可能なノードが存在しません。"_sj},
        ConcatCase{"ChildWithChildrenDropped", false, T_TreeNode::kDocRtf, kRtf, kParent, true, false, ""},
        ConcatCase{"LeftOnlyWithChildren", false, T_TreeNode::kDocRtf, kParent, kReadOnly, false, false,
                   "子ノードを持つノードは結合できません。"_sj},
        ConcatCase{"RichTextTakesPlainText", false, T_TreeNode::kDocRtf, kTxt, kNone, true, false, ""},
        ConcatCase{"PlainTextRefusesRichText", false, T_TreeNode::kDocTxt, kRtf, kNone, false, false,
                   "このノードにリッチテキストは結合できません。"_sj},
        ConcatCase{"PlainTextKeepsPlainText", false, T_TreeNode::kDocTxt, kTxt, kRtf, true, false, ""}),
    [](const testing::TestParamInfo<ConcatCase>& info) { return std::string(info.param.name); });

namespace {

// Three notebooks: a writable one showing the source node and another node, a read-only one,
// and a writable one.
struct OpenNotebooks {
    // All the nodes live in one tree; what makes them three notebooks is only how files groups
    // them.
    Notebook book;
    T_TreeNode* source = book.Add(nullptr, "source");
    T_TreeNode* other = book.Add(nullptr, "other");
    T_TreeNode* readOnlyNode = book.Add(nullptr, "read-only");
    T_TreeNode* third = book.Add(nullptr, "third");
    // Declared after the node pointers because its initialiser copies them. An entry holds a path,
    // the read-only flag and the tabs with their nodes.
    T_AttachMoveFiles files{
        {"/notes/one.qon", false, {{"S", source}, {"O", other}}},
        {"/notes/two.qon", true, {{"R", readOnlyNode}}},
        {"/notes/three.qon", false, {{"T", third}}},
    };
};

} // namespace

TEST(AttachMoveRules, OnlyAWritableOtherNodeTabReceives)
{
    OpenNotebooks open;
    const struct {
        const char* name;
        // Notebook index, then tab index, both from 0: {0, 1} is the tab "O". A tab of -1 means
        // the notebook itself is selected, and no value means nothing is.
        std::optional<R_AttachMovePick> pick;
        bool moveAllowed;
        // Move first, then copy. They differ only when moving is not allowed, which leaves copy
        // available.
        R_AttachMoveButtons buttons;
    } cases[] = {
        {"nothing selected", std::nullopt, true, {false, false}},
        {"a notebook", R_AttachMovePick{0, -1}, true, {false, false}},
        {"the source node", R_AttachMovePick{0, 0}, true, {false, false}},
        {"another node of the source notebook", R_AttachMovePick{0, 1}, true, {true, true}},
        {"a node of a read-only notebook", R_AttachMovePick{1, 0}, true, {false, false}},
        {"a node of another notebook", R_AttachMovePick{2, 0}, true, {true, true}},
        {"source notebook read-only: copy only", R_AttachMovePick{2, 0}, false, {false, true}},
        {"past the notebooks", R_AttachMovePick{3, 0}, true, {false, false}},
        {"past the tabs", R_AttachMovePick{2, 1}, true, {false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AttachMoveButtons(open.files, c.pick, open.source, c.moveAllowed), c.buttons) << c.name;
}

// The tree is hidden only when there is a single tab in all; a second tab or a second notebook
// brings it back. The final check passes no source node, so the buttons are off because of the
// hidden tree and not because the pick is the source.
TEST(AttachMoveRules, OneNotebookWithOneTabHidesTheTree)
{
    OpenNotebooks open;
    const T_AttachMoveFiles alone{{"/a.qon", false, {{"S", open.source}}}};
    const T_AttachMoveFiles twoTabs{{"/a.qon", false, {{"S", open.source}, {"O", open.other}}}};
    const T_AttachMoveFiles twoFiles{{"/a.qon", false, {{"S", open.source}}}, {"/b.qon", false, {{"T", open.third}}}};
    EXPECT_TRUE(AttachMoveTreeHidden(alone));
    EXPECT_FALSE(AttachMoveTreeHidden(twoTabs));
    EXPECT_FALSE(AttachMoveTreeHidden(twoFiles));
    // Nothing is chosen from a hidden tree, even an item that would otherwise do.
    EXPECT_EQ(AttachMoveButtons(alone, R_AttachMovePick{0, 0}, nullptr, true), (R_AttachMoveButtons{false, false}));
}

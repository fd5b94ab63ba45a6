#include "storage/ui/TreeViewEx.h"

#include "platform/vcl/DateTime.h"
#include "platform/win/Codepage932.h"
#include "support/ChildTitles.h"

#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

using namespace orrelin;
using namespace win::literals;
using vcl::TNodeAttachMode;
using vcl::TTreeNode;

namespace {

using testsupport::Children;

// A shown node tree: ルート( A B C D E F ).
struct Tree {
    Tree()
    {
        tree.resize(300, 400);
        tree.show();
        tree.ResetRoot("ルート"_sj);
        root = T_TreeViewEx::AsNode(tree.Items().GetFirstNode());
        for (const char* title : {"A", "B", "C", "D", "E", "F"})
            n[title] = T_TreeViewEx::AsNode(tree.Items().AddChild(root, title));
        tree.OnModified = [this](T_TreeView*) { ++modified; };
    }
    void SelectMany(std::initializer_list<const char*> titles)
    {
        auto it = titles.begin();
        tree.SelectNode(n[*it]);
        for (++it; it != titles.end(); ++it)
            tree.Select(n[*it], true);
    }

    T_TreeViewEx tree;
    T_TreeNode* root;
    std::map<std::string, T_TreeNode*> n;
    int modified = 0;
};

TEST(TreeViewEx, NewNodesTakeTheTreeDefaultsAndTitles)
{
    T_TreeViewEx tree;
    EXPECT_EQ(tree.ChangeDelay(), 100);
    EXPECT_TRUE(tree.UseInsertMark);
    EXPECT_TRUE(tree.MultiSelect());
    EXPECT_EQ(tree.DefaultIcon(), 2);
    tree.SetDefaultDocType(T_TreeNode::kDocTxt);
    tree.SetDefaultExt("txt");
    tree.ResetRoot("ルート"_sj);
    TTreeNode* root = tree.Items().GetFirstNode();

    auto* plain = T_TreeViewEx::AsNode(tree.Items().AddChild(root, ""));
    EXPECT_EQ(plain->ImageIndex(), 14);
    EXPECT_EQ(plain->SelectedIndex(), 14);
    EXPECT_EQ(plain->DocType, T_TreeNode::kDocTxt);
    EXPECT_EQ(plain->Ext, "txt");
    EXPECT_EQ(plain->Text(), "(新規)"_sj);
    EXPECT_EQ(plain->NodeDate.Dates[R_NodeDate::kCreated], vcl::FormatDateTime("yyyy/mm/dd", vcl::Date()));

    tree.NewTitle = "yyyy/mm/dd";
    tree.NewTitleIsDateFormat = true;
    EXPECT_EQ(tree.Items().AddChild(root, "")->Text(), vcl::FormatDateTime("yyyy/mm/dd", vcl::Now()));
    tree.NewTitleIsDateFormat = false;
    EXPECT_EQ(tree.Items().AddChild(root, "")->Text(), "yyyy/mm/dd");
    EXPECT_EQ(tree.Items().AddChild(root, "kept")->Text(), "kept");

    tree.EditNewNode = false;
    tree.NewTitle.clear();
    tree.SelectNode(plain);
    tree.ExecuteCommand(eTREE_NEW);
    EXPECT_EQ(root->Item(1)->Text(), "(新規)"_sj);
    EXPECT_EQ(tree.CurrentNode(), root->Item(1));  // at once: commands run in the change lock
}

TEST(TreeViewEx, SelectionCommandsMoveTheWholeSelection)
{
    Tree t;
    t.SelectMany({"A", "C", "E"});
    ASSERT_EQ(t.tree.SelectionCount(), 3);
    t.tree.ExecuteCommand(eTREE_UP);  // A has no previous sibling
    EXPECT_EQ(Children(t.root), "ABCDEF");
    EXPECT_EQ(t.modified, 0);

    t.SelectMany({"A", "C", "E"});
    t.tree.ExecuteCommand(eTREE_DOWN);
    EXPECT_EQ(Children(t.root), "BDFACE");
    EXPECT_EQ(t.modified, 1);
    EXPECT_EQ(t.tree.CurrentNode(), t.n["A"]);
    EXPECT_EQ(t.tree.SelectionCount(), 1);
    EXPECT_EQ(t.tree.HistoryLockCount(), 0);
    EXPECT_EQ(t.tree.Items().UpdateCount(), 0);

    t.SelectMany({"C", "E"});
    t.tree.ExecuteCommand(eTREE_LEVELDOWN);
    EXPECT_EQ(Children(t.root), "BDFA");
    EXPECT_EQ(Children(t.n["A"]), "CE");
    t.SelectMany({"C", "E"});
    t.tree.ExecuteCommand(eTREE_LEVELUP);
    EXPECT_EQ(Children(t.root), "BDFACE");
    EXPECT_EQ(t.modified, 3);
}

TEST(TreeViewEx, DeletingASelectionDeletesEveryNodeAndMarksTheNotebookModified)
{
    Tree t;
    TTreeNode* deep = t.tree.Items().AddChild(t.n["B"], "deep");
    std::vector<std::string> deleted;
    t.tree.OnDeletion = [&deleted](vcl::TTreeView*, TTreeNode* node) { deleted.push_back(node->Text()); };
    t.SelectMany({"B", "D"});
    t.tree.Select(deep, true);  // below B, selected too
    t.tree.ExecuteCommand(eTREE_DELETE);
    EXPECT_EQ(Children(t.root), "ACEF");
    EXPECT_EQ(deleted, (std::vector<std::string>{"D", "deep", "B"}));
    EXPECT_EQ(t.modified, 1);
    EXPECT_EQ(t.tree.ChangeLockCount(), 0);
    EXPECT_NE(t.tree.Selected(), nullptr);
}

TEST(TreeViewEx, SelectingFromTheProgramDropsAMultiSelection)
{
    Tree t;
    t.SelectMany({"A", "B"});
    EXPECT_EQ(t.tree.SelectionCount(), 2);
    t.tree.SelectNode(t.n["C"]);
    EXPECT_EQ(t.tree.SelectionCount(), 1);
    EXPECT_EQ(t.tree.MultiSelectLock(), 0);
    EXPECT_TRUE(t.tree.MultiSelect());
    t.SelectMany({"A", "B"});
    t.tree.SetRightClickSelect(false);
    t.tree.Change(t.n["B"]);  // a change without Shift or Ctrl keeps the primary node only
    EXPECT_EQ(t.tree.SelectionCount(), 1);
    EXPECT_TRUE(t.tree.RightClickSelect());
}

TEST(TreeViewEx, TreeKeepsTheIconFilterUpToDate)
{
    Tree t;
    t.tree.IconFilter = 4;
    TTreeNode* inner = t.tree.Items().AddChild(t.n["A"], "inner");
    t.tree.RecountIconFilter();
    t.tree.SetNodeImage(T_TreeViewEx::AsNode(inner), 16);
    EXPECT_EQ(t.n["A"]->FilterCount, 1);
    EXPECT_EQ(inner->SelectedIndex(), 16);
    t.n["A"]->SetExpanded(true);
    t.n["A"]->FilterCount = 7;
    t.n["A"]->SetExpanded(false);  // collapsing recounts
    EXPECT_EQ(t.n["A"]->FilterCount, 1);

    vcl::TTreeItemDraw draw;
    t.tree.CustomDrawItem(t.n["A"], draw);
    ASSERT_EQ(draw.After.size(), 1u);
    EXPECT_EQ(draw.After[0].Text, "(1)");
    EXPECT_EQ(draw.After[0].Color, QColor(Qt::blue));
}

TEST(TreeViewEx, GlyphChoice)
{
    QPixmap ro(8, 8), at(8, 8), both(8, 8);
    const T_NodeGlyph readOnly{ro, true}, attach{at, true}, combined{both, true};
    const T_NodeGlyph opaqueAttach{at, false}, opaqueCombined{both, false}, none{};
    struct Case {
        const char* name;
        bool readOnlyNode, attachments;
        const T_NodeGlyph *r, *a, *c;
        const T_NodeGlyph* drawn;
    };
    const Case cases[] = {
        {"nothing", false, false, &readOnly, &attach, &combined, nullptr},
        {"read-only", true, false, &readOnly, &attach, &combined, &readOnly},
        {"attachments", false, true, &readOnly, &attach, &combined, &attach},
        {"both", true, true, &readOnly, &attach, &combined, &combined},
        {"opaque attachment glyph", false, true, &readOnly, &opaqueAttach, &combined, nullptr},
        {"opaque combined glyph: the read-only one", true, true, &readOnly, &attach, &opaqueCombined, &readOnly},
        {"no combined glyph", true, true, &readOnly, &attach, &none, nullptr},
    };
    for (const Case& k : cases) {
        const QPixmap* chosen = ChooseNodeGlyph(k.readOnlyNode, k.attachments, *k.r, *k.a, *k.c);
        EXPECT_EQ(chosen, k.drawn ? &k.drawn->Picture : nullptr) << k.name;
    }
}

TEST(TreeViewEx, CustomDrawingSetsColoursAndGlyphs)
{
    Tree t;
    QPixmap glyph(6, 6);
    glyph.fill(Qt::red);
    t.tree.ReadOnlyGlyph.Picture = glyph;
    t.n["B"]->ReadOnly = true;
    t.n["B"]->FontColor = vcl::clWhite;
    t.tree.SelectNode(t.n["B"]);
    vcl::TTreeItemDraw draw;
    draw.Focused = true;
    t.tree.CustomDrawItem(t.n["B"], draw);
    EXPECT_TRUE(draw.Selected);
    EXPECT_EQ(draw.BackColor, QColor(Qt::white));
    EXPECT_EQ(draw.TextColor, vcl::ToQColor(vcl::clWindowText));
    ASSERT_EQ(draw.After.size(), 1u);
    EXPECT_EQ(draw.After[0].Glyph.size(), QSize(6, 6));

    vcl::TTreeItemDraw other;
    t.tree.CustomDrawItem(t.n["C"], other);
    EXPECT_FALSE(other.Selected);
    EXPECT_EQ(other.BackColor, vcl::ToQColor(vcl::clWindow));

    t.tree.BeginUpdate();
    vcl::TTreeItemDraw updating;
    t.tree.CustomDrawItem(t.n["B"], updating);
    EXPECT_TRUE(updating.After.empty());
    EXPECT_FALSE(updating.BackColor.isValid());
    t.tree.EndUpdate();
    EXPECT_EQ(t.tree.UpdateCount(), 0);
    const QImage shown = t.tree.viewport()->grab().toImage();  // draws without failing
    EXPECT_FALSE(shown.isNull());
}

// A field of a node that a copy deals with: `set` gives it a value no new node has, `same` says
// whether two nodes agree on it.
struct NodeField {
    const char* name;
    std::function<void(T_TreeNode&)> set;
    std::function<bool(const T_TreeNode&, const T_TreeNode&)> same;
};

template <typename Get>
NodeField Field(const char* name, std::function<void(T_TreeNode&)> set, Get get)
{
    return {name, std::move(set), [get](const T_TreeNode& a, const T_TreeNode& b) { return get(a) == get(b); }};
}

// What a copy carries from its source, at every level of a copied subtree.
std::vector<NodeField> CarriedFields()
{
    return {
        Field("Text", [](T_TreeNode& n) { n.SetText(n.Text() + " title"); },
              [](const T_TreeNode& n) { return n.Text(); }),
        Field("ImageIndex", [](T_TreeNode& n) { n.SetImageIndex(15); },
              [](const T_TreeNode& n) { return n.ImageIndex(); }),
        Field("SelectedIndex", [](T_TreeNode& n) { n.SetSelectedIndex(15); },
              [](const T_TreeNode& n) { return n.SelectedIndex(); }),
        Field("CaretData",
              [](T_TreeNode& n) {
                  n.CaretData.TabState = 7;
                  n.CaretData.SelStart = 9;
                  n.CaretData.TopRow = 11;
              },
              [](const T_TreeNode& n) { return n.CaretData; }),
        Field("DocType", [](T_TreeNode& n) { n.DocType = T_TreeNode::kDocTxt; },
              [](const T_TreeNode& n) { return n.DocType; }),
        Field("FilterFlag", [](T_TreeNode& n) { n.FilterFlag = true; },
              [](const T_TreeNode& n) { return n.FilterFlag; }),
        Field("EditColor", [](T_TreeNode& n) { n.EditColor = vcl::clYellow; },
              [](const T_TreeNode& n) { return n.EditColor; }),
        Field("Ext", [](T_TreeNode& n) { n.Ext = "md"; }, [](const T_TreeNode& n) { return n.Ext; }),
        Field("FontColor", [](T_TreeNode& n) { n.FontColor = vcl::clRed; },
              [](const T_TreeNode& n) { return n.FontColor; }),
        Field("NodeDate",
              [](T_TreeNode& n) {
                  n.NodeDate.Dates = {"2001/02/03", "2002/03/04", "2003/04/05", "2004/05/06"};
                  n.NodeDate.Progress = 50;
              },
              [](const T_TreeNode& n) { return n.NodeDate; }),
        Field("Mark and its overlay", [](T_TreeNode& n) { n.SetMark(3); },
              [](const T_TreeNode& n) { return std::pair(n.Mark, n.OverlayIndex()); }),
        Field("ReadOnly", [](T_TreeNode& n) { n.ReadOnly = true; }, [](const T_TreeNode& n) { return n.ReadOnly; }),
        Field("ListIndex", [](T_TreeNode& n) { n.ListIndex = 5; }, [](const T_TreeNode& n) { return n.ListIndex; }),
        Field("SortKey", [](T_TreeNode& n) { n.SortKey = 6; }, [](const T_TreeNode& n) { return n.SortKey; }),
        Field("Body", [](T_TreeNode& n) { n.Body = "body of " + n.Text(); },
              [](const T_TreeNode& n) { return n.Body.Text(); }),
    };
}

// Carried only when the children are copied too: the count of matching children.
NodeField FilterCountField()
{
    return Field("FilterCount", [](T_TreeNode& n) { n.FilterCount = 2; },
                 [](const T_TreeNode& n) { return n.FilterCount; });
}

// What a copy never takes over: it has these as a new node has them.
std::vector<NodeField> FieldsLeftBehind()
{
    return {
        Field("KeepIndex", [](T_TreeNode& n) { n.KeepIndex = 4; }, [](const T_TreeNode& n) { return n.KeepIndex; }),
        Field("StateFlags", [](T_TreeNode& n) { n.StateFlags = 5; }, [](const T_TreeNode& n) { return n.StateFlags; }),
        Field("LineMarks", [](T_TreeNode& n) { n.LineMarks = {1, 2}; },
              [](const T_TreeNode& n) { return n.LineMarks; }),
        Field("Attachments without a handler", [](T_TreeNode& n) { n.AddAttachment("f.txt", 1); },
              [](const T_TreeNode& n) { return n.Attachments; }),
    };
}

TEST(TreeViewEx, CopyNodeCarriesEveryFieldItMust)
{
    Tree t;
    const T_TreeNode& fresh = *t.n["A"];
    T_TreeNode* source = t.n["B"];
    auto* child = T_TreeViewEx::AsNode(t.tree.Items().AddChild(source, "child"));
    std::vector<NodeField> carried = CarriedFields();
    carried.push_back(FilterCountField());
    std::vector<NodeField> all = carried;
    for (NodeField& f : FieldsLeftBehind())
        all.push_back(std::move(f));
    for (const NodeField& f : all) {
        f.set(*source);
        f.set(*child);
        // Otherwise a copy that lost the field would still look right.
        ASSERT_FALSE(f.same(*source, fresh)) << f.name;
    }

    const T_TreeNode* copy = t.tree.CopyNode(t.n["E"], source, true, 3, false);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Count(), 1);
    const auto* childCopy = T_TreeViewEx::AsNode(copy->Item(0));
    for (const NodeField& f : carried) {
        EXPECT_TRUE(f.same(*copy, *source)) << f.name;
        EXPECT_TRUE(f.same(*childCopy, *child)) << f.name << " of the child";
    }
    for (const NodeField& f : FieldsLeftBehind()) {
        EXPECT_TRUE(f.same(*copy, fresh)) << f.name;
        EXPECT_TRUE(f.same(*childCopy, fresh)) << f.name << " of the child";
    }

    const T_TreeNode* flat = t.tree.CopyNode(t.n["E"], source, false, 3, false);
    ASSERT_NE(flat, nullptr);
    EXPECT_FALSE(flat->HasChildren());
    for (const NodeField& f : CarriedFields())
        EXPECT_TRUE(f.same(*flat, *source)) << f.name << " of a copy without children";
    EXPECT_TRUE(FilterCountField().same(*flat, fresh));
}

TEST(TreeViewEx, CopyNodeCopiesTheSubtreeAndItsAttachments)
{
    Tree t;
    T_TreeNode* source = t.n["B"];
    source->AddAttachment("f.txt", 1);
    source->SetExpanded(true);
    auto* child = T_TreeViewEx::AsNode(t.tree.Items().AddChild(source, "child"));
    child->AddAttachment("g.txt", 2);
    t.tree.Items().AddChild(child, "grandchild");
    std::vector<std::string> attachmentCopies;
    t.tree.OnCopyAttachments = [&](T_TreeViewEx*, T_TreeNode* from, T_TreeNode* to) {
        attachmentCopies.push_back(from->Text() + ">" + to->Text());
        to->AddAttachment(from->Attachments[0].FileName, 0x1000 | 7);
    };

    T_TreeNode* copy = t.tree.CopyNode(t.n["E"], source, true, 3, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), t.n["E"]);
    EXPECT_EQ(copy->Text(), "B");
    ASSERT_EQ(copy->Attachments.size(), 1u);
    EXPECT_EQ(copy->Attachments[0].Number, 0x1000 | 7);
    EXPECT_EQ(Children(copy), "child");
    EXPECT_EQ(Children(copy->Item(0)), "grandchild");
    EXPECT_EQ(attachmentCopies, (std::vector<std::string>{"B>B", "child>child"}));
    EXPECT_EQ(t.tree.CurrentNode(), copy);
    EXPECT_TRUE(copy->Expanded());
    EXPECT_EQ(t.modified, 1);

    T_TreeNode* flat = t.tree.CopyNode(t.n["A"], source, false, 0, false);
    EXPECT_FALSE(flat->HasChildren());
    EXPECT_EQ(Children(t.root), "BABCDEF");
    t.tree.CopyNode(t.n["A"], t.n["F"], false, 1, false);
    t.tree.CopyNode(t.n["C"], t.n["F"], false, 2, false);
    EXPECT_EQ(Children(t.root), "BAFBCDEF");
    EXPECT_EQ(Children(t.n["C"]), "F");
    EXPECT_EQ(t.tree.CopyNode(t.n["A"], source, false, 4, false), nullptr);

    // Into its own subtree: what was there is copied, once.
    const int before = t.tree.Items().Count();
    T_TreeNode* self = t.tree.CopyNode(child, source, true, 3, false);
    EXPECT_EQ(self->Parent(), child);
    EXPECT_EQ(t.tree.Items().Count(), before + 3);

    T_NewNodeDefaults defaults;
    vcl::TTreeNodes elsewhere;
    elsewhere.SetNodeFactory(T_TreeNode::Factory(defaults));
    auto* stranger = static_cast<T_TreeNode*>(elsewhere.AddChild(nullptr, "s"));
    EXPECT_THROW(t.tree.CopyNode(stranger, source, false, 0, false), vcl::Exception);
}

TEST(TreeViewEx, NodeListTakesTheSelectionInSiblingOrder)
{
    Tree t;
    T_TreeNodeList list;
    t.tree.SelectNode(t.n["C"]);
    list.AssignSelection(t.tree, true);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0), t.n["C"]);
    EXPECT_TRUE(t.n["C"]->Cut());
    EXPECT_EQ(list.TreeView(), &t.tree);

    TTreeNode* sub = t.tree.Items().AddChild(t.n["E"], "sub");
    t.SelectMany({"E", "B"});
    list.AssignSelection(t.tree, false);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0), t.n["B"]);
    EXPECT_EQ(list.GetItem(1), t.n["E"]);
    EXPECT_TRUE(list.HasAncestorOf(sub));
    EXPECT_FALSE(list.HasAncestorOf(t.n["E"]));
    EXPECT_TRUE(list.AnyHasChildren());

    t.tree.ResetRoot("");
    list.AssignSelection(t.tree, false);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.TreeView(), nullptr);
}

// A copy or cut buffer must never hand out a node that left the tree, however it left: alone,
// with its parent, by the tree emptied, or with the tree itself.
TEST(TreeViewEx, NodeListsForgetNodesDeletedFromTheTree)
{
    struct Case {
        const char* name;
        std::function<void(Tree&)> remove;
        std::vector<std::string> left;  // titles still in the buffer
    };
    const std::vector<Case> cases = {
        {"one node", [](Tree& t) { t.n["B"]->Delete(); }, {"A/x", "D"}},
        {"with its parent", [](Tree& t) { t.n["A"]->Delete(); }, {"B", "D"}},
        {"every node", [](Tree& t) { t.tree.Items().Clear(); }, {}},
        {"the root reset", [](Tree& t) { t.tree.ResetRoot("new"); }, {}},
        {"another node", [](Tree& t) { t.n["F"]->Delete(); }, {"A/x", "B", "D"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        TTreeNode* child = t.tree.Items().AddChild(t.n["A"], "A/x");
        T_TreeNodeList copy;
        T_TreeNodeList cut;
        t.tree.SelectNode(child);
        t.tree.Select(t.n["B"], true);
        t.tree.Select(t.n["D"], true);
        copy.AssignSelection(t.tree, false);
        cut.AssignSelection(t.tree, true);
        // Compared by address, so that a node that is gone is never read.
        std::vector<T_TreeNode*> left;
        for (const std::string& title : c.left)
            left.push_back(title == "A/x" ? T_TreeViewEx::AsNode(child) : t.n[title]);
        c.remove(t);
        for (const T_TreeNodeList* list : {&copy, &cut}) {
            EXPECT_EQ(list->Nodes(), left);
            EXPECT_EQ(list->TreeView(), c.left.empty() ? nullptr : &t.tree);
        }
    }

    // A buffer that outlives its tree holds nothing.
    T_TreeNodeList outliving;
    {
        Tree t;
        t.tree.SelectNode(t.n["C"]);
        outliving.AssignSelection(t.tree, false);
    }
    EXPECT_EQ(outliving.Count(), 0);
    EXPECT_EQ(outliving.TreeView(), nullptr);
}

TEST(TreeViewEx, TogglesActOnTheSelectionOrTheCurrentNode)
{
    Tree t;
    t.tree.SelectNode(t.n["A"]);
    t.tree.ToggleReadOnly(false);
    EXPECT_TRUE(t.n["A"]->ReadOnly);
    EXPECT_EQ(t.modified, 0);
    t.SelectMany({"B", "C"});
    t.tree.ToggleReadOnly(true);
    t.tree.ToggleSelectionCheck();
    t.tree.SetSelectionFontColor(vcl::clGreen);
    for (const char* k : {"B", "C"}) {
        EXPECT_TRUE(t.n[k]->ReadOnly);
        EXPECT_EQ(t.n[k]->Mark, T_TreeNode::kMarkChecked);
        EXPECT_EQ(t.n[k]->OverlayIndex(), 1);
        EXPECT_EQ(t.n[k]->FontColor, vcl::clGreen);
    }
    EXPECT_TRUE(t.n["A"]->ReadOnly);
    EXPECT_EQ(t.n["A"]->FontColor, vcl::clWindowText);
    EXPECT_EQ(t.modified, 1 + 2 + 1);
    t.tree.ToggleNodeCheck(t.n["B"]);
    EXPECT_EQ(t.n["B"]->Mark, 0);
}

TEST(TreeViewEx, ExpandAllAndRestoringNodeStates)
{
    Tree t;
    TTreeNode* inner = t.tree.Items().AddChild(t.n["A"], "inner");
    t.tree.Items().AddChild(inner, "deep");
    t.tree.ToggleExpandAll(t.root);
    EXPECT_TRUE(t.n["A"]->Expanded());
    EXPECT_TRUE(inner->Expanded());
    t.tree.ToggleExpandAll(t.root);  // a child is expanded: collapse all but the root
    EXPECT_TRUE(t.root->Expanded());
    EXPECT_FALSE(t.n["A"]->Expanded());
    EXPECT_FALSE(inner->Expanded());

    t.n["A"]->StateFlags = T_TreeNode::kStateExpanded | T_TreeNode::kStateSelected;
    T_TreeViewEx::AsNode(inner)->StateFlags = T_TreeNode::kStateSelected;
    EXPECT_EQ(t.tree.GetSavedSelection(), t.n["A"]);
    t.tree.RestoreNodeStates();
    EXPECT_TRUE(t.n["A"]->Expanded());
    EXPECT_FALSE(inner->Expanded());
    EXPECT_TRUE(t.root->Expanded());  // never collapses
    EXPECT_EQ(t.tree.CurrentNode(), inner);  // the last flagged node
    EXPECT_FALSE(t.tree.DisplayRect(inner, true).isEmpty());
}

TEST(TreeViewEx, TitlesFromTextRenameASubtree)
{
    Tree t;
    t.n["A"]->Body = "first line\r\nsecond";
    t.n["A"]->DocType = T_TreeNode::kDocTxt;
    auto* below = T_TreeViewEx::AsNode(t.tree.Items().AddChild(t.n["A"], "x"));
    below->DocType = T_TreeNode::kDocTxt;
    below->Body = "x";
    t.n["B"]->DocType = T_TreeNode::kDocTxt;
    t.n["B"]->Body = "bee";
    t.tree.TitlesFromText(t.n["A"]);
    EXPECT_EQ(t.n["A"]->Text(), "first line");
    EXPECT_EQ(t.n["B"]->Text(), "B");
    EXPECT_EQ(t.modified, 1);  // x kept its title
    t.tree.TitlesFromText(nullptr);
    EXPECT_EQ(t.n["B"]->Text(), "bee");
    EXPECT_EQ(t.root->Text(), "ルート"_sj);
    EXPECT_EQ(T_TreeViewEx::CleanTitle("a\r\n\tb  "), "a b");
}

TEST(TreeViewEx, DroppingASelection)
{
    struct Case {
        const char* name;
        int third;  // of the target row E
        const char* order;
    };
    const Case cases[] = {
        {"before", 0, "ADBCEF"},
        {"into", 1, "ADE[BC]F"},
        {"after", 2, "ADEBCF"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Tree t;
        std::vector<std::string> dropped;
        t.tree.OnNodeDropped = [&](T_TreeViewEx*, QObject*, int, int, T_TreeNode* target, bool wasExpanded) {
            dropped.push_back(target->Text() + (wasExpanded ? "+" : "-"));
        };
        t.SelectMany({"C", "B"});
        const QRect row = t.tree.DisplayRect(t.n["E"], false);
        const int y = k.third == 0 ? row.top() + 1 : k.third == 1 ? row.center().y() : row.bottom();
        bool accept = false;
        t.tree.DragOver(&t.tree, row.left() + 40, y, vcl::TDragState::dsDragMove, accept);
        ASSERT_TRUE(accept);
        t.tree.DragDrop(&t.tree, row.left() + 40, y);
        std::string order;
        for (int i = 0; i < t.root->Count(); ++i) {
            order += t.root->Item(i)->Text();
            if (t.root->Item(i)->HasChildren())
                order += "[" + Children(t.root->Item(i)) + "]";
        }
        EXPECT_EQ(order, k.order);
        EXPECT_EQ(dropped, std::vector<std::string>{"E-"});
        EXPECT_EQ(t.modified, 1);
        EXPECT_EQ(t.tree.HistoryLockCount(), 0);
    }

    Tree t;
    TTreeNode* inner = t.tree.Items().AddChild(t.n["B"], "inner");
    t.n["B"]->SetExpanded(true);
    t.SelectMany({"C", "B"});
    const QRect row = t.tree.DisplayRect(inner, false);
    bool accept = true;
    t.tree.DragOver(&t.tree, row.left() + 40, row.center().y(), vcl::TDragState::dsDragMove, accept);
    EXPECT_FALSE(accept);  // below a selected node
    t.tree.DragOver(&t.tree, 5, t.tree.ClientHeight() - 2, vcl::TDragState::dsDragMove, accept);
    EXPECT_FALSE(accept);  // no node there
}

TEST(TreeViewEx, PopupAtSelectionShowsTheMenuAtTheNode)
{
    Tree t;
    QMenu menu;
    menu.addAction("x");
    t.tree.SetPopupMenu(&menu);
    t.tree.SelectNode(t.n["D"]);
    t.tree.PopupAtSelection();
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.property("PopupComponent").value<QObject*>(), &t.tree);
    menu.hide();
    EXPECT_EQ(t.tree.ValidNode(t.n["D"]), t.n["D"]);
    EXPECT_EQ(t.tree.ValidNode(nullptr), nullptr);
    const TTreeNode* gone = t.n["F"];
    t.n["F"]->Delete();
    EXPECT_EQ(t.tree.ValidNode(gone), nullptr);  // compared, never read
    EXPECT_EQ(t.tree.FindNode("d", nullptr, false), t.n["D"]);
}

} // namespace

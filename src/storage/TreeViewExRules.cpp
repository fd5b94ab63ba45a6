/*
 * Decides how the node tree searches, reorders, filters by icon, colours and copies its nodes. The
 * reordering functions only choose the sequence of single moves and hand each to the caller's
 * mover, so the list order survives. The filter functions share two stored values on each node: in
 * count mode FilterCount holds the matching children and FilterFlag tells of matches deeper down,
 * while in flag mode FilterFlag alone covers both. One function fills them for the whole tree,
 * others refresh a single node or the chain above it, and the marker text is made from them.
 */
#include "storage/TreeViewExRules.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <algorithm>

namespace orrelin {

using namespace win::literals;
using vcl::TNodeAttachMode;
using vcl::TTreeNode;

namespace {

// The cast is unchecked: the container has to make its items with T_TreeNode's factory.
T_TreeNode* AsNode(TTreeNode* node) { return static_cast<T_TreeNode*>(node); }

// "\" made "/" where it is a character of its own, not the second byte of a double-byte one.
std::string SlashPath(std::string_view name)
{
    std::string path(name);
    for (size_t i = 0; i < path.size(); ++i) {
        // In code page 932 a second byte may equal "\" (0x5C), so the whole pair is stepped over;
        // changing that byte would turn the character into another.
        if (win::IsDBCSLeadByte(path[i]) && i + 1 < path.size())
            ++i;
        else if (path[i] == '\\')
            path[i] = '/';
    }
    return path;
}

// Depth-first in tree order below (and with) `top`, paths counted from `top`.
TTreeNode* FindByPath(TTreeNode* top, const std::string& foldedName)
{
    struct Entry {
        TTreeNode* node;
        size_t pathLength;  // of the parent's path
    };
    // One string serves the whole walk: each entry remembers how long its parent's path was, and
    // cutting back to that length drops whatever an earlier branch appended.
    std::string path;
    std::vector<Entry> stack{{top, 0}};
    while (!stack.empty()) {
        const Entry entry = stack.back();
        stack.pop_back();
        path.resize(entry.pathLength);
        path += '/';
        path += vcl::AnsiUpperCase(entry.node->Text());
        // Compares the end of the path, so "/A/B" finds a B under an A at any depth, while a name
        // that starts with the top's own title fits only from the top. The match has to begin on a
        // whole character.
        if (path.size() >= foldedName.size()) {
            const size_t from = path.size() - foldedName.size();
            if (path.compare(from, std::string::npos, foldedName) == 0 &&
                vcl::ByteType(path, from) != vcl::TMbcsByteType::mbTrailByte)
                return entry.node;
        }
        // Pushed last to first, so the first child is popped first and the earliest match in tree
        // order wins.
        for (int i = entry.node->Count() - 1; i >= 0; --i)
            stack.push_back({entry.node->Item(i), path.size()});
    }
    return nullptr;
}

// Whether a node below `top` (at least `minDepth` levels down) matches, from the nodes themselves.
bool MatchBelow(const TTreeNode* top, int filter, int minDepth)
{
    // Depth 1 is a child of `top`. Nodes above `minDepth` are not tested but still descended
    // through; the order of the walk is irrelevant, since only yes or no is asked.
    std::vector<std::pair<const TTreeNode*, int>> stack;
    for (int i = 0; i < top->Count(); ++i)
        stack.emplace_back(top->Item(i), 1);
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth >= minDepth && IconMatches(node, filter))
            return true;
        for (int i = 0; i < node->Count(); ++i)
            stack.emplace_back(node->Item(i), depth + 1);
    }
    return false;
}

// What a collapsed node's stored values say about matches below it.
bool StoredAnyBelow(const TTreeNode* node, bool countMode)
{
    const auto* n = static_cast<const T_TreeNode*>(node);
    // In count mode a matching child shows up only in FilterCount, so both values have to be
    // asked; in flag mode the flag already includes the children.
    return countMode ? (n->FilterCount > 0 || n->FilterFlag) : n->FilterFlag;
}

// Matches below `top`, trusting the stored values of collapsed nodes.
bool AnyBelow(const TTreeNode* top, int filter, bool countMode)
{
    if (!top->Expanded())
        return StoredAnyBelow(top, countMode);
    std::vector<const TTreeNode*> stack;
    for (int i = 0; i < top->Count(); ++i)
        stack.push_back(top->Item(i));
    while (!stack.empty()) {
        const TTreeNode* node = stack.back();
        stack.pop_back();
        if (IconMatches(node, filter))
            return true;
        // A collapsed node answers for its whole subtree, so its children are not visited. An
        // expanded node's stored values are not relied on; its children are looked at instead.
        if (!node->Expanded()) {
            if (StoredAnyBelow(node, countMode))
                return true;
            continue;
        }
        for (int i = 0; i < node->Count(); ++i)
            stack.push_back(node->Item(i));
    }
    return false;
}

int MatchingChildren(const TTreeNode* node, int filter)
{
    int count = 0;
    for (int i = 0; i < node->Count(); ++i)
        count += IconMatches(node->Item(i), filter) ? 1 : 0;
    return count;
}

bool IsBright(vcl::TColor color)
{
    // System colours are resolved first, as their constants carry no colour channels. Pure green
    // has one channel above 200 and 0xC0C0C0 has none (192 each), so the count of two below would
    // miss both; the list catches them.
    const vcl::TColor rgb = vcl::ColorToRGB(color);
    switch (rgb) {
    case 0x00FF00:
    case 0x00FFFF:
    case 0xC0C0C0:
    case 0xFFFF00:
    case 0xFFFFFF:
        return true;
    default:
        break;
    }
    const int bright = ((rgb & 0xFF) > 200) + (((rgb >> 8) & 0xFF) > 200) + (((rgb >> 16) & 0xFF) > 200);
    return bright >= 2;
}

void CopyFields(const T_TreeNode& source, T_TreeNode& copy, bool withChildren,
                const std::function<void(T_TreeNode&, T_TreeNode&)>& copyAttachments)
{
    copy.SetImageIndex(source.ImageIndex());
    copy.SetOverlayIndex(source.OverlayIndex());
    copy.SetSelectedIndex(source.SelectedIndex());
    // Attachments go through the callback instead of a plain field copy; with an empty callback
    // the copy has none. The callback receives the source as non-const and may change it.
    if (!source.Attachments.empty() && copyAttachments)
        copyAttachments(const_cast<T_TreeNode&>(source), copy);
    copy.CaretData = source.CaretData;
    copy.DocType = source.DocType;
    copy.FilterFlag = source.FilterFlag;
    copy.EditColor = source.EditColor;
    copy.Ext = source.Ext;
    copy.FontColor = source.FontColor;
    copy.NodeDate = source.NodeDate;
    copy.SetMark(source.Mark);
    copy.ReadOnly = source.ReadOnly;
    copy.ListIndex = source.ListIndex;
    copy.SortKey = source.SortKey;
    copy.Body = source.Body;
    // A copy made without its children has none to count, so its count stays 0.
    if (withChildren)
        copy.FilterCount = source.FilterCount;
    // The copy starts neither expanded, nor selected, nor with a fixed tab, whatever the source
    // was.
    copy.StateFlags = 0;
}

} // namespace

// Tries titles first, from `start` (itself included) to the end and then from the first node up to
// `start`, so no node is tested twice. Only when no title fits and `byPath` is set is the name
// read as a path, first below `start`, then from the first node. A title match anywhere therefore
// wins over a path match.
TTreeNode* FindNode(const vcl::TTreeNodes& nodes, std::string_view name, TTreeNode* start, bool byPath)
{
    if (name.empty())
        return nullptr;
    const std::string folded = vcl::AnsiUpperCase(name);
    const auto titled = [&folded](const TTreeNode* n) { return vcl::AnsiUpperCase(n->Text()) == folded; };
    TTreeNode* first = nodes.GetFirstNode();
    for (TTreeNode* n = start ? start : first; n; n = n->GetNext()) {
        if (titled(n))
            return n;
    }
    if (start) {
        for (TTreeNode* n = first; n && n != start; n = n->GetNext()) {
            if (titled(n))
                return n;
        }
    }
    if (!byPath)
        return nullptr;

    std::string path = SlashPath(name);
    const std::string root = "/ルート"_sj;
    // "a\b" becomes "/a/b" and may match at any depth. "/a/b" gets the root's title in front and
    // so is tied to the root; a name that already starts with that title stays as it is. `name` is
    // not empty here, so front() is valid.
    if (path.front() != '/')
        path.insert(0, "/");
    else if (path.compare(0, root.size(), root) != 0)
        path.insert(0, root);
    const std::string foldedPath = vcl::AnsiUpperCase(path);
    if (start) {
        if (TTreeNode* found = FindByPath(start, foldedPath))
            return found;
    }
    return first ? FindByPath(first, foldedPath) : nullptr;
}

bool MoveNodesDown(const std::vector<TTreeNode*>& list, const T_NodeMover& move)
{
    if (list.empty())
        return false;
    TTreeNode* next = list.back()->GetNextSibling();
    if (!next)
        return false;
    // The sibling after the list moves in front of the last node, then the others follow from back
    // to front, each before its successor. With A B C D and the list B C: A B D C, then A D B C.
    move(next, list.back(), TNodeAttachMode::naInsert);
    for (size_t i = list.size() - 1; i-- > 0;)
        move(list[i], list[i + 1], TNodeAttachMode::naInsert);
    return true;
}

bool MoveNodesUp(const std::vector<TTreeNode*>& list, const T_NodeMover& move)
{
    TTreeNode* prev = list.empty() ? nullptr : list.front()->GetPrevSibling();
    if (!prev)
        return false;
    // Each node goes before the same sibling, so the list order holds: A B C with the list B C
    // gives B A C, then B C A.
    for (TTreeNode* node : list)
        move(node, prev, TNodeAttachMode::naInsert);
    return true;
}

bool MoveNodesLevelDown(const std::vector<TTreeNode*>& list, const T_NodeMover& move)
{
    TTreeNode* prev = list.empty() ? nullptr : list.front()->GetPrevSibling();
    if (!prev)
        return false;
    // Each becomes the last child in turn, which keeps the list order behind the children already
    // there.
    for (TTreeNode* node : list)
        move(node, prev, TNodeAttachMode::naAddChild);
    return true;
}

bool MoveNodesLevelUp(const std::vector<TTreeNode*>& list, TTreeNode* current, const T_NodeMover& move)
{
    // Below level 2 the nodes would leave the root.
    if (list.empty() || !current || current->Level() < 2)
        return false;
    TTreeNode* parent = current->Parent();
    // All three branches leave the nodes directly behind their former parent, in list order. At
    // level 2 they go before the parent, which then moves in front of the first: X Y P becomes P X
    // Y. Deeper down they go before the parent's next sibling, or to the end when the parent is
    // the last.
    if (current->Level() < 3) {
        for (TTreeNode* node : list)
            move(node, parent, TNodeAttachMode::naInsert);
        move(parent, list.front(), TNodeAttachMode::naInsert);
    } else if (TTreeNode* after = parent->GetNextSibling()) {
        for (TTreeNode* node : list)
            move(node, after, TNodeAttachMode::naInsert);
    } else {
        for (TTreeNode* node : list)
            move(node, parent, TNodeAttachMode::naAdd);
    }
    return true;
}

void DropNodes(const std::vector<TTreeNode*>& list, TTreeNode* target, uint8_t position, const T_NodeMover& move)
{
    switch (position) {
    case 0:
        for (TTreeNode* node : list)
            move(node, target, TNodeAttachMode::naInsert);
        break;
    case 1:
        // Each node becomes the first child, so the list is taken backwards to come out in its own
        // order.
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            move(*it, target, TNodeAttachMode::naAddChildFirst);
        break;
    default:
        // Places the nodes after the target with inserts before a node only: each goes before the
        // target, then the target goes before it. Taken backwards, the list A B at target T gives
        // T B, then T A B.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            move(*it, target, TNodeAttachMode::naInsert);
            move(target, *it, TNodeAttachMode::naInsert);
        }
        break;
    }
}

bool IconMatches(const TTreeNode* node, int filter)
{
    // A negative filter means none is set and matches nothing.
    return filter >= 0 && static_cast<const T_TreeNode*>(node)->IconNumber() == filter;
}

// Walks with its own stack of nodes and the index of the next child to visit; a node is finished
// only when that index reaches its child count. A negative filter clears the values throughout the
// tree.
void RecountIconFilter(vcl::TTreeNodes& nodes, int filter, bool countMode)
{
    // Children before their parents, so that each node reads fresh values of its children.
    std::vector<std::pair<TTreeNode*, int>> stack;
    for (int i = nodes.TopCount() - 1; i >= 0; --i)
        stack.emplace_back(nodes.TopItem(i), 0);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next < node->Count()) {
            // `node` and `next` refer into the stack, and the push below may move its storage, so
            // the index is advanced first and neither is used after the push.
            TTreeNode* child = node->Item(next++);
            stack.emplace_back(child, 0);
            continue;
        }
        T_TreeNode* n = AsNode(node);
        stack.pop_back();
        n->FilterCount = 0;
        n->FilterFlag = false;
        if (filter < 0)
            continue;
        for (int i = 0; i < n->Count(); ++i) {
            const TTreeNode* child = n->Item(i);
            const bool matches = IconMatches(child, filter);
            if (countMode) {
                n->FilterCount += matches ? 1 : 0;
                // A child with matches of its own, at whatever depth, means a match at least two
                // levels below `n`. Two matching children and one matching grandchild give count 2
                // with the flag set.
                n->FilterFlag = n->FilterFlag || StoredAnyBelow(child, true);
            } else {
                n->FilterFlag = n->FilterFlag || matches || StoredAnyBelow(child, false);
            }
        }
    }
}

// Refreshes one node without a recount of the tree. Expanded children are searched through, since
// their stored values may be out of date; collapsed ones answer from theirs.
void RecountCollapsing(T_TreeNode& node, int filter, bool countMode)
{
    node.FilterCount = 0;
    node.FilterFlag = false;
    if (filter < 0)
        return;
    for (int i = 0; i < node.Count(); ++i) {
        const TTreeNode* child = node.Item(i);
        const bool matches = IconMatches(child, filter);
        if (countMode) {
            node.FilterCount += matches ? 1 : 0;
            node.FilterFlag = node.FilterFlag || AnyBelow(child, filter, true);
        } else {
            node.FilterFlag = node.FilterFlag || matches || AnyBelow(child, filter, false);
        }
    }
}

// Carries a change at `node` upwards. In count mode the parent's count is made anew, and its flag
// is left alone because `node` is only one level below it.
void UpdateIconFilterAncestors(T_TreeNode& node, int filter, bool countMode)
{
    T_TreeNode* parent = node.Parent();
    if (!parent || filter < 0)
        return;
    if (countMode)
        parent->FilterCount = MatchingChildren(parent, filter);
    const bool matches = IconMatches(&node, filter);
    // The flags above: in count mode from the grandparent (a match two levels down), in flag
    // mode from the parent; up until one already holds the right value.
    const int minDepth = countMode ? 2 : 1;
    for (T_TreeNode* a = countMode ? parent->Parent() : parent; a; a = a->Parent()) {
        // A matching `node` settles the answer for each ancestor visited; otherwise the subtree is
        // searched, without using stored values. Stopping at the first flag that is already right
        // relies on the flags further up having agreed with it before the change.
        const bool right = matches || MatchBelow(a, filter, minDepth);
        if (a->FilterFlag == right)
            break;
        a->FilterFlag = right;
    }
}

std::string IconFilterMarker(const T_TreeNode& node, int filter)
{
    // Only a collapsed node with children gets a marker. Count 2 gives "(2)", with deeper matches
    // "(2+)"; the flag alone gives "(+)", which is also the form flag mode produces, as its counts
    // stay 0.
    if (filter < 0 || node.Expanded() || !node.HasChildren())
        return {};
    const int n = node.FilterCount;
    if (node.FilterFlag)
        return n != 0 ? "(" + std::to_string(n) + "+)" : "(+)";
    return n != 0 ? "(" + std::to_string(n) + ")" : std::string();
}

T_ItemColors NodeItemColors(vcl::TColor fontColor, bool selected, bool focused, vcl::TColor treeColor,
                            vcl::TColor inactiveSelectionColor, vcl::TColor treeForeColor)
{
    T_ItemColors colors{fontColor, treeColor};
    if (selected && focused) {
        // A node in the default font colour takes the system's highlight pair. One with its own
        // colour shows that colour as the background, with the text chosen to stand out against
        // it.
        if (fontColor == vcl::clWindowText) {
            colors = {vcl::clHighlightText, vcl::clHighlight};
        } else {
            colors.Back = fontColor;
            colors.Text = IsBright(fontColor) ? vcl::clWindowText : vcl::clHighlightText;
        }
    } else if (selected) {
        colors.Back = inactiveSelectionColor;
    }
    // Comes last so that it also covers the text chosen for a bright selection: a focused node
    // with font colour 0x00FFFF gets that background and the tree's own text colour.
    if (colors.Text == vcl::clWindowText)
        colors.Text = treeForeColor;
    return colors;
}

// Mode 0 puts the copy before `target`, 1 after it, 2 as its first child and 3 as its last child;
// with another mode nothing is added and the result is null. Returns the top of the copied
// subtree.
T_TreeNode* CopyNodeTo(T_TreeNode& target, T_TreeNode& source, uint8_t mode, bool withChildren,
                       const std::function<void(T_TreeNode&, T_TreeNode&)>& copyAttachments)
{
    vcl::TTreeNodes& items = *target.Owner();
    // The subtree is taken before anything is added, so a copy into its own source's subtree
    // copies what was there and never itself.
    struct Pending {
        T_TreeNode* source;
        int parent;  // index into `order` of the source's parent; -1 for the top
    };
    std::vector<Pending> order{{&source, -1}};
    if (withChildren) {
        // The list grows while it is read, so it is addressed by index; references would not
        // survive a push. For S with children A and B, and C below A, it holds S A B C with the
        // parents -1 0 0 1.
        for (size_t i = 0; i < order.size(); ++i) {
            for (int c = 0; c < order[i].source->Count(); ++c)
                order.push_back({AsNode(order[i].source->Item(c)), static_cast<int>(i)});
        }
    }
    T_TreeNode* top = nullptr;
    switch (mode) {
    case 0:
        top = AsNode(items.Insert(&target, source.Text()));
        break;
    case 1:
        // Inserting before the next sibling puts the copy right after `target`; when there is
        // none, adding at the end of the level does the same.
        top = AsNode(target.GetNextSibling() ? items.Insert(target.GetNextSibling(), source.Text())
                                             : items.Add(&target, source.Text()));
        break;
    case 2:
        top = AsNode(items.AddChildFirst(&target, source.Text()));
        break;
    case 3:
        top = AsNode(items.AddChild(&target, source.Text()));
        break;
    default:
        return nullptr;
    }
    std::vector<T_TreeNode*> copies{top};
    CopyFields(source, *top, withChildren, copyAttachments);
    for (size_t i = 1; i < order.size(); ++i) {
        // `copies` runs parallel to `order`, and a parent stands before its children there, so its
        // copy already exists. Adding each as the last child keeps the siblings in their source
        // order.
        T_TreeNode* parent = copies[static_cast<size_t>(order[i].parent)];
        T_TreeNode* copy = AsNode(items.AddChild(parent, order[i].source->Text()));
        CopyFields(*order[i].source, *copy, withChildren, copyAttachments);
        copies.push_back(copy);
    }
    return top;
}

} // namespace orrelin

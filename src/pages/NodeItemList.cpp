/*
 * Picks the nodes of a tree that a list is to show, gives the text of their columns, and sorts and
 * searches the rows. CollectRows fills a T_NodeItemList by mode, asking NodeInMode about each node
 * it walks over. NodeColumnText and SortRows then work with one R_NodeListContext, which holds the
 * same day, date format and icon names for both, and they share RemainingDays and IconNameOf, so
 * the order agrees with what is shown. Rows are plain pointers to nodes that the tree owns. A row
 * may be null after its node was deleted: FindRow passes over it, but SortRows reads every row, so
 * such rows must be taken out before sorting.
 */
#include "pages/NodeItemList.h"

#include "pages/NodeListColumn.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orrelin {

using namespace win::literals;

namespace {

// Year first and fixed widths make plain text comparison follow the calendar: "2024/09/30" sorts
// before "2024/10/01". NodeInMode and the date columns of SortRows depend on this.
constexpr const char* kStoredDateFormat = "yyyy/mm/dd";
// Images of each set of twelve that have a name, in the order of the names.
constexpr std::array<int, 8> kNamedIcons{2, 3, 4, 5, 6, 7, 8, 11};

// An empty text means that the date is not set.
const std::string& DueOf(const T_TreeNode& node) { return node.NodeDate.Dates[R_NodeDate::kDue]; }
const std::string& CompletedOf(const T_TreeNode& node) { return node.NodeDate.Dates[R_NodeDate::kCompleted]; }

// Texts in the case-insensitive collation of the user's locale, keyed once per sort: comparing
// keys costs no conversion per comparison. Texts the collation takes for equal are ordered by
// their upper-cased bytes, as AnsiCompareText does.
class CollationKeys {
public:
    // The collation is Japanese whatever the system's own locale is.
    CollationKeys() : collator_(QLocale(QLocale::Japanese, QLocale::Japan))
    {
        collator_.setCaseSensitivity(Qt::CaseInsensitive);
    }

    // One key per row, of the text `textOf` gives for the row's node.
    template <typename TextOf>
    void Add(const std::vector<T_TreeNode*>& rows, TextOf&& textOf)
    {
        // Keys are appended in row order and later found by row position, so this may run only
        // once per object; a second call's keys would not line up with the rows.
        keys_.reserve(rows.size());
        for (const T_TreeNode* node : rows) {
            const std::string text = textOf(*node);
            keys_.push_back({collator_.sortKey(win::SjisToQString(text)), vcl::AnsiUpperCase(text)});
        }
    }

    int Compare(int a, int b) const
    {
        const Entry& x = keys_[static_cast<size_t>(a)];
        const Entry& y = keys_[static_cast<size_t>(b)];
        // The collation decides first; the upper-cased bytes count only when it finds the two
        // texts equal. Both positions must have a key.
        if (const int r = x.Sort.compare(y.Sort); r != 0)
            return r < 0 ? -1 : 1;
        return vcl::CompareStr(x.Upper, y.Upper);
    }

private:
    struct Entry {
        QCollatorSortKey Sort;
        std::string Upper;
    };

    QCollator collator_;
    std::vector<Entry> keys_;
};

int Sign(long long v) { return (v > 0) - (v < 0); }

} // namespace

// --- T_NodeItemList ---

void T_NodeItemList::Clear()
{
    Nodes.clear();
    Parent = nullptr;
}

T_TreeNode* T_NodeItemList::At(int row) const
{
    // A row outside the list gives nullptr, so callers may pass -1 for "no row".
    if (row < 0 || row >= Count())
        return nullptr;
    return Nodes[static_cast<size_t>(row)];
}

int T_NodeItemList::IndexOf(const void* node) const
{
    // Null is never found, although the row of a deleted node can hold it. Only addresses are
    // compared, so the node need not be alive any more.
    if (!node)
        return -1;
    const auto it = std::find(Nodes.begin(), Nodes.end(), node);
    return it == Nodes.end() ? -1 : static_cast<int>(it - Nodes.begin());
}

R_NodeListContext R_NodeListContext::Now(const std::string& dateFormat, const std::array<std::string, 8>& iconNames)
{
    R_NodeListContext context;
    context.Today = vcl::Date();
    // Today is written in the stored format and not in the display format, because it is compared
    // as text with the stored dates.
    context.TodayText = vcl::FormatDateTime(kStoredDateFormat, context.Today);
    context.DateFormat = dateFormat;
    // Only the address is kept, so the array of names must outlive the context.
    context.IconNames = &iconNames;
    return context;
}

// --- extraction ---

bool NodeInMode(const T_TreeNode& node, int mode, int icon, const std::string& todayText)
{
    switch (mode) {
    case kListOpen:
        return !DueOf(node).empty() && CompletedOf(node).empty();
    case kListOverdue:
        // With today at "2024/05/10", a deadline of "2024/05/09" is overdue and one of
        // "2024/05/10" is due today. The empty test is needed because an empty text is less than
        // any date and would count as overdue.
        return !DueOf(node).empty() && DueOf(node) < todayText && CompletedOf(node).empty();
    case kListDueToday:
        return DueOf(node) == todayText && CompletedOf(node).empty();
    case kListIcon:
        return node.IconNumber() == icon;
    case kListMarked:
        return (node.Mark & T_TreeNode::kMarkMarked) != 0;
    case kListChecked:
        return (node.Mark & T_TreeNode::kMarkChecked) != 0;
    case kListAttached:
        return !node.Attachments.empty();
    default:
        return false;
    }
}

void CollectRows(T_NodeItemList& list, const vcl::TTreeNodes& items, T_TreeNode* selected, T_TreeNode* start,
                 int mode, int icon, const std::string& todayText)
{
    // In this mode the caller has supplied the rows, so the return must come before the list is
    // cleared.
    if (mode == kListGiven)
        return;
    list.Clear();
    if (mode == kListSiblings) {
        // Without a selected node the top-level nodes are listed. An empty tree leaves the list
        // empty.
        vcl::TTreeNode* any = selected ? selected : items.GetFirstNode();
        if (!any)
            return;
        vcl::TTreeNode* parent = any->Parent();
        vcl::TTreeNode* first = parent ? parent->GetFirstChild() : items.GetFirstNode();
        for (vcl::TTreeNode* node = first; node; node = node->GetNextSibling())
            list.Nodes.push_back(static_cast<T_TreeNode*>(node));
        // Parent is set in this mode only and stays null for top-level rows; in the searching
        // modes Clear has left it null.
        list.Parent = parent;
        return;
    }
    vcl::TTreeNode* node = start ? start : items.GetFirstNode();
    const vcl::TTreeNode* stop = nullptr;  // the first node past the subtree of `start`
    if (start) {
        // Climbs from `start` until a node has a next sibling. If `start` is the last child of A,
        // and B follows A, the walk stops at B. When no such node exists the subtree reaches the
        // end of the tree, and the walk ends on null.
        for (const vcl::TTreeNode* up = start; up && !stop; up = up->Parent())
            stop = up->GetNextSibling();
    }
    // GetNext goes through the tree depth first, so the rows come in tree order; `start` itself is
    // tested too.
    for (; node && node != stop; node = node->GetNext()) {
        auto* treeNode = static_cast<T_TreeNode*>(node);
        if (NodeInMode(*treeNode, mode, icon, todayText))
            list.Nodes.push_back(treeNode);
    }
}

// --- column texts ---

std::optional<int> RemainingDays(const T_TreeNode& node, vcl::TDateTime today)
{
    if (DueOf(node).empty() || !CompletedOf(node).empty())
        return std::nullopt;
    // A stored text that is not a date counts as having no deadline.
    const std::optional<vcl::TDateTime> due = vcl::TryStrToDate(DueOf(node));
    if (!due)
        return std::nullopt;
    // Both sides lose their time of day first, so whole calendar days are counted: a deadline of
    // 45003.0 seen at 45002.6 gives 1, where the plain difference of 0.4 would give 0. Overdue
    // nodes give negative numbers.
    return static_cast<int>(std::floor(*due) - std::floor(today));
}

std::string IconNameOf(const T_TreeNode& node, const std::array<std::string, 8>& iconNames)
{
    const int icon = node.IconNumber();
    // The position among the named icons is the index of the name: icon 11 is last in the table
    // and takes iconNames[7], while icon 9 is not in it and has no name.
    const auto it = std::find(kNamedIcons.begin(), kNamedIcons.end(), icon);
    if (icon < 0 || it == kNamedIcons.end())
        return {};
    return iconNames[static_cast<size_t>(it - kNamedIcons.begin())];
}

std::string DateText(const std::string& stored, const std::string& format)
{
    // With the stored format the text is returned without parsing, so even one that is not a date
    // is shown as it stands. With any other format such a text becomes empty.
    if (stored.empty() || format == kStoredDateFormat)
        return stored;
    const std::optional<vcl::TDateTime> date = vcl::TryStrToDate(stored);
    return date ? vcl::FormatDateTime(format, *date) : std::string();
}

std::string NodeColumnText(const T_TreeNode& node, uint8_t id, const R_NodeListContext& context)
{
    switch (id) {
    case eCOL_TITLE:
        return node.Text();
    case eCOL_PROGRESS:
        return vcl::Format("%d%%", {node.NodeDate.Progress});
    case eCOL_CREATED:
    case eCOL_UPDATED:
    case eCOL_DEADLINE:
    case eCOL_COMPLETED:
        // The index is the distance from the first date column, so the four column ids must be
        // consecutive and in the order of Dates.
        return DateText(node.NodeDate.Dates[static_cast<size_t>(id - eCOL_CREATED)], context.DateFormat);
    case eCOL_REMAINING: {
        const std::optional<int> days = RemainingDays(node, context.Today);
        return days ? std::to_string(*days) + " 日"_sj : std::string();
    }
    case eCOL_ICONNAME:
        return context.IconNames ? IconNameOf(node, *context.IconNames) : std::string();
    case eCOL_PARENT:
        return node.Parent() ? node.Parent()->Text() : std::string();
    case eCOL_ATTACHCOUNT:
        return node.Attachments.empty() ? std::string() : std::to_string(node.Attachments.size());
    // The progress bar column has no text and ends up here, although SortRows can sort by it.
    default:
        return {};
    }
}

// --- sorting ---

void SortRowsByFillOrder(std::vector<T_TreeNode*>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const T_TreeNode* a, const T_TreeNode* b) { return a->ListIndex < b->ListIndex; });
}

void SortRows(std::vector<T_TreeNode*>& rows, uint8_t id, bool descending, const R_NodeListContext& context)
{
    // Starting from the fill order makes the result independent of any earlier sort: rows that
    // compare as equal stay in this order.
    SortRowsByFillOrder(rows);
    CollationKeys titles;
    // Titles are keyed for every column, since most columns fall back on them when their own
    // values are equal.
    titles.Add(rows, [](const T_TreeNode& node) -> const std::string& { return node.Text(); });
    // The second text some columns compare: the icon name or the parent's title.
    CollationKeys others;
    // These keys are made only for the column that needs them. The comparison below must test the
    // same conditions, as Compare would otherwise read keys that do not exist.
    if (id == eCOL_ICONNAME && context.IconNames)
        others.Add(rows, [&](const T_TreeNode& node) { return IconNameOf(node, *context.IconNames); });
    if (id == eCOL_PARENT)
        others.Add(rows, [](const T_TreeNode& node) { return node.Parent() ? node.Parent()->Text() : std::string(); });
    // Row positions (by the fill order above) index the keys made for this sort.
    std::vector<int> order(rows.size());
    // Positions are sorted instead of the rows, because the keys and the remaining days are
    // indexed by position. `rows` must therefore stay unchanged until the order is final.
    std::iota(order.begin(), order.end(), 0);
    const auto node = [&rows](int row) -> const T_TreeNode& { return *rows[static_cast<size_t>(row)]; };
    const auto byTitle = [&titles](int a, int b) { return titles.Compare(a, b); };

    // Worked out once per row, so that the deadline is not parsed again in every comparison.
    std::vector<std::optional<int>> remaining;
    if (id == eCOL_REMAINING) {
        for (const T_TreeNode* n : rows)
            remaining.push_back(RemainingDays(*n, context.Today));
    }

    const auto compare = [&](int a, int b) -> int {
        const T_TreeNode& x = node(a);
        const T_TreeNode& y = node(b);
        switch (id) {
        case eCOL_PROGRESS:
        case eCOL_PROGRESSBAR:
            if (x.NodeDate.Progress != y.NodeDate.Progress)
                return x.NodeDate.Progress < y.NodeDate.Progress ? -1 : 1;
            return byTitle(a, b);
        case eCOL_CREATED:
        case eCOL_UPDATED:
        case eCOL_DEADLINE:
        case eCOL_COMPLETED: {
            const size_t index = static_cast<size_t>(id - eCOL_CREATED);
            // The stored texts are compared, not the displayed ones, so the display format has no
            // effect on the order. Nodes without the date come first.
            if (const int r = vcl::CompareText(x.NodeDate.Dates[index], y.NodeDate.Dates[index]); r != 0)
                return r;
            return byTitle(a, b);
        }
        case eCOL_REMAINING: {
            const std::optional<int>& p = remaining[static_cast<size_t>(a)];
            const std::optional<int>& q = remaining[static_cast<size_t>(b)];
            // Nodes without an open deadline come first.
            if (p.has_value() != q.has_value())
                return p.has_value() ? 1 : -1;
            if (p && *p != *q)
                return *p < *q ? -1 : 1;
            return byTitle(a, b);
        }
        case eCOL_ICONNAME: {
            // Nodes with the same icon count as equal, with no fallback to the title, and so stay
            // in fill order.
            if (x.ImageIndex() == y.ImageIndex())
                return 0;
            if (context.IconNames) {
                if (const int r = others.Compare(a, b); r != 0)
                    return r;
            }
            // Reached when the names are equal, as for two icons without a name, or when no names
            // were given. The subtraction is done in long long so that it cannot overflow.
            return Sign(static_cast<long long>(x.ImageIndex()) - y.ImageIndex());
        }
        case eCOL_PARENT: {
            const T_TreeNode* p = x.Parent();
            const T_TreeNode* q = y.Parent();
            if (p == q)
                return byTitle(a, b);
            // Top-level nodes, which have no parent, come before all others.
            if (!p || !q)
                return p ? 1 : -1;
            return others.Compare(a, b);
        }
        case eCOL_ATTACHCOUNT:
            if (x.Attachments.size() != y.Attachments.size())
                return x.Attachments.size() < y.Attachments.size() ? -1 : 1;
            return byTitle(a, b);
        default:
            return byTitle(a, b);
        }
    };
    // Descending order swaps the arguments rather than reversing the finished list, so rows that
    // compare as equal keep their fill order in both directions.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return descending ? compare(b, a) < 0 : compare(a, b) < 0; });
    std::vector<T_TreeNode*> sorted;
    sorted.reserve(rows.size());
    for (int row : order)
        sorted.push_back(rows[static_cast<size_t>(row)]);
    rows.swap(sorted);
}

// --- search ---

int FindRow(const std::vector<T_TreeNode*>& rows, const std::string& text, const void* data,
            TSearchDirection direction, int start, bool wrap)
{
    const int count = static_cast<int>(rows.size());
    // Must come before the clamp below, whose upper bound would be -1 for an empty list.
    if (count == 0)
        return -1;
    // An empty text is a prefix of every title, so without `data` it matches the first row that
    // still has a node.
    const std::string prefix = vcl::AnsiUpperCase(text);
    const auto matches = [&](int row) {
        const T_TreeNode* node = rows[static_cast<size_t>(row)];
        if (!node)
            return false;  // the row of a deleted node, still to be taken out
        // When a node is given, it alone decides and the text is ignored.
        if (data)
            return node == data;
        const std::string& title = node->Text();
        return title.size() >= prefix.size() && vcl::AnsiUpperCase(title.substr(0, prefix.size())) == prefix;
    };
    // A start outside the list is moved to the nearest row: with five rows, 9 becomes 4 and -1
    // becomes 0. The start row is itself the first one tested.
    start = std::clamp(start, 0, count - 1);
    switch (direction) {
    case TSearchDirection::Left:
    case TSearchDirection::Above:
        for (int row = start; row >= 0; --row) {
            if (matches(row))
                return row;
        }
        if (wrap) {
            // The second part stops just short of `start`, so no row is tested twice: with five
            // rows and a start of 2, the order is 2, 1, 0, 4, 3.
            for (int row = count - 1; row > start; --row) {
                if (matches(row))
                    return row;
            }
        }
        return -1;
    case TSearchDirection::Right:
    case TSearchDirection::Below:
    case TSearchDirection::All:
        for (int row = start; row < count; ++row) {
            if (matches(row))
                return row;
        }
        // The direction All goes on from the top even without `wrap`: with five rows and a start
        // of 2, it tests 2, 3, 4 and then 0, 1.
        if (wrap || direction == TSearchDirection::All) {
            for (int row = 0; row < start; ++row) {
                if (matches(row))
                    return row;
            }
        }
        return -1;
    default:
        return -1;
    }
}

} // namespace orrelin

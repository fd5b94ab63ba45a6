/*
 * Narrows a list of tree nodes by up to four filters, and a node must pass each one that is on.
 * SearchNodes gathers the candidates with ScopeNodes, runs the words filter first, then the icon,
 * date and progress tests, and hands back the survivors in their order. The words filter splits
 * the words text, joins a node's text and title into one string and has MatchWords judge it
 * through FindInText. Only that filter can be stopped, and a stop leaves the caller's list empty.
 */
#include "automation/NodeSearch.h"

#include "automation/Find.h"
#include "storage/TreeNode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace orrelin {

using enum TFindOption;

std::vector<std::string> SplitWords(std::string_view text)
{
    // The cast keeps bytes from 0x80 up, which are negative where char is signed, from counting as
    // blanks.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        if (blank(text[i])) {
            ++i;
            continue;
        }
        std::string word;
        // A quotation mark groups only at the start of a word: a"b c" gives the words a"b and c".
        // Without a closing mark the word runs to the end of the text.
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            const size_t end = close == std::string_view::npos ? text.size() : close;
            word.assign(text.substr(i + 1, end - i - 1));
            i = end == text.size() ? end : end + 1;
        } else {
            const size_t start = i;
            while (i < text.size() && !blank(text[i]))
                ++i;
            word.assign(text.substr(start, i - start));
        }
        if (!word.empty())
            words.push_back(std::move(word));
    }
    return words;
}

// Looks for each word on its own and counts the words that occur. The hit returned belongs to the
// first word in list order that occurs, not to the leftmost one: for the words b and a in "a b" it
// is position 2.
int64_t MatchWords(std::string_view text, const std::vector<std::string>& words, bool orMode, bool negate,
                   TFindOptions options, std::string& hitText)
{
    hitText.clear();
    if (words.empty())
        return -1;
    int64_t first = -1;
    std::string firstText;
    int found = 0;
    for (const std::string& word : words) {
        int64_t length = 0;
        const int64_t position = FindInText(text, word, 1, options, -1, length);
        if (position < 0)
            continue;
        if (++found == 1) {
            first = position;
            firstText.assign(text.substr(static_cast<size_t>(position), static_cast<size_t>(length)));
        }
    }
    const bool all = found == static_cast<int>(words.size());
    // Negated, OR passes when no word occurs and AND when at least one is missing. There is no hit
    // to show then, so a pass is position 0 with hitText left empty.
    if (negate) {
        const bool passes = orMode ? found == 0 : !all;
        return passes ? 0 : -1;
    }
    if (orMode ? found == 0 : !all)
        return -1;
    hitText = std::move(firstText);
    return first;
}

// The sum is made on a day count, so month ends and leap days come out right: 2024/02/28 plus 2 is
// 2024/03/01.
std::string AddDays(const std::string& date, int days)
{
    int y = 0;
    unsigned m = 0, d = 0;
    if (date.size() != 10 || std::sscanf(date.c_str(), "%4d/%2u/%2u", &y, &m, &d) != 3)
        return date;
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    if (!ymd.ok())
        return date;
    const std::chrono::year_month_day moved{std::chrono::sys_days{ymd} + std::chrono::days{days}};
    char out[16];
    std::snprintf(out, sizeof out, "%04d/%02u/%02u", static_cast<int>(moved.year()),
                  static_cast<unsigned>(moved.month()), static_cast<unsigned>(moved.day()));
    return out;
}

namespace {

// A walk renumbers ListIndex on the nodes it visits, before any filter runs; Narrow copies the
// given matches and leaves their numbers alone.
std::vector<R_NodeMatch> ScopeNodes(TNodeScope scope, T_TreeNode* first, std::vector<R_NodeMatch>& given)
{
    if (scope == TNodeScope::Narrow)
        return given;
    std::vector<R_NodeMatch> nodes;
    if (!first)
        return nodes;
    const int level = first->Level();
    int index = 0;
    // The subtree ends at the first later node that is no deeper than the start. The start needs
    // its own test, since its level is not greater than itself.
    for (T_TreeNode* node = first; node && (node == first || node->Level() > level); node = StepNode(node, 1)) {
        node->ListIndex = index++;
        nodes.push_back({node, -1, {}});
    }
    return nodes;
}

bool FilterByText(const R_NodeCriteria& c, std::vector<R_NodeMatch>& nodes, const T_EscapeProbe& escape,
                  const T_NodeSearchProgress& progress)
{
    if (c.Words.empty())
        return true;
    TFindOptions options;
    for (TFindOption o : {eFIND_CASE, eFIND_WORD, eFIND_REXP, eFIND_FUZZY})
        if (c.Options.Contains(o))
            options.Include(o);
    const std::vector<std::string> words = SplitWords(c.Words);
    std::vector<R_NodeMatch> kept;
    const int total = static_cast<int>(nodes.size());
    int done = 0;
    for (R_NodeMatch& m : nodes) {
        if (escape && escape())
            return false;
        // Reported before the node is searched, so done runs from 0 to total - 1.
        if (progress)
            progress(done++, total);
        // The title follows the text after a 0x01 byte: with the text "abc" and the title "def", a
        // hit on "def" is at 4. A position past the text's length therefore lies in the title.
        const std::string text = NodePlainText(*m.Node) + '\x01' + m.Node->Text();
        std::string hit;
        m.HitPosition = MatchWords(text, words, c.OrMode, c.Not, options, hit);
        if (m.HitPosition >= 0) {
            m.HitText = std::move(hit);
            kept.push_back(m);
        }
    }
    nodes = std::move(kept);
    return true;
}

// The icon list's item for an icon number; -1 for icons 0 and 1.
int IconItem(int icon)
{
    static constexpr int items[12] = {-1, -1, 0, 1, 2, 3, 4, 5, 6, 8, 9, 7};
    // The second modulo brings negative icon numbers into the table: -1 becomes 11 and so item 7.
    return items[((icon % 12) + 12) % 12];
}

bool PassesIcon(const R_NodeCriteria& c, const T_TreeNode& node)
{
    const int item = IconItem(node.ImageIndex());
    return (item >= 0 && c.IconItems[static_cast<size_t>(item)]) ||
           (c.IconItems[8] && (node.Mark & T_TreeNode::kMarkChecked)) ||
           (c.IconItems[9] && (node.Mark & T_TreeNode::kMarkMarked));
}

bool PassesDate(const R_NodeCriteria& c, const T_TreeNode& node)
{
    const std::string& date = node.NodeDate.Dates.at(static_cast<size_t>(std::clamp(c.DateTarget, 0, 3)));
    // Created and updated dates are always set: unset is offered for the other two only.
    if (c.DateUnset && c.DateTarget > 1)
        return date.empty();
    // Text comparison is enough because yyyy/mm/dd sorts by date. With neither direction set only
    // the day itself passes; 2024/03/10 with Before and a range of 7 days admits 2024/03/03 to
    // 2024/03/10, both ends included.
    std::string from = c.Date, to = c.Date;
    if (c.Before)
        from = c.RangeOn ? AddDays(c.Date, -c.RangeDays) : "0000/00/00";
    if (c.After)
        to = c.RangeOn ? AddDays(c.Date, c.RangeDays) : "9999/99/99";
    return !date.empty() && from <= date && date <= to;
}

bool PassesProgress(const R_NodeCriteria& c, const T_TreeNode& node)
{
    const int p = node.NodeDate.Progress;
    if ((p == 0 && !c.Per0) || (p >= 10 && p <= 50 && !c.Per10) || (p >= 60 && p <= 90 && !c.Per60) ||
        (p == 100 && !c.Per100))
        return false;
    // Both limits apply on top of the classes: one demands a due date, the other that no completed
    // date is set.
    return (!c.ProgressLimit || !node.NodeDate.Dates[R_NodeDate::kDue].empty()) &&
           (!c.ProgressComplete || node.NodeDate.Dates[R_NodeDate::kCompleted].empty());
}

template <class Test>
void Filter(bool on, std::vector<R_NodeMatch>& nodes, Test test)
{
    if (!on || nodes.empty())
        return;
    std::erase_if(nodes, [&](const R_NodeMatch& m) { return !test(*m.Node); });
}

} // namespace

bool SearchNodes(const R_NodeCriteria& criteria, TNodeScope scope, T_TreeNode* firstNode, T_TreeNode* selected,
                 std::vector<R_NodeMatch>& nodes, const T_EscapeProbe& escape, const T_NodeSearchProgress& progress)
{
    if (!criteria.AnyOn())
        return true;
    // The candidates must be taken before nodes is cleared, because the Narrow scope copies them
    // from it.
    std::vector<R_NodeMatch> result =
        ScopeNodes(scope, scope == TNodeScope::UnderSelected ? selected : firstNode, nodes);
    nodes.clear();
    if (criteria.WordsOn && !result.empty() && !FilterByText(criteria, result, escape, progress))
        return false;
    Filter(criteria.IconOn, result, [&](const T_TreeNode& n) { return PassesIcon(criteria, n); });
    Filter(criteria.DateOn, result, [&](const T_TreeNode& n) { return PassesDate(criteria, n); });
    Filter(criteria.ProgressOn, result, [&](const T_TreeNode& n) { return PassesProgress(criteria, n); });
    nodes = std::move(result);
    return true;
}

} // namespace orrelin

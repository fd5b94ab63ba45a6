#pragma once
// Picking the nodes of a notebook by criteria without widgets: words in the node's text and
// title, its icon or marks, one of its dates, and its progress. The node search dialog gathers
// the criteria; the matches fill the page's node list.

#include "automation/FindReplaceText.h"
#include "myVCL/Types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

class T_TreeNode;

struct R_NodeCriteria {
    // Words: the text of the words box, AND or OR, negated; only eFIND_CASE, eFIND_WORD,
    // eFIND_REXP and eFIND_FUZZY of the options count (the caller leaves out a disabled box).
    bool WordsOn = true;
    std::string Words;
    bool OrMode = false;
    bool Not = false;
    TFindOptions Options;
    // Icon: items 0-7 the icons 2-8 and 11, item 8 the check mark, item 9 the mark.
    bool IconOn = false;
    std::array<bool, 10> IconItems{};
    // Date: which date (0 created, 1 updated, 2 deadline, 3 completed); unset, or the day
    // ("yyyy/mm/dd") with before, after and a range of days.
    bool DateOn = false;
    int DateTarget = 0;
    bool DateUnset = false;
    std::string Date;
    bool Before = false;
    bool After = false;
    bool RangeOn = false;
    int RangeDays = 0;
    // Progress: the four classes kept, only nodes with a deadline, no completed nodes.
    bool ProgressOn = false;
    bool Per0 = false, Per10 = false, Per60 = false, Per100 = false;
    bool ProgressLimit = true;
    bool ProgressComplete = false;

    bool AnyOn() const { return WordsOn || IconOn || DateOn || ProgressOn; }
};

enum class TNodeScope { FromRoot, UnderSelected, Narrow };

// A node that passed, with where its words were found (-1: not searched) and the text found.
struct R_NodeMatch {
    T_TreeNode* Node = nullptr;
    int64_t HitPosition = -1;
    std::string HitText;
};

// The words of the words box: blanks and control characters part them, a part in double
// quotation marks is one word, empty words are dropped.
std::vector<std::string> SplitWords(std::string_view text);

// The words test over `text`: the position of the node's hit (-1 when it does not pass) and the
// text found.
int64_t MatchWords(std::string_view text, const std::vector<std::string>& words, bool orMode, bool negate,
                   TFindOptions options, std::string& hitText);

// "yyyy/mm/dd" moved by `days`; a text that is no date comes back as it is.
std::string AddDays(const std::string& date, int days);

// Reports how far the words filter has come: `done` of `total` nodes searched.
using T_NodeSearchProgress = std::function<void(int done, int total)>;

// Runs the criteria over the scope: from the root (the first top-level node and its subtree),
// under `selected`, or over `nodes` as given (narrowing). With no criterion on, `nodes` stays as it
// was and the result is true. Otherwise `nodes` gets the matches in tree order; each scope node's
// ListIndex is its place in the scope. False when the probe stopped the words filter (`nodes`
// then empty). The words filter, the one that reads every text, polls the probe and reports its
// progress once per node.
bool SearchNodes(const R_NodeCriteria& criteria, TNodeScope scope, T_TreeNode* firstNode, T_TreeNode* selected,
                 std::vector<R_NodeMatch>& nodes, const T_EscapeProbe& escape,
                 const T_NodeSearchProgress& progress = {});

} // namespace orrelin

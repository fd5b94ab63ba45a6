#pragma once
// The widget-free half of find and replace over a notebook: replacing hits in one text, walking
// the node tree for the next node whose title or text holds a hit, and the line data of a hit.
// Every comparison goes through FindInText. Positions are code page 932 byte offsets.

#include "myVCL/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

class T_TreeNode;

// Whether long work is to stop (the Esc key); unbound: never.
using T_EscapeProbe = std::function<bool()>;

// The selection a selection-only replace is confined to.
struct R_ReplaceRange {
    bool SelectionOnly = false;
    const T_TreeNode* Node = nullptr;
    int64_t Start = 0;
    int64_t Length = 0;
};

// What the replace loop works on: the text shown to the user, which the loop keeps in step with
// its own copy. The defaults replace without asking.
class T_ReplaceSink {
public:
    virtual ~T_ReplaceSink() = default;
    // The hit about to be asked about or replaced.
    virtual void ShowHit(int64_t /*position*/, int64_t /*length*/) {}
    // The user's answer for the hit shown: vcl::mrYes, mrNo, mrCancel, or mrYesToAll where
    // `offerYesToAll`.
    virtual int Confirm(bool offerYesToAll);
    // Puts `replacement` in place of the bytes [position, position + length).
    virtual void Replace(int64_t position, int64_t length, std::string_view replacement) = 0;
    // Polled after every replacement.
    virtual bool EscapeHeld() { return false; }
    // A replace-all is over, not stopped by Esc, after `count` replacements.
    virtual void RunEnded(int /*count*/) {}
};

// How a replace run ended.
struct R_ReplaceRun {
    int Count = 0;
    bool YesToAll = false;   // the user answered Yes to all
    bool Cancelled = false;  // the user answered Cancel
    bool Escaped = false;    // Esc after a replacement
};

// Replaces in `text` from the current hit at `start` (-1: the start of the text) in `direction`:
// 1 or -1 replace at most one hit, 3 every hit forward. A replacement is never searched again
// and the text after it is searched from its first byte, so an empty replacement or one that
// holds the pattern neither skips nor repeats a hit. With `range` selection-only, only hits that
// lie wholly inside it count, and its Length follows each replacement. `confirm` asks the sink
// for every hit until it answers Yes to all. A malformed pattern raises what FindInText raises.
R_ReplaceRun ReplaceInText(std::string& text, std::string_view pattern, std::string_view replacement,
                           TFindOptions options, int direction, int64_t start, bool confirm, R_ReplaceRange* range,
                           T_ReplaceSink& sink);

// The FindInText position from which a forward search begins exactly at `next`, a character
// start: the start of the character that ends there, or -1 at the text's start.
int64_t SearchOriginFor(std::string_view text, int64_t next);

// The distinct texts that the hits of `pattern` in `text` match, searched forward from the start,
// in the order of their first hit (compared exactly); only the first hit's text unless `all`.
// The browser pane marks them in the page it shows.
std::vector<std::string> HitTexts(std::string_view text, std::string_view pattern, TFindOptions options, bool all);

// The text of a node as the searches see it: a rich-text body as plain text, a plain body as it is.
std::string NodePlainText(const T_TreeNode& node);

// The node before (direction <= 0) or after (direction > 0) `node` in document order.
T_TreeNode* StepNode(const T_TreeNode* node, int direction);

// Where a tree walk stopped.
struct R_TreeHit {
    T_TreeNode* Node = nullptr;
    bool InTitle = false;  // the title matched; Position and Length are then 0
    int64_t Position = -1;
    int64_t Length = 0;
};

enum class TWalkResult { Aborted = -1, NotFound = 0, Found = 1 };

// Title-only walk: from the node after or before `from`, the first node whose title holds a hit.
TWalkResult FindTitleInTree(const T_TreeNode* from, int direction, std::string_view pattern, TFindOptions options,
                            R_TreeHit& hit);

// The walk over node titles (unless eFIND_SKIPTITLE) and texts, from the node after or before
// `from` in document order to the end of the tree (no wrap-around). With eFIND_CHILD and a
// `startNode`, the first node outside its subtree ends the walk. A forward search in a node starts
// at its first byte, a backward one at its last. The probe is polled after every node that holds
// no hit.
TWalkResult FindNodeInTree(const T_TreeNode* from, int direction, const T_TreeNode* startNode,
                           std::string_view pattern, TFindOptions options, const T_EscapeProbe& escape,
                           R_TreeHit& hit);

// The line and column of `offset` in `text`, counted on the text as it is: CR LF, CR alone and LF
// alone each end a line; the column counts bytes from the line's start. The line's text comes
// without its line break.
struct R_LineCol {
    int Line = 0;
    int Column = 0;
    std::string LineText;
};
R_LineCol TextPosToLineCol(std::string_view text, int64_t offset);

// The editor position of `offset` in `text`: the editors hold every line break as CR LF, so each
// CR or LF alone before `offset` counts one more.
int64_t EditorPosOf(std::string_view text, int64_t offset);

} // namespace orrelin

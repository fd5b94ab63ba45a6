#include "automation/FindReplaceText.h"

#include "automation/Find.h"
#include "myVCL/Rtf2text.h"
#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"

#include <algorithm>

namespace orrelin {

namespace {

// Character starts of a text, found by walking forward from the last one known; a replace loop
// only moves forward, so the walk costs one pass over the text in all.
class T_CharCursor {
public:
    explicit T_CharCursor(const std::string& text) : text_(text) {}

    // The FindInText position whose forward search starts exactly at `next`: the start of the
    // character that ends at `next`, or -1 at the start of the text. `next` is a character start.
    int64_t OriginFor(int64_t next)
    {
        if (next <= 0)
            return -1;
        if (next < boundary_)
            Reset();
        int64_t previous = -1;
        while (boundary_ < next) {
            previous = boundary_;
            boundary_ += static_cast<int64_t>(win::CharLengthAt(text_, static_cast<size_t>(boundary_)));
        }
        if (previous < 0)
            previous = previousBoundary_;
        previousBoundary_ = previous;
        return previous;
    }

    // The text changed from `position` on, which is a character start.
    void Restart(int64_t position)
    {
        if (position < boundary_)
            Reset();
    }

private:
    void Reset()
    {
        boundary_ = 0;
        previousBoundary_ = -1;
    }

    const std::string& text_;
    int64_t boundary_ = 0;
    int64_t previousBoundary_ = -1;
};

} // namespace

int T_ReplaceSink::Confirm(bool) { return vcl::mrYes; }

R_ReplaceRun ReplaceInText(std::string& text, std::string_view pattern, std::string_view replacement,
                           TFindOptions options, int direction, int64_t start, bool confirm, R_ReplaceRange* range,
                           T_ReplaceSink& sink)
{
    R_ReplaceRun run;
    const bool selectionOnly = range && range->SelectionOnly;
    const bool all = direction == 3;
    T_CharCursor cursor(text);
    // Where the next forward search of a replace-all begins.
    int64_t next = all ? (selectionOnly ? range->Start : 0) : 0;
    for (;;) {
        int64_t origin = start;
        if (all) {
            if (next > static_cast<int64_t>(text.size()))
                break;
            origin = cursor.OriginFor(next);
        }
        int64_t length = 0;
        const int64_t hit = FindInText(text, pattern, all ? 1 : direction, options, origin, length);
        if (hit < 0)
            break;
        if (selectionOnly && (hit < range->Start || hit + length > range->Start + range->Length))
            break;
        sink.ShowHit(hit, length);
        int answer = vcl::mrYes;
        if (confirm && !run.YesToAll) {
            answer = sink.Confirm(all);
            if (answer == vcl::mrYesToAll)
                run.YesToAll = true;
        }
        if (answer == vcl::mrCancel) {
            run.Cancelled = true;
            break;
        }
        if (answer == vcl::mrNo) {
            next = hit + length;
            if (length == 0)
                next += static_cast<int64_t>(win::CharLengthAt(text, static_cast<size_t>(hit)));
        } else {
            sink.Replace(hit, length, replacement);
            text.replace(static_cast<size_t>(hit), static_cast<size_t>(length), replacement);
            cursor.Restart(hit);
            next = hit + static_cast<int64_t>(replacement.size());
            // An empty hit would be found again at the same place.
            if (length == 0)
                next += next < static_cast<int64_t>(text.size())
                            ? static_cast<int64_t>(win::CharLengthAt(text, static_cast<size_t>(next)))
                            : 1;
            if (selectionOnly)
                range->Length += static_cast<int64_t>(replacement.size()) - length;
            ++run.Count;
            if (sink.EscapeHeld()) {
                run.Escaped = true;
                break;
            }
        }
        if (!all)
            break;
    }
    return run;
}

int64_t SearchOriginFor(std::string_view text, int64_t next)
{
    int64_t previous = -1;
    for (int64_t p = 0; p < next && p < static_cast<int64_t>(text.size());) {
        previous = p;
        p += static_cast<int64_t>(win::CharLengthAt(text, static_cast<size_t>(p)));
    }
    return previous;
}

std::vector<std::string> HitTexts(std::string_view text, std::string_view pattern, TFindOptions options, bool all)
{
    std::vector<std::string> texts;
    int64_t origin = -1;
    for (;;) {
        int64_t length = 0;
        const int64_t hit = FindInText(text, pattern, 1, options, origin, length);
        if (hit < 0)
            break;
        if (length > 0) {
            std::string found(text.substr(static_cast<size_t>(hit), static_cast<size_t>(length)));
            if (std::find(texts.begin(), texts.end(), found) == texts.end())
                texts.push_back(std::move(found));
        }
        if (!all)
            break;
        // The next search begins right after the hit: its origin is the hit's last character
        // (an empty hit moves on by one character).
        origin = hit;
        for (int64_t p = hit; p < hit + length;) {
            origin = p;
            p += static_cast<int64_t>(win::CharLengthAt(text, static_cast<size_t>(p)));
        }
    }
    return texts;
}

std::string NodePlainText(const T_TreeNode& node)
{
    return node.DocType == T_TreeNode::kDocRtf ? RtfToText(node.Body.Text()) : node.Body.Text();
}

T_TreeNode* StepNode(const T_TreeNode* node, int direction)
{
    return static_cast<T_TreeNode*>(direction > 0 ? node->GetNext() : node->GetPrev());
}

TWalkResult FindTitleInTree(const T_TreeNode* from, int direction, std::string_view pattern, TFindOptions options,
                            R_TreeHit& hit)
{
    for (T_TreeNode* node = from ? StepNode(from, direction) : nullptr; node; node = StepNode(node, direction)) {
        if (TextContains(node->Text(), pattern, options)) {
            hit = R_TreeHit{node, true, 0, 0};
            return TWalkResult::Found;
        }
    }
    return TWalkResult::NotFound;
}

TWalkResult FindNodeInTree(const T_TreeNode* from, int direction, const T_TreeNode* startNode,
                           std::string_view pattern, TFindOptions options, const T_EscapeProbe& escape,
                           R_TreeHit& hit)
{
    const bool underStart = options.Contains(TFindOption::eFIND_CHILD) && startNode;
    const bool titles = !options.Contains(TFindOption::eFIND_SKIPTITLE);
    for (T_TreeNode* node = from ? StepNode(from, direction) : nullptr; node; node = StepNode(node, direction)) {
        if (underStart && !node->HasAsParent(startNode))
            return TWalkResult::NotFound;
        if (titles && TextContains(node->Text(), pattern, options)) {
            hit = R_TreeHit{node, true, 0, 0};
            return TWalkResult::Found;
        }
        const std::string text = NodePlainText(*node);
        int64_t length = 0;
        // Backward from past the last byte, so that a hit ending at the text's end is found too.
        const int64_t position = FindInText(text, pattern, direction > 0 ? 1 : -1, options,
                                            direction > 0 ? -1 : static_cast<int64_t>(text.size()), length);
        if (position >= 0) {
            hit = R_TreeHit{node, false, position, length};
            return TWalkResult::Found;
        }
        if (escape && escape())
            return TWalkResult::Aborted;
    }
    return TWalkResult::NotFound;
}

R_LineCol TextPosToLineCol(std::string_view text, int64_t offset)
{
    R_LineCol result;
    const size_t end = std::min(static_cast<size_t>(std::max<int64_t>(offset, 0)), text.size());
    size_t lineStart = 0;
    for (size_t i = 0; i < end; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++result.Line;
            lineStart = i + 1;
        }
    }
    // An offset between CR and LF stands for the line the CR ends.
    lineStart = std::min(lineStart, text.size());
    result.Column = static_cast<int>(end > lineStart ? end - lineStart : 0);
    size_t lineEnd = lineStart;
    while (lineEnd < text.size() && text[lineEnd] != '\r' && text[lineEnd] != '\n')
        ++lineEnd;
    result.LineText.assign(text.substr(lineStart, lineEnd - lineStart));
    return result;
}

int64_t EditorPosOf(std::string_view text, int64_t offset)
{
    const size_t end = std::min(static_cast<size_t>(std::max<int64_t>(offset, 0)), text.size());
    int64_t position = static_cast<int64_t>(end);
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        else if (text[i] == '\r' || text[i] == '\n')
            ++position;
    }
    return position;
}

} // namespace orrelin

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
    explicit T_CharCursor(std::string_view text = {}) : text_(text) {}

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

private:
    void Reset()
    {
        boundary_ = 0;
        previousBoundary_ = -1;
    }

    std::string_view text_;
    int64_t boundary_ = 0;
    int64_t previousBoundary_ = -1;
};

// The text of a replace-all as it changes. Everything up to the end of the last replacement is
// built anew in `done_`; the rest is still the text as it came, in `buffer_` from `rest_` on. A
// replacement appends to `done_` instead of moving all that follows it, so that a run costs time
// linear in the text however many hits it replaces.
//
// A forward search from a character start reads the text from there on and, for a whole-word
// test, the one character before it. The searches therefore run in a view of the rest with the
// last character of `done_` written in front of it, over bytes of `buffer_` already taken into
// `done_`; the view reads as the changed text does from that character on.
class T_ReplaceText {
public:
    explicit T_ReplaceText(std::string& text) : text_(text)
    {
        buffer_.reserve(kRoom + text.size());
        buffer_.assign(kRoom, '\0');
        buffer_ += text;
        done_.reserve(text.size());
        cursor_ = T_CharCursor(View());
    }

    // Bytes of the changed text.
    int64_t Size() const { return static_cast<int64_t>(done_.size() + (buffer_.size() - rest_)); }
    // The view searched, and the position in the changed text of its first byte.
    std::string_view View() const { return std::string_view(buffer_).substr(rest_ - context_); }
    int64_t ViewStart() const { return static_cast<int64_t>(done_.size() - context_); }
    // The FindInText position in the view whose forward search starts at `next` of the changed
    // text (a character start not before the view's own text).
    int64_t OriginFor(int64_t next) { return cursor_.OriginFor(next - ViewStart()); }
    // The length of the character at `position` of the changed text, which lies in the view.
    int64_t CharLengthAt(int64_t position) const
    {
        return static_cast<int64_t>(win::CharLengthAt(View(), static_cast<size_t>(position - ViewStart())));
    }

    // `replacement` in place of [position, position + length), which lies in the rest.
    void Replace(int64_t position, int64_t length, std::string_view replacement)
    {
        const size_t from = rest_ + static_cast<size_t>(position - static_cast<int64_t>(done_.size()));
        done_.append(buffer_, rest_, from - rest_);
        done_ += replacement;
        rest_ = from + static_cast<size_t>(length);
        // The last character of what is done, as a walk from the text's start reads it.
        while (lastChar_ < done_.size()) {
            lastCharStart_ = lastChar_;
            lastChar_ += win::CharLengthAt(done_, lastChar_);
        }
        context_ = done_.empty() ? 0 : done_.size() - lastCharStart_;
        buffer_.replace(rest_ - context_, context_, done_, lastCharStart_, context_);
        cursor_ = T_CharCursor(View());
    }

    // Puts the changed text into the caller's string, which is left as it was when nothing
    // was replaced.
    void Finish()
    {
        if (done_.empty() && rest_ == kRoom)
            return;
        done_.append(buffer_, rest_);
        text_ = std::move(done_);
    }

    T_ReplaceText(const T_ReplaceText&) = delete;
    T_ReplaceText& operator=(const T_ReplaceText&) = delete;

private:
    // Room in front of the text for the widest character written before the rest.
    static constexpr size_t kRoom = 2;

    std::string& text_;
    std::string buffer_;
    std::string done_;
    size_t rest_ = kRoom;
    size_t context_ = 0;        // bytes of the character written in front of the rest
    size_t lastChar_ = 0;       // the walk over done_: the next character start
    size_t lastCharStart_ = 0;  // and the one before it
    T_CharCursor cursor_;
};

// One replacement at most, from the current hit at `start` in `direction`.
R_ReplaceRun ReplaceOnce(std::string& text, std::string_view pattern, std::string_view replacement,
                         TFindOptions options, int direction, int64_t start, bool confirm, R_ReplaceRange* range,
                         T_ReplaceSink& sink)
{
    R_ReplaceRun run;
    int64_t length = 0;
    const int64_t hit = FindInText(text, pattern, direction, options, start, length);
    if (hit < 0)
        return run;
    if (range && range->SelectionOnly && (hit < range->Start || hit + length > range->Start + range->Length))
        return run;
    sink.ShowHit(hit, length);
    if (confirm) {
        const int answer = sink.Confirm(false);
        if (answer == vcl::mrCancel) {
            run.Cancelled = true;
            return run;
        }
        if (answer == vcl::mrNo)
            return run;
        run.YesToAll = answer == vcl::mrYesToAll;
    }
    sink.Replace(hit, length, replacement);
    text.replace(static_cast<size_t>(hit), static_cast<size_t>(length), replacement);
    if (range && range->SelectionOnly)
        range->Length += static_cast<int64_t>(replacement.size()) - length;
    run.Count = 1;
    run.Escaped = sink.EscapeHeld();
    return run;
}

} // namespace

int T_ReplaceSink::Confirm(bool) { return vcl::mrYes; }

R_ReplaceRun ReplaceInText(std::string& text, std::string_view pattern, std::string_view replacement,
                           TFindOptions options, int direction, int64_t start, bool confirm, R_ReplaceRange* range,
                           T_ReplaceSink& sink)
{
    if (direction != 3)
        return ReplaceOnce(text, pattern, replacement, options, direction, start, confirm, range, sink);
    R_ReplaceRun run;
    const bool selectionOnly = range && range->SelectionOnly;
    T_ReplaceText changed(text);
    // Where the next forward search begins, in the text as changed so far.
    int64_t next = selectionOnly ? range->Start : 0;
    while (next <= changed.Size()) {
        int64_t length = 0;
        const int64_t found = FindInText(changed.View(), pattern, 1, options, changed.OriginFor(next), length);
        if (found < 0)
            break;
        const int64_t hit = changed.ViewStart() + found;
        if (selectionOnly && (hit < range->Start || hit + length > range->Start + range->Length))
            break;
        sink.ShowHit(hit, length);
        int answer = vcl::mrYes;
        if (confirm && !run.YesToAll) {
            answer = sink.Confirm(true);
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
                next += changed.CharLengthAt(hit);
            continue;
        }
        sink.Replace(hit, length, replacement);
        changed.Replace(hit, length, replacement);
        next = hit + static_cast<int64_t>(replacement.size());
        // An empty hit would be found again at the same place.
        if (length == 0)
            next += next < changed.Size() ? changed.CharLengthAt(next) : 1;
        if (selectionOnly)
            range->Length += static_cast<int64_t>(replacement.size()) - length;
        ++run.Count;
        if (sink.EscapeHeld()) {
            run.Escaped = true;
            break;
        }
    }
    changed.Finish();
    if (!run.Escaped)
        sink.RunEnded(run.Count);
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

/*
 * Replaces the hits in a node's stored body without an editor and hands back the new body, which a
 * separate call stores in the node. The document type picks the path: rich text is loaded into a
 * rich-edit core that follows the changes made to a plain copy of its text, other text is changed
 * directly and then normalised. Both paths run the same replace loop and differ in the sink that
 * receives each change.
 */
#include "automation/BodyReplace.h"

#include "platform/richedit/RichEditCore.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/win/Clock.h"
#include "storage/Export.h"
#include "storage/TreeNode.h"

#include <vector>

namespace orrelin {

namespace {

// The replace loop's changes, applied to the stored copy only: the loop keeps that copy itself.
class T_TextSink : public T_ReplaceSink {
public:
    void Replace(int64_t, int64_t, std::string_view) override {}
};

// The replace loop's changes, applied to a rich-edit document as the rich editor applies a
// replaced selection.
class T_RichSink : public T_ReplaceSink {
public:
    explicit T_RichSink(richedit::TRichEditCore& core) : core_(core) {}
    void Replace(int64_t position, int64_t length, std::string_view replacement) override
    {
        core_.SetSel(static_cast<int>(position), static_cast<int>(position + length));
        core_.ReplaceSel(replacement);
    }

private:
    richedit::TRichEditCore& core_;
};

R_ReplaceRun ReplaceInRichBody(std::string_view rtf, std::string_view pattern, std::string_view replacement,
                               TFindOptions options, const R_BodyStore& store, std::string& body)
{
    richedit::TRichEditCore core;
    core.SetCharFormat(richedit::SCF_DEFAULT, richedit::TRichText::ToCharFormat(store.RichDefault));
    core.StreamIn(richedit::SF_RTF, rtf);
    std::string text = core.GetText();
    // The loop searches and edits `text`, and the sink repeats each change in the core at the same
    // position, so the core must have taken every earlier change for the next position to fit.
    T_RichSink sink(core);
    const R_ReplaceRun run = ReplaceInText(text, pattern, replacement, options, 3, -1, false, nullptr, sink);
    // Without a hit `body` stays as the caller passed it, so the count has to be checked before
    // `body` is used.
    if (run.Count == 0)
        return run;
    if (store.CutLineEnds) {
        const int keep = richedit::TrailingBlankStart(core.Document());
        if (keep < core.GetTextLength()) {
            core.SetSel(keep, core.GetTextLength());
            core.ReplaceSel("");
        }
    }
    body = richedit::RtfBodyLines(core.StreamOut(richedit::SF_RTF), store.CutLineEnds);
    return run;
}

} // namespace

std::string NormalizeTextBody(std::string_view body, bool cutLineEnds)
{
    std::vector<std::string> lines = SplitTextLines(body);
    if (cutLineEnds) {
        for (std::string& line : lines) {
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
                line.pop_back();
        }
        // Runs after the blanks are cut, so a line of blanks alone counts as empty here: "a  \r\n
        // \r\n" comes out as "a\r\n".
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
    }
    // The last line ends with a line break only where the user typed one: a break added here
    // would change every stored node that a replace or an edit touches.
    const bool endsWithBreak = !body.empty() && (body.back() == '\r' || body.back() == '\n');
    std::string text;
    text.reserve(body.size() + 2);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    // When the cut has removed every line, the result is empty and gets no lone line break.
    if (endsWithBreak && !lines.empty())
        text += "\r\n";
    return text;
}

std::string TodayNodeDate() { return win::GetLocalTime().toString(QStringLiteral("yyyy/MM/dd")).toStdString(); }

R_ReplaceRun ReplaceAllInBody(const T_TreeNode& node, std::string_view pattern, std::string_view replacement,
                              TFindOptions options, const R_BodyStore& store, std::string& body)
{
    if (node.DocType == T_TreeNode::kDocRtf)
        return ReplaceInRichBody(node.Body.Text(), pattern, replacement, options, store, body);
    // A copy, because the loop edits it in place and the node must stay unchanged.
    std::string text = node.Body.Text();
    T_TextSink sink;
    const R_ReplaceRun run = ReplaceInText(text, pattern, replacement, options, 3, -1, false, nullptr, sink);
    if (run.Count > 0)
        body = NormalizeTextBody(text, store.CutLineEnds);
    return run;
}

void StoreNodeBody(T_TreeNode& node, std::string body)
{
    // The comparison has to come before the move, which overwrites the old body.
    if (node.Body != body)
        node.NodeDate.Dates[R_NodeDate::kUpdated] = TodayNodeDate();
    node.Body = std::move(body);
}

} // namespace orrelin

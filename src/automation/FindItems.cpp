/*
 * Walks the notebook tree node by node, searches titles and bodies through FindInText, and turns
 * the collected hits into a text report. A line counter made anew for each body converts byte
 * offsets into line, column and line text, and relies on the hits arriving in ascending order. The
 * list holds plain node pointers, so the nodes must outlive it: FindListText reads titles and
 * parent paths from them again.
 */
#include "automation/FindItems.h"

#include "automation/Find.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"

#include <algorithm>
#include <cstring>

namespace orrelin {

using namespace win::literals;
using enum TFindOption;

// ListAllHits adds a node's title hit before its text hits, so the title item is returned when
// both exist.
int T_FindItemList::IndexOfNode(const T_TreeNode* node) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Node == node)
            return static_cast<int>(i);
    return -1;
}

namespace {

// Lines and columns of hits in one text, found in one pass as the hits come in ascending order:
// the text is read line by line, each line break found once.
class T_LineCounter {
public:
    explicit T_LineCounter(std::string_view text) : text_(text), lineEnd_(LineEndFrom(0)) {}

    void Locate(int64_t offset, T_FindItem& item)
    {
        const size_t end = std::min(static_cast<size_t>(std::max<int64_t>(offset, 0)), text_.size());
        // Every line break that starts before the offset ends a line (a CR LF as one).
        while (lineEnd_ < end) {
            size_t next = lineEnd_ + 1;
            if (text_[lineEnd_] == '\r' && next < text_.size() && text_[next] == '\n')
                ++next;
            ++line_;
            lineStart_ = next;
            lineEnd_ = LineEndFrom(next);
        }
        item.Line = line_;
        // An offset on the LF of a CR LF lies before lineStart_; column 0 keeps the unsigned
        // difference from wrapping.
        item.Column = static_cast<int>(end > lineStart_ ? end - lineStart_ : 0);
        item.LineText.assign(text_.substr(lineStart_, lineEnd_ - lineStart_));
    }

private:
    // The first CR or LF from `from` on, or the text's end.
    size_t LineEndFrom(size_t from) const
    {
        const char* const begin = text_.data() + from;
        const size_t rest = text_.size() - from;
        const void* lf = std::memchr(begin, '\n', rest);
        const size_t lfAt = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : rest;
        // Only the bytes before the LF are searched, so this scan never runs past the current
        // line.
        const void* cr = std::memchr(begin, '\r', lfAt);
        return from + (cr ? static_cast<size_t>(static_cast<const char*>(cr) - begin) : lfAt);
    }

    std::string_view text_;
    size_t lineStart_ = 0;
    // Initialised through LineEndFrom, which reads text_, so text_ must stay declared before it.
    size_t lineEnd_;
    int line_ = 0;
};

T_TreeNode* FirstListNode(T_TreeNode* startNode, TFindOptions options)
{
    const bool allNodes = options.Contains(eFIND_TREE) && !options.Contains(eFIND_CHILD);
    const bool plainTitles = options == TFindOptions{eFIND_TITLEONLY, eFIND_LIST};
    if ((allNodes || plainTitles) && startNode->Owner())
        return static_cast<T_TreeNode*>(startNode->Owner()->GetFirstNode());
    return startNode;
}

} // namespace

bool ListAllHits(T_TreeNode* startNode, std::string_view pattern, TFindOptions options, const T_EscapeProbe& escape,
                 T_FindItemList& items)
{
    items.Clear();
    if (!startNode)
        return true;
    const auto escaped = [&] { return escape && escape(); };
    const bool underStart = options.Contains(eFIND_TREE) && options.Contains(eFIND_CHILD);
    for (T_TreeNode* node = FirstListNode(startNode, options); node; node = StepNode(node, 1)) {
        if (escaped())
            return false;
        if (underStart && node != startNode && !node->HasAsParent(startNode))
            break;
        int64_t length = 0;
        // Length 0 is free to mark a title hit because text hits are listed only with a length
        // above 0.
        if (FindInText(node->Text(), pattern, 1, options, -1, length) >= 0 && length > 0)
            items.Add(T_FindItem{0, 0, node, 0, 0, {}});
        if (!options.Contains(eFIND_TITLEONLY)) {
            const std::string text = NodePlainText(*node);
            T_LineCounter lines(text);
            // Each search starts from the last hit, not from its end: "aa" in "aaaa" is listed at
            // 0, 1 and 2. An unlisted empty hit still moves the position on.
            for (int64_t position = FindInText(text, pattern, 1, options, -1, length); position >= 0;
                 position = FindInText(text, pattern, 1, options, position, length)) {
                if (length > 0) {
                    T_FindItem item{0, 0, node, length, position, {}};
                    lines.Locate(position, item);
                    items.Add(std::move(item));
                }
                if (escaped())
                    return false;
            }
            // This stands inside the text branch, so a title-only list goes on through the
            // following nodes even without eFIND_TREE.
            if (!options.Contains(eFIND_TREE))
                break;
        }
    }
    return true;
}

std::string FindListText(const T_FindItemList& items, const std::string& now, const std::string& fileName,
                         const std::string& pattern)
{
    std::string text = "日付: "_sj + now + "\r\n";
    text += "ファイル名: "_sj + fileName + "\r\n";
    text += "検索文字列: \""_sj + pattern + "\"\r\n";
    text += "書式:"_sj + "\r\n";
    text += "１行目：■＋ノード名 (行,桁):"_sj + "\r\n";
    text += "２行目：検出行テキスト"_sj + "\r\n";
    text += "----------------------------\r\n\r\n";
    const T_TreeNode* previous = nullptr;
    for (int i = 0; i < items.Count(); ++i) {
        const T_FindItem& item = items.GetItem(i);
        std::string label;
        if (item.Node == previous) {
            label = "〃"_sj;
        } else if (item.Node->Level() > 0) {
            const std::string path = item.Node->GetParentPath('\\');
            // An empty or bare "\" path adds nothing, which avoids a doubled separator; path A\B
            // and title C give ルート\A\B\C.
            label = "ルート\\"_sj + (path.empty() || path == "\\" ? "" : path + "\\") + item.Node->Text();
        } else {
            label = item.Node->Text();
        }
        previous = item.Node;
        if (item.Length > 0)
            text += "■"_sj + label + " (" + std::to_string(item.Line + 1) + ", " + std::to_string(item.Column + 1) +
                    "):\r\n" + item.LineText + "\r\n";
        else
            text += "■"_sj + label + " (<ノード名>):"_sj + "\r\n" + "(スキップ)"_sj + "\r\n";
    }
    return text;
}

} // namespace orrelin

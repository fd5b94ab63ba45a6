#include "automation/FindItems.h"

#include "automation/Find.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"

namespace orrelin {

using namespace win::literals;
using enum TFindOption;

int T_FindItemList::IndexOfNode(const T_TreeNode* node) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].Node == node)
            return static_cast<int>(i);
    return -1;
}

namespace {

// Lines and columns of hits in one text, found in one pass as the hits come in ascending order.
class T_LineCounter {
public:
    explicit T_LineCounter(std::string_view text) : text_(text) {}

    void Locate(int64_t offset, T_FindItem& item)
    {
        const size_t end = std::min(static_cast<size_t>(std::max<int64_t>(offset, 0)), text_.size());
        for (; pos_ < end; ++pos_) {
            const char c = text_[pos_];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n')
                    ++pos_;
                ++line_;
                lineStart_ = pos_ + 1;
            }
        }
        const size_t start = std::min(lineStart_, text_.size());
        item.Line = line_;
        item.Column = static_cast<int>(end > start ? end - start : 0);
        size_t lineEnd = start;
        while (lineEnd < text_.size() && text_[lineEnd] != '\r' && text_[lineEnd] != '\n')
            ++lineEnd;
        item.LineText.assign(text_.substr(start, lineEnd - start));
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
    size_t lineStart_ = 0;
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
        if (FindInText(node->Text(), pattern, 1, options, -1, length) >= 0 && length > 0)
            items.Add(T_FindItem{0, 0, node, 0, 0, {}});
        if (!options.Contains(eFIND_TITLEONLY)) {
            const std::string text = NodePlainText(*node);
            T_LineCounter lines(text);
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

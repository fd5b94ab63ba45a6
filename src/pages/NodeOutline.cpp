#include "pages/NodeOutline.h"

#include "myVCL/ui/TreeView.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/TreeNodes.h"

#include <algorithm>

namespace orrelin {

int CountLeadingTabs(std::string_view line)
{
    const auto first = line.find_first_not_of('\t');
    return static_cast<int>(first == std::string_view::npos ? line.size() : first);
}

std::vector<R_OutlineItem> ReadOutline(std::string_view text)
{
    vcl::TStringList all;
    all.SetText(text);
    std::vector<std::string> lines;
    for (int i = 0; i < all.Count(); ++i) {
        if (!vcl::Trim(all[i]).empty())
            lines.push_back(all[i]);
    }
    std::vector<R_OutlineItem> items;
    if (lines.empty())
        return items;

    // One frame per open level: the item the lines go under, their depth in tabs and the last
    // item made at that depth. A loop rather than recursion, so that no text can exhaust the
    // stack however deep it goes.
    struct Frame {
        int parent;
        int level;
        int last;
    };
    std::vector<Frame> frames{{-1, CountLeadingTabs(lines.front()), -1}};
    for (const std::string& line : lines) {
        const int tabs = CountLeadingTabs(line);
        for (;;) {
            Frame& frame = frames.back();
            if (tabs < frame.level) {
                if (frames.size() == 1)
                    return items;
                frames.pop_back();
                continue;
            }
            if (tabs > frame.level && frame.last >= 0) {
                frames.push_back({frame.last, frame.level + 1, -1});
                continue;
            }
            const std::string_view rest = std::string_view(line).substr(static_cast<size_t>(frame.level));
            items.push_back({frame.parent, CleanCaption(rest)});
            frame.last = static_cast<int>(items.size()) - 1;
            break;
        }
    }
    return items;
}

std::string OutlineOf(const vcl::TTreeNode& top)
{
    const int level = top.Level();
    std::string text;
    for (const vcl::TTreeNode* node = &top; node && (node == &top || node->Level() > level); node = node->GetNext()) {
        text.append(static_cast<size_t>(node->Level() - level), '\t');
        text += node->Text();
        text += "\r\n";
    }
    return text;
}

} // namespace orrelin

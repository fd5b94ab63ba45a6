/*
 * Fills new notebook nodes with defaults and keeps the rules on their fields as they change. The
 * attachment methods that add, rename or merge entries end in the sort, which keeps the list in
 * display-name order; deleting leaves that order intact. The title and path methods work on the
 * node's place in the tree, where level 0 is the root and is treated apart.
 */
#include "storage/TreeNode.h"

#include "myVCL/Rtf2text.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <stdexcept>

namespace orrelin {

namespace {

// Today as "yyyy/mm/dd". A notebook load makes thousands of nodes: the text is made again only
// when the clock has moved on by a second.
const std::string& Today()
{
    // Each thread has its own pair, so no lock is needed; -1 makes the first call fill the text.
    thread_local int64_t madeAt = -1;
    thread_local std::string today;
    const int64_t now = win::Clock().SystemTimeMs() / 1000;
    if (now != madeAt) {
        today = vcl::FormatDateTime("yyyy/mm/dd", vcl::Date());
        madeAt = now;
    }
    return today;
}

} // namespace

T_TreeNode::T_TreeNode(vcl::TTreeNodes* owner, const T_NewNodeDefaults& defaults)
    : vcl::TTreeNode(owner), DocType(defaults.DefaultDocType), Ext(defaults.DefaultExt)
{
    // Plain text uses the second dozen of images: default icon 2 becomes image 14, and IconNumber
    // gives 14 % 12 = 2 again.
    const int image = defaults.DefaultIcon + (DocType == kDocTxt ? kIconCount : 0);
    SetImageIndex(image);
    SetSelectedIndex(image);
    NodeDate.Dates[R_NodeDate::kCreated] = Today();
    NodeDate.Dates[R_NodeDate::kUpdated] = Today();
}

vcl::TTreeNodes::NodeFactory T_TreeNode::Factory(const T_NewNodeDefaults& defaults)
{
    // The defaults are read at each creation, so a change to them reaches the nodes made
    // afterwards.
    return [&defaults](vcl::TTreeNodes* owner) { return std::make_unique<T_TreeNode>(owner, defaults); };
}

void T_TreeNode::SetMark(uint8_t value)
{
    Mark = value;
    SetOverlayIndex(value >= 1 && value <= 3 ? value - 1 : -1);
}

void T_TreeNode::SortAttachments()
{
    if (Attachments.size() < 2)
        return;
    // Stable, so names that differ only in case keep their order and a newly added one comes after
    // its equals.
    std::stable_sort(Attachments.begin(), Attachments.end(), [](const R_Attach& a, const R_Attach& b) {
        return vcl::AnsiCompareText(a.FileName, b.FileName) < 0;
    });
}

void T_TreeNode::AddAttachment(std::string fileName, int32_t number)
{
    R_Attach attach;
    attach.FileName = std::move(fileName);
    attach.Number = number;
    Attachments.push_back(std::move(attach));
    SortAttachments();
}

void T_TreeNode::DeleteAttachment(int32_t number)
{
    const auto it = std::find_if(Attachments.begin(), Attachments.end(),
                                 [number](const R_Attach& a) { return a.Number == number; });
    if (it == Attachments.end())
        throw std::out_of_range("T_TreeNode::DeleteAttachment: no attachment " + std::to_string(number));
    Attachments.erase(it);
}

void T_TreeNode::RenameAttachment(int index, std::string fileName)
{
    // A negative index becomes a huge size_t, so at() raises std::out_of_range for it too. The
    // sort below may move the entry, so the caller's index is stale afterwards.
    Attachments.at(static_cast<size_t>(index)).FileName = std::move(fileName);
    SortAttachments();
}

void T_TreeNode::MoveAttachmentsFrom(T_TreeNode& other)
{
    // Without this test the clear below would empty the node's own list.
    if (&other == this)
        return;
    Attachments.insert(Attachments.end(), other.Attachments.begin(), other.Attachments.end());
    other.Attachments.clear();
    SortAttachments();
}

bool T_TreeNode::TitleFromText(std::string_view text)
{
    if (Level() == 0)
        return false;
    std::string source;
    if (text.empty()) {
        source = DocType == kDocRtf ? RtfToText(Body.Text()) : Body.Text();
        // The view now points into `source`, which therefore has to live until the title has been
        // built.
        text = source;
    }
    constexpr size_t kMaxTitle = 128;
    const size_t lineEnd = text.find("\r\n");
    std::string_view line = text.substr(0, lineEnd);
    if (lineEnd != std::string_view::npos && line.size() > kMaxTitle)
        line = vcl::CutAtByteLimit(line, kMaxTitle);
    std::string title = vcl::TrimRight(line);
    std::replace(title.begin(), title.end(), '\t', ' ');
    if (title.empty())
        return false;
    // Compared before SetText, which moves `title` away and replaces the old text.
    const bool changed = title != Text();
    SetText(std::move(title));
    return changed;
}

std::string T_TreeNode::GetParentPath(char separator) const
{
    const std::string sep(1, separator ? separator : '\\');
    if (Level() == 0)
        return sep;
    std::vector<const vcl::TTreeNode*> ancestors;
    // Stops before the node that has no parent, so the root's title never enters the path.
    for (const vcl::TTreeNode* p = vcl::TTreeNode::Parent(); p && p->Parent(); p = p->Parent())
        ancestors.push_back(p);
    std::string path;
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        // The second condition keeps the separator after an empty first title: levels "A" and "B"
        // give "A\B", an empty title and "B" give "\B".
        if (!path.empty() || it != ancestors.rbegin())
            path += sep;
        path += (*it)->Text();
    }
    return vcl::Trim(path);
}

} // namespace orrelin

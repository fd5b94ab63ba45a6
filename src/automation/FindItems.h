#pragma once
// The hits of the search result list: one item per hit in a node's text and one per node whose
// title matches, collected over a notebook tree without widgets, with the line of each hit.

#include "automation/FindReplaceText.h"
#include "myVCL/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orrelin {

class T_TreeNode;

struct T_FindItem {
    int Column = 0;  // 0-based, in bytes from the line's start
    int Line = 0;    // 0-based
    T_TreeNode* Node = nullptr;
    int64_t Length = 0;  // 0 marks a title hit
    int64_t Offset = 0;  // in the node's plain text
    std::string LineText;
};

class T_FindItemList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    const T_FindItem& GetItem(int index) const { return items_.at(static_cast<size_t>(index)); }
    // The first item of `node`, -1 when none.
    int IndexOfNode(const T_TreeNode* node) const;
    void Clear() { items_.clear(); }
    void Add(T_FindItem item) { items_.push_back(std::move(item)); }

private:
    std::vector<T_FindItem> items_;
};

// Lists every hit of `pattern` from the list's first node: the tree's first node for the
// all-nodes scope and for a plain title-only list (options exactly eFIND_TITLEONLY and
// eFIND_LIST), else `startNode`. Per node: its title, then unless eFIND_TITLEONLY every hit of
// its text, overlapping ones included; without eFIND_TREE only that node; with eFIND_CHILD up to
// the first node outside the start node's subtree. Empty hits are not listed. The probe is
// polled per node and per hit; false (the list left as far as it got) when it answered true.
bool ListAllHits(T_TreeNode* startNode, std::string_view pattern, TFindOptions options, const T_EscapeProbe& escape,
                 T_FindItemList& items);

// The text the result list copies to the clipboard; `now` is "yyyy/mm/dd hh:nn".
std::string FindListText(const T_FindItemList& items, const std::string& now, const std::string& fileName,
                         const std::string& pattern);

} // namespace orrelin

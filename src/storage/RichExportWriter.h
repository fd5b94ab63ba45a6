#pragma once
// The whole-tree rich-text export: a subtree (or the whole tree) written as one RTF document in
// which every node is a numbered, indented title by the levels of a format, followed by its body.
// Long work: it tells a progress event after each node and polls a cancel token.

#include "storage/Export.h"
#include "storage/RichExport.h"
#include "storage/TreeNode.h"

#include <string>

namespace orrelin {

class T_HiddenRichEdit;

class T_RichExportWriter {
public:
    explicit T_RichExportWriter(const T_RichFormat& format) : format_(format) {}

    int Counter = 0;
    int Total = 0;
    TExportProgressEvent OnProgress;
    const T_CancelToken* CancelToken = nullptr;

    // The RTF of `start` and its subtree (every node of the tree when `start` is the tree's
    // first node); false when cancelled.
    bool Write(T_TreeNode* start, std::string& rtf);
    // The same into `fileName`, replaced whole; nothing is written when cancelled.
    bool WriteFile(T_TreeNode* start, const std::string& fileName);

private:
    bool WriteNode(T_HiddenRichEdit& doc, T_TreeNode* node);

    const T_RichFormat& format_;
};

} // namespace orrelin

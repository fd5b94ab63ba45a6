#pragma once
// What the edit commands of the file-tab control share with their callers: their ordinals, the
// dialog that picks the target of a link text, and the link text built from the chosen path.

#include "platform/vcl/Prompter.h"

#include <QFileDialog>

#include <string>

namespace orrelin {

// Ordinals of the edit family of commands, as the file-tab control's ExecuteEditCommand and
// UpdateEditAction take them.
namespace edit_ordinal {
enum TEditOrdinal : int {
    kAttach = 0,
    kNodesFromClipboard = 1,
    kClearFormat = 2,
    kClearSubtreeTexts = 3,
    kJoin = 4,
    kCopy = 5,
    kCopyStructure = 6,
    kCut = 7,
    kDelete = 8,
    kLetterConversion = 9,
    kExecLink = 10,
    kFileLink = 11,
    kOpenLink = 12,
    kNodeLinkBlank = 13,
    kNodeLink = 14,
    kPaste = 15,
    kPasteText = 16,
    kPasteFormat = 17,
    kSaveProhibited = 18,
    kReadOnly = 19,
    kRedo = 20,
    kToPlainText = 21,
    kSelectAll = 22,
    kSelectWord = 23,
    kSplit = 24,
    kToRichText = 25,
    kUndo = 26,
};
} // namespace edit_ordinal

// The open dialog of the link commands: a program (kExec) or any file (kOpen), starting in
// `folder`, centred over `owner` each time it shows; shown through the prompter. (A folder link
// asks with the folder picker.)
class T_LinkPathDialog : public vcl::TModalDialog {
public:
    enum TKind { kExec = 10, kOpen = 12 };
    T_LinkPathDialog(QWidget* owner, TKind kind, const std::string& folder);
    int ShowModal() override;
    std::string Caption() const override;
    TKind Kind() const noexcept { return kind_; }
    // The path chosen (code page 932); empty when none.
    std::string Path() const;

    QFileDialog& Dialog() { return dialog_; }

private:
    TKind kind_;
    QFileDialog dialog_;
};

// `path` as a link writes it: relative ("./" and the rest) when it lies inside the folder of
// `notebookFile` (compared exactly, as file names are), else as it stands; an untitled notebook
// (empty name) always gets the path as it stands.
std::string LinkPathOf(const std::string& path, const std::string& notebookFile);

} // namespace orrelin

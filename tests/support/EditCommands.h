#pragma once
// Ordinals of the page's Edit commands, by which the tests run them.

namespace testsupport {

enum EditCommand : int {
    kNodesFromClipboard = 1,
    kCopy = 5,
    kCut = 7,
    kDelete = 8,
    kLetterConversion = 9,
    kExecLink = 10,
    kFolderLink = 11,
    kNodeLinkBlank = 13,
    kNodeLink = 14,
    kPaste = 15,
    kPasteFormat = 17,
    kSaveProhibited = 18,
    kReadOnly = 19,
    kRedo = 20,
    kToPlainText = 21,
    kSelectAll = 22,
    kSplit = 24,
    kToRichText = 25,
    kUndo = 26,
};

} // namespace testsupport

#pragma once
// The reader of the older XML notebooks. It never writes them: a notebook read this way is saved
// in the current format with the current verifier and cipher.
//
// Such a file is Shift_JIS text whose first line is exactly kXmlHeader. Its top-level element
// "outline" is the root; the elements below it, at any depth and of any name, are the nodes
// (attribute "name" the title, "image" the image index, "mark" a mark), and the text directly
// inside an element is that node's body.

#include "storage/Files.h"
#include "storage/TreeNode.h"

#include <string>
#include <string_view>

namespace orrelin {

// Reads the older XML notebook `fileName` into `root` (which keeps its title) and below it, and
// fills PasswordHint, Verifier, WordWrap, TitleIsFirstLine and RichFont of `noteFile`, asking its
// OnPassword for the password of an enciphered notebook; Version becomes 512 on success.
//
// kLoadOk (also for a document without an "outline" element), kLoadNotNotebook (not this
// format: nothing in the tree is changed) or kLoadCancelled (no password given). Files that
// cannot be read and malformed XML raise vcl::Exception (EDomException for what the document
// model refuses), as does an enciphered title that deciphers to nothing.
int LoadXmlFile(T_NoteFile& noteFile, const std::string& fileName, T_TreeNode& root);
// The same on the bytes of such a file.
int LoadXmlBytes(T_NoteFile& noteFile, std::string_view bytes, T_TreeNode& root);

// The version a notebook read by this reader gets.
inline constexpr int32_t kXmlNoteFileVersion = 512;

} // namespace orrelin

#pragma once
// Replacing in the stored body of a node that no editor shows. A replace-all over a tree would
// otherwise load every node into an editor; here the node's text is changed as the editor of its
// kind changes it and written back as that editor stores it, so that both ways give the same
// text and the same count.

#include "automation/FindReplaceText.h"
#include "myVCL/Types.h"
#include "platform/richedit/RichText.h"

#include <string>
#include <string_view>

namespace orrelin {

class T_TreeNode;

// A plain-text body as the node keeps it: lines parted by CR LF (CR, LF and CR LF each end a
// line), the last one ended by CR LF only when `body` ends with a line break. With `cutLineEnds`
// trailing blanks go from every line and empty lines from the end.
std::string NormalizeTextBody(std::string_view body, bool cutLineEnds);

// Today as the node dates hold it, "yyyy/mm/dd".
std::string TodayNodeDate();

// How the editors store a node's text.
struct R_BodyStore {
    // The format the rich-text editor gives text for which the RTF names none.
    richedit::TCharAttrs RichDefault;
    // Trailing blanks of lines and blank lines at the end are cut (the editors' store option).
    bool CutLineEnds = false;
};

// Every hit of `pattern` in the node's text, forward from its start as a replace-all in the
// node's editor finds them, replaced by `replacement`. A rich-text body is read as the rich
// editor reads it, each hit replaced as the editor replaces a selection (the replacement takes
// the format of the hit's first character, so a hit across formatting runs is found and
// replaced as one), and written as the editor writes it; a plain body is replaced as it stands
// and stored as the plain editor stores it. With a hit, `body` receives the new body; the node
// itself is not changed. Raises what FindInText raises for a malformed pattern.
R_ReplaceRun ReplaceAllInBody(const T_TreeNode& node, std::string_view pattern, std::string_view replacement,
                              TFindOptions options, const R_BodyStore& store, std::string& body);

// Puts a replaced body into `node` as storing the node's editor does: the updated date becomes
// today when the text changes.
void StoreNodeBody(T_TreeNode& node, std::string body);

} // namespace orrelin

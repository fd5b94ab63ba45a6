#pragma once
// The texts of the browser view of html, wiki and mht nodes that need no browser: the ">>> "
// redirect line, the "./" references of a written page, clicked node links made absolute, what
// a navigation of the pane means, and the node or attachment a "node:" address names.

#include <optional>
#include <string>
#include <string_view>

namespace orrelin {

class T_TreeNode;

// The address of a first line ">>> " + target: the target trimmed; "file://." and "file:."
// targets are taken from the folder of `notebookFile` (with "/" for "\") when it is not empty,
// as a plain absolute path ("file://./a.html" of /n/x.qon gives "/n/./a.html").
std::string ExpandFileLink(std::string_view line, std::string_view notebookFile);

// Every `="./` becomes `="` + the folder of `notebookFile` + "/"; nothing for an unsaved one.
std::string RewriteDotSlash(std::string_view text, std::string_view notebookFile);

// The file that a page's request names inside the folder of `notebookFile` or a folder below
// it, as a path; nothing for any other request. A rewritten "./" reference is an absolute path,
// which the page's own address ("qon://doc/N") turns into "qon://doc" followed by that path.
// The path is taken with its escapes undone and every "..", "." and link resolved, so that no
// request leads out of the folder; an unsaved notebook has no folder.
std::optional<std::string> NotebookFolderFile(std::string_view url, std::string_view notebookFile);

// A "node:" link clicked in the pane of `shown`, made absolute: "\" becomes "/"; a path whose
// first part starts with "." (and that names no other notebook) drops its leading "." parts,
// climbs one node per leading ".." (a ".." at a node without parent stays) and gets the shown
// node's path in front. "node:./child" in /top/a gives "node:top/a/child".
std::string ResolveNodeLink(std::string_view link, const T_TreeNode* shown);

// "&amp;", "&lt;" and "&gt;" decoded, in this order.
std::string DecodeLinkEntities(std::string_view text);

// Where a page of the pane sends a clicked "file:" link: the engine itself never lets a page of
// the notebook leave for a local address, so the pane's click script navigates here instead,
// with the link as the page wrote it, percent-encoded, behind it.
inline constexpr std::string_view kFileLinkRelay = "qon://file-link/";

// What a navigation of the pane to `url` means. `documentBase` is the address prefix of the
// pages written for the pane: a relative address inside one of them ("qon://doc/" + ">>> x")
// counts as written on a blank page. A "file:" link sent through kFileLinkRelay is Outside.
struct R_PaneNavigation {
    enum TKind {
        Proceed,   // the pane loads it
        Link,      // cancelled; Text is followed as a clicked link
        Cancel,    // cancelled, nothing more
        Outside,   // cancelled; an address of another program's scheme, followed as a link
    } Kind = Proceed;
    std::string Text;
};
R_PaneNavigation PaneNavigation(std::string_view url, std::string_view documentBase, bool isDocument);

// The node or attachment that a "node:" address names in a tree (Path: the text after
// "node:"). An absolute path starts at `root` (whose own title is never part of a path), a path
// whose first segment starts with "." at `current`; the last segment names an attachment of
// the reached node (display name, case ignored) before a child (exact title).
struct R_NodeTarget {
    T_TreeNode* Node = nullptr;
    int Attachment = -1;  // index in Node's attachments; -1: the node itself
};
std::optional<R_NodeTarget> ResolveNodeUrl(std::string_view path, T_TreeNode* root, T_TreeNode* current);

}  // namespace orrelin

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

// Every `="./` becomes `="qon-folder:/` (web::kFolderBase), the address of the notebook's folder
// in the pane, which names the folder without its path; nothing for an unsaved one.
std::string RewriteDotSlash(std::string_view text, std::string_view notebookFile);

// The file that a folder address ("qon-folder:/sub/a.png", escapes undone for bytes 0x80 and
// above) names in the folder of `notebookFile` or a folder below it, as a path; nothing for any
// other address. The path is taken with its escapes undone and every "..", "." and link
// resolved. Never served: a file that leads out of the folder, a folder, a missing file, a
// hidden file or anything in a hidden folder (a path element starting with "."), the notebook
// itself, and backups and work files (".bak1" to ".bak9", ".$$$"). An unsaved notebook has no
// folder.
std::optional<std::string> NotebookFolderFile(std::string_view url, std::string_view notebookFile);

// The folder address of `path` when it lies in the folder of `notebookFile` or below it (as
// ExpandFileLink writes a "file://./" target); nothing for any other path. Whether the address
// is served is NotebookFolderFile's to say.
std::optional<std::string> FolderAddress(std::string_view path, std::string_view notebookFile);

// A "node:" link clicked in the pane of `shown`, made absolute: "\" becomes "/"; a path whose
// first part starts with "." (and that names no other notebook) drops its leading "." parts,
// climbs one node per leading ".." (a ".." at a node without parent stays) and gets the shown
// node's path in front. "node:./child" in /top/a gives "node:top/a/child".
std::string ResolveNodeLink(std::string_view link, const T_TreeNode* shown);

// "&amp;", "&lt;" and "&gt;" decoded, in this order.
std::string DecodeLinkEntities(std::string_view text);

// Where a wiki page finds the program's style sheet ("wiki.css" of the program folder), an
// address of the program's own that tells the page no path.
inline constexpr std::string_view kWikiStyleAddress = "qon://app/wiki.css";

// What the pane's click script writes to the console for a link the user clicked: kClickTag +
// the pane's token + ":n:" (or ":w:" for a new window) + the link. The engine would follow any
// link a page's script names, and never lets a page of the notebook leave for a local address;
// so the script, which runs in a world of the program's own, reports the user's clicks out of the
// page's sight, and a link that arrives any other way is not followed. A "file:" link comes as
// the page wrote it, every other link as the address the engine made of it.
inline constexpr std::string_view kClickTag = "orrelin-link:";
struct R_ClickedLink {
    std::string Link;  // code page 932, as a navigation to it would report it
    bool NewWindow = false;
};
// The clicked link that a console text reports; nothing for any other text and for one without
// `token` (which a page's script made up).
std::optional<R_ClickedLink> ClickedLink(std::string_view text, std::string_view token);

// What a navigation of the pane to `url` means. `documentBase` is the address prefix of the
// pages written for the pane: a relative address inside one of them ("qon://doc/" + ">>> x")
// counts as written on a blank page.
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

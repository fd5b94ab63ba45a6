/*
 * Interprets the addresses and link texts of the browser pane and maps them to notebook nodes,
 * attachments and files in the notebook's folder. The functions keep no state between calls: each
 * works from the text, notebook path or node it is given. For node links, PaneNavigation sorts out
 * what a navigation means, ResolveNodeLink turns a relative link into a path from the root, and
 * ResolveNodeUrl finds the node or attachment a path names. For files, FolderAddress and
 * NotebookFolderFile convert between a path and an address under web::kFolderBase, both working on
 * canonical paths so that links and ".." cannot lead out of the folder unnoticed.
 */
#include "pages/BrowserText.h"

#include "platform/browser/WebContext.h"
#include "platform/browser/WebSchemes.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/StrUtils.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "storage/TreeNode.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <cctype>
#include <vector>

namespace orrelin {

namespace {

using vcl::StartsWith;

// "\" turned into "/", stepping over double-byte characters (a trail byte may be 0x5C).
std::string Slashed(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // A double-byte character is copied whole; a bytewise replacement would damage those whose
        // second byte equals the backslash.
        const size_t length = win::CharLengthAt(text, i);
        if (length == 1 && text[i] == '\\')
            out += '/';
        else
            out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::vector<std::string> SplitAt(std::string_view text, char separator)
{
    // Empty parts are kept: "a//b" gives "a", "" and "b", and an empty text gives one empty part.
    // The result therefore has at least one element, which ResolveNodeUrl relies on when it takes
    // the last one.
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            break;
        start = at + 1;
    }
    return parts;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    // `from` must not be empty, since the search would then never move on. Text put in by a
    // replacement is not searched again in the same pass.
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(from, start);
        if (at == std::string_view::npos) {
            out.append(text.substr(start));
            return out;
        }
        out.append(text.substr(start, at - start));
        out.append(to);
        start = at + from.size();
    }
}

std::string PercentDecoded(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An incomplete or malformed escape is copied as it stands: "%41" becomes "A", while "%4"
        // at the end or "%zz" stays unchanged.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The titles from below the root down to `node` itself, joined by "/"; empty for the root.
std::string NodePath(const T_TreeNode* node)
{
    std::string path;
    for (; node && node->Parent(); node = node->Parent())
        path = path.empty() ? node->Text() : node->Text() + "/" + path;
    return path;
}

T_TreeNode* ChildByTitle(const T_TreeNode* node, std::string_view title)
{
    // Titles are compared exactly, case included; among children with equal titles the first one
    // wins.
    for (int i = 0; i < node->Count(); ++i) {
        auto* child = static_cast<T_TreeNode*>(node->Item(i));
        if (child->Text() == title)
            return child;
    }
    return nullptr;
}

}  // namespace

std::string ExpandFileLink(std::string_view line, std::string_view notebookFile)
{
    // The first four characters of the line are dropped unread; a shorter line gives an empty
    // target.
    std::string target = vcl::Trim(line.substr(std::min<size_t>(4, line.size())));
    if (notebookFile.empty())
        return target;
    for (std::string_view prefix : {"file://.", "file:."}) {
        if (StartsWith(target, prefix))
            return Slashed(vcl::ExtractFilePath(notebookFile)) + target.substr(prefix.size() - 1);
    }
    return target;
}

std::string RewriteDotSlash(std::string_view text, std::string_view notebookFile)
{
    if (notebookFile.empty())
        return std::string(text);
    // Only a value in double quotes directly after the equals sign is touched: in src="./a.png"
    // the "./" gives way to the folder base, while src='./a.png' stays.
    return ReplaceAll(text, "=\"./", std::string("=\"") + web::kFolderBase);
}

namespace {

// The notebook's folder as a canonical path ending in "/"; empty for an unsaved notebook or a
// folder gone.
QString CanonicalFolder(std::string_view notebookFile)
{
    if (notebookFile.empty())
        return {};
    const QString folder = QFileInfo(win::SjisToQString(vcl::ExtractFileDir(notebookFile))).canonicalFilePath();
    // The closing slash matters to the prefix tests of the callers: without it a folder "/n/book"
    // would also match the file "/n/book2/x". The root folder already ends in one.
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A file the pane never serves, by its path below the notebook's folder: anything hidden, and
// the notebook's backups and work files.
bool WithheldName(const QString& relative)
{
    for (const QString& part : relative.split(QLatin1Char('/'))) {
        if (part.startsWith(QLatin1Char('.')))
            return true;
    }
    const QString name = relative.section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".$$$")))
        return true;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QStringView extension = QStringView(name).mid(dot + 1);
    // Matches "x.bak1" to "x.bak9" in any case, but not "x.bak0" or "x.bak10". The test of `dot`
    // excludes a file named just "bak1", for which the view above holds the whole name.
    return dot >= 0 && extension.size() == 4 && extension.startsWith(QLatin1String("bak"), Qt::CaseInsensitive)
           && extension[3] >= QLatin1Char('1') && extension[3] <= QLatin1Char('9');
}

} // namespace

std::optional<std::string> NotebookFolderFile(std::string_view url, std::string_view notebookFile)
{
    const std::string_view base = web::kFolderBase;
    if (!StartsWith(url, base))
        return std::nullopt;
    const QString folder = CanonicalFolder(notebookFile);
    if (folder.isEmpty())
        return std::nullopt;
    std::string_view path = url.substr(base.size());
    // The query and fragment are cut off before decoding, so an escaped "%3F" remains part of the
    // file name.
    path = path.substr(0, path.find_first_of("?#"));
    // The escapes left are those of ASCII bytes (the others came undone with the address).
    const QByteArray decoded = QByteArray::fromPercentEncoding(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    const QFileInfo target(folder + win::SjisToQString(decoded.toStdString()));
    // Resolving links and ".." comes before the prefix test, which therefore judges the real place
    // of the file. A missing file gives an empty path and is refused.
    const QString file = target.canonicalFilePath();
    if (file.isEmpty() || !target.isFile() || !file.startsWith(folder))
        return std::nullopt;
    // The notebook itself is compared by canonical path too, so an address reaching it through a
    // link is also refused.
    if (WithheldName(file.mid(folder.size()))
        || file == QFileInfo(win::SjisToQString(std::string(notebookFile))).canonicalFilePath())
        return std::nullopt;
    return win::QStringToSjis(file);
}

std::optional<std::string> FolderAddress(std::string_view path, std::string_view notebookFile)
{
    const QString folder = CanonicalFolder(notebookFile);
    if (folder.isEmpty())
        return std::nullopt;
    const QString file = QFileInfo(win::SjisToQString(std::string(path))).canonicalFilePath();
    if (file.isEmpty() || !file.startsWith(folder))
        return std::nullopt;
    // Slashes stay as they are and other special characters are escaped: "pics/a b.png" becomes
    // "pics/a%20b.png", which NotebookFolderFile decodes again.
    const QByteArray relative = QUrl::toPercentEncoding(file.mid(folder.size()), "/");
    return web::kFolderBase + relative.toStdString();
}

std::optional<R_ClickedLink> ClickedLink(std::string_view text, std::string_view token)
{
    if (token.empty() || !StartsWith(text, kClickTag))
        return std::nullopt;
    // The expected form is the tag, the token, ":", then "w:" or "n:", then the link. With the
    // token "T7", the rest "T7:w:node:A" gives the link "node:A" for a new window; a different
    // token or an empty link gives nothing.
    std::string_view rest = text.substr(kClickTag.size());
    if (!StartsWith(rest, token) || rest.substr(token.size(), 1) != ":")
        return std::nullopt;
    rest.remove_prefix(token.size() + 1);
    R_ClickedLink clicked;
    if (StartsWith(rest, "w:"))
        clicked.NewWindow = true;
    else if (!StartsWith(rest, "n:"))
        return std::nullopt;
    clicked.Link = std::string(rest.substr(2));
    if (clicked.Link.empty())
        return std::nullopt;
    // A "file:" link comes as the page wrote it; any other as the engine's address, whose
    // escapes of non-ASCII characters come undone as a navigation to it would have them.
    if (!StartsWith(clicked.Link, "file:"))
        clicked.Link = web::UrlTextOf(QByteArray::fromStdString(clicked.Link));
    return clicked;
}

std::string DecodeLinkEntities(std::string_view text)
{
    return ReplaceAll(ReplaceAll(ReplaceAll(text, "&amp;", "&"), "&lt;", "<"), "&gt;", ">");
}

std::string ResolveNodeLink(std::string_view link, const T_TreeNode* shown)
{
    if (!StartsWith(link, "node:"))
        return std::string(link);
    const std::string body = vcl::Trim(Slashed(link.substr(5)));
    std::vector<std::string> parts = SplitAt(body, '/');
    const size_t question = link.find('?');
    // A dot four places before the "?" means a three-letter file extension, as in
    // "node:./x.abc?y"; such a link names another notebook and is not resolved against the shown
    // node.
    const bool otherNotebook = question != std::string_view::npos && question >= 4 && link[question - 4] == '.';
    if (!shown || parts.empty() || !StartsWith(parts.front(), ".") || otherNotebook)
        return "node:" + body;
    size_t used = 0;
    const T_TreeNode* node = shown;
    // Leading steps are used up while climbing. With "A/B" shown, "node:../C" climbs to "A" and
    // gives "node:A/C". At the root a ".." cannot climb, so it and what follows stay in the
    // result.
    while (used < parts.size()) {
        if (parts[used] == ".") {
            ++used;
        } else if (parts[used] == ".." && node->Parent()) {
            node = node->Parent();
            ++used;
        } else {
            break;
        }
    }
    std::string result = NodePath(node);
    for (size_t i = used; i < parts.size(); ++i)
        result += (result.empty() ? "" : "/") + parts[i];
    return "node:" + result;
}

R_PaneNavigation PaneNavigation(std::string_view url, std::string_view documentBase, bool isDocument)
{
    // Spaces are restored first because the ">>> " marker tested below contains one.
    std::string u = ReplaceAll(url, "%20", " ");
    // A link resolved against the written page's own address is brought to the "about:blank" form,
    // so the tests below handle both. The page itself is left out, or loading it would be taken
    // for a link.
    if (!documentBase.empty() && StartsWith(u, documentBase) && !isDocument)
        u = "about:blank" + PercentDecoded(std::string_view(u).substr(documentBase.size()));
    if (StartsWith(u, "about:blank>>> ")) {
        // 15 is the length of "about:blank>>> ", so the link text starts right after the marker.
        std::string text = DecodeLinkEntities(std::string_view(u).substr(15));
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return {R_PaneNavigation::Link, text};
    }
    if (StartsWith(u, "node:")) {
        if (u == "node:")
            return {R_PaneNavigation::Cancel, {}};
        return {R_PaneNavigation::Link, DecodeLinkEntities(u)};
    }
    if (StartsWith(u, "about:blank#"))
        return {R_PaneNavigation::Cancel, {}};
    // Addresses that start programs or open files are not the pane's to load.
    for (std::string_view prefix : {"exec:", "open:", "file:", "becky:"}) {
        if (StartsWith(u, prefix))
            return {R_PaneNavigation::Outside, u};
    }
    return {R_PaneNavigation::Proceed, {}};
}

std::optional<R_NodeTarget> ResolveNodeUrl(std::string_view path, T_TreeNode* root, T_TreeNode* current)
{
    std::vector<std::string> segments = SplitAt(vcl::Trim(path), '/');
    // A first segment that merely starts with a dot, such as ".x", also counts as relative: it is
    // not skipped below but looked up under the current node.
    const bool relative = !segments.empty() && StartsWith(segments.front(), ".");
    T_TreeNode* node = relative ? current : root;
    if (!node)
        return std::nullopt;
    size_t first = 0;
    if (relative) {
        while (first < segments.size() && (segments[first] == "." || segments[first] == "..")) {
            // At the root a ".." is used up without moving.
            if (segments[first] == ".." && node->Parent())
                node = node->Parent();
            ++first;
        }
    } else {
        // "node:/A/b" and "node:A/b" name the same node.
        while (first + 1 < segments.size() && segments[first].empty())
            ++first;
    }
    // A path of dots alone names the node reached; the index -1 stands for the node itself rather
    // than an attachment.
    if (first == segments.size())
        return R_NodeTarget{node, -1};
    // All segments but the last must be child titles; the last may name an attachment or a child.
    for (size_t i = first; i + 1 < segments.size(); ++i) {
        node = ChildByTitle(node, segments[i]);
        if (!node)
            return std::nullopt;
    }
    const std::string& last = segments.back();
    // Attachments are tried before children, so an attachment wins over a child of the same name.
    // File names match without regard to case, unlike titles.
    for (size_t i = 0; i < node->Attachments.size(); ++i) {
        if (vcl::SameText(node->Attachments[i].FileName, last))
            return R_NodeTarget{node, static_cast<int>(i)};
    }
    if (T_TreeNode* child = ChildByTitle(node, last))
        return R_NodeTarget{child, -1};
    return std::nullopt;
}

}  // namespace orrelin

#pragma once
// Following a link clicked in a note: which part of the program takes it by its prefix (the
// page's routing), and what the file-tab control does with "exec:", "file:", "node:", "open:"
// and ">>> " links. Everything that reaches outside the program goes through T_LinkActions, so
// that no link ever reaches a shell: programs start with an argument vector, files open through
// the desktop's opener, and a file that the opener would run is only run after the user agreed.

#include "pages/AttachRules.h"
#include "platform/win/CommandLine.h"

#include <QUrl>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// Who follows a link clicked in a page, by its prefix (compared case-sensitively).
enum class TLinkRoute {
    Mail,         // "becky:": the mail locator
    PageControl,  // "exec:", "file:", "node:", "open:", ">>> ": T_PageControl's FollowLink
    Hyperlink,    // "http:", "https:", "ftp:", "mailto:": the desktop's web browser or mailer
    Help,         // "ms-help:" without eSYS_MSDNISIE: the help viewer
    NodeTitle,    // anything else: a node of the page by title or path
};
TLinkRoute PageLinkRoute(std::string_view link, bool msdnIsIe);

// The target and the parameter of a link text: after the first ":", leading "/" skipped (never
// the last character); split at the first "?", the target then trimmed of blanks and control
// characters. Without ":" the target is empty and the parameter is the whole text.
struct R_LinkTarget {
    std::string Target;
    std::string Parameter;
    friend bool operator==(const R_LinkTarget&, const R_LinkTarget&) = default;
};
R_LinkTarget SplitLinkTarget(std::string_view text);

// A command line split by Windows rules (win::SplitCommandLine).
using win::SplitCommandLine;

// A path of a link as a native absolute path: "\" becomes "/" (a trail byte 0x5C of a
// double-byte character stays), a relative path is taken from `folder`, "." and ".." resolved.
std::string LinkPath(std::string_view path, std::string_view folder);

// The outside world of link following; tests give a fake.
class T_LinkActions {
public:
    virtual ~T_LinkActions() = default;
    // Starts a program with its arguments (argv[0] the program), no shell in between.
    virtual void StartProgram(const std::vector<std::string>& argv, const std::string& folder) = 0;
    // Hands a file or folder (an absolute path) to the desktop's opener.
    virtual void OpenPath(const std::string& path) = 0;
    // Hands an address (mailto:, http:, ...) to the desktop's handler of its scheme.
    virtual void OpenUrl(const std::string& url) = 0;
    // The file manager shows the folder of `path` (with the file picked where it can).
    virtual void ShowInFolder(const std::string& path) = 0;
    // The node named by a file and node text ("file?path" or "?title").
    virtual void OpenNodeLink(const std::string& target) = 0;
    // Speaks `text`; an empty text only stops a running speech.
    virtual void Speak(const std::string& text) = 0;
    // The mail locator, with the text after "becky:".
    virtual void OpenMail(const std::string& text) = 0;
    // Asks the user whether to run `commandLine` (a program or file, with the arguments of an
    // exec: link); true when the user agreed.
    virtual bool ConfirmRun(const std::string& commandLine) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    virtual bool DirectoryExists(const std::string& path) = 0;
    // What the desktop's opener could start instead of showing the file.
    virtual TRunnableKind RunnableKindOf(const std::string& path) = 0;
};

struct R_LinkContext {
    // Relative link paths resolve against this folder (the notebook's, else the current one).
    std::string Folder;
    // ">>> " lines are links (the setting NodeLinkGt3).
    bool Gt3Enabled = false;
    // The link came from a page shown in the browser pane: nothing runs without the user's word.
    bool FromBrowser = false;
    // The link lies in a notebook the user trusts (NotebookTrust.h); an exec: link of another
    // notebook runs only with the user's word.
    bool Trusted = true;
};

// Follows an "exec:", "file:", "node:", "open:" or ">>> " link (the text without its angle
// brackets); other texts do nothing. Nothing is reported when the program or file does not start.
void FollowLink(std::string_view link, const R_LinkContext& context, T_LinkActions& actions);

// The address of a link in a page of the browser pane opened with its program (the pane's link
// menu): "http..." addresses go to the desktop's browser; a local file opens as an "open:" link
// does (what the opener would run waits for the user's word); the program's own schemes (node:,
// qon:, about:), scripts and data open nothing; any other address goes to its scheme's handler.
void OpenLinkAddress(std::string_view address, T_LinkActions& actions);

// The picture file a link under the mouse points to, for the image preview; empty when none.
// Only "file:", "open:" and "exec:" links count, their whole rest taken as the path (a leading
// "/" kept as the root, as FollowLink keeps it; a relative path taken from `folder`). The path
// must match one of `masks` (separated by ";", blanks around each ignored, case ignored) and
// name an existing file.
std::string LinkImageFile(std::string_view link, std::string_view masks, std::string_view folder, T_LinkActions& actions);

// "node:" links: the speech link "kestrane/aquest" speaks the parameter, every other target
// opens target + "?" + parameter (the target alone without parameter).
void FollowNodeLink(const std::string& target, const std::string& parameter, T_LinkActions& actions);

// While one lives, a followed link counts as coming from a page in the browser pane. The pane
// holds it around the click notice it sends up through the node tab and the page.
class T_BrowserLinkScope {
public:
    T_BrowserLinkScope();
    ~T_BrowserLinkScope();
    T_BrowserLinkScope(const T_BrowserLinkScope&) = delete;
    T_BrowserLinkScope& operator=(const T_BrowserLinkScope&) = delete;
    static bool Active();
};

// Hands `url` to the desktop's opener (a web address to the browser, a local file to the program
// that opens its type). When the desktop has no opener, or it cannot be started, the user is told
// so, naming `shown` (the address or file as the user knows it); false then. An opener that
// starts and later reports failure by its exit code is reported when it ends.
bool OpenWithDesktop(const QUrl& url, const std::string& shown);
// Tells the user that the desktop has no program to open `shown` with.
void ReportNoDesktopOpener(const std::string& shown);
// The message for an opener that ended with `exitCode` (-1: it crashed or was killed) on `shown`:
// the code, and what it means where the opener documents it.
std::string OpenerFailureText(const std::string& shown, int exitCode);

// The actions of the running program: programs through QProcess with an argument vector, the
// opener through the desktop services, the question through the prompter. The node, speech and
// mail parts are handed in by the owner (unbound: nothing).
class T_DesktopLinkActions : public T_LinkActions {
public:
    void StartProgram(const std::vector<std::string>& argv, const std::string& folder) override;
    void OpenPath(const std::string& path) override;
    void OpenUrl(const std::string& url) override;
    void ShowInFolder(const std::string& path) override;
    void OpenNodeLink(const std::string& target) override;
    void Speak(const std::string& text) override;
    void OpenMail(const std::string& text) override;
    bool ConfirmRun(const std::string& commandLine) override;
    bool FileExists(const std::string& path) override;
    bool DirectoryExists(const std::string& path) override;
    TRunnableKind RunnableKindOf(const std::string& path) override;

    std::function<void(const std::string& target)> OnOpenNodeLink;
    std::function<void(const std::string& text)> OnSpeak;
    std::function<void(const std::string& text)> OnOpenMail;
};

}  // namespace orrelin

#pragma once
// The browser view of a node tab: an html, wiki or mht plain-text node shown as a web page in
// the tab's browser pane. html text is shown as written, wiki text through the wiki converter
// and its template, a saved web archive from a private copy of its own; clicks on node links
// and ">>> " links become the tab's link notices, and no page ever opens a window.

#include <functional>
#include <memory>
#include <string>

namespace web {
class TWebContext;
class TWebViewHost;
}

namespace orrelin {

class T_Browser;
class T_NoteSheet;
class T_ScriptsBar;

// What the wiki converter is given for one page.
struct R_WikiRequest {
    std::string Text;        // the wiki text, lines joined by CR LF
    std::string StyleSheet;  // the address of the program folder's "wiki.css" (kWikiStyleAddress)
    std::string BaseFolder;  // the notebook's folder address (web::kFolderBase), or the program folder
    std::string ImageAttr;   // the WikiImgAttr setting
    std::string Template;    // the page template
    std::string Title;       // the node's title
};

// The wiki converter that feeds the pane, set once by the program (unbound: wiki text is shown as
// written), and the settings the view reads.
struct T_BrowserConverters {
    static inline std::function<std::string(const R_WikiRequest&)> WikiToHtml;
    // The folder of "wiki.template" and "wiki.css" (the program's); empty: the program's own.
    static inline std::string ProgramFolder;
    static inline std::string WikiImgAttr;
    // The NewBrowser setting: the program (a command line) that opens pages asked for in a new
    // window; empty: the desktop's browser.
    static inline std::string NewBrowser;
    // Forgets the template read once (tests).
    static void ForgetTemplate();
};

// The program folder's "wiki.css", which wiki pages name by kWikiStyleAddress.
std::string WikiStyleFile();

// The wiki text as HTML: unchanged when there is no "wiki.template" in the program folder, it
// cannot be read, or no converter is bound.
std::string WikiToHtml(const std::string& text, const std::string& notebookFile, const std::string& title);

class T_BrowserView {
public:
    // The name of the private folders of web archives shown, before their six random characters.
    static constexpr char kArchivePrefix[] = "OrrelinWeb.";

    // `context`: the notebook's browser context; nullptr makes one that serves no node.
    T_BrowserView(T_NoteSheet& sheet, std::shared_ptr<web::TWebContext> context);
    ~T_BrowserView();
    T_BrowserView(const T_BrowserView&) = delete;
    T_BrowserView& operator=(const T_BrowserView&) = delete;

    // Shows the sheet's node (an html, wiki or mht plain-text node) in the pane, which is made
    // on first use.
    void Show();
    // Stops the pane and hides it.
    void Hide();
    bool Showing() const;
    // nullptr until the first Show.
    T_Browser* Pane() const noexcept { return pane_; }
    // Gives the pane the keyboard (it lies in a window of its own inside the sheet).
    void FocusPane();
    // The bar across the pane that says the notebook's scripts are off; nullptr until the first
    // Show.
    T_ScriptsBar* ScriptsBar() const noexcept { return scriptsBar_; }
    // A notice about the notebook's pages, shown in that bar from now on (also when the scripts
    // run); empty takes it away.
    void ShowNotice(const std::string& text);

private:
    void MakePane();
    void BeforeNavigate(const std::string& url, bool& cancel);
    void NewWindow(const std::string& url);
    void ShowArchive(const std::string& text);
    void SendLink(const std::string& link);
    // A link the user clicked or chose from the engine's menu, in the pane or in a new window.
    void FollowUsersLink(const std::string& link, bool newWindow);
    // Whether the sheet's notebook is trusted: its pages' scripts run.
    bool Trusted() const;

    T_NoteSheet& sheet_;
    std::shared_ptr<web::TWebContext> context_;
    T_Browser* pane_ = nullptr;  // a window of its own, owned here
    web::TWebViewHost* host_ = nullptr;  // embeds the pane's window in the sheet; owned by its widget
    T_ScriptsBar* scriptsBar_ = nullptr;  // owned by the sheet
    struct Archive;
    std::unique_ptr<Archive> archive_;
    std::string ownLoad_;  // an address the view itself asked for, passed without asking
    std::string notice_;   // ShowNotice's text
    int pendingTop_ = 0;   // the scroll position for the page still loading
    std::string relayToken_;  // carried by the user's clicks to the pane (LinkClickScript)
};

}  // namespace orrelin

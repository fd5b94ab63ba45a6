#pragma once
// Our stand-in for the platform's help control: it shows the pages of a compiled help file in a
// help window on the embedded browser. The pages are served from the help file alone, through
// a URL scheme of the help window's own profile; every other request (network, local files) is
// refused. The control is there only where the system's CHM library can be loaded.

#include "platform/browser/ChmFile.h"
#include "platform/browser/EngineApi.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace web {

// The commands the program gives the control.
inline constexpr unsigned HH_DISPLAY_TOPIC = 0;
inline constexpr unsigned HH_DISPLAY_TOC = 1;
inline constexpr unsigned HH_KEYWORD_LOOKUP = 13;

// The keyword-link record of a keyword look-up. Texts are code page 932, zero-terminated.
struct HH_AKLINK {
    int cbStruct = sizeof(HH_AKLINK);
    int fReserved = 0;
    const char* pszKeywords = nullptr;  // keywords separated by ';'
    const char* pszUrl = nullptr;
    const char* pszMsgText = nullptr;
    const char* pszMsgTitle = nullptr;
    const char* pszWindow = nullptr;
    int fIndexOnFail = 0;  // open the index when no keyword matches
};

// The address scheme of help pages: "orrelin-help:/page.htm".
inline constexpr char kHelpScheme[] = "orrelin-help";
// The pages the help window writes itself: the contents and the index of the file.
inline constexpr char kHelpContentsPage[] = "/:contents";
inline constexpr char kHelpIndexPage[] = "/:index";

// The window that shows one help file, titled by the page it shows (by the file where a page has
// no title), closed by Esc, with buttons (and Alt+Left, Alt+Right) that step back and
// forward through the pages it showed.
class THelpWindow : public QWidget, private IViewClient {
    Q_OBJECT

public:
    THelpWindow(std::unique_ptr<TChmFile> file, const QString& title);
    ~THelpWindow() override;

    const TChmFile& File() const noexcept { return *file_; }
    // Shows the page at `path` inside the file ("/" first, or one of the written pages).
    void ShowPage(const std::string& path);
    // The path of the page asked for last.
    const std::string& PagePath() const noexcept { return page_; }
    // The title of the page shown.
    QString Title() const;
    // Back to the page shown before, and forward again; nothing where there is none.
    void GoBack();
    void GoForward();
    QToolButton* BackButton() const noexcept { return back_; }
    QToolButton* ForwardButton() const noexcept { return forward_; }

    // What the window serves at `path`: the MIME type and the bytes; nothing for a path outside
    // the file's pages.
    bool Serve(const std::string& path, std::string& mime, std::string& data) const;

signals:
    void loadFinished(bool ok);

private:
    std::string ListPage(const char* title, bool contents) const;
    // Links stay inside the window; nothing else of the page's is the window's business.
    bool BeforeNavigate(const QByteArray&) override { return true; }
    void NewWindow(const QByteArray&) override {}
    void LoadFinished(bool ok) override
    {
        UpdateButtons();
        ShowTitle();
        emit loadFinished(ok);
    }
    void UrlChanged() override { UpdateButtons(); }
    void UpdateButtons();
    void ShowTitle();
    void LinkHovered(const QString&) override {}
    void FocusEntered() override {}
    bool ContextMenu(QContextMenuEvent*, const QUrl&) override { return false; }
    // The menu's "open" goes to the page in this window; no other window opens.
    void LinkChosen(const QByteArray& encodedUrl, bool newWindow) override
    {
        if (!newWindow)
            view_->Load(QUrl::fromEncoded(encodedUrl));
    }
    bool ConsoleMessage(const QString&) override { return false; }

    std::unique_ptr<TChmFile> file_;
    QString fileTitle_;
    IProfile* profile_ = nullptr;  // a child of this
    std::unique_ptr<IView> view_;
    std::string page_;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
};

class THelpControl {
public:
    // The control, or nullptr where the CHM library is missing.
    static std::unique_ptr<THelpControl> Load();
    virtual ~THelpControl();

    // Whether the control answers HtmlHelpA.
    virtual bool HasEntry() const { return true; }
    // Runs `command` on the help file `file` (a native path in code page 932): the help window's
    // handle, 0 when the file cannot be read, the command is unknown or no keyword matches
    // without the index asked for.
    virtual intptr_t HtmlHelpA(QWidget* caller, const char* file, unsigned command, uintptr_t data);

    // The window of `file` when one is open.
    THelpWindow* Window(const std::string& file) const;

private:
    THelpWindow* WindowFor(const std::string& file);

    std::map<std::string, QPointer<THelpWindow>> windows_;
};

// The page of the first keyword (separated by ';') found in the index (ignoring case), or "".
std::string KeywordPage(const std::vector<THelpLink>& index, const std::string& sjisKeywords);

} // namespace web

#pragma once
// The embedded browser control: a web view whose page belongs to one notebook's context and
// reports navigations, new-window requests, finished loads and status texts through events, so
// that the owner decides what a click does. Local files stay out of reach unless the owner opens
// them for one page (a saved web archive shown from its own private copy).

#include "platform/browser/EngineApi.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace web {

class TWebContext;

// The engine's view fills this widget, which holds the focus for it.
class TWebView : public QWidget, private IViewClient {
    Q_OBJECT

public:
    // Loads the web engine's module at the first view made.
    TWebView(std::shared_ptr<TWebContext> context, QWidget* parent = nullptr);
    ~TWebView() override;

    TWebContext& Context() const noexcept { return *context_; }

    // Starts loading `url` (code page 932).
    void Navigate(const std::string& url);
    // Navigate, then wait for the load to finish, processing events other than the user's input,
    // at most `waitMs`; a slower page goes on loading afterwards. True when it finished in time.
    bool NavigateAndWait(const std::string& url, int waitMs = 1100);
    void Stop();
    // The address shown (code page 932).
    std::string LocationUrl() const;
    bool IsBlank() const;
    // Lets the page read file: addresses (a web archive shown from a local copy needs it); off
    // for every page by default.
    void SetFileAccess(bool on);
    bool FileAccess() const;
    // Scripts of the shown page; on by default.
    void SetScripts(bool on);
    // "100%" or an empty text: no zoom; "150%": one and a half; other texts are ignored.
    void SetZoomText(const std::string& text);
    const std::string& ZoomText() const noexcept { return zoomText_; }
    // Runs `script` in the shown page (in a world of its own, also where the page's scripts are
    // off) and waits for its result, processing events other than the user's input, at most
    // `waitMs`; an invalid value when the page gave none in time.
    QVariant RunScript(const QString& script, int waitMs = 2000);
    // Runs `script` as RunScript does, waiting for nothing.
    void RunScriptLater(const QString& script);
    // A script run in the program's world in every page as its document is made (and in every
    // frame of it with `inFrames`).
    void AddDocumentScript(const QString& name, const QString& source, bool inFrames = false);
    // The page's vertical scroll position in page pixels.
    double ScrollTop() const;
    double ZoomFactor() const;
    QString Title() const;
    // The engine's widget that takes the mouse and the keys (its drawing child, once the first
    // page is there), which the view hands its focus on to.
    QWidget* Surface() const;
    // The page's text, waiting for it as RunScript does.
    QString PlainText(int waitMs = 5000);

    // Every navigation the page would start (a click, a script, a form), before it starts; the
    // owner sets `cancel` to keep the page where it is. Loads asked for by Navigate pass too.
    std::function<void(const std::string& url, bool& cancel)> OnBeforeNavigate;
    // The page asked for a new window for `url`; no window is ever opened.
    std::function<void(const std::string& url)> OnNewWindow;
    std::function<void(bool ok)> OnLoadFinished;
    // The text of the link under the mouse (empty when the mouse leaves it).
    std::function<void(const std::string& text)> OnStatusText;
    std::function<void()> OnFocusEnter;
    // The user chose a link's "open" entry of the engine's menu: its address, and whether for a
    // new window. Unbound: nothing opens.
    std::function<void(const std::string& url, bool newWindow)> OnLinkChosen;
    // A text a script wrote to the console; true when taken. A script of the program's world
    // reports through it, out of the page's sight.
    std::function<bool(const std::string& text)> OnConsoleMessage;

signals:
    // Every finished load, after OnLoadFinished.
    void loadFinished(bool ok);

protected:
    // The context menu over the page, with the link under the mouse (empty over anything
    // else); true when a menu of the view's owner was shown instead of the engine's.
    virtual bool ShowContextMenu(QContextMenuEvent* event, const QUrl& link);

private:
    bool BeforeNavigate(const QByteArray& encodedUrl) override;
    void NewWindow(const QByteArray& encodedUrl) override;
    void LoadFinished(bool ok) override;
    void LinkHovered(const QString& url) override;
    void FocusEntered() override;
    bool ContextMenu(QContextMenuEvent* event, const QUrl& link) override;
    void LinkChosen(const QByteArray& encodedUrl, bool newWindow) override;
    bool ConsoleMessage(const QString& text) override;
    void ApplyZoom();

    std::shared_ptr<TWebContext> context_;
    std::unique_ptr<IView> view_;
    std::string zoomText_;
};

}  // namespace web

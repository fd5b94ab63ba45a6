#pragma once
// What the program asks of the web engine, and what the engine tells it back. The engine (Qt
// WebEngine and the classes of ours that are built on it) lives in a module of its own that is
// loaded with the first page (EngineStart.h): the library is large, and loading it with the
// program cost every start a fifth of a second and some twenty megabytes, although most
// notebooks show no page. Only these interfaces cross between the two, so nothing of the program
// links the engine.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QContextMenuEvent;
class QObject;
class QWidget;

namespace web {

// Content read by position as it is sent, on whichever thread sends it (the relay's, the
// engine's): a part of a file that is checked as it is read, such as an attachment in its
// notebook file.
class IServedBytes {
public:
    virtual ~IServedBytes() = default;
    virtual qint64 Size() const = 0;
    // The `length` bytes at `offset` (fewer only past the end); nothing when they cannot be had
    // as they were, and then the answer cannot be whole. Safe on any thread.
    virtual std::optional<QByteArray> Read(qint64 offset, qint64 length) const = 0;
};

// The answer to a request of one of the program's URL schemes: bytes in memory, a file that is
// read as it is sent (a film beside a notebook is not read whole for every part of it asked), or
// content read by position.
struct R_Served {
    QByteArray MimeType;
    QByteArray Data;
    QString File;  // when not empty, the content is this file's and Data is empty
    std::shared_ptr<const IServedBytes> Bytes;  // when set, the content is this and Data is empty
};
// Serves the URL of a request as the engine gives it (percent-encoded); nothing: not found.
using ServeFunction = std::function<std::optional<R_Served>(const QByteArray& encodedUrl)>;

// A browsing profile that keeps nothing on disk. It lives as long as the QObject given at its
// making (its parent) or until it is deleted.
class IProfile {
public:
    virtual ~IProfile() = default;
    // The faces of pages that name none: the standard and sans-serif face, the serif face and
    // the fixed-pitch face; an empty name keeps the engine's own.
    virtual void SetDefaultFonts(const QString& standard, const QString& serif, const QString& fixed) = 0;
};

// What a view reports to its owner. Every URL is percent-encoded, as the engine gives it.
class IViewClient {
public:
    // A navigation the page would start in its main frame; false keeps the page where it is.
    virtual bool BeforeNavigate(const QByteArray& encodedUrl) = 0;
    // The page asked for a new window for the URL; no window is ever opened.
    virtual void NewWindow(const QByteArray& encodedUrl) = 0;
    virtual void LoadFinished(bool ok) = 0;
    // The address shown changed, also within the page (a link to an anchor of it).
    virtual void UrlChanged() {}
    // The link under the mouse; empty when the mouse leaves it.
    virtual void LinkHovered(const QString& url) = 0;
    // The view (its drawing child) got the focus.
    virtual void FocusEntered() = 0;
    // The context menu asked for over the page, with the link under the mouse (empty over
    // anything else); true when the owner showed a menu of its own.
    virtual bool ContextMenu(QContextMenuEvent* event, const QUrl& link) = 0;
    // The user chose to open `encodedUrl` from the engine's own menu, in this view or in a new
    // window; the view opens nothing itself.
    virtual void LinkChosen(const QByteArray& encodedUrl, bool newWindow) = 0;
    // A script wrote `text` to the console; true when the owner took it (then the engine's log
    // does not show it).
    virtual bool ConsoleMessage(const QString& text) = 0;

protected:
    ~IViewClient() = default;
};

// One web view with its page: the widget is the engine's, a child of the owner's widget.
class IView {
public:
    virtual ~IView() = default;
    virtual QWidget* Widget() = 0;
    virtual void Load(const QUrl& url) = 0;
    virtual void Stop() = 0;
    virtual QUrl Url() const = 0;
    virtual QString Title() const = 0;
    // The pages this view showed before and after the current one: stepping through them, and
    // whether there is one to step to (a step where there is none does nothing).
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual bool CanGoBack() const = 0;
    virtual bool CanGoForward() const = 0;
    virtual void SetFileAccess(bool on) = 0;
    virtual bool FileAccess() const = 0;
    virtual void SetScripts(bool on) = 0;
    virtual void SetZoomFactor(double factor) = 0;
    virtual double ZoomFactor() const = 0;
    // The page's vertical scroll position in page pixels.
    virtual double ScrollTop() const = 0;
    // Runs `script` in a world of the program's own (it runs where the page's scripts are off,
    // and they cannot replace what it calls); `done`, when given, gets its result.
    virtual void RunScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
    // A script of the program's world run in every page as its document is made (and in every
    // frame of it with `inFrames`).
    virtual void AddDocumentScript(const QString& name, const QString& source, bool inFrames) = 0;
    virtual void ToPlainText(std::function<void(const QString&)> done) = 0;
};

// The engine's module.
class IEngine {
public:
    // A profile that serves the program's "qon" and "node" schemes through `serve`.
    virtual IProfile* NewProfile(QObject* parent, ServeFunction serve) = 0;
    // The help window's profile: it serves the help scheme through `serve` and refuses every
    // other request (network, local files, other schemes) but data: addresses.
    virtual IProfile* NewHelpProfile(QObject* parent, ServeFunction serve) = 0;
    // A view of `profile`'s pages inside `parent`, reporting to `client`; the profile and the
    // client outlive it.
    virtual std::unique_ptr<IView> NewView(IProfile& profile, IViewClient& client, QWidget* parent) = 0;

protected:
    ~IEngine() = default;
};

// The name the module exports its engine under: IEngine* (*)().
inline constexpr char kEngineEntry[] = "orrelin_web_engine";

} // namespace web

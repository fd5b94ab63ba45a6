// The web engine's module: the program's profiles, schemes and views on Qt WebEngine, reached
// only through the interfaces of EngineApi.h. It is loaded with the first page shown.
#include "platform/browser/CrossOriginRelay.h"
#include "platform/browser/EngineApi.h"
#include "platform/browser/HelpControl.h"
#include "platform/browser/HostRules.h"
#include "platform/browser/NoPeerConnections.h"
#include "platform/browser/PageProxy.h"
#include "platform/browser/RelayHttp.h"
#include "platform/browser/RelayPorts.h"
#include "platform/browser/RequestRules.h"
#include "platform/browser/WebSchemes.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QAction>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QProcessEnvironment>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <algorithm>
#include <cstring>

namespace web {
namespace {

// The engine takes custom schemes only before its first profile starts it.
void RegisterSchemes()
{
    // No flag on any: the pages they serve are neither local nor secure, so they reach no
    // file: address.
    // Pages written for the pane live at "qon://doc/N"; with a host part the engine resolves the
    // relative addresses in them (a wiki page's ">>> " links) against that address.
    QWebEngineUrlScheme qon(kQonScheme);
    qon.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    qon.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    qon.setFlags({});
    QWebEngineUrlScheme::registerScheme(qon);
    // "node:/A/b.png" and "node:./x.png" are paths, with no host part. A document of a scheme
    // without a host has an origin of its own, which no other page's script can read; so have
    // the files of the notebook's folder.
    for (const char* name : {kNodeScheme, kFolderScheme}) {
        QWebEngineUrlScheme scheme(name);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        scheme.setFlags({});
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    // The help window's pages: paths inside one compiled help file.
    QWebEngineUrlScheme help(kHelpScheme);
    help.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    help.setFlags({});
    QWebEngineUrlScheme::registerScheme(help);
}

// The engine reads its switches as its first profile starts.
void AddEngineSwitch(const QByteArray& name)
{
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains(name))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.isEmpty() ? name : flags + ' ' + name);
}

// The engine answers the program's schemes as if every page could read what they serve; the
// pictures of the notebook come to a page through the relay, as another origin's. Besides, no page
// reads back what a canvas shows.
void TaintEveryCanvas()
{
    AddEngineSwitch("--disable-reading-from-canvas");
}

// A page's peer connections send their STUN and TURN requests to any address the page names,
// past the request filter and the host rules, this machine and the private networks included. The
// pages' scripts get none (NoPeerConnections.h); besides, the engine sends none of them over UDP,
// which goes through no proxy. (Hiding the machine's addresses from the page, the engine's own
// setting, keeps nothing in.)
void KeepPeerConnectionsOffTheNetwork()
{
    AddEngineSwitch("--force-webrtc-ip-handling-policy=disable_non_proxied_udp");
}

// Every document of every page of `profile`, in every frame, loses the constructors of peer
// connections before its own scripts run.
void GivePagesNoPeerConnections(QWebEngineProfile* profile)
{
    QWebEngineScript script;
    script.setName(QStringLiteral("orrelin-no-peer-connections"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(NoPeerConnectionsScript());
    profile->scripts()->insert(script);
}

// The relays of all the profiles the program may make at once: one for each notebook that shows a
// page.
constexpr int kRelayPorts = 64;

// No request of any page reaches this machine or a private network by number or as "localhost",
// however it came about (a redirect, a frame, a worker), with or without a proxy, and the relay's
// name leads to this machine only at the relays' ports, through no proxy (PageProxy.h). The proxy
// the user set carries the pages' other requests; one of this machine or a private network is
// reached by a name of the program's own. The engine reads its switches as its first profile
// starts.
void KeepPagesOffThisMachine()
{
    const R_PageProxy proxy = PageProxy(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), QProcessEnvironment::systemEnvironment());
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", WithHostRules(proxy.Flags, proxy.HostRules + PageHostRules(ReserveRelayPorts(kRelayPorts))));
}

// Content read by position as the engine takes it, on the engine's thread that reads replies.
// A part that can no longer be had as it was fails the read, and the answer with it.
class TServedDevice final : public QIODevice {
public:
    TServedDevice(std::shared_ptr<const IServedBytes> bytes, QObject* parent) : QIODevice(parent), bytes_(std::move(bytes)) {}

    bool isSequential() const override { return false; }
    qint64 size() const override { return bytes_->Size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 length = std::min(maxSize, size() - pos());
        if (length <= 0)
            return 0;
        const std::optional<QByteArray> piece = bytes_->Read(pos(), length);
        if (!piece || piece->isEmpty() || piece->size() > length)
            return -1;
        std::memcpy(data, piece->constData(), size_t(piece->size()));
        return piece->size();
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<const IServedBytes> bytes_;
};

class TSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
    TSchemeHandler(ServeFunction serve, QObject* parent) : QWebEngineUrlSchemeHandler(parent), serve_(std::move(serve)) {}

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        std::optional<R_Served> served = serve_(job->requestUrl().toEncoded());
        if (!served) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        if (served->Bytes) {
            auto* device = new TServedDevice(served->Bytes, job);
            device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            job->reply(served->MimeType, device);
            return;
        }
        if (!served->File.isEmpty()) {
            // The engine reads the file as it needs it.
            auto* file = new QFile(served->File, job);
            if (!file->open(QIODevice::ReadOnly)) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            job->reply(served->MimeType, file);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(served->Data);
        buffer->open(QIODevice::ReadOnly);
        job->reply(served->MimeType, buffer);
    }

private:
    ServeFunction serve_;
};

// Help pages reach nothing but their own file: no network, no local file, no other scheme.
class THelpOnlyInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String(kHelpScheme) && scheme != QLatin1String("data"))
            info.block(true);
    }
};

TRequestPurpose PurposeOf(QWebEngineUrlRequestInfo::ResourceType type)
{
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        return TRequestPurpose::Page;
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
        return TRequestPurpose::Frame;
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        return TRequestPurpose::Style;
    case QWebEngineUrlRequestInfo::ResourceTypeScript:
        return TRequestPurpose::Script;
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
    case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
        return TRequestPurpose::Display;
    default:
        return TRequestPurpose::Read;
    }
}

// What a page shows, applies or runs without asking the other origin's leave: pictures,
// style sheets, scripts, sounds and films; and the documents in its frames, each of which the
// relay makes an origin of its own. Fonts come only with that leave, so they are served as
// before; no script reads them.
bool SentOnToRelay(QWebEngineUrlRequestInfo::ResourceType type)
{
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeImage:
    case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
    case QWebEngineUrlRequestInfo::ResourceTypeScript:
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
    case QWebEngineUrlRequestInfo::ResourceTypeSubFrame:
        return true;
    default:
        return false;
    }
}

// True when a notebook page's request for `url` as `type` is refused (RequestRules.h). An address
// of the relay passes as the notebook's address it stands for, and only for what is sent on to it.
bool RefusedForPage(const TCrossOriginRelay& relay, const QUrl& url, QWebEngineUrlRequestInfo::ResourceType type)
{
    if (relay.IsRelayUrl(url)) {
        const std::optional<QUrl> own = relay.OwnUrl(url);
        return !own || !SentOnToRelay(type) || RefusePageRequest(*own, PurposeOf(type));
    }
    return RefusePageRequest(url, PurposeOf(type));
}

// A notebook's pages reach neither the user's machine nor the local network, and their
// scripts read nothing of the notebook (RequestRules.h). The pictures, style sheets, scripts and
// framed documents of the notebook's nodes and folder are sent on to the relay, from which they
// arrive as another origin's (CrossOriginRelay.h); only requests that pass here carry the key
// that opens it. No request that leaves the machine names a page's address as its referrer.
class TPageInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    TPageInterceptor(TCrossOriginRelay& relay, QObject* parent) : QWebEngineUrlRequestInterceptor(parent), relay_(relay) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        const QWebEngineUrlRequestInfo::ResourceType type = info.resourceType();
        if (RefusedForPage(relay_, url, type)) {
            info.block(true);
            return;
        }
        if (relay_.IsRelayUrl(url)) {
            info.setHttpHeader(relay::kKeyHeader, relay_.Key());
            return;
        }
        if (SentOnToRelay(type) && IsNotebookFileScheme(url.scheme())) {
            const QUrl relayed = relay_.RelayUrl(url);
            if (relayed.isEmpty())
                info.block(true);  // without the relay the page would read it
            else
                info.redirect(relayed);
            return;
        }
        // A relay's style sheet or framed page may have been told to name its address; the
        // engine sends no referrer for the program's own schemes, so none goes at all.
        if (!url.host().isEmpty())
            info.setHttpHeader("Referer", QByteArray());
    }

private:
    TCrossOriginRelay& relay_;
};

// A profile without a storage name: cookies, cache and history stay in memory only.
class TProfile final : public QWebEngineProfile, public IProfile {
public:
    TProfile(QObject* parent, ServeFunction serve, std::initializer_list<const char*> schemes) : QWebEngineProfile(parent)
    {
        auto* handler = new TSchemeHandler(std::move(serve), this);
        for (const char* scheme : schemes)
            installUrlSchemeHandler(scheme, handler);
        // A page or a text that declares no character set of its own (in its content type, a meta
        // element, a byte-order mark or an XML declaration) is read as the program's own texts are.
        settings()->setDefaultTextEncoding(QStringLiteral("Shift_JIS"));
    }
    ~TProfile() override { removeAllUrlSchemeHandlers(); }

    void SetRelay(const TCrossOriginRelay* relay) { relay_ = relay; }
    // True when a navigation of a notebook's page to `url`, in its main frame or in a frame, is
    // refused as a request of it would be.
    bool RefusesNavigation(const QUrl& url, bool mainFrame) const
    {
        return relay_ && RefusedForPage(*relay_, url,
                                        mainFrame ? QWebEngineUrlRequestInfo::ResourceTypeMainFrame : QWebEngineUrlRequestInfo::ResourceTypeSubFrame);
    }
    // The notebook's address that a relay address in a page stands for (a link in a framed page
    // of the relay names it), else `url` itself: the owner learns only the notebook's addresses.
    QUrl OwnAddress(const QUrl& url) const
    {
        const std::optional<QUrl> own = relay_ ? relay_->OwnUrl(url) : std::nullopt;
        return own ? *own : url;
    }
    // `text` with a relay address that ends it (the link a click in a framed page of the relay
    // reports to the program) turned into the notebook's.
    QString OwnAddressAtEnd(const QString& text) const
    {
        if (!relay_ || !relay_->Listening())
            return text;
        const QString base = QLatin1String("http://") + QLatin1String(relay_->Origin()) + QLatin1Char('/');
        const qsizetype at = text.indexOf(base);
        if (at < 0)
            return text;
        const std::optional<QUrl> own = relay_->OwnUrl(QUrl(text.mid(at)));
        return own ? text.left(at) + own->toString(QUrl::FullyEncoded) : text;
    }

    void SetDefaultFonts(const QString& standard, const QString& serif, const QString& fixed) override
    {
        QWebEngineSettings& s = *settings();
        if (!standard.isEmpty()) {
            s.setFontFamily(QWebEngineSettings::StandardFont, standard);
            s.setFontFamily(QWebEngineSettings::SansSerifFont, standard);
        }
        if (!serif.isEmpty())
            s.setFontFamily(QWebEngineSettings::SerifFont, serif);
        if (!fixed.isEmpty())
            s.setFontFamily(QWebEngineSettings::FixedFont, fixed);
    }

private:
    const TCrossOriginRelay* relay_ = nullptr;  // a child of this
};

QUrl OwnAddress(QWebEngineProfile* profile, const QUrl& url)
{
    const auto* own = dynamic_cast<const TProfile*>(profile);
    return own ? own->OwnAddress(url) : url;
}

QString OwnAddressAtEnd(QWebEngineProfile* profile, const QString& text)
{
    const auto* own = dynamic_cast<const TProfile*>(profile);
    return own ? own->OwnAddressAtEnd(text) : text;
}

bool RefusesNavigation(QWebEngineProfile* profile, const QUrl& url, bool mainFrame)
{
    const auto* own = dynamic_cast<const TProfile*>(profile);
    return own && own->RefusesNavigation(url, mainFrame);
}

// A page asked for a new window: the address arrives with the first navigation of a page that
// is never shown; it is reported and the page goes.
class TWindowRequest final : public QWebEnginePage {
public:
    TWindowRequest(QWebEngineProfile* profile, IViewClient& client, QObject* parent)
        : QWebEnginePage(profile, parent), client_(client)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (!reported_) {
            reported_ = true;
            client_.NewWindow(OwnAddress(profile(), url).toEncoded());
            deleteLater();
        }
        return false;
    }

private:
    IViewClient& client_;
    bool reported_ = false;
};

class TPage final : public QWebEnginePage {
public:
    TPage(QWebEngineProfile* profile, IViewClient& client, QObject* parent) : QWebEnginePage(profile, parent), client_(client)
    {
        QWebEngineSettings* s = settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
        s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
        // A page's peer connections do not tell it the machine's local addresses.
        s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    }

    void Load(const QUrl& url)
    {
        ++navigations_;
        load(url);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        // Every step of a navigation passes here before it is taken, each redirect's too; the
        // request filter hears of a redirect only once the engine has followed it. Frames of a
        // page load what the page names and the rules allow; only the page's own navigation is
        // the owner's to decide.
        if (!isMainFrame)
            return !RefusesNavigation(profile(), url, false);
        if (!refusal_.isEmpty() && url == refusal_)
            return true;
        // A link out of a framed page of the relay names the relay's address; the page goes to
        // the notebook's address it stands for, where the pane's own pages live.
        const QUrl own = OwnAddress(profile(), url);
        if (RefusesNavigation(profile(), own, true)) {
            ShowRefusal(own);
            return false;
        }
        if (!client_.BeforeNavigate(own.toEncoded()))
            return false;
        ++navigations_;
        if (own == url)
            return true;
        QMetaObject::invokeMethod(this, [this, own] { Load(own); }, Qt::QueuedConnection);
        return false;
    }

    QWebEnginePage* createWindow(WebWindowType) override { return new TWindowRequest(profile(), client_, parent()); }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override
    {
        if (!client_.ConsoleMessage(OwnAddressAtEnd(profile(), message)))
            QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }

private:
    // A refused navigation would leave the page where it was: under a node whose first line
    // leads to this machine, the page of the node shown before it. A page of the engine's own
    // says the address was refused instead, unless another navigation came first.
    void ShowRefusal(const QUrl& url)
    {
        const QString address = url.toDisplayString().toHtmlEscaped();
        const QString page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + address
                             + QStringLiteral("</title></head><body><p>このアドレスは開けません。このコンピュータとプライベート ネットワークのページは表示しません。</p><p>")
                             + address + QStringLiteral("</p></body></html>");
        const QUrl refusal(QStringLiteral("data:text/html;charset=utf-8;base64,") + QLatin1String(page.toUtf8().toBase64()));
        QMetaObject::invokeMethod(this, [this, refusal, at = navigations_] {
            if (navigations_ != at)
                return;
            refusal_ = refusal;
            Load(refusal);
        }, Qt::QueuedConnection);
    }

    IViewClient& client_;
    quint64 navigations_ = 0;  // the navigations asked for or let pass
    QUrl refusal_;             // the page that says the last refused address was refused
};

class TEngineView final : public QWebEngineView {
public:
    TEngineView(IViewClient& client, QWidget* parent) : QWebEngineView(parent), client_(client) {}

protected:
    bool event(QEvent* e) override
    {
        // The view's focus goes to a child widget of the engine; its arrival shows here.
        if (e->type() == QEvent::FocusIn)
            client_.FocusEntered();
        return QWebEngineView::event(e);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
        // A link in a framed page of the relay names the relay's address; the owner learns the
        // notebook's.
        const QUrl link = request ? OwnAddress(page()->profile(), request->linkUrl()) : QUrl();
        if (client_.ContextMenu(event, link))
            return;
        PageMenu(request, link)->popup(event->globalPos());
    }

private:
    // The page's own menu: only what works inside the pane, in the program's language. The
    // engine's menu would offer saving the page and its source, which need windows and downloads
    // the pane does not have, and its entries are English. Opening a link goes to the owner, as
    // the user's own click on it does.
    QMenu* PageMenu(const QWebEngineContextMenuRequest* request, const QUrl& link)
    {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose, true);
        const auto engine = [this, menu](const QString& caption, QWebEnginePage::WebAction webAction) {
            QAction* own = menu->addAction(caption);
            own->setEnabled(page()->action(webAction)->isEnabled());
            connect(own, &QAction::triggered, this, [this, webAction] { page()->triggerAction(webAction); });
        };
        if (link.isValid() && !link.isEmpty()) {
            for (const auto& [caption, newWindow] :
                 {std::pair{QStringLiteral("リンクを開く(&O)"), false}, std::pair{QStringLiteral("新しいウィンドウで開く(&W)"), true}}) {
                connect(menu->addAction(caption), &QAction::triggered, this,
                        [this, link, newWindow = newWindow] { client_.LinkChosen(link.toEncoded(), newWindow); });
            }
            engine(QStringLiteral("リンクのアドレスをコピー(&L)"), QWebEnginePage::CopyLinkToClipboard);
            menu->addSeparator();
        }
        const bool editable = request && request->isContentEditable();
        const auto flags = request ? request->editFlags() : QWebEngineContextMenuRequest::EditFlags();
        const auto edit = [this, menu, flags](const QString& caption, QWebEnginePage::WebAction webAction,
                                              QWebEngineContextMenuRequest::EditFlag flag) {
            QAction* own = menu->addAction(caption);
            own->setEnabled(flags.testFlag(flag));
            connect(own, &QAction::triggered, this, [this, webAction] { page()->triggerAction(webAction); });
        };
        if (editable) {
            edit(QStringLiteral("元に戻す(&U)"), QWebEnginePage::Undo, QWebEngineContextMenuRequest::CanUndo);
            edit(QStringLiteral("やり直し(&R)"), QWebEnginePage::Redo, QWebEngineContextMenuRequest::CanRedo);
            menu->addSeparator();
            edit(QStringLiteral("切り取り(&T)"), QWebEnginePage::Cut, QWebEngineContextMenuRequest::CanCut);
        }
        edit(QStringLiteral("コピー(&C)"), QWebEnginePage::Copy, QWebEngineContextMenuRequest::CanCopy);
        if (editable)
            edit(QStringLiteral("貼り付け(&P)"), QWebEnginePage::Paste, QWebEngineContextMenuRequest::CanPaste);
        menu->addSeparator();
        if (editable)
            edit(QStringLiteral("すべて選択(&A)"), QWebEnginePage::SelectAll, QWebEngineContextMenuRequest::CanSelectAll);
        else
            engine(QStringLiteral("すべて選択(&A)"), QWebEnginePage::SelectAll);
        return menu;
    }

    IViewClient& client_;
};

class TView final : public IView {
public:
    TView(TProfile& profile, IViewClient& client, QWidget* parent) : view_(new TEngineView(client, parent))
    {
        page_ = new TPage(&profile, client, view_);
        view_->setPage(page_);
        view_->setAcceptDrops(false);
        QObject::connect(page_, &QWebEnginePage::loadFinished, view_, [&client](bool ok) { client.LoadFinished(ok); });
        QObject::connect(page_, &QWebEnginePage::urlChanged, view_, [&client] { client.UrlChanged(); });
        QObject::connect(page_, &QWebEnginePage::linkHovered, view_, [this, &client](const QString& url) {
            client.LinkHovered(url.isEmpty() ? url : OwnAddress(page_->profile(), QUrl(url)).toString());
        });
        // The window-closing request of a script is refused: nothing connects to windowCloseRequested.
    }

    ~TView() override
    {
        // The pages go before the profile they use, which their owner may be the last to hold.
        if (!view_)
            return;
        page_->disconnect(view_);
        view_->setPage(nullptr);
        for (QWebEnginePage* page : view_->findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly))
            delete page;
        delete view_.data();
    }

    QWidget* Widget() override { return view_; }
    void Load(const QUrl& url) override { page_->Load(url); }
    void Stop() override { page_->triggerAction(QWebEnginePage::Stop); }
    QUrl Url() const override { return page_->url(); }
    QString Title() const override { return page_->title(); }
    void GoBack() override { page_->history()->back(); }
    void GoForward() override { page_->history()->forward(); }
    bool CanGoBack() const override { return page_->history()->canGoBack(); }
    bool CanGoForward() const override { return page_->history()->canGoForward(); }
    void SetFileAccess(bool on) override { page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, on); }
    bool FileAccess() const override { return page_->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls); }
    void SetScripts(bool on) override { page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, on); }
    void SetZoomFactor(double factor) override { page_->setZoomFactor(factor); }
    double ZoomFactor() const override { return page_->zoomFactor(); }
    double ScrollTop() const override { return page_->scrollPosition().y(); }

    void RunScript(const QString& script, std::function<void(const QVariant&)> done) override
    {
        if (done)
            page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, done);
        else
            page_->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    }

    void AddDocumentScript(const QString& name, const QString& source, bool inFrames) override
    {
        QWebEngineScript script;
        script.setName(name);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setRunsOnSubFrames(inFrames);
        script.setSourceCode(source);
        page_->scripts().insert(script);
    }

    void ToPlainText(std::function<void(const QString&)> done) override { page_->toPlainText(std::move(done)); }

private:
    QPointer<TEngineView> view_;
    TPage* page_ = nullptr;
};

class TEngine final : public IEngine {
public:
    TEngine()
    {
        RegisterSchemes();
        TaintEveryCanvas();
        KeepPeerConnectionsOffTheNetwork();
        KeepPagesOffThisMachine();
    }

    IProfile* NewProfile(QObject* parent, ServeFunction serve) override
    {
        auto* profile = new TProfile(parent, serve, {kQonScheme, kNodeScheme, kFolderScheme});
        GivePagesNoPeerConnections(profile);
        auto* relay = new TCrossOriginRelay(std::move(serve), profile);
        profile->SetRelay(relay);
        profile->setUrlRequestInterceptor(new TPageInterceptor(*relay, profile));
        // Nothing connects to the profile's download requests, so the engine cancels every
        // download a page starts.
        return profile;
    }

    IProfile* NewHelpProfile(QObject* parent, ServeFunction serve) override
    {
        auto* profile = new TProfile(parent, std::move(serve), {kHelpScheme});
        GivePagesNoPeerConnections(profile);
        profile->setUrlRequestInterceptor(new THelpOnlyInterceptor(profile));
        return profile;
    }

    std::unique_ptr<IView> NewView(IProfile& profile, IViewClient& client, QWidget* parent) override
    {
        return std::make_unique<TView>(static_cast<TProfile&>(profile), client, parent);
    }
};

} // namespace
} // namespace web

extern "C" Q_DECL_EXPORT web::IEngine* orrelin_web_engine()
{
    static web::TEngine engine;
    return &engine;
}

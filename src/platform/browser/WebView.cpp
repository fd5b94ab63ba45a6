#include "platform/browser/WebView.h"

#include "platform/browser/WebContext.h"
#include "platform/win/Codepage932.h"

#include <QChildEvent>
#include <QEventLoop>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <optional>

namespace web {

namespace {

std::string UrlText(const QUrl& url)
{
    return UrlTextOf(url.toEncoded());
}

QUrl ToUrl(const std::string& url)
{
    return QUrl(win::SjisToQString(url));
}

}  // namespace

// A page asked for a new window: the address arrives with the first navigation of a page that
// is never shown; it is reported and the page goes.
class TWebView::WindowRequest : public QWebEnginePage {
public:
    WindowRequest(TWebView& view) : QWebEnginePage(view.context_->Profile(), &view), view_(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (!reported_) {
            reported_ = true;
            if (view_.OnNewWindow)
                view_.OnNewWindow(UrlText(url));
            deleteLater();
        }
        return false;
    }

private:
    TWebView& view_;
    bool reported_ = false;
};

class TWebView::Page : public QWebEnginePage {
public:
    Page(TWebView& view) : QWebEnginePage(view.context_->Profile(), &view), view_(view)
    {
        QWebEngineSettings* s = settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
        s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        // Frames of a page load what the page names; only the page's own navigation is the
        // owner's to decide.
        if (!isMainFrame)
            return true;
        bool cancel = false;
        if (view_.OnBeforeNavigate)
            view_.OnBeforeNavigate(UrlText(url), cancel);
        return !cancel;
    }

    QWebEnginePage* createWindow(WebWindowType) override { return new WindowRequest(view_); }

private:
    TWebView& view_;
};

TWebView::TWebView(std::shared_ptr<TWebContext> context, QWidget* parent)
    : QWebEngineView(parent), context_(std::move(context))
{
    page_ = new Page(*this);
    setPage(page_);
    setAcceptDrops(false);
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        ApplyZoom();
        if (OnLoadFinished)
            OnLoadFinished(ok);
    });
    connect(page_, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
        if (OnStatusText)
            OnStatusText(win::QStringToSjis(url));
    });
    // The window-closing request of a script is refused: nothing connects to windowCloseRequested.
}

TWebView::~TWebView()
{
    // The page goes before the profile it uses, which the context may be the last to hold.
    OnLoadFinished = nullptr;
    OnBeforeNavigate = nullptr;
    OnNewWindow = nullptr;
    OnStatusText = nullptr;
    setPage(nullptr);
    delete page_;
    for (QWebEnginePage* request : findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly))
        delete request;
}

void TWebView::Navigate(const std::string& url)
{
    page_->load(ToUrl(url));
}

bool TWebView::NavigateAndWait(const std::string& url, int waitMs)
{
    QEventLoop loop;
    bool finished = false;
    const QMetaObject::Connection done = connect(page_, &QWebEnginePage::loadFinished, &loop, [&](bool) {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    Navigate(url);
    if (!finished)
        loop.exec();
    disconnect(done);
    return finished;
}

QVariant TWebView::RunScript(const QString& script, int waitMs)
{
    // The answer may come after the view is gone; it then lands in a result nobody reads.
    auto result = std::make_shared<std::optional<QVariant>>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    // The program's own world: it runs while the page's scripts are off, and the page's scripts
    // cannot replace what it calls.
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [result, waiting](const QVariant& value) {
        *result = value;
        if (waiting)
            waiting->quit();
    });
    if (!*result) {
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result->value_or(QVariant());
}

void TWebView::Stop()
{
    page_->triggerAction(QWebEnginePage::Stop);
}

std::string TWebView::LocationUrl() const
{
    return UrlText(page_->url());
}

bool TWebView::IsBlank() const
{
    const std::string url = LocationUrl();
    return url.empty() || url == "about:blank";
}

void TWebView::SetFileAccess(bool on)
{
    page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, on);
}

bool TWebView::FileAccess() const
{
    return page_->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls);
}

void TWebView::SetScripts(bool on)
{
    page_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, on);
}

void TWebView::SetZoomText(const std::string& text)
{
    if (text.empty() || text == "100%") {
        zoomText_.clear();
    } else {
        bool ok = false;
        const double percent = QString::fromStdString(text).remove(QLatin1Char('%')).trimmed().toDouble(&ok);
        if (!ok || percent < 25 || percent > 500)
            return;
        zoomText_ = text;
    }
    ApplyZoom();
}

void TWebView::ApplyZoom()
{
    double factor = 1.0;
    if (!zoomText_.empty())
        factor = QString::fromStdString(zoomText_).remove(QLatin1Char('%')).trimmed().toDouble() / 100.0;
    page_->setZoomFactor(factor);
}

bool TWebView::event(QEvent* e)
{
    // The view's focus goes to a child widget of the engine; its arrival shows here.
    if (e->type() == QEvent::FocusIn && OnFocusEnter)
        OnFocusEnter();
    return QWebEngineView::event(e);
}

}  // namespace web

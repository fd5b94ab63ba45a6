#include "platform/browser/WebView.h"

#include "platform/browser/EngineStart.h"
#include "platform/browser/WebContext.h"
#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace web {

namespace {

QUrl ToUrl(const std::string& url)
{
    return QUrl(win::SjisToQString(url));
}

// Starts a request that the engine answers later (`start` gets the function to answer through)
// and runs the event loop until the answer comes, at most `waitMs`. An answer that comes after
// the view is gone lands in a result nobody reads. The user's keys and clicks wait until the
// answer is there: a command they started now would run in the middle of the one that waits,
// which may be showing the very view they would close.
template <typename T, typename Start>
std::optional<T> Await(Start start, int waitMs)
{
    auto result = std::make_shared<std::optional<T>>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    start([result, waiting](const T& value) {
        *result = value;
        if (waiting)
            waiting->quit();
    });
    if (!*result) {
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return *result;
}

}  // namespace

TWebView::TWebView(std::shared_ptr<TWebContext> context, QWidget* parent)
    : QWidget(parent), context_(std::move(context))
{
    view_ = Engine().NewView(context_->Profile(), *this, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_->Widget());
    setFocusProxy(view_->Widget());
}

TWebView::~TWebView()
{
    // The page goes before the profile it uses, which the context may be the last to hold; it
    // reports nothing more.
    OnLoadFinished = nullptr;
    OnBeforeNavigate = nullptr;
    OnNewWindow = nullptr;
    OnStatusText = nullptr;
    OnFocusEnter = nullptr;
    OnLinkChosen = nullptr;
    OnConsoleMessage = nullptr;
    view_.reset();
}

void TWebView::Navigate(const std::string& url)
{
    view_->Load(ToUrl(url));
}

bool TWebView::NavigateAndWait(const std::string& url, int waitMs)
{
    QEventLoop loop;
    bool finished = false;
    const QMetaObject::Connection done = connect(this, &TWebView::loadFinished, &loop, [&](bool) {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    Navigate(url);
    // As in Await: the user's input waits for the page.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(done);
    return finished;
}

QVariant TWebView::RunScript(const QString& script, int waitMs)
{
    return Await<QVariant>([&](auto answer) { view_->RunScript(script, answer); }, waitMs).value_or(QVariant());
}

void TWebView::RunScriptLater(const QString& script)
{
    view_->RunScript(script, nullptr);
}

void TWebView::AddDocumentScript(const QString& name, const QString& source, bool inFrames)
{
    view_->AddDocumentScript(name, source, inFrames);
}

double TWebView::ScrollTop() const
{
    return view_->ScrollTop();
}

double TWebView::ZoomFactor() const
{
    return view_->ZoomFactor();
}

QString TWebView::Title() const
{
    return view_->Title();
}

QWidget* TWebView::Surface() const
{
    QWidget* engine = view_->Widget();
    return engine->focusProxy() ? engine->focusProxy() : engine;
}

QString TWebView::PlainText(int waitMs)
{
    return Await<QString>([&](auto answer) { view_->ToPlainText(answer); }, waitMs).value_or(QString());
}

void TWebView::Stop()
{
    view_->Stop();
}

std::string TWebView::LocationUrl() const
{
    return UrlTextOf(view_->Url().toEncoded());
}

bool TWebView::IsBlank() const
{
    const std::string url = LocationUrl();
    return url.empty() || url == "about:blank";
}

void TWebView::SetFileAccess(bool on)
{
    view_->SetFileAccess(on);
}

bool TWebView::FileAccess() const
{
    return view_->FileAccess();
}

void TWebView::SetScripts(bool on)
{
    view_->SetScripts(on);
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
    view_->SetZoomFactor(factor);
}

bool TWebView::ShowContextMenu(QContextMenuEvent*, const QUrl&)
{
    return false;
}

bool TWebView::BeforeNavigate(const QByteArray& encodedUrl)
{
    // These are called back from inside the engine, whose frames no exception may cross: a
    // navigation whose handler failed does not take place.
    bool cancel = false;
    if (OnBeforeNavigate && !vcl::Guarded([&] { OnBeforeNavigate(UrlTextOf(encodedUrl), cancel); }))
        cancel = true;
    return !cancel;
}

void TWebView::NewWindow(const QByteArray& encodedUrl)
{
    if (OnNewWindow)
        vcl::Guarded([&] { OnNewWindow(UrlTextOf(encodedUrl)); });
}

void TWebView::LoadFinished(bool ok)
{
    vcl::Guarded([&] {
        ApplyZoom();
        if (OnLoadFinished)
            OnLoadFinished(ok);
    });
    emit loadFinished(ok);
}

void TWebView::LinkHovered(const QString& url)
{
    if (OnStatusText)
        vcl::Guarded([&] { OnStatusText(win::QStringToSjis(url)); });
}

void TWebView::FocusEntered()
{
    if (OnFocusEnter)
        vcl::Guarded([&] { OnFocusEnter(); });
}

bool TWebView::ContextMenu(QContextMenuEvent* event, const QUrl& link)
{
    // A menu of the program's that failed (and said so) is not followed by the engine's own.
    bool shown = false;
    return !vcl::Guarded([&] { shown = ShowContextMenu(event, link); }) || shown;
}

void TWebView::LinkChosen(const QByteArray& encodedUrl, bool newWindow)
{
    if (OnLinkChosen)
        vcl::Guarded([&] { OnLinkChosen(UrlTextOf(encodedUrl), newWindow); });
}

bool TWebView::ConsoleMessage(const QString& text)
{
    bool taken = false;
    if (OnConsoleMessage)
        vcl::Guarded([&] { taken = OnConsoleMessage(win::QStringToSjis(text)); });
    return taken;
}

}  // namespace web

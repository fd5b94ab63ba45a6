#include "app/StartupProbe.h"

#include "app/MainForm.h"
#include "pages/Browser.h"
#include "pages/NoteSheet.h"
#include "editors/EditEx.h"
#include "editors/RichEditEx.h"
#include "platform/vcl/Guard.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace orrelin {

namespace {

constexpr const char* kVariable = "ORRELIN_STARTUP_PROBE";

int64_t ClockNs(clockid_t clock)
{
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Watches the paint events of the whole application; the figures are taken once the event
// loop comes back after a paint, so that they include the painting and the flush to the display.
class T_StartupProbe final : public QObject {
public:
    T_StartupProbe(TfrmOrrelin& window, bool waitForText, int descriptor)
        : window_(&window), waitForText_(waitForText), descriptor_(descriptor)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || done_ || pending_ || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!window_ || widget->window() != window_.data())
            return false;
        if (figures_.WindowNs == 0) {
            pending_ = true;
            QMetaObject::invokeMethod(this, vcl::GuardedSlot([this] { WindowPainted(); }), Qt::QueuedConnection);
        } else if (waitForText_ && ShowsNodeText(widget)) {
            pending_ = true;
            QMetaObject::invokeMethod(this, vcl::GuardedSlot([this] { TextPainted(); }), Qt::QueuedConnection);
        }
        return false;
    }

private:
    // Whether `widget` is (a part of) the editor that shows the active node tab's node, or of
    // the browser pane once the node's page has loaded there.
    bool ShowsNodeText(QWidget* widget)
    {
        T_NoteSheet* sheet = window_->ActiveNoteSheet();
        if (!sheet || !sheet->Node())
            return false;
        if (T_Browser* pane = sheet->BrowserPane(); pane && !pane->isHidden())
            return ShowsLoadedPage(*pane, widget);
        for (QWidget* editor : {static_cast<QWidget*>(&sheet->RichEditor()), static_cast<QWidget*>(&sheet->PlainEditor())})
            if (editor->isVisible() && (editor == widget || editor->isAncestorOf(widget)))
                return true;
        return false;
    }

    // The pane paints before its page is there; a paint counts once the page has loaded. The
    // page loads through the engine's own processes, so the first paint seen of the pane comes
    // well before that.
    bool ShowsLoadedPage(T_Browser& pane, QWidget* widget)
    {
        if (watchedPane_ != &pane) {
            watchedPane_ = &pane;
            connect(&pane, &web::TWebView::loadFinished, this, vcl::GuardedSlot([this](bool ok) { pageLoaded_ = ok; }));
        }
        return pageLoaded_ && (widget == &pane || pane.isAncestorOf(widget));
    }

    void WindowPainted()
    {
        pending_ = false;
        figures_.WindowNs = ClockNs(CLOCK_MONOTONIC);
        if (!waitForText_)
            Finish();
    }

    void TextPainted()
    {
        pending_ = false;
        figures_.TextNs = ClockNs(CLOCK_MONOTONIC);
        Finish();
    }

    void Finish()
    {
        done_ = true;
        figures_.CpuNs = ClockNs(CLOCK_PROCESS_CPUTIME_ID);
        rusage usage{};
        if (::getrusage(RUSAGE_SELF, &usage) == 0)
            figures_.MaxRssKb = usage.ru_maxrss;
        const std::string line = StartupProbeLine(figures_) + "\n";
        for (size_t written = 0; written < line.size();) {
            const ssize_t n = ::write(descriptor_, line.data() + written, line.size() - written);
            if (n <= 0)
                break;
            written += static_cast<size_t>(n);
        }
        QCoreApplication::exit(0);
    }

    QPointer<TfrmOrrelin> window_;
    bool waitForText_;
    int descriptor_;
    bool pending_ = false;
    bool done_ = false;
    QPointer<T_Browser> watchedPane_;
    bool pageLoaded_ = false;
    R_StartupFigures figures_;
};

} // namespace

std::string StartupProbeLine(const R_StartupFigures& figures)
{
    return "orrelin-startup window_ns=" + std::to_string(figures.WindowNs) + " text_ns=" +
           std::to_string(figures.TextNs) + " cpu_ns=" + std::to_string(figures.CpuNs) +
           " maxrss_kb=" + std::to_string(figures.MaxRssKb);
}

int StartupProbeDescriptor(const char* value)
{
    if (!value)
        return STDERR_FILENO;
    const char* end = value + std::strlen(value);
    int descriptor = -1;
    const auto [at, error] = std::from_chars(value, end, descriptor);
    if (error != std::errc() || at != end || at == value || descriptor < 0)
        return STDERR_FILENO;
    return descriptor;
}

std::unique_ptr<QObject> InstallStartupProbe(TfrmOrrelin& window, bool waitForText)
{
    const char* value = std::getenv(kVariable);
    if (!value)
        return nullptr;
    auto probe = std::make_unique<T_StartupProbe>(window, waitForText, StartupProbeDescriptor(value));
    qApp->installEventFilter(probe.get());
    return probe;
}

} // namespace orrelin

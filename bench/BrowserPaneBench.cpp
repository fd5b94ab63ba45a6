// A 1 MB rich-text node shown in the browser pane until its load finishes: the node's RTF
// converted to HTML, written for the pane, served through the notebook's scheme and laid out by
// the engine. The goal is under 500 ms. Nearly all of the time is the engine's: its own counters
// (the remote debugging protocol's Performance.getMetrics) give about half of it to the layout of
// the text, a fifth to styling the formats and the rest to parsing and the engine's upkeep.
// BM_PaneShowBareText shows the same text as bare paragraphs, the floor of any page that holds it;
// BM_PaneShowRichNodeAgainstBareText shows the two in turn and gives the ratio of their times,
// which the goal puts at 1.3 or less.
// Shown back to back, each showing also pays for the page before it: the engine's collector
// sweeps that page's objects while the next one loads, which adds 150-200 ms to about every
// other showing (its trace events CppGC.SweepFinalize and CppGC.SweepOnAllocation).
//
// The web engine starts once per program run (its browser process and the renderer process of
// the notebook's pages) and a notebook's web context is made once and kept. BM_PaneEngineStart
// measures that start by itself, once, before anything else in the program has used the engine;
// the other benchmarks show the node in a pane of a notebook whose engine is up, as every
// showing after the first one of a program run does. Run them in the order given (no filter
// that keeps the others but drops the start) to see both figures.

#include "BrowserBench.h"
#include "FreshProcess.h"
#include "NotebookGenerator.h"

#include "pages/Browser.h"
#include "platform/browser/WebContext.h"
#include "myVCL/Rtf2text.h"
#include "storage/Rtf2Htm.h"

#include <QApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string& Rtf()
{
    static const std::string rtf = orrelin::bench::RichNode(1 << 20);
    return rtf;
}

std::string ToHtml(const std::string& rtf)
{
    return orrelin::T_Rtf2Htm().Convert(rtf);
}

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_browser";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the web engine cannot be shut down from the static destructors that run
    // after the benchmark's main has returned; the process ends with it.
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        // The page's collector on call (gc()), for the benchmark that shows two pages in turn.
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--js-flags=--expose-gc", 0);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The processor time of the program and the engine's processes per iteration since `cpuBefore`
// (ProcessTreeCpuSeconds): the work of a showing, less what other users of the machine add to
// its time.
void CountEngineCpu(benchmark::State& state, double cpuBefore)
{
    const double seconds = orrelin::bench::ProcessTreeCpuSeconds() - cpuBefore;
    state.counters["engine_cpu_ms"] = seconds * 1000 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// A node tab's pane in a notebook's web context, as the program makes it.
struct Pane {
    explicit Pane(std::shared_ptr<web::TWebContext> context)
        : view(std::make_unique<orrelin::T_Browser>(std::move(context)))
    {
        view->resize(1000, 700);
        view->OnLoadFinished = [this](bool) { ++loads; };
        view->show();
    }
    // Writes `html` into the pane and runs the event loop until the engine reports the load done.
    void ShowAndWait(const std::string& html)
    {
        const int before = loads;
        view->WriteDocument(html);
        // A load slower than the pane's own wait: the loop sleeps until it is done.
        QEventLoop loop;
        const auto done = QObject::connect(view.get(), &web::TWebView::loadFinished, &loop, &QEventLoop::quit);
        if (loads == before)
            loop.exec();
        QObject::disconnect(done);
    }
    std::unique_ptr<orrelin::T_Browser> view;
    int loads = 0;
};

// The notebook's web context, made once.
const std::shared_ptr<web::TWebContext>& Notebook()
{
    static const auto* context = [] {
        App();
        return new std::shared_ptr<web::TWebContext>(std::make_shared<web::TWebContext>());
    }();
    return *context;
}

// A pane of the notebook that has shown a page: the engine is up.
Pane& WarmPane()
{
    static Pane* pane = [] {
        auto* made = new Pane(Notebook());
        made->ShowAndWait("<html><body><p>warm</p></body></html>");
        return made;
    }();
    return *pane;
}

// The first page of the program run: the engine's start, a notebook's context, a pane, and a
// small page shown. One iteration: the engine starts only once in a process.
void BM_PaneEngineStart(benchmark::State& state)
{
    App();
    for (auto _ : state) {
        Pane pane(std::make_shared<web::TWebContext>());
        pane.ShowAndWait("<html><body><p>first</p></body></html>");
    }
}
BENCHMARK(BM_PaneEngineStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The elements of a page that the engine lays out, counted by their tags.
void CountElements(benchmark::State& state, const std::string& html)
{
    const auto count = [&html](std::string_view tag) {
        double n = 0;
        for (size_t at = html.find(tag); at != std::string::npos; at = html.find(tag, at + tag.size()))
            ++n;
        return n;
    };
    state.counters["paragraphs"] = count("<p>");
    state.counters["blocks"] = count("<div");
    state.counters["spans"] = count("<span");
}

// The node's RTF converted and shown until its load finishes: the case of the goal.
void BM_PaneShowRichNode(benchmark::State& state)
{
    Pane& pane = WarmPane();
    size_t html = 0;
    const double cpuBefore = orrelin::bench::ProcessTreeCpuSeconds();
    for (auto _ : state) {
        const std::string page = ToHtml(Rtf());
        html = page.size();
        pane.ShowAndWait(page);
    }
    state.counters["rtf_bytes"] = static_cast<double>(Rtf().size());
    state.counters["html_bytes"] = static_cast<double>(html);
    CountElements(state, ToHtml(Rtf()));
    CountEngineCpu(state, cpuBefore);
}
BENCHMARK(BM_PaneShowRichNode)->Unit(benchmark::kMillisecond)->UseRealTime();

// The node's HTML alone shown until its load finishes: serving and laying out the page.
void BM_PaneShowRichNodeHtml(benchmark::State& state)
{
    Pane& pane = WarmPane();
    const std::string html = ToHtml(Rtf());
    const double cpuBefore = orrelin::bench::ProcessTreeCpuSeconds();
    for (auto _ : state)
        pane.ShowAndWait(html);
    CountEngineCpu(state, cpuBefore);
}
BENCHMARK(BM_PaneShowRichNodeHtml)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the node's text alone, one bare paragraph per line.
void BM_PaneShowBareText(benchmark::State& state)
{
    Pane& pane = WarmPane();
    const std::string html = orrelin::bench::BareParagraphs(orrelin::RtfToText(Rtf()));
    const double cpuBefore = orrelin::bench::ProcessTreeCpuSeconds();
    for (auto _ : state)
        pane.ShowAndWait(html);
    state.counters["html_bytes"] = static_cast<double>(html.size());
    CountEngineCpu(state, cpuBefore);
}
BENCHMARK(BM_PaneShowBareText)->Unit(benchmark::kMillisecond)->UseRealTime();

// Full collections of the pane's page, waited for: two, as is usual, since a collection can leave
// what its own finalisers let go.
void CollectGarbage(Pane& pane)
{
    pane.view->RunScript(QStringLiteral("gc(); gc(); true"));
}

// The middle of `times` (the upper one of an even count).
double Median(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    return times[times.size() / 2];
}

// The node's page and the same text as bare paragraphs, shown in turn in one pane, so that both
// meet the same machine: the time of the node's page (converting included, as the pane does it),
// the time of the bare text and their ratio. Before each, a small page replaces the large one
// and the engine's collector runs to its end, so that each showing starts as a user's does after
// a pause, and neither pays for sweeping the other's objects: left to itself the collector swept
// the page before during the next large load, 100-250 ms added to most showings of one kind in a
// run and few of the other, and the ratio swung from 1.07 to 1.66 between runs. The figures are
// the medians of the showings.
void BM_PaneShowRichNodeAgainstBareText(benchmark::State& state)
{
    Pane& pane = WarmPane();
    const std::string bare = orrelin::bench::BareParagraphs(orrelin::RtfToText(Rtf()));
    std::vector<double> richSeconds;
    std::vector<double> bareSeconds;
    const std::string small = "<html><body><p>between</p></body></html>";
    for (auto _ : state) {
        pane.ShowAndWait(small);
        CollectGarbage(pane);
        auto start = std::chrono::steady_clock::now();
        pane.ShowAndWait(ToHtml(Rtf()));
        const double rich = orrelin::bench::Seconds(start);
        pane.ShowAndWait(small);
        CollectGarbage(pane);
        start = std::chrono::steady_clock::now();
        pane.ShowAndWait(bare);
        bareSeconds.push_back(orrelin::bench::Seconds(start));
        richSeconds.push_back(rich);
        state.SetIterationTime(rich);
    }
    const double rich = Median(richSeconds);
    const double bareMedian = Median(bareSeconds);
    state.counters["rich_ms"] = rich * 1000;
    state.counters["bare_ms"] = bareMedian * 1000;
    state.counters["rich_per_bare"] = bareMedian > 0 ? rich / bareMedian : 0;
    CountElements(state, ToHtml(Rtf()));
}
BENCHMARK(BM_PaneShowRichNodeAgainstBareText)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// A node tab's first browser display in a notebook whose engine is up: a new pane on the
// notebook's context showing the node. No processor time: the engine ends the renderer process
// of a pane that goes, and an ended process drops out of the count.
void BM_PaneNewPaneShowRichNode(benchmark::State& state)
{
    WarmPane();
    const std::string html = ToHtml(Rtf());
    for (auto _ : state) {
        Pane pane(Notebook());
        pane.ShowAndWait(html);
    }
}
BENCHMARK(BM_PaneNewPaneShowRichNode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// A 1 MB rich-text node shown in the browser pane until its load finishes: the HTML written for
// the pane, served through the notebook's scheme and laid out by the engine. The goal is under
// 500 ms. The node's HTML comes from the program's RTF converter.

#include "pages/Browser.h"
#include "pages/BrowserView.h"
#include "platform/browser/WebContext.h"
#include "platform/browser/WebSchemes.h"
#include "platform/win/Codepage932.h"
#include "storage/Rtf2Htm.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace win::literals;

// RTF of at least `bytes` bytes: paragraphs of Japanese sentences (as the rich editor writes
// them, double-byte characters escaped) with bold and coloured runs.
std::string MakeRtf(size_t bytes)
{
    auto escaped = [](const std::string& sjis) {
        static const char hex[] = "0123456789abcdef";
        std::string out;
        for (unsigned char c : sjis) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                out += "\\'";
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    };
    const std::string sentences[] = {
        escaped("今日は会議の議事録を整理して、来週の予定を確認しました。"_sj),
        escaped("ノートの検索は全文を対象に行われます。"_sj),
        "Plain ASCII text with \\{braces\\} and a \\\\ backslash.",
    };
    std::string rtf = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 Gothic;}}"
                      "{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\fs20 ";
    for (size_t i = 0; rtf.size() < bytes; ++i) {
        rtf += sentences[i % 3];
        rtf += i % 4 == 0 ? "{\\b " + sentences[(i + 1) % 3] + "}" : "{\\cf1 " + sentences[(i + 2) % 3] + "}";
        rtf += "\\par\r\n";
    }
    return rtf + "}";
}

std::string ToHtml(const std::string& rtf)
{
    return orrelin::T_Rtf2Htm().Convert(rtf);
}

const std::string& Rtf()
{
    static const std::string rtf = MakeRtf(1 << 20);
    return rtf;
}

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_browser";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        web::RegisterSchemes();
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

// Writes `html` into the pane and runs the event loop until the engine reports the load done.
void ShowAndWait(orrelin::T_Browser& pane, const std::string& html, int& loads)
{
    const int before = loads;
    pane.WriteDocument(html);
    QEventLoop loop;
    while (loads == before)
        loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
}

struct Pane {
    Pane()
    {
        App();
        pane = std::make_unique<orrelin::T_Browser>(std::make_shared<web::TWebContext>());
        pane->resize(1000, 700);
        pane->OnLoadFinished = [this](bool) { ++loads; };
        pane->show();
        pane->NavigateAndWait("about:blank", 10000);
    }
    std::unique_ptr<orrelin::T_Browser> pane;
    int loads = 0;
};

// The node's HTML, written into the pane until its load finishes.
void BM_PaneShowRichNodeHtml(benchmark::State& state)
{
    Pane view;
    const std::string html = ToHtml(Rtf());
    for (auto _ : state)
        ShowAndWait(*view.pane, html, view.loads);
    state.counters["rtf_bytes"] = static_cast<double>(Rtf().size());
    state.counters["html_bytes"] = static_cast<double>(html.size());
}
BENCHMARK(BM_PaneShowRichNodeHtml)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the conversion of the node's RTF to HTML in front of it.
void BM_PaneShowRichNode(benchmark::State& state)
{
    Pane view;
    for (auto _ : state)
        ShowAndWait(*view.pane, ToHtml(Rtf()), view.loads);
}
BENCHMARK(BM_PaneShowRichNode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Stream-in and stream-out of a large Japanese rich-text body, as the node editor loads and
// saves one: headless (the control's document) and through the widget that shows it. The
// goal is each under 100 ms for a body of 1 MB of RTF.

#include "platform/richedit/ui/RichEdit.h"
#include "platform/richedit/RichEditCore.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/win/Codepage932.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace richedit;
using namespace win::literals;

// A body of at least `bytes` bytes of RTF: paragraphs of Japanese sentences with bold, coloured
// and larger runs, some indented, some with tab stops.
std::string MakeBody(size_t bytes)
{
    TRichText doc(DefaultCharAttrs(), TParaAttrs{});
    const std::string sentences[] = {
        "今日は会議の議事録を整理して、来週の予定を確認しました。"_sj,
        "ノートの検索は全文を対象に行われます。"_sj,
        "ｶﾀｶﾅの半角文字も混ざります。"_sj,
        "Plain ASCII text with {braces} and a \\ backslash.\t"_sj,
    };
    TCharAttrs bold = DefaultCharAttrs();
    bold.effects |= CFE_BOLD;
    TCharAttrs red = DefaultCharAttrs();
    red.effects &= ~CFE_AUTOCOLOR;
    red.color = 0x0000FF;
    TCharAttrs large = DefaultCharAttrs();
    large.height = 280;
    const int formats[] = {doc.InternChar(DefaultCharAttrs()), doc.InternChar(bold), doc.InternChar(red), doc.InternChar(large)};
    TParaAttrs indented;
    indented.startIndent = 400;
    indented.offset = 200;
    indented.tabs = {360, 720, 1080};
    const int paras[] = {doc.InternPara(TParaAttrs{}), doc.InternPara(indented)};
    for (size_t i = 0;; ++i) {
        for (size_t k = 0; k < 3; ++k)
            doc.AppendText(sentences[(i + k) % std::size(sentences)], formats[(i + k) % std::size(formats)]);
        if (i % 64 == 63 && WriteRtf(doc).size() >= bytes)
            break;
        doc.AppendBreak(paras[i % 5 == 0 ? 1 : 0], formats[0]);
    }
    doc.FinishLast(paras[0], formats[0]);
    return WriteRtf(doc);
}

const std::string& Body()
{
    static const std::string body = MakeBody(1 << 20);
    return body;
}

void BM_CoreStreamIn(benchmark::State& state)
{
    const std::string& body = Body();
    TRichEditCore edit;
    for (auto _ : state) {
        edit.StreamIn(SF_RTF, body);
        benchmark::DoNotOptimize(edit.GetTextLength());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
    state.counters["rtf_bytes"] = static_cast<double>(body.size());
    state.counters["text_bytes"] = edit.GetTextLength();
    state.counters["paragraphs"] = edit.GetLineCount();
}
BENCHMARK(BM_CoreStreamIn)->Unit(benchmark::kMillisecond);

void BM_CoreStreamOut(benchmark::State& state)
{
    TRichEditCore edit;
    edit.StreamIn(SF_RTF, Body());
    for (auto _ : state) {
        std::string out = edit.StreamOut(SF_RTF);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Body().size()));
}
BENCHMARK(BM_CoreStreamOut)->Unit(benchmark::kMillisecond);

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_richedit";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

// Through the widget: the document and its view, laid out as the editor shows it.
void BM_WidgetStreamIn(benchmark::State& state)
{
    App();
    const std::string& body = Body();
    TRichEdit edit;
    edit.resize(800, 600);
    for (auto _ : state) {
        edit.StreamIn(SF_RTF, body);
        benchmark::DoNotOptimize(edit.GetTextLength());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_WidgetStreamIn)->Unit(benchmark::kMillisecond);

// Shown: the load is followed by the paint of the first screen, as the user sees it.
void BM_WidgetStreamInShown(benchmark::State& state)
{
    App();
    const std::string& body = Body();
    TRichEdit edit;
    edit.resize(800, 600);
    edit.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        edit.StreamIn(SF_RTF, body);
        edit.viewport()->repaint();
        benchmark::DoNotOptimize(edit.GetTextLength());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_WidgetStreamInShown)->Unit(benchmark::kMillisecond);

void BM_WidgetStreamOut(benchmark::State& state)
{
    App();
    TRichEdit edit;
    edit.StreamIn(SF_RTF, Body());
    for (auto _ : state) {
        std::string out = edit.StreamOut(SF_RTF);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Body().size()));
}
BENCHMARK(BM_WidgetStreamOut)->Unit(benchmark::kMillisecond);

} // namespace

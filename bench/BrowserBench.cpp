// Showing a rich-text node in the browser pane: its RTF converted to HTML. The node is about
// 1 MB of RTF as the rich editor writes it: Japanese paragraphs with bold, coloured and resized
// words, tabs, and now and then a centred or indented paragraph.

#include "BrowserBench.h"
#include "NotebookGenerator.h"
#include "storage/Rtf2Htm.h"

#include "platform/richedit/RichText.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <benchmark/benchmark.h>

#include <string>

namespace orrelin::bench {

std::string RichNode(size_t rtfBytes)
{
    using namespace richedit;
    using namespace win::literals;
    TCharAttrs base;
    base.face = "ＭＳ ゴシック"_sj;
    base.charset = 128;
    base.height = 180;
    base.effects = CFE_AUTOCOLOR;
    TCharAttrs bold = base;
    bold.effects |= CFE_BOLD;
    TCharAttrs red = base;
    red.effects = 0;
    red.color = 0x0000FF;
    TCharAttrs large = base;
    large.height = 280;
    large.face = "Arial";
    large.charset = 0;
    TParaAttrs centred;
    centred.alignment = PFA_CENTER;
    TParaAttrs indented;
    indented.startIndent = 400;
    indented.tabs = {720, 1440};

    // Each byte of Japanese text takes about four bytes of RTF.
    const std::string text = orrelin::bench::JapaneseText(7, rtfBytes / 4);
    TRichText doc(base, TParaAttrs{});
    const int formats[] = {doc.InternChar(base), doc.InternChar(bold), doc.InternChar(red), doc.InternChar(large)};
    const int paras[] = {doc.InternPara(TParaAttrs{}), doc.InternPara(centred), doc.InternPara(indented)};
    size_t line = 0;
    int n = 0;
    for (size_t brk; (brk = text.find("\r\n", line)) != std::string::npos; line = brk + 2, ++n) {
        const std::string_view words = std::string_view(text).substr(line, brk - line);
        const size_t cut = vcl::CutAtByteLimit(words, words.size() / 3).size();
        doc.AppendText(std::string(words.substr(0, cut)), formats[0]);
        doc.AppendText(n % 4 == 3 ? "\t" : " ", formats[0]);
        doc.AppendText(std::string(words.substr(cut)), formats[1 + n % 3]);
        doc.AppendBreak(paras[n % 10 == 0 ? 1 : n % 7 == 0 ? 2 : 0], formats[0]);
    }
    doc.FinishLast(paras[0], formats[0]);
    return WriteRtf(doc);
}

}  // namespace orrelin::bench

namespace {

using orrelin::bench::RichNode;

void BM_Rtf2Htm_1MB(benchmark::State& state)
{
    const std::string rtf = RichNode(1 << 20);
    size_t html = 0;
    for (auto _ : state) {
        orrelin::T_Rtf2Htm converter;
        html = converter.Convert(rtf).size();
        benchmark::DoNotOptimize(html);
    }
    if (html == 0)
        state.SkipWithError("no HTML written");
    state.counters["rtf_bytes"] = static_cast<double>(rtf.size());
    state.counters["html_bytes"] = static_cast<double>(html);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(BM_Rtf2Htm_1MB)->Unit(benchmark::kMillisecond);

} // namespace

// RtfToText over a large rich-text body of the kind a rich editor writes for Japanese text:
// font and colour tables, then paragraphs of escaped double-byte characters with some
// formatting words. The grep tool runs this conversion over whole notebooks.

#include "myVCL/Rtf2text.h"

#include "platform/richedit/RtfWriter.h"
#include "platform/win/Codepage932.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace {

using namespace win::literals;

struct Document {
    std::string rtf;
    std::string text;  // what the converter must read from its paragraphs
};

Document MakeDocument(size_t targetBytes)
{
    using richedit::EscapeRtfText;
    Document doc;
    doc.rtf =
        "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041"
        "{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset128 " + EscapeRtfText("ＭＳ ゴシック"_sj) + ";}"
        "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\lang1041\\f0\\fs18 ";
    const std::string texts[] = {
        "今日は会議の議事録を整理して、来週の予定表を確認しました。"_sj,
        "ノートの検索は全文を対象に行われます。"_sj,
        "重要"_sj,
        "：期限は月末です。十分な予算と能力。"_sj,
        "Plain ASCII text with {braces} and a \\ backslash.",
    };
    const std::pair<std::string, std::string> sentences[] = {
        {EscapeRtfText(texts[0]), texts[0]},
        {EscapeRtfText(texts[1]) + "\\tab Node 12", texts[1] + "\tNode 12"},
        {"\\cf1\\b " + EscapeRtfText(texts[2]) + "\\cf0\\b0  " + EscapeRtfText(texts[3]), texts[2] + " " + texts[3]},
        {EscapeRtfText(texts[4]), texts[4]},
    };
    for (size_t i = 0; doc.rtf.size() < targetBytes; ++i) {
        const auto& [rtf, text] = sentences[i % std::size(sentences)];
        doc.rtf += rtf + "\\par\r\n";
        doc.text += text + "\r\n";
    }
    doc.rtf += "}\r\n";
    return doc;
}

void BM_RtfToText(benchmark::State& state)
{
    const Document doc = MakeDocument(static_cast<size_t>(state.range(0)));
    if (!orrelin::RtfToText(doc.rtf).ends_with(doc.text)) {
        state.SkipWithError("the document does not read as its text");
        return;
    }
    for (auto _ : state) {
        std::string text = orrelin::RtfToText(doc.rtf);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(doc.rtf.size()));
}
BENCHMARK(BM_RtfToText)->Arg(64 << 10)->Arg(4 << 20);

// A body that is no RTF is handed back as it stands.
void BM_RtfToTextPlain(benchmark::State& state)
{
    const std::string plain(static_cast<size_t>(state.range(0)), 'a');
    for (auto _ : state) {
        std::string text = orrelin::RtfToText(plain);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_RtfToTextPlain)->Arg(4 << 20);

} // namespace

// RtfToText over a large rich-text body of the kind a rich editor writes for Japanese text:
// font and colour tables, then paragraphs of escaped double-byte characters with some
// formatting words. The grep tool runs this conversion over whole notebooks.

#include "myVCL/Rtf2text.h"

#include "platform/win/Codepage932.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace win::literals;

std::string EscapedBytes(const std::string& sjis)
{
    std::string out;
    char escape[5];
    for (unsigned char byte : sjis) {
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else {
            std::snprintf(escape, sizeof escape, "\\'%02x", byte);
            out += escape;
        }
    }
    return out;
}

std::string MakeDocument(size_t targetBytes)
{
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041"
        "{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset128 " + EscapedBytes("ＭＳ ゴシック"_sj) + ";}"
        "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\lang1041\\f0\\fs18 ";
    const std::string sentences[] = {
        EscapedBytes("今日は会議の議事録を整理して、来週の予定を確認しました。"_sj),
        EscapedBytes("ノートの検索は全文を対象に行われます。"_sj) + "\\tab Node 12",
        "\\cf1\\b " + EscapedBytes("重要"_sj) + "\\cf0\\b0  " + EscapedBytes("：期限は月末です。"_sj),
        "Plain ASCII text with \\{braces\\} and a \\\\ backslash.",
    };
    for (size_t i = 0; rtf.size() < targetBytes; ++i)
        rtf += sentences[i % std::size(sentences)] + "\\par\r\n";
    rtf += "}\r\n";
    return rtf;
}

void BM_RtfToText(benchmark::State& state)
{
    const std::string rtf = MakeDocument(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::string text = orrelin::RtfToText(rtf);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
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

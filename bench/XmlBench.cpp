// Parsing speed of the XML parser on a generated 10 MB file in the form the system writes:
// Shift_JIS, a header line, nested folders and one empty-element tag per line, escaped values.

#include "myVCL/XMLTools.h"
#include "myVCL/skParser.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace orrelin;
using namespace win::literals;

std::string MakeXml(size_t targetBytes)
{
    const std::string titles[] = {"議事録 & 予定"_sj, "<重要> \"メモ\""_sj, "Project notes", "ソフト表示の能力"_sj};
    std::string xml = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Favo>\r\n";
    for (int folder = 0; xml.size() < targetBytes; ++folder) {
        xml += "<node title=\"" + XmlEscape("フォルダ "_sj + std::to_string(folder)) + "\">\r\n";
        for (int i = 0; i < 40; ++i) {
            const std::string& title = titles[static_cast<size_t>(i) % std::size(titles)];
            xml += "<doc title=\"" + XmlEscape(title + " " + std::to_string(i)) + "\" file=\"/home/user/ノート/"_sj +
                   std::to_string(folder) + "/" + std::to_string(i) + ".qon\" />\r\n";
        }
        xml += "<memo>本文のテキスト &amp; more text</memo>\r\n"_sj;
        xml += "</node>\r\n\r\n";
    }
    xml += "</Favo>\r\n";
    return xml;
}

const std::string& Xml()
{
    static const std::string xml = MakeXml(10 * 1024 * 1024);
    return xml;
}

void BM_TokenizeString(benchmark::State& state)
{
    const std::string& xml = Xml();
    TXMLParser parser;
    for (auto _ : state) {
        parser.LoadFromString(xml);
        benchmark::DoNotOptimize(parser.Tokens().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_TokenizeString)->Unit(benchmark::kMillisecond);

void BM_ParseString(benchmark::State& state)
{
    const std::string& xml = Xml();
    for (auto _ : state) {
        TXMLParser parser;
        parser.LoadFromString(xml);
        auto document = parser.CreateDocument();
        benchmark::DoNotOptimize(document->AllNodesCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_ParseString)->Unit(benchmark::kMillisecond);

void ParseFile(benchmark::State& state, uint8_t encoding)
{
    QTemporaryDir dir;
    const std::string path = win::QStringToSjis(dir.path()) + "/bench.xml";
    const std::string bytes = EncodeFileText(Xml(), encoding);
    win::WriteFileAtomic(path, bytes);
    for (auto _ : state) {
        TXMLParser parser;
        parser.LoadFromFile(path);
        auto document = parser.CreateDocument();
        benchmark::DoNotOptimize(document->AllNodesCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_ParseFileShiftJIS(benchmark::State& state) { ParseFile(state, encShiftJIS); }
BENCHMARK(BM_ParseFileShiftJIS)->Unit(benchmark::kMillisecond);

void BM_ParseFileUtf8(benchmark::State& state) { ParseFile(state, encUTF8); }
BENCHMARK(BM_ParseFileUtf8)->Unit(benchmark::kMillisecond);

} // namespace

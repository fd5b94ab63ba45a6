// Parsing speed and memory of the XML parser on a generated 10 MB file in the form the system
// writes: Shift_JIS, a header line, nested folders and one empty-element tag per line, escaped
// values.
//
// BM_FirstParseFreshProcess runs the program again as `bench_xml --first-parse FILE`: a fresh
// process that reads and parses the file once (the first parse, when every page of the document
// model is new memory), then eight times more (later parses, once the allocator has settled on
// reusing memory). Run it alone for clean figures:
//   bench_xml --benchmark_filter=FirstParse
// Its counters:
//   first_MB/s, later_MB/s  file bytes per second of the first and of the best later parse
//   model_per_file          heap bytes the document holds (parser freed) per file byte
//   peak_per_file           rise of the peak resident memory during the first parse per file byte
//   fault_ms/MB             what touching fresh memory costs on this machine at the time (measured
//                           after the parses): the first parse pays it for every page it touches

#include "FreshProcess.h"

#include "myVCL/XMLTools.h"
#include "myVCL/skParser.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>

namespace {

using namespace orrelin;
using namespace orrelin::bench;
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
        parser.LoadFromString(xml);  // reads every token and checks the nesting
        benchmark::DoNotOptimize(parser.Reader().Cursor());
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

struct BenchFile {
    QTemporaryDir dir;
    std::string path;
    size_t size = 0;

    explicit BenchFile(uint8_t encoding)
    {
        path = win::QStringToSjis(dir.path()) + "/bench.xml";
        const std::string bytes = EncodeFileText(Xml(), encoding);
        win::WriteFileAtomic(path, bytes);
        size = bytes.size();
    }
};

void ParseFile(benchmark::State& state, uint8_t encoding)
{
    const BenchFile file(encoding);
    for (auto _ : state) {
        TXMLParser parser;
        parser.LoadFromFile(file.path);
        auto document = parser.CreateDocument();
        benchmark::DoNotOptimize(document->AllNodesCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size));
}

void BM_ParseFileShiftJIS(benchmark::State& state) { ParseFile(state, encShiftJIS); }
BENCHMARK(BM_ParseFileShiftJIS)->Unit(benchmark::kMillisecond);

void BM_ParseFileUtf8(benchmark::State& state) { ParseFile(state, encUTF8); }
BENCHMARK(BM_ParseFileUtf8)->Unit(benchmark::kMillisecond);

// ---- The first parse in a fresh process

struct FirstParseFigures {
    double firstSeconds = 0;
    double laterSeconds = 0;
    double modelBytes = 0;
    double peakBytes = 0;
    double faultSecondsPerMB = 0;
};

double HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

std::unique_ptr<TDomDocument> Parse(const std::string& path)
{
    TXMLParser parser;
    parser.LoadFromFile(path);
    return parser.CreateDocument();
}

// The child's side: nothing of the parser has run in this process before.
int RunFirstParse(const std::string& path)
{
    FirstParseFigures figures;
    ResetPeak();
    const double residentBefore = StatusBytes("VmRSS:");
    const double heapBefore = HeapInUse();
    auto start = std::chrono::steady_clock::now();
    auto document = Parse(path);
    figures.firstSeconds = Seconds(start);
    figures.peakBytes = StatusBytes("VmHWM:") - residentBefore;
    figures.modelBytes = HeapInUse() - heapBefore;
    document.reset();
    figures.laterSeconds = 1e9;
    for (int round = 0; round < 8; ++round) {
        start = std::chrono::steady_clock::now();
        document = Parse(path);
        figures.laterSeconds = std::min(figures.laterSeconds, Seconds(start));
        document.reset();
    }
    figures.faultSecondsPerMB = FaultSecondsPerMB();
    std::printf("%.9f %.9f %.0f %.0f %.9f\n", figures.firstSeconds, figures.laterSeconds, figures.modelBytes,
                figures.peakBytes, figures.faultSecondsPerMB);
    return 0;
}

bool SpawnFirstParse(const std::string& path, FirstParseFigures& figures)
{
    const std::optional<std::string> output = RunSelf({"--first-parse", path});
    return output && std::sscanf(output->c_str(), "%lf %lf %lf %lf %lf", &figures.firstSeconds, &figures.laterSeconds,
                                 &figures.modelBytes, &figures.peakBytes, &figures.faultSecondsPerMB) == 5;
}

void BM_FirstParseFreshProcess(benchmark::State& state)
{
    const BenchFile file(encShiftJIS);
    FirstParseFigures sum;
    for (auto _ : state) {
        FirstParseFigures figures;
        if (!SpawnFirstParse(file.path, figures)) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(figures.firstSeconds);
        sum.firstSeconds += figures.firstSeconds;
        sum.laterSeconds += figures.laterSeconds;
        sum.modelBytes = std::max(sum.modelBytes, figures.modelBytes);
        sum.peakBytes = std::max(sum.peakBytes, figures.peakBytes);
        sum.faultSecondsPerMB += figures.faultSecondsPerMB;
    }
    const double runs = static_cast<double>(state.iterations());
    const double size = static_cast<double>(file.size);
    state.counters["file_MB"] = size / 1e6;
    state.counters["first_MB/s"] = size * runs / sum.firstSeconds / 1e6;
    state.counters["later_MB/s"] = size * runs / sum.laterSeconds / 1e6;
    state.counters["model_per_file"] = sum.modelBytes / size;
    state.counters["peak_per_file"] = sum.peakBytes / size;
    state.counters["fault_ms/MB"] = sum.faultSecondsPerMB * 1e3 / runs;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size));
}
BENCHMARK(BM_FirstParseFreshProcess)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--first-parse") == 0)
        return RunFirstParse(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Export of the whole 10,000-node, 50 MB notebook to hierarchical text and to rich text, import
// of that text back, and the record compression of e-book files, both ways.
//   bench_export --benchmark_filter=Text
//
// Counters: bytes_per_second is the text written, read, compressed or decompressed.

#include "NotebookGenerator.h"

#include "platform/win/Files.h"
#include "storage/Export.h"
#include "storage/Files.h"
#include "storage/MeDoc.h"
#include "storage/RichExport.h"
#include "storage/RichExportWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace orrelin::bench {
namespace {

// An empty notebook tree with its root. `defaults` stands before `nodes` because the node factory
// is made from it; in this order it is also destroyed after the nodes.
struct Tree {
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root;
    Tree()
    {
        // Set before the first AddChild: the cast of the root below relies on this factory having
        // made it.
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
    }
};

// The notebook, built once per process, and its text export.
struct Notebook {
    // Declared first, since the constructor generates the tree and writes the export inside this
    // folder, and the folder must go last.
    T_WorkFolder folder;
    Tree tree;
    std::string textFile;
    std::string text;  // code page 932, CR LF

    Notebook()
    {
        NotebookShape shape = kLargeNotebook;
        shape.attachmentEvery = 0;
        GenerateNotebook(tree.root, shape, folder.Path());
        textFile = folder.Path() + "/tree.txt";
        R_Export options;
        options.FileName = textFile;
        T_Export run;
        // One export before any timing: ImportText reads the file, the e-book benchmarks take the
        // text in memory, and its size is the byte count behind the rates.
        run.Export(options, tree.root);
        text = win::ReadFileBytes(textFile);
    }
};

Notebook& Book()
{
    static Notebook notebook;
    return notebook;
}

void ExportText(benchmark::State& state)
{
    Notebook& book = Book();
    R_Export options;
    // Not `textFile`, which ImportText still has to read.
    options.FileName = book.folder.Path() + "/out.txt";
    for (auto _ : state) {
        T_Export run;
        benchmark::DoNotOptimize(run.Export(options, book.tree.root));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * book.text.size()));
    state.counters["nodes"] = book.tree.nodes.Count();
    state.counters["text_MB"] = static_cast<double>(book.text.size()) / 1e6;
}
BENCHMARK(ExportText)->Unit(benchmark::kMillisecond);

void ImportText(benchmark::State& state)
{
    Notebook& book = Book();
    R_Export options;
    options.FileName = book.textFile;
    options.OpenFileCode = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // A new tree for each import, so no round adds to the nodes of the one before; making it
        // is kept off the clock.
        auto tree = std::make_unique<Tree>();
        state.ResumeTiming();
        T_Export run;
        benchmark::DoNotOptimize(run.Import(options, tree->nodes));
        state.PauseTiming();
        // Freed here while the clock is stopped. Left to the end of the scope, the destruction of
        // all the imported nodes would be timed.
        tree.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * book.text.size()));
}
BENCHMARK(ImportText)->Unit(benchmark::kMillisecond);

void ExportRtf(benchmark::State& state)
{
    Notebook& book = Book();
    const T_RichFormat format;
    size_t bytes = 0;
    for (auto _ : state) {
        T_RichExportWriter writer(format);
        std::string rtf;
        benchmark::DoNotOptimize(writer.Write(book.tree.root, rtf));
        // `rtf` ends with the iteration, so its size is kept for the counter, which shows the last
        // run.
        bytes = rtf.size();
    }
    state.counters["rtf_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(ExportRtf)->Unit(benchmark::kMillisecond);

// One record after another on one core.
void PalmDocCompress(benchmark::State& state)
{
    const std::string& text = Book().text;
    for (auto _ : state) {
        size_t size = 0;
        // Cuts by bytes, so a record may begin inside a two-byte character. substr shortens the
        // last piece: a text of 2.5 records takes three calls, the last with half a record.
        for (size_t at = 0; at < text.size(); at += T_MeDoc::kRecordSize)
            size += T_MeDoc::CompressRecord(std::string_view(text).substr(at, T_MeDoc::kRecordSize)).size();
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(PalmDocCompress)->Unit(benchmark::kMillisecond);

// The whole e-book file as the export writes it: records compressed on every core.
void PalmDocSave(benchmark::State& state)
{
    const std::string& text = Book().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(T_MeDoc::SaveToPdb("bench", text).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// Real time, because the processor time of the calling thread would leave out the work done on the
// other cores.
BENCHMARK(PalmDocSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void PalmDocDecompress(benchmark::State& state)
{
    const std::string& text = Book().text;
    // Compressed ahead of the loop, so only decompression is timed.
    std::vector<std::string> records;
    for (size_t at = 0; at < text.size(); at += T_MeDoc::kRecordSize)
        records.push_back(T_MeDoc::CompressRecord(std::string_view(text).substr(at, T_MeDoc::kRecordSize)));
    for (auto _ : state) {
        size_t size = 0;
        for (const std::string& record : records)
            size += T_MeDoc::DecompressRecord(record).size();
        benchmark::DoNotOptimize(size);
    }
    // Counts the decompressed bytes, not the smaller records read, so the rate compares with that
    // of PalmDocCompress.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(PalmDocDecompress)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orrelin::bench

// The grep tool's whole run over a folder of 100 generated notebooks holding about 50 MB of text:
// walking, reading, turning rich text into plain text and searching, for a plain word and a
// regular expression, with one reading thread and with as many as the machine offers. The rate
// counts the bytes of node text searched.
//
//   bench_grep --write-notebooks FOLDER   the notebooks
//   bench_grep --write-plain FOLDER       the texts the search reads, one plain file per notebook
//   bench_grep --write-patterns FOLDER    LABEL.pat per search: the pattern's bytes
// With ORRELIN_GREP_NOTEBOOKS=FOLDER the benchmarks search that folder instead of making one.

#include "NotebookGenerator.h"

#include "grep/GrepSearch.h"
#include "grep/QonReader.h"
#include "platform/win/Codepage932.h"
#include "storage/Files.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace orrelin::bench {
namespace {

namespace fs = std::filesystem;
using namespace win::literals;

constexpr int kNotebooks = 100;
constexpr NotebookShape kShape{.nodes = 100, .seed = 1, .meanBodyBytes = 6600};

struct Search {
    const char* label;
    std::string pattern;
    grep::TGrepFindOptions options;
};

const std::vector<Search>& Searches()
{
    static const std::vector<Search> searches = {
        {"word", "議事録作成"_sj, {grep::TGrepFindOption::eFIND_CASE, grep::TGrepFindOption::eFIND_SUBDIR}},
        {"regex", "議事録(作成|確認)"_sj,
         {grep::TGrepFindOption::eFIND_REGEXP, grep::TGrepFindOption::eFIND_CASE, grep::TGrepFindOption::eFIND_SUBDIR}},
    };
    return searches;
}

int WriteNotebooks(const std::string& folder)
{
    fs::create_directories(folder);
    for (int i = 0; i < kNotebooks; ++i) {
        T_NewNodeDefaults defaults;
        vcl::TTreeNodes nodes;
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        auto* root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "notebook " + std::to_string(i)));
        NotebookShape shape = kShape;
        shape.seed = static_cast<uint32_t>(i + 1);
        GenerateNotebook(root, shape, "");
        T_NoteFile file;
        const std::string bytes = file.WriteToBytes({}, "", "", root);
        char name[32];
        std::snprintf(name, sizeof name, "/book%03d.qon", i);
        std::ofstream(folder + name, std::ios::binary) << bytes;
    }
    return 0;
}

// The texts a run searches, as the grep tool's reader hands them over, one file per notebook.
int WritePlain(const std::string& notebooks, const std::string& folder)
{
    fs::create_directories(folder);
    for (const auto& entry : fs::directory_iterator(notebooks)) {
        std::string text;
        grep::T_QonFile reader;
        reader.OnNode = [&](grep::T_QonFile&, grep::R_NodeItem& node, bool&) {
            text += node.Title + "\r\n" + node.Text + "\r\n";
        };
        grep::R_FileData settings;
        reader.SearchFile(entry.path().string(), settings);
        std::ofstream(folder + "/" + entry.path().stem().string() + ".txt", std::ios::binary) << text;
    }
    return 0;
}

int WritePatterns(const std::string& folder)
{
    fs::create_directories(folder);
    for (const Search& s : Searches())
        std::ofstream(folder + "/" + s.label + ".pat", std::ios::binary) << s.pattern;
    return 0;
}

const std::string& NotebookFolder()
{
    static const std::string folder = [] {
        if (const char* given = std::getenv("ORRELIN_GREP_NOTEBOOKS"); given && *given)
            return std::string(given);
        const std::string made = fs::temp_directory_path().string() + "/bench_grep-" + std::to_string(::getpid());
        WriteNotebooks(made);
        std::atexit([] { fs::remove_all(NotebookFolder()); });
        return made;
    }();
    return folder;
}

// The bytes of node text a run searches (names and bodies).
int64_t TextBytes()
{
    static const int64_t bytes = [] {
        int64_t total = 0;
        for (const auto& entry : fs::directory_iterator(NotebookFolder())) {
            grep::T_QonFile reader;
            reader.OnNode = [&](grep::T_QonFile&, grep::R_NodeItem& node, bool&) {
                total += static_cast<int64_t>(node.Title.size() + node.Text.size());
            };
            grep::R_FileData settings;
            reader.SearchFile(entry.path().string(), settings);
        }
        return total;
    }();
    return bytes;
}

void BM_Grep(benchmark::State& state, const Search& search, int threads)
{
    grep::T_GrepRequest request;
    request.Find.FindStr = search.pattern;
    request.Find.Folder = NotebookFolder();
    request.Find.FileMask = "*.qon";
    request.Find.Options = search.options;
    size_t hits = 0;
    for (auto _ : state) {
        grep::T_GrepSearch run(request, threads);
        run.Run();
        hits = run.Hits().size();
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(state.iterations() * TextBytes());
    state.counters["hits"] = static_cast<double>(hits);
}

void RegisterAll()
{
    for (const Search& s : Searches()) {
        for (const int threads : {1, 0}) {
            const std::string name = std::string("Grep/") + s.label + (threads == 1 ? "/1thread" : "/threads");
            benchmark::RegisterBenchmark(name.c_str(), [&s, threads](benchmark::State& state) { BM_Grep(state, s, threads); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

} // namespace
} // namespace orrelin::bench

int main(int argc, char** argv)
{
    using namespace orrelin::bench;
    if (argc == 3 && std::strcmp(argv[1], "--write-notebooks") == 0)
        return WriteNotebooks(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--write-plain") == 0)
        return WritePlain(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--write-patterns") == 0)
        return WritePatterns(argv[2]);
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

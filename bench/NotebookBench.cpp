// Loading and saving a notebook of 10,000 nodes and about 50 MB, plain and enciphered; saving and
// reading a notebook of 4,000 small attachments.
//
// Counters: file_MB is the notebook's size; peak_MB the process's peak resident memory during the
// measured iterations (the peak is reset before them through /proc/self/clear_refs), and
// peak_per_file the ratio of the two. Run one benchmark per process for clean peaks, e.g.
//   bench_notebook --benchmark_filter='Load/plain'

#include "FreshProcess.h"
#include "NotebookGenerator.h"

#include "storage/AscCrypt.h"
#include "storage/Files.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace orrelin::bench {
namespace {

constexpr const char* kPassword = "benchmark password";

struct Tree {
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root;
    Tree()
    {
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
    }
};

const TSysOptions kOptions{TSysOption::eSYS_SAVE_MARK, TSysOption::eSYS_SAVELINEMARK, TSysOption::eSYS_KEEPNODE};

// The two notebooks, written once per process into a private folder.
struct Notebooks {
    T_WorkFolder folder;
    std::string plain;
    std::string enciphered;

    Notebooks()
    {
        plain = folder.Path() + "/plain.qon";
        enciphered = folder.Path() + "/enciphered.qon";
        {
            Tree tree;
            GenerateNotebook(tree.root, kLargeNotebook, folder.Path());
            T_NoteFile file;
            file.WriteToFile(plain, kOptions, folder.Path(), "", tree.root);
        }
        Tree tree;
        T_NoteFile reader;
        reader.LoadFromFile(plain, tree.root, kOptions, false);
        T_NoteFile file;
        file.Verifier = PasswordHash(kPassword);
        file.WriteToFile(enciphered, kOptions, folder.Path(), plain, tree.root);
    }
};

const Notebooks& Files()
{
    static const Notebooks notebooks;
    return notebooks;
}

int64_t FileSize(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? st.st_size : 0;
}

void Report(benchmark::State& state, const std::string& file, double peak)
{
    const double size = static_cast<double>(FileSize(file));
    state.counters["file_MB"] = size / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file"] = peak / size;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void PasswordHandler(T_NoteFile& file)
{
    file.OnPassword = [](T_NoteFile&, const std::string&, std::string& password) { password = kPassword; };
}

// `bodiesInFile`: as a page opens a notebook, the bodies left in the file for the reader thread;
// the time is the tree's, ready to show its first node.
void BM_Load(benchmark::State& state, bool enciphered, bool bodiesInFile)
{
    const std::string& name = enciphered ? Files().enciphered : Files().plain;
    ResetPeak();
    for (auto _ : state) {
        auto tree = std::make_unique<Tree>();
        T_NoteFile file;
        PasswordHandler(file);
        if (bodiesInFile)
            file.OnBodiesRead = [](const std::string&) {};
        if (file.LoadFromFile(name, tree->root, kOptions, false) != kLoadOk)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(tree->nodes.Count());
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    Report(state, name, StatusBytes("VmHWM:"));
}

void BM_Save(benchmark::State& state, bool enciphered)
{
    const std::string& name = enciphered ? Files().enciphered : Files().plain;
    Tree tree;
    T_NoteFile reader;
    PasswordHandler(reader);
    reader.LoadFromFile(name, tree.root, kOptions, false);
    const std::string out = Files().folder.Path() + "/out.qon";
    ResetPeak();
    for (auto _ : state) {
        T_NoteFile file;
        file.Verifier = reader.Verifier;
        // Without CommitSave the tree keeps its numbers, so every round copies from `name`.
        file.WriteToFile(out, kOptions, Files().folder.Path(), name, tree.root);
    }
    Report(state, out, StatusBytes("VmHWM:"));
}

// The page's whole save: the attachment source copy, the ".$$$" file synced to the disk, the rename.
void BM_PageSave(benchmark::State& state, bool enciphered)
{
    const std::string& name = enciphered ? Files().enciphered : Files().plain;
    const std::string current = Files().folder.Path() + "/page.qon";
    {
        std::ifstream in(name, std::ios::binary);
        std::ofstream(current, std::ios::binary) << in.rdbuf();
    }
    Tree tree;
    T_NoteFile reader;
    PasswordHandler(reader);
    reader.LoadFromFile(current, tree.root, kOptions, false);
    ResetPeak();
    for (auto _ : state) {
        T_NoteFile file;
        file.Verifier = reader.Verifier;
        SaveNotebookFile(file, current, current, kOptions, Files().folder.Path(), tree.root);
    }
    Report(state, current, StatusBytes("VmHWM:"));
}

// A notebook of 4,000 nodes with one attachment of 1 KiB each, written once per process.
struct ManyAttachments {
    T_WorkFolder folder;
    std::string name;

    ManyAttachments()
    {
        name = folder.Path() + "/attachments.qon";
        const NotebookShape shape{.nodes = 4000, .seed = 7, .meanBodyBytes = 200, .attachmentEvery = 1,
                                  .attachmentBytes = 1024};
        Tree tree;
        GenerateNotebook(tree.root, shape, folder.Path());
        T_NoteFile file;
        file.WriteToFile(name, kOptions, folder.Path(), "", tree.root);
    }
};

const ManyAttachments& Attachments()
{
    static const ManyAttachments notebook;
    return notebook;
}

// The page's save of a notebook whose 4,000 attachments all come from the old file.
void BM_SaveManyAttachments(benchmark::State& state)
{
    const std::string current = Attachments().folder.Path() + "/page.qon";
    {
        std::ifstream in(Attachments().name, std::ios::binary);
        std::ofstream(current, std::ios::binary) << in.rdbuf();
    }
    Tree tree;
    T_NoteFile reader;
    reader.LoadFromFile(current, tree.root, kOptions, false);
    for (auto _ : state) {
        T_NoteFile file;
        SaveNotebookFile(file, current, current, kOptions, Attachments().folder.Path(), tree.root);
    }
    state.counters["attachments"] = 4000;
    Report(state, current, StatusBytes("VmHWM:"));
}

// Every attachment's data, one after the other, through one index of the attachment area.
void BM_FetchAllAttachments(benchmark::State& state)
{
    const std::string& name = Attachments().name;
    for (auto _ : state) {
        const T_AttachmentArea area(name);
        std::string out;
        for (int32_t number = 1; number <= 4000; ++number) {
            out.clear();
            area.ToStream(out, number);
        }
        benchmark::DoNotOptimize(out.size());
    }
    Report(state, name, StatusBytes("VmHWM:"));
}

BENCHMARK_CAPTURE(BM_Load, plain, false, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Load, password, true, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Load, bodies_in_file, false, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Save, plain, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Save, password, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_PageSave, plain, false)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_PageSave, password, true)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SaveManyAttachments)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FetchAllAttachments)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace orrelin::bench

// One notebook in a page (TfraPage) on the offscreen platform:
// opening the large notebook (10,000 nodes, about 50 MB) until its first note's text is in the
// editor, switching the node tab between 100 notes of 100 KB (rich and plain text in turn),
// switching between 100 node tabs, and saving with a backup.
//
// Each step is one small function below (OpenNotebook, ClearPage, SwitchNode, SaveNotebook) over
// the page's own load, clearing, tree selection and save.
//
// BM_OpenFreshProcess runs the program again as `bench_page --fresh-open FILE`: a fresh process
// makes its window, then opens the notebook once. Its counters:
//   open_ms        the open in that process (also its iteration time)
//   peak_MB        the child's peak resident memory (VmHWM) over its whole life
//   peak_per_file  peak_MB per file byte
//   rise_per_file  how much the open raised the peak, per file byte
//   fault_ms/MB    what touching fresh memory costs on this machine at the time (measured after
//                  the open): the open pays it for every page of the nodes it makes
// Run the benchmarks one at a time for clean figures, e.g.
//   QT_QPA_PLATFORM=offscreen bench_page --benchmark_filter=FreshProcess
// For a profile of the open alone: `bench_page --write-large FILE` writes the large notebook,
// then `perf record bench_page --fresh-open FILE` opens it once.

#include "FreshProcess.h"
#include "NotebookGenerator.h"

#include "editors/EditEx.h"
#include "editors/EditorExData.h"
#include "editors/RichEditEx.h"
#include "pages/NoteControl.h"
#include "pages/Page.h"
#include "pages/NoteSheet.h"
#include "pages/NotebookFile.h"
#include "platform/win/Codepage932.h"
#include "storage/Files.h"
#include "storage/IniFile.h"
#include "platform/vcl/ui/PageControl.h"
#include "platform/vcl/ui/QtScreen.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace orrelin::bench {
namespace {

using namespace win::literals;

// The program's default option set.
const TSysOptions kOptions{
    TSysOption::eSYS_AUTOURL,          TSysOption::eSYS_CAPTIONEXT,           TSysOption::eSYS_CONFIRM_OTHER_CLOSE,
    TSysOption::eSYS_CONFIRM_PASTE,    TSysOption::eSYS_SAVE_MARK,            TSysOption::eSYS_SYNCTREETAB,
    TSysOption::eSYS_CONFIRM_REPLACEALL, TSysOption::eSYS_PASTENODE_SELECT, TSysOption::eSYS_TOOLBAR_UNFLOAT,
    TSysOption::eSYS_SAVENODEREADONLY, TSysOption::eSYS_ATTACHOPENREADONLY, TSysOption::eSYS_FINDLISTSTAYONTOP,
    TSysOption::eSYS_FINDPAGESTAYONTOP, TSysOption::eSYS_KEEPLINEMARK,    TSysOption::eSYS_RTFUNDERLINENOLINK,
    TSysOption::eSYS_RICHUNDO};

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "bench_page";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit its destructor would run after Qt's own static objects are gone.
    static QApplication* app = nullptr;
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
        // Windows are placed on the screen the program installs at start.
        static vcl::TQtScreen screen;
        static vcl::TScreenScope screenScope(screen);
    }
}

struct Application {
    Application() { EnsureApplication(); }
};

// A notebook page alone in the tab sheet of a tab control, shown as the program shows it.
struct PageWindow {
    Application application;  // before any widget
    T_IniFile settings{nullptr, ""};
    // The plain-text editors' definitions as the program has them without a ".edt" file: the
    // standard one, bound whenever a node tab's file type changes, as the file-tab control does.
    T_PropList definitions;
    T_WorkFolder work;
    vcl::TPageControl tabs;
    vcl::TTabSheet* sheet = nullptr;
    TfraPage* page = nullptr;
    T_TreeViewEx* tree = nullptr;
    T_NoteControl* notes = nullptr;

    PageWindow()
    {
        settings.Load();
        sheet = new vcl::TTabSheet;
        sheet->SetPageControl(&tabs);
        page = new TfraPage(settings, sheet);
        (new QVBoxLayout(sheet))->addWidget(page);
        page->SetTempFolder(work.Path());
        page->SetSysOptions(kOptions);
        page->SetState(TfraPage::kStateRichWordWrap, true);
        PrepareStartupDefinitions(definitions);
        page->OnEditorFileName = [this](TfraPage*, T_NoteSheet* sheet) {
            if (!sheet)
                return;
            definitions.ApplyToEditor(sheet->PlainEditor(), sheet->PlainEditor().FileName());
            sheet->PlainEditor().SetUrlView(kOptions.Contains(TSysOption::eSYS_AUTOURL));
        };
        tree = page->Tree();
        notes = page->Notes();
        tabs.resize(1000, 700);
        tabs.show();
        page->Clear();
        QApplication::processEvents();
    }
    T_TreeNode* Root() { return T_TreeViewEx::AsNode(tree->Items().GetFirstNode()); }
};

// What the user waits for after a step: the posted layout and paint requests. The editors' idle
// work is left out: the plain editor wraps a long text in slices of about 10 ms between events,
// with the window answering in between.
void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// Lets the editors finish their idle work (at most `limit` seconds).
void Drain(double limit)
{
    const auto start = std::chrono::steady_clock::now();
    while (Seconds(start) < limit) {
        const auto round = std::chrono::steady_clock::now();
        QApplication::processEvents();
        if (Seconds(round) < 0.001)
            return;
    }
}

// The page's load, until the text of the node it shows first is in its editor. The file tabs
// name the page's file before they load it.
T_TreeNode* OpenNotebook(PageWindow& w, const std::string& fileName)
{
    w.page->FileName = fileName;
    if (!w.page->LoadFile(fileName))
        return nullptr;
    Settle();
    return w.notes->GetActiveSheet()->Node();
}

// The page's clearing before another load: one node tab, a tree of a bare root.
void ClearPage(PageWindow& w)
{
    w.page->Clear();
    Settle();
}

// A selection in the tree: the page shows the node in the active node tab, which first stores
// the node it leaves.
void SwitchNode(PageWindow& w, T_TreeNode* node)
{
    w.tree->SelectNode(node);
    Settle();
}

// The page's save with one backup.
void SaveNotebook(PageWindow& w, const std::string& fileName)
{
    w.page->SaveFile(fileName, 1, "");
}

void WriteLargeNotebook(const std::string& fileName, const std::string& workFolder)
{
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
    auto* root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
    GenerateNotebook(root, kLargeNotebook, workFolder);
    T_NoteFile file;
    file.WriteToFile(fileName, kOptions, workFolder, "", root);
}

// The large notebook, written once per process; the page benchmarks open a copy of it.
struct LargeNotebook {
    T_WorkFolder folder;
    std::string fileName;
    double size = 0;

    LargeNotebook()
    {
        fileName = folder.Path() + "/large.qon";
        WriteLargeNotebook(fileName, folder.Path());
        struct stat st {};
        if (::stat(fileName.c_str(), &st) == 0)
            size = static_cast<double>(st.st_size);
    }
};

const LargeNotebook& Large()
{
    static const LargeNotebook notebook;
    return notebook;
}

void BM_Open(benchmark::State& state)
{
    const std::string& fileName = Large().fileName;
    PageWindow w;
    for (auto _ : state) {
        if (!OpenNotebook(w, fileName)) {
            state.SkipWithError("the notebook did not open");
            return;
        }
        state.PauseTiming();
        ClearPage(w);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = Large().size / 1e6;
    state.counters["nodes"] = kLargeNotebook.nodes;
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The child's side: the window is made first, so only the open itself is timed.
int RunFreshOpen(const std::string& fileName)
{
    PageWindow w;
    const double peakBefore = StatusBytes("VmHWM:");
    const auto start = std::chrono::steady_clock::now();
    T_TreeNode* first = OpenNotebook(w, fileName);
    const double seconds = Seconds(start);
    if (!first) {
        std::fprintf(stderr, "bench_page: %s did not open\n", fileName.c_str());
        return 1;
    }
    const double peak = StatusBytes("VmHWM:");
    std::printf("%.9f %.0f %.0f %.9f\n", seconds, peak, peakBefore, FaultSecondsPerMB());
    return 0;
}

void BM_OpenFreshProcess(benchmark::State& state)
{
    const double size = Large().size;
    double seconds = 0, peak = 0, rise = 0, fault = 0;
    for (auto _ : state) {
        const std::optional<std::string> output = RunSelf({"--fresh-open", Large().fileName});
        double open = 0, hwm = 0, before = 0, faultPerMB = 0;
        if (!output || std::sscanf(output->c_str(), "%lf %lf %lf %lf", &open, &hwm, &before, &faultPerMB) != 4) {
            state.SkipWithError("the child process failed");
            return;
        }
        state.SetIterationTime(open);
        seconds += open;
        peak = std::max(peak, hwm);
        rise = std::max(rise, hwm - before);
        fault += faultPerMB;
    }
    state.counters["file_MB"] = size / 1e6;
    state.counters["open_ms"] = seconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file"] = peak / size;
    state.counters["rise_per_file"] = rise / size;
    state.counters["fault_ms/MB"] = fault * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OpenFreshProcess)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// 100 notes of about 100 KB of text each under the root, rich and plain text in turn.
std::vector<T_TreeNode*> AddLargeNotes(PageWindow& w)
{
    constexpr size_t kBytes = 100 * 1024;
    std::vector<T_TreeNode*> notes;
    w.tree->BeginUpdate();
    for (uint32_t i = 0; i < 100; ++i) {
        auto* node = static_cast<T_TreeNode*>(w.tree->Items().AddChild(w.Root(), "note " + std::to_string(i)));
        if (i % 2 == 0) {
            node->DocType = T_TreeNode::kDocRtf;
            node->Body = RichTextBody(i, kBytes);
        } else {
            node->DocType = T_TreeNode::kDocTxt;
            node->Ext = "txt";
            node->Body = JapaneseText(i, kBytes);
        }
        notes.push_back(node);
    }
    w.tree->EndUpdate();
    Settle();
    return notes;
}

// One node tab that shows one note after another: rich and plain notes in turn, or the notes of
// one doctype only.
void BM_SwitchNode(benchmark::State& state, int docType)
{
    PageWindow w;
    std::vector<T_TreeNode*> notes = AddLargeNotes(w);
    if (docType >= 0)
        std::erase_if(notes, [docType](const T_TreeNode* note) { return note->DocType != docType; });
    size_t i = 0;
    for (auto _ : state)
        SwitchNode(w, notes[i++ % notes.size()]);
    state.counters["node_KB"] = 100;
}
BENCHMARK_CAPTURE(BM_SwitchNode, mixed, -1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_SwitchNode, rich, T_TreeNode::kDocRtf)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_SwitchNode, plain, T_TreeNode::kDocTxt)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 100 node tabs, each locked on its note; the user brings one after another to the front.
void BM_SwitchTab(benchmark::State& state)
{
    PageWindow w;
    const std::vector<T_TreeNode*> notes = AddLargeNotes(w);
    for (T_TreeNode* note : notes) {
        const int index = w.notes->ShowNodeActive(note);
        w.notes->GetSheet(index)->SetFlag(T_NoteSheet::kFlagLocked, true);
    }
    Settle();
    Drain(60);
    int i = 0;
    for (auto _ : state) {
        w.notes->SelectSheet(i++ % w.notes->PageCount());
        Settle();
    }
    state.counters["tabs"] = w.notes->PageCount();
}
BENCHMARK(BM_SwitchTab)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Save(benchmark::State& state)
{
    PageWindow w;
    const std::string fileName = w.work.Path() + "/page.qon";
    {
        std::ifstream in(Large().fileName, std::ios::binary);
        std::ofstream(fileName, std::ios::binary) << in.rdbuf();
    }
    if (!OpenNotebook(w, fileName)) {
        state.SkipWithError("the notebook did not open");
        return;
    }
    for (auto _ : state)
        SaveNotebook(w, fileName);
    state.counters["file_MB"] = Large().size / 1e6;
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace orrelin::bench

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--fresh-open") == 0)
        return orrelin::bench::RunFreshOpen(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--write-large") == 0) {
        const orrelin::T_WorkFolder folder;
        orrelin::bench::WriteLargeNotebook(argv[2], folder.Path());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The node list over the large synthetic notebook (10,000 nodes) on the offscreen platform, with
// every default column shown:
//   BM_FillAllNodes        all 10,000 nodes put in (as a node search hitting every node does),
//                          the list filled in that mode and painted
//   BM_ResortAllNodes      the 10,000 rows sorted again by title, remaining days, deadline and
//                          parent, ascending and descending in turn, and painted
//   BM_FillOpenDeadlines   the extraction of the nodes with an open deadline over the whole tree
//   BM_ScrollAllNodes      a page down through all 10,000 rows (rows made on demand)
//   BM_FillMode/m          the list filled in list mode m (0 to 8) over the whole tree and
//                          painted: the siblings of a top-level node, open deadlines, overdue,
//                          due today, all nodes given, one icon, marked, checked, with
//                          attachments
// Run with: QT_QPA_PLATFORM=offscreen bench_nodelist

#include "NotebookGenerator.h"

#include "pages/NodeListColumn.h"
#include "pages/NodeListView.h"
#include "storage/Files.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace orrelin::bench {
namespace {

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "bench_nodelist";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;  // never destroyed: Qt's statics go first at exit
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
    }
}

// A tree holding the large notebook and a node list beside it, shown.
struct Fixture {
    Fixture()
    {
        auto* layout = new QVBoxLayout(&host);
        tree = new T_TreeViewEx(&host);
        list = new T_NodeListView(&host);
        layout->addWidget(tree);
        layout->addWidget(list, 1);
        host.resize(900, 700);
        tree->ResetRoot("root");
        root = T_TreeViewEx::AsNode(tree->Items().GetFirstNode());
        NotebookShape shape = kLargeNotebook;
        shape.meanBodyBytes = 64;  // the list shows no bodies
        GenerateNotebook(root, shape, folder.Path());
        list->SetTreeView(tree);
        host.show();
        QApplication::processEvents();
        for (vcl::TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
            all.push_back(T_TreeViewEx::AsNode(n));
    }

    void Settle()
    {
        list->repaint();
        QApplication::processEvents();
    }

    struct Application {
        Application() { EnsureApplication(); }
    } application;  // before the first widget
    T_WorkFolder folder;
    QWidget host;
    T_TreeViewEx* tree = nullptr;
    T_NodeListView* list = nullptr;
    T_TreeNode* root = nullptr;
    std::vector<T_TreeNode*> all;
};

Fixture& Shared()
{
    static Fixture* fixture = new Fixture;
    return *fixture;
}

void BM_FillAllNodes(benchmark::State& state)
{
    Fixture& f = Shared();
    f.list->SetSortColumn(0);
    for (auto _ : state) {
        f.list->Clear();
        f.list->Items().Nodes = f.all;
        f.list->SetMode(kListGiven, true, -1);
        f.Settle();
    }
    state.counters["rows"] = f.list->ItemCount();
}
BENCHMARK(BM_FillAllNodes)->Unit(benchmark::kMillisecond);

void BM_ResortAllNodes(benchmark::State& state)
{
    Fixture& f = Shared();
    f.list->Items().Nodes = f.all;
    f.list->SetMode(kListGiven, true, -1);
    f.list->SelectItem(f.list->ItemCount() / 2);
    f.Settle();
    // View columns of the default layout: 0 title, 2 remaining days, 6 deadline; the parent
    // column is hidden by default and is shown for this.
    f.list->ColumnList()->Items(f.list->ColumnList()->IndexOfCaption(NodeListColumn(eCOL_PARENT).Caption))->SetVisible(true);
    f.list->ApplyColumns();
    std::vector<int> columns;
    for (uint8_t id : {eCOL_TITLE, eCOL_REMAINING, eCOL_DEADLINE, eCOL_PARENT}) {
        for (int c = 0; c < f.list->Columns().Count(); ++c) {
            if (f.list->ColumnIdAt(c) == id) {
                columns.push_back(c + 1);
                columns.push_back(-(c + 1));
            }
        }
    }
    size_t next = 0;
    for (auto _ : state) {
        f.list->SetSortColumn(columns[next]);
        f.Settle();
        next = (next + 1) % columns.size();
    }
    state.counters["rows"] = f.list->ItemCount();
    f.list->SetSortColumn(0);
}
BENCHMARK(BM_ResortAllNodes)->Unit(benchmark::kMillisecond);

void BM_FillOpenDeadlines(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        f.list->SetMode(kListOpen, true, -1);
        f.Settle();
    }
    state.counters["rows"] = f.list->ItemCount();
}
BENCHMARK(BM_FillOpenDeadlines)->Unit(benchmark::kMillisecond);

void BM_ScrollAllNodes(benchmark::State& state)
{
    Fixture& f = Shared();
    f.list->Items().Nodes = f.all;
    f.list->SetMode(kListGiven, true, -1);
    f.Settle();
    QScrollBar* bar = f.list->verticalScrollBar();
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
        f.Settle();
    }
}
BENCHMARK(BM_ScrollAllNodes)->Unit(benchmark::kMicrosecond);

const char* const kModeNames[kListModeCount] = {"siblings", "open",   "overdue", "due-today", "given",
                                                "icon",     "marked", "checked", "attached"};

void BM_FillMode(benchmark::State& state)
{
    Fixture& f = Shared();
    const int mode = static_cast<int>(state.range(0));
    f.list->SetSortColumn(0);
    // The siblings mode shows the children of the selected node's parent: the top level.
    f.tree->SelectNode(f.root->GetFirstChild());
    f.Settle();
    const int icon = 5;
    for (auto _ : state) {
        if (mode == kListGiven) {
            f.list->Clear();
            f.list->Items().Nodes = f.all;
        }
        f.list->SetMode(mode, true, icon);
        f.Settle();
    }
    state.SetLabel(kModeNames[mode]);
    state.counters["rows"] = f.list->ItemCount();
}
BENCHMARK(BM_FillMode)->DenseRange(0, kListModeCount - 1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace orrelin::bench

// The node tree with 10,001 nodes on the offscreen platform: loading under BeginUpdate/EndUpdate
// (and, for comparison, without), selecting, expanding and collapsing everything, moving nodes,
// and finding a node by path.

#include "storage/ui/TreeViewEx.h"

#include "platform/win/Codepage932.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace orrelin;
using namespace win::literals;

// Both counts are tied to literals further down: the move benchmark takes folders 10, 20 and 80 by
// position, and the path search spells out folder 99 and note 98. The total is 1 + 100 + 100 × 99
// = 10,001.
constexpr int kFolders = 100;
constexpr int kPerFolder = 99;  // with the folders and the root: 10,001 nodes

// Qt needs the application object before the first widget, and QApplication keeps references to
// argc and argv, hence the statics. The platform variable must be set before construction; the 0
// leaves a value already in the environment in force.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "bench_tree";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app;
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
    }
}

// The tree is shown because Qt skips repaint() on a hidden widget, which would leave the paint out
// of the timings.
std::unique_ptr<T_TreeViewEx> MakeTree()
{
    EnsureApplication();
    auto tree = std::make_unique<T_TreeViewEx>();
    tree->resize(400, 800);
    tree->show();
    tree->ResetRoot("ルート"_sj);
    return tree;
}

// Folders of notes with Japanese titles, as a notebook reader adds them.
void Fill(T_TreeViewEx& tree)
{
    // Relies on ResetRoot having put a root in place; each folder goes below it.
    vcl::TTreeNode* root = tree.Items().GetFirstNode();
    const std::string folder = "フォルダ "_sj;
    const std::string note = "議事録と予定 "_sj;
    for (int f = 0; f < kFolders; ++f) {
        vcl::TTreeNode* parent = tree.Items().AddChild(root, folder + std::to_string(f));
        for (int n = 0; n < kPerFolder; ++n)
            tree.Items().AddChild(parent, note + std::to_string(n));
    }
}

void Settle(T_TreeViewEx& tree)
{
    // Paints at once, then delivers the events still queued, so that work put off by a change is
    // done before this returns.
    tree.repaint();
    QApplication::processEvents();
}

void BM_LoadUnderUpdate(benchmark::State& state)
{
    auto tree = MakeTree();
    for (auto _ : state) {
        // A new root for each round, so that the rounds do not pile up 10,000 more nodes each. It
        // is part of the measured time, as is the paint in Settle.
        tree->ResetRoot("ルート"_sj);
        tree->BeginUpdate();
        Fill(*tree);
        tree->EndUpdate();
        Settle(*tree);
    }
    state.counters["nodes"] = tree->Items().Count();
}
BENCHMARK(BM_LoadUnderUpdate)->Unit(benchmark::kMillisecond);

// The same steps as BM_LoadUnderUpdate but for the bracket, so the difference between the two
// results is what the bracket saves.
void BM_LoadWithoutUpdate(benchmark::State& state)
{
    auto tree = MakeTree();
    for (auto _ : state) {
        tree->ResetRoot("ルート"_sj);
        Fill(*tree);
        Settle(*tree);
    }
    state.counters["nodes"] = tree->Items().Count();
}
BENCHMARK(BM_LoadWithoutUpdate)->Unit(benchmark::kMillisecond);

void BM_SelectNode(benchmark::State& state)
{
    auto tree = MakeTree();
    tree->BeginUpdate();
    Fill(*tree);
    tree->EndUpdate();
    tree->ToggleExpandAll(tree->Items().GetFirstNode());
    Settle(*tree);
    // The fixed seed repeats the same choice of nodes from run to run.
    std::mt19937 random(7);
    // Both bounds are inclusive: 1 to 10,000 leaves out index 0, the root.
    std::uniform_int_distribution<int> pick(1, tree->Items().Count() - 1);
    // Drawn before the loop, so that neither the random numbers nor the lookup by index is timed.
    std::vector<vcl::TTreeNode*> targets;
    for (int i = 0; i < 256; ++i)
        targets.push_back(tree->Items().Item(pick(random)));
    size_t i = 0;
    for (auto _ : state) {
        tree->SelectNode(targets[i++ % targets.size()]);
        benchmark::DoNotOptimize(tree->CurrentNode());
    }
}
BENCHMARK(BM_SelectNode)->Unit(benchmark::kMicrosecond);

void BM_ToggleExpandAll(benchmark::State& state)
{
    auto tree = MakeTree();
    tree->BeginUpdate();
    Fill(*tree);
    tree->EndUpdate();
    vcl::TTreeNode* root = tree->Items().GetFirstNode();
    // One iteration is a full round trip with two paints, and ends collapsed as it began, so each
    // starts from the same state.
    for (auto _ : state) {
        tree->ToggleExpandAll(root);  // expands all
        Settle(*tree);
        tree->ToggleExpandAll(root);  // collapses all
        Settle(*tree);
    }
}
BENCHMARK(BM_ToggleExpandAll)->Unit(benchmark::kMillisecond);

void BM_MoveNodeCommand(benchmark::State& state)
{
    auto tree = MakeTree();
    tree->BeginUpdate();
    Fill(*tree);
    tree->EndUpdate();
    tree->ToggleExpandAll(tree->Items().GetFirstNode());
    // Note 49 of folder 50 has siblings on both sides, so a step down and a step up both have
    // room.
    vcl::TTreeNode* node = tree->Items().GetFirstNode()->Item(kFolders / 2)->Item(kPerFolder / 2);
    tree->SelectNode(node);
    Settle(*tree);
    bool down = true;
    for (auto _ : state) {
        // Alternating directions keep the node between two neighbouring places however many
        // iterations run. No Settle here: the time is for the command without a forced paint.
        tree->ExecuteCommand(down ? eTREE_DOWN : eTREE_UP, node);
        down = !down;
    }
}
BENCHMARK(BM_MoveNodeCommand)->Unit(benchmark::kMicrosecond);

void BM_MoveFolderBetweenFolders(benchmark::State& state)
{
    auto tree = MakeTree();
    tree->BeginUpdate();
    Fill(*tree);
    tree->EndUpdate();
    vcl::TTreeNode* root = tree->Items().GetFirstNode();
    tree->ToggleExpandAll(root);
    Settle(*tree);
    // All three are fetched before the first move, since positions below the root shift once
    // folder 10 leaves it.
    vcl::TTreeNode* moving = root->Item(10);  // a folder with its 99 notes
    vcl::TTreeNode* first = root->Item(80);
    vcl::TTreeNode* second = root->Item(20);
    bool toFirst = true;
    for (auto _ : state) {
        // Switching targets gives the folder a new parent on every call.
        tree->MoveNode(moving, toFirst ? first : second, vcl::TNodeAttachMode::naAddChildFirst);
        toFirst = !toFirst;
    }
}
BENCHMARK(BM_MoveFolderBetweenFolders)->Unit(benchmark::kMicrosecond);

void BM_FindNodeByPath(benchmark::State& state)
{
    auto tree = MakeTree();
    tree->BeginUpdate();
    Fill(*tree);
    tree->EndUpdate();
    // The last note of the last folder, counted from 0; the path starts below the root.
    const std::string path = "フォルダ 99/議事録と予定 98"_sj;
    for (auto _ : state)
        benchmark::DoNotOptimize(tree->FindNode(path, nullptr, true));
}
BENCHMARK(BM_FindNodeByPath)->Unit(benchmark::kMillisecond);

} // namespace

// The notebook's two lists with 10,000 rows, every row selected where the list takes more than one,
// on the offscreen platform:
//
// The node list, over 10,000 siblings with all eleven columns shown:
//   BM_NodeListSort/c        a header sort by view column c (ascending, then descending on the
//                            next run), with every row selected before and after
//   BM_NodeListSelectAll/k   every row selected from a selection of every other row, k 0 by the
//                            page's select-all command, k 1 by Ctrl+A in the list
//   BM_NodeListInvert/k      every row's selection toggled in one command, from every row (k 0)
//                            or every other row (k 1) selected
//   BM_NodeListCopy          the selected rows read out as the commands on them read them: the
//                            nodes of the selection and the selection saved for a rebuild
//   BM_NodeListDelete        every selected row's node taken out of the list, one node after the
//                            other, as the page forgets deleted nodes
//
// The search result list (one row per hit, single selection, no sorting by the header), 10,000
// hits in 10,000 nodes:
//   BM_ResultListFill        the listing of every hit
//   BM_ResultListHeader/c    a click on the header of column c (the list does not sort)
//   BM_ResultListSelectAll   Ctrl+A in the list
//   BM_ResultListMove        End, then Home: the selected row goes to the last and the first hit
//   BM_ResultListCopy        the list copied to the clipboard
//   BM_ResultListClear       the rows dropped, as when their hits were replaced
//
// Run with: QT_QPA_PLATFORM=offscreen bench_listselection

#include "NotebookGenerator.h"

#include "dialogs/FindList.h"
#include "pages/NodeListColumn.h"
#include "pages/NodeListView.h"
#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"
#include "storage/Files.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace orrelin::bench {
namespace {

using namespace win::literals;

constexpr int kRows = 10000;

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "bench_listselection";
    static char* argv[] = {name, nullptr};
    static QApplication* app = nullptr;  // never destroyed: Qt's statics go first at exit
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
    }
}

void Settle(QWidget& widget)
{
    widget.repaint();
    QApplication::processEvents();
}

// --- the node list ---

// A tree of 10,000 siblings and the node list beside it showing them, every column visible.
struct NodeList {
    NodeList()
    {
        auto* layout = new QVBoxLayout(&host);
        tree = new T_TreeViewEx(&host);
        list = new T_NodeListView(&host);
        layout->addWidget(tree);
        layout->addWidget(list, 1);
        host.resize(1200, 700);
        tree->ResetRoot("root");
        auto* root = T_TreeViewEx::AsNode(tree->Items().GetFirstNode());
        NotebookShape shape{.nodes = kRows, .seed = 7, .meanBodyBytes = 16, .maxDepth = 0};
        GenerateNotebook(root, shape, folder.Path());
        list->SetTreeView(tree);
        host.show();
        QApplication::processEvents();
        for (int i = 0; i < list->ColumnList()->Count(); ++i)
            list->ColumnList()->Items(i)->SetVisible(true);
        list->ApplyColumns();
        tree->SelectNode(root->GetFirstChild());
        list->SetMode(kListSiblings, false, -1);
        Settle(*list);
    }

    void SelectAll() { list->SetItemState(-1, vcl::lvisSelected, vcl::lvisSelected); }
    void SelectEveryOtherRow()
    {
        QItemSelection rows;
        for (int row = 0; row < list->ItemCount(); row += 2)
            rows.select(list->model()->index(row, 0), list->model()->index(row, 0));
        list->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Refills the rows after a benchmark took them out.
    void Refill()
    {
        list->SetSortColumn(0);
        list->Refill();
        SelectAll();
        Settle(*list);
    }

    struct Application {
        Application() { EnsureApplication(); }
    } application;  // before the first widget
    T_WorkFolder folder;
    QWidget host;
    T_TreeViewEx* tree = nullptr;
    T_NodeListView* list = nullptr;
};

NodeList& SharedNodeList()
{
    static NodeList* fixture = new NodeList;
    return *fixture;
}

void BM_NodeListSort(benchmark::State& state)
{
    NodeList& f = SharedNodeList();
    const int column = static_cast<int>(state.range(0)) + 1;
    f.SelectAll();
    int sign = 1;
    for (auto _ : state) {
        f.list->SetSortColumn(sign * column);
        Settle(*f.list);
        sign = -sign;
    }
    if (f.list->SelCount() != f.list->ItemCount())
        state.SkipWithError("the sort lost selected rows");
    state.SetLabel(win::SjisToUtf8(f.list->Columns()[column - 1].Caption()));
    state.counters["rows"] = f.list->ItemCount();
    f.list->SetSortColumn(0);
}
BENCHMARK(BM_NodeListSort)->DenseRange(0, kNodeListColumnCount - 1)->Unit(benchmark::kMillisecond);

void BM_NodeListSelectAll(benchmark::State& state)
{
    NodeList& f = SharedNodeList();
    const bool byKey = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        f.SelectEveryOtherRow();
        Settle(*f.list);
        state.ResumeTiming();
        if (byKey)
            QTest::keyClick(f.list, Qt::Key_A, Qt::ControlModifier);
        else
            f.SelectAll();
        Settle(*f.list);
    }
    if (f.list->SelCount() != f.list->ItemCount())
        state.SkipWithError("not every row was selected");
    state.SetLabel(byKey ? "Ctrl+A" : "command");
}
BENCHMARK(BM_NodeListSelectAll)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_NodeListInvert(benchmark::State& state)
{
    NodeList& f = SharedNodeList();
    const bool everyOther = state.range(0) == 1;
    const QItemSelection all(f.list->model()->index(0, 0), f.list->model()->index(f.list->ItemCount() - 1, 0));
    for (auto _ : state) {
        state.PauseTiming();
        if (everyOther)
            f.SelectEveryOtherRow();
        else
            f.SelectAll();
        Settle(*f.list);
        state.ResumeTiming();
        f.list->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        Settle(*f.list);
    }
    const int expected = everyOther ? f.list->ItemCount() / 2 : 0;
    if (f.list->SelCount() != expected)
        state.SkipWithError("the toggle left a wrong selection");
    state.SetLabel(everyOther ? "every other row" : "every row");
    f.SelectAll();
}
BENCHMARK(BM_NodeListInvert)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_NodeListCopy(benchmark::State& state)
{
    NodeList& f = SharedNodeList();
    f.SelectAll();
    size_t nodes = 0;
    for (auto _ : state) {
        nodes = f.list->SelectedNodes().size();
        f.list->PushSelection();
        f.list->PopSelection();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_NodeListCopy)->Unit(benchmark::kMillisecond);

void BM_NodeListDelete(benchmark::State& state)
{
    NodeList& f = SharedNodeList();
    for (auto _ : state) {
        state.PauseTiming();
        f.Refill();
        const std::vector<T_TreeNode*> nodes = f.list->SelectedNodes();
        state.ResumeTiming();
        for (const T_TreeNode* node : nodes) {
            T_ListView::Update update(*f.list);
            f.list->RemoveNode(node);
        }
        Settle(*f.list);
    }
    if (f.list->ItemCount() != 0)
        state.SkipWithError("rows were left");
    f.Refill();
}
BENCHMARK(BM_NodeListDelete)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- the result list ---

// Says OK to the message that the copy is done.
class Answers : public vcl::TPrompter {
public:
    int MessageBox(const std::string&, const std::string&, unsigned) override { return vcl::mrOk; }
    int MessageDlg(const std::string&, vcl::TMsgDlgType, vcl::TMsgDlgButtons, vcl::TDlgPlacement*) override
    {
        return vcl::mrOk;
    }
    int RunModal(vcl::TModalDialog&) override { return vcl::mrCancel; }
};

// 10,000 nodes of one hit each and the result list that lists them.
struct ResultList {
    ResultList()
    {
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "ルート"_sj));
        for (int i = 0; i < kRows; ++i) {
            auto* node = static_cast<T_TreeNode*>(nodes.AddChild(root, "ノード "_sj + std::to_string(i)));
            node->DocType = T_TreeNode::kDocTxt;
            node->Body = "一行目\r\n二行目の"_sj + std::to_string(i) + " りんご\r\n"_sj;
        }
        window.Escape = [] { return false; };
        window.resize(700, 500);
        window.show();
        Fill();
    }

    void Fill()
    {
        window.ListAll("りんご"_sj, TFindOptions{TFindOption::eFIND_TREE}, root, "bench.qon");
        Settle(window);
    }

    struct Application {
        Application() { EnsureApplication(); }
    } application;  // before the first widget
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root = nullptr;
    TfrmFindList window;
};

ResultList& SharedResultList()
{
    static ResultList* fixture = new ResultList;
    return *fixture;
}

void BM_ResultListFill(benchmark::State& state)
{
    ResultList& f = SharedResultList();
    for (auto _ : state)
        f.Fill();
    state.counters["rows"] = f.window.Items().Count();
}
BENCHMARK(BM_ResultListFill)->Unit(benchmark::kMillisecond);

void BM_ResultListHeader(benchmark::State& state)
{
    ResultList& f = SharedResultList();
    QHeaderView* header = f.window.ListView1->horizontalHeader();
    const int column = static_cast<int>(state.range(0));
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    for (auto _ : state) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        Settle(f.window);
    }
    state.counters["rows"] = f.window.Items().Count();
}
BENCHMARK(BM_ResultListHeader)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_ResultListSelectAll(benchmark::State& state)
{
    ResultList& f = SharedResultList();
    for (auto _ : state) {
        QTest::keyClick(f.window.ListView1, Qt::Key_A, Qt::ControlModifier);
        Settle(f.window);
    }
}
BENCHMARK(BM_ResultListSelectAll)->Unit(benchmark::kMillisecond);

void BM_ResultListMove(benchmark::State& state)
{
    ResultList& f = SharedResultList();
    for (auto _ : state) {
        QTest::keyClick(f.window.ListView1, Qt::Key_End);
        Settle(f.window);
        QTest::keyClick(f.window.ListView1, Qt::Key_Home);
        Settle(f.window);
    }
}
BENCHMARK(BM_ResultListMove)->Unit(benchmark::kMillisecond);

void BM_ResultListCopy(benchmark::State& state)
{
    ResultList& f = SharedResultList();
    Answers answers;
    vcl::TPrompterScope scope(answers);
    for (auto _ : state)
        f.window.CopyToClipboard();
    state.counters["bytes"] = static_cast<double>(QApplication::clipboard()->text().size());
}
BENCHMARK(BM_ResultListCopy)->Unit(benchmark::kMillisecond);

void BM_ResultListClear(benchmark::State& state)
{
    ResultList& f = SharedResultList();
    for (auto _ : state) {
        state.PauseTiming();
        f.Fill();
        state.ResumeTiming();
        f.window.ClearItems();
        Settle(f.window);
    }
    f.Fill();
}
BENCHMARK(BM_ResultListClear)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace orrelin::bench

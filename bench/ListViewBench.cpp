// The base list with 100,000 owner-data rows on the offscreen platform: filling it (setting the
// count and painting), sorting by a header column (the owner's sort and the view's refresh, with
// the selection saved and restored), and scrolling to the end.

#include "myVCL/ui/ListView.h"

#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using namespace win::literals;

constexpr int kRows = 100000;

// Builds the one application on the first call and returns at once on later calls, so each
// benchmark can build its own Page.
void EnsureApplication()
{
    // QApplication takes argc by reference and goes on using argv, so both must live as long as it
    // does.
    static int argc = 1;
    static char name[] = "bench_listview";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app;
    if (!app) {
        // The zero leaves a platform already set in the environment alone; offscreen is only the
        // default.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
    }
}

// The owner's model: titles and sizes of notes, shown through an index order that it sorts.
struct Owner {
    Owner()
    {
        // A fixed seed gives every run the same rows. Titles may repeat, since their numbers are
        // drawn, not counted.
        std::mt19937 random(11);
        std::uniform_int_distribution<int> size(0, 1 << 20);
        const std::string title = "議事録と予定 "_sj;
        for (int i = 0; i < kRows; ++i) {
            titles.push_back(title + std::to_string(random() % kRows));
            sizes.push_back(size(random));
        }
        order.resize(kRows);
        std::iota(order.begin(), order.end(), 0);
    }

    // The sign of `column` is the direction and its size the column counted from 1: -2 is size
    // descending. Zero restores the model's own order. Starting again from 0, 1, 2... keeps each
    // result independent of the sort before.
    void Sort(int column)
    {
        std::iota(order.begin(), order.end(), 0);
        if (column == 0)
            return;
        const bool bySize = std::abs(column) == 2;
        const bool ascending = column > 0;
        // Only the indexes move; titles and sizes stay put. Descending swaps the comparison
        // instead of reversing the result, so rows with equal keys keep their model order both
        // ways. Titles compare as bytes, so one ending in 10 comes before one ending in 9.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if (bySize)
                return ascending ? sizes[a] < sizes[b] : sizes[a] > sizes[b];
            return ascending ? titles[a] < titles[b] : titles[a] > titles[b];
        });
    }

    std::vector<std::string> titles;
    std::vector<int> sizes;
    std::vector<int> order;
};

// Made first, so that the application exists before any widget.
struct Application {
    Application() { EnsureApplication(); }
};

struct Page : Application {
    Page()
    {
        host.resize(600, 800);
        list = new T_ListView(&host);
        list->setGeometry(0, 0, 600, 800);
        // The view asks by its own row position, which `order` turns into a model row. A sort
        // therefore needs no change to the rows' data, only a fresh fetch.
        list->OnData = [this](vcl::TListView*, vcl::TListItem& item) {
            const int row = owner.order[static_cast<size_t>(item.Index)];
            item.Caption = owner.titles[static_cast<size_t>(row)];
            item.SubItems.push_back(std::to_string(owner.sizes[static_cast<size_t>(row)]));
        };
        list->OnSort = [this](T_ListView* sender) { owner.Sort(sender->SortColumn()); };
        list->SetViewStyle(vcl::TViewStyle::vsReport);
        T_ColumnItemList columns;
        columns.AddColumn("タイトル"_sj, 300, false, true, 0);
        columns.AddColumn("サイズ"_sj, 100, false, true, 1);
        list->SetColumnText(columns.GetText());
        host.show();
        Settle();
    }

    // Paints at once and then drains the queued events, so that the work a change sets off falls
    // inside the round that caused it.
    void Settle()
    {
        list->repaint();
        QApplication::processEvents();
    }

    Owner owner;  // outlives the page, which fetches while it goes
    QWidget host;
    // A child of `host`, which deletes it.
    T_ListView* list;
};

void BM_Fill100000(benchmark::State& state)
{
    Page page;
    for (auto _ : state) {
        // Emptied first, so each round goes from 0 to 100,000 rows instead of setting a count the
        // list already has.
        page.list->SetItemCount(0);
        page.list->SetItemCount(kRows);
        page.Settle();
    }
    state.counters["rows"] = page.list->ItemCount();
}
BENCHMARK(BM_Fill100000)->Unit(benchmark::kMillisecond);

void BM_SortByColumn(benchmark::State& state)
{
    Page page;
    page.list->SetItemCount(kRows);
    // A row in the middle is selected, so every sort has a selection to carry over.
    page.list->SelectItem(kRows / 2);
    page.Settle();
    int column = 1;
    for (auto _ : state) {
        // Title ascending, descending, size ascending, descending: each a whole sort.
        page.list->SetSortColumn(column);
        page.Settle();
        // Runs 1, -1, 2, -2 and back to 1, so no round asks for the column and direction already
        // set.
        column = column == 1 ? -1 : column == -1 ? 2 : column == 2 ? -2 : 1;
    }
}
BENCHMARK(BM_SortByColumn)->Unit(benchmark::kMillisecond);

void BM_ScrollToTheEnd(benchmark::State& state)
{
    Page page;
    page.list->SetItemCount(kRows);
    page.Settle();
    QScrollBar* bar = page.list->verticalScrollBar();
    for (auto _ : state) {
        page.list->MakeVisible(kRows - 1, false);
        page.Settle();
        // Back to the top, so the next round has the whole way to go again. Each round thus
        // measures two jumps and two paints.
        bar->setValue(0);
        page.Settle();
    }
}
BENCHMARK(BM_ScrollToTheEnd)->Unit(benchmark::kMillisecond);

void BM_PageDownThroughTheList(benchmark::State& state)
{
    Page page;
    page.list->SetItemCount(kRows);
    page.Settle();
    QScrollBar* bar = page.list->verticalScrollBar();
    for (auto _ : state) {
        // The step is held to the maximum, and reaching it wraps to the top before the paint. With
        // a page of 40 and a maximum of 100 the values settled on are 40, 80, 0.
        bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
        if (bar->value() == bar->maximum())
            bar->setValue(0);
        page.Settle();
    }
}
BENCHMARK(BM_PageDownThroughTheList)->Unit(benchmark::kMicrosecond);

} // namespace

// Find and replace over the large synthetic notebook (10,000 nodes, about 50 MB):
//   FindAllToList     every hit of a frequent word collected as the result list collects it
//   FindNextToLast    one find next from the first node to the only hit, in the last node
//   ReplaceAllInTree  a replace-all of a frequent word under the root, on a shown page: the first
//                     node shown and asked about, then "do not ask again", so the rest is
//                     replaced in the stored bodies
// Run with QT_QPA_PLATFORM=offscreen (the replace needs a page).

#include "NotebookGenerator.h"

#include "automation/FindItems.h"
#include "automation/FindReplaceText.h"
#include "dialogs/Search.h"
#include "pages/FindReplace.h"
#include "pages/NoteControl.h"
#include "pages/Page.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/PageControl.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/QtScreen.h"
#include "platform/win/Codepage932.h"
#include "storage/Files.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace orrelin::bench {
namespace {

using namespace win::literals;
using enum TFindOption;

const std::string kFrequent = "議事録"_sj;  // a frequent word of the generated text
const std::string kOnlyLast = "ただ一度だけの言葉"_sj;

struct Notebook {
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    T_TreeNode* root = nullptr;
    T_TreeNode* last = nullptr;

    explicit Notebook(const std::string& workFolder)
    {
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "ルート"_sj));
        GenerateNotebook(root, kLargeNotebook, workFolder);
        for (vcl::TTreeNode* n = root; n; n = n->GetNext())
            last = static_cast<T_TreeNode*>(n);
        last->DocType = T_TreeNode::kDocTxt;
        last->Body = "end " + kOnlyLast + "\r\n";
    }
};

std::string WorkFolder()
{
    static T_WorkFolder folder;
    return folder.Path();
}

Notebook& Shared()
{
    static Notebook notebook(WorkFolder());
    return notebook;
}

void BM_FindAllToList(benchmark::State& state)
{
    Notebook& book = Shared();
    T_FindItemList items;
    for (auto _ : state) {
        ListAllHits(book.root, kFrequent, {eFIND_TREE, eFIND_LIST}, {}, items);
        benchmark::DoNotOptimize(items.Count());
    }
    state.counters["hits"] = items.Count();
}
BENCHMARK(BM_FindAllToList)->Unit(benchmark::kMillisecond);

void BM_FindNextToLast(benchmark::State& state)
{
    Notebook& book = Shared();
    R_TreeHit hit;
    for (auto _ : state) {
        const TWalkResult result = FindNodeInTree(book.root, 1, nullptr, kOnlyLast, {eFIND_TREE}, {}, hit);
        if (result != TWalkResult::Found || hit.Node != book.last)
            state.SkipWithError("the last node's word was not found");
    }
}
BENCHMARK(BM_FindNextToLast)->Unit(benchmark::kMillisecond);

// Answers the replace dialog with the under-the-node button and the per-node question with Yes
// and "do not ask again".
class Answers : public vcl::TPrompter {
public:
    int MessageBox(const std::string&, const std::string&, unsigned) override { return vcl::mrYes; }
    int MessageDlg(const std::string&, vcl::TMsgDlgType, vcl::TMsgDlgButtons, vcl::TDlgPlacement*) override
    {
        return vcl::mrYes;
    }
    int RunModal(vcl::TModalDialog& dialog) override
    {
        dialog.Prepare();
        if (auto* replace = dynamic_cast<TfrmReplace*>(&dialog)) {
            replace->SetText(0, kFrequent);
            replace->SetText(1, "議事メモ"_sj);
            replace->btnRecurse->click();
            return replace->result();
        }
        if (auto* confirm = dynamic_cast<TfrmMsgDlgReplace*>(&dialog)) {
            confirm->chkYesToAll->setChecked(true);
            confirm->btnYes->click();
            return confirm->result();
        }
        return vcl::mrCancel;
    }
};

void BM_ReplaceAllInTree(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench_find";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    // Windows are placed on the screen the program installs at start.
    static vcl::TQtScreen screen;
    static vcl::TScreenScope screenScope(screen);
    Answers answers;
    vcl::TPrompterScope scope(answers);
    int replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        T_IniFile settings{nullptr, ""};
        settings.Load();
        vcl::TPageControl tabs;
        auto* sheet = new vcl::TTabSheet;
        sheet->SetPageControl(&tabs);
        auto* page = new TfraPage(settings, sheet);
        (new QVBoxLayout(sheet))->addWidget(page);
        page->SetTempFolder(WorkFolder());
        tabs.resize(1000, 700);
        tabs.show();
        page->Clear();
        auto* root = T_TreeViewEx::AsNode(page->Tree()->Items().GetFirstNode());
        GenerateNotebook(root, kLargeNotebook, WorkFolder());
        page->Tree()->SelectNode(root);
        QApplication::processEvents();
        T_FindReplace engine(settings);
        std::string end;
        engine.OnStatusEnd = [&](const std::string& text) { end = text; };
        engine.Escape = [] { return false; };
        state.ResumeTiming();
        engine.ShowReplaceDialog(*page);
        state.PauseTiming();
        replaced = std::atoi(end.c_str());
        delete page;
        state.ResumeTiming();
    }
    state.counters["replaced"] = replaced;
}
BENCHMARK(BM_ReplaceAllInTree)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace orrelin::bench

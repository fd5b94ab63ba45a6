// One large node on a page (TfraPage) on the offscreen platform, shown in its node tab:
//   ReplaceAllInNode   the replace dialog answered with ノード内全て置換 ("line" by "XLINEX"), one
//                      hit on every line, up to the end of the replace ("n 個を置換しました。");
//                      plain nodes of 15 MB (189,873 hits), 1.7 MB (111,111 hits) and 147 KB
//                      (11,111 hits), and rich nodes of 1.7 MB and 147 KB
//   TypeInLargeNode    one key typed into the 15 MB plain node, at its start or at its end, with
//                      the notices and the paint it brings
// Run with QT_QPA_PLATFORM=offscreen.

#include "dialogs/Search.h"
#include "editors/TextEditor.h"
#include "pages/FindReplace.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "platform/richedit/RichEditCore.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/PageControl.h"
#include "platform/vcl/ui/QtScreen.h"
#include "platform/win/Codepage932.h"
#include "storage/Files.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace orrelin::bench {
namespace {

using namespace win::literals;

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "bench_replace";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit its destructor would run after Qt's own static objects are gone.
    static QApplication* app = nullptr;
    if (!app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = new QApplication(argc, argv);
        static vcl::TQtScreen screen;
        static vcl::TScreenScope screenScope(screen);
    }
}

// `lines` lines of about `bytes` bytes each, line break included: "line N ", Japanese text up to
// the length, CR LF. "line" stands once on each line.
std::string Lines(int lines, size_t bytes)
{
    const std::string kana = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも"_sj;
    std::string text;
    text.reserve(static_cast<size_t>(lines) * bytes);
    for (int i = 0; i < lines; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        for (size_t k = 0; line.size() + 2 + 2 <= bytes; k = (k + 2) % kana.size())
            line.append(kana, k, 2);
        if (line.size() + 2 < bytes)
            line.append(bytes - 2 - line.size(), '.');
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string RichBody(const std::string& text)
{
    richedit::TRichEditCore core;
    core.SetText(text);
    return core.StreamOut(richedit::SF_RTF);
}

// Answers the replace dialog with ノード内全て置換 and every question with Yes.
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
            replace->cmbFindStr->lineEdit()->setText("line");
            replace->cmbReplaceStr->lineEdit()->setText("XLINEX");
            replace->boxes.chkCase->setChecked(true);
            replace->chkConfirm->setChecked(false);
            replace->btnAll->click();
            return replace->result();
        }
        return vcl::mrCancel;
    }
};

// A page showing one node of `body` in its node tab.
struct PageWindow {
    PageWindow(uint8_t docType, std::string body)
    {
        settings.Load();
        sheet = new vcl::TTabSheet;
        sheet->SetPageControl(&tabs);
        page = new TfraPage(settings, sheet);
        (new QVBoxLayout(sheet))->addWidget(page);
        page->SetTempFolder(work.Path());
        tabs.resize(1000, 700);
        tabs.show();
        page->Clear();
        auto* root = T_TreeViewEx::AsNode(page->Tree()->Items().GetFirstNode());
        node = T_TreeViewEx::AsNode(page->Tree()->Items().AddChild(root, "large"));
        node->DocType = docType;
        node->Body = std::move(body);
        page->Tree()->SelectNode(node);
        Settle();
    }
    ~PageWindow() { delete page; }
    static void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }
    T_NoteSheet& Sheet() { return *page->Notes()->GetActiveSheet(); }

    struct Application {
        Application() { EnsureApplication(); }
    } application;  // before any widget
    T_WorkFolder work;
    T_IniFile settings{nullptr, ""};
    vcl::TPageControl tabs;
    vcl::TTabSheet* sheet = nullptr;
    TfraPage* page = nullptr;
    T_TreeNode* node = nullptr;
};

void BM_ReplaceAllInNode(benchmark::State& state, uint8_t docType, int lines, size_t bytes)
{
    const std::string text = Lines(lines, bytes);
    const std::string body = docType == T_TreeNode::kDocRtf ? RichBody(text) : text;
    PageWindow w(docType, body);
    Answers answers;
    vcl::TPrompterScope scope(answers);
    T_FindReplace engine(w.settings);
    std::string end;
    engine.OnStatusEnd = [&](const std::string& status) { end = status; };
    engine.Escape = [] { return false; };
    int replaced = 0;
    for (auto _ : state) {
        engine.ShowReplaceDialog(*w.page);
        state.PauseTiming();
        replaced = std::atoi(end.c_str());
        if (replaced != lines)
            state.SkipWithError(("replaced " + std::to_string(replaced)).c_str());
        w.node->Body = body;
        w.Sheet().ReloadText();
        w.Settle();
        state.ResumeTiming();
    }
    state.counters["replaced"] = replaced;
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK_CAPTURE(BM_ReplaceAllInNode, plain_15MB, T_TreeNode::kDocTxt, 189873, 79)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_ReplaceAllInNode, plain_1_7MB, T_TreeNode::kDocTxt, 111111, 15)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ReplaceAllInNode, plain_147KB, T_TreeNode::kDocTxt, 11111, 13)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ReplaceAllInNode, rich_1_7MB, T_TreeNode::kDocRtf, 111111, 15)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_ReplaceAllInNode, rich_147KB, T_TreeNode::kDocRtf, 11111, 13)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_TypeInLargeNode(benchmark::State& state, bool atEnd)
{
    PageWindow w(T_TreeNode::kDocTxt, Lines(189873, 79));
    T_TextEditor& editor = *w.Sheet().GetEditor();
    QWidget& control = editor.Control();
    control.setFocus();
    editor.SetSelection(atEnd ? editor.TextLength() : 0, 0);
    w.Settle();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(&control, &press);
        QApplication::sendEvent(&control, &release);
        w.Settle();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(&control))
            area->viewport()->repaint();
    }
    state.counters["MB"] = static_cast<double>(editor.TextLength()) / 1e6;
}
BENCHMARK_CAPTURE(BM_TypeInLargeNode, start, false)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_TypeInLargeNode, end, true)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
} // namespace orrelin::bench

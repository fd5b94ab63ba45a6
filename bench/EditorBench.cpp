// The plain-text editor with a 10 MB Japanese text file: opening it (read, detect, decode, hand
// to the engine, lay out the rows; bare and in the notebook's colouring editor), typing in it and
// scrolling to its end, each including the paint that shows the result.
#include "editors/EditorEx.h"
#include "editors/EditorExFile.h"
#include "platform/teditor/Editor.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

namespace {

using namespace win::literals;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_editor";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

// About 10 MB of Shift_JIS prose in lines of 20 to 200 characters, CR LF.
const std::string& JapaneseFile()
{
    static const std::string path = [] {
        const std::string pieces[] = {
            "吾輩は猫である。名前はまだ無い。"_sj, "どこで生れたかとんと見当がつかぬ。"_sj,
            "親譲りの無鉄砲で小供の時から損ばかりしている。"_sj, "漢字とかなの混じった文章、「カタカナ」も少し。"_sj,
            "ASCII words in between, 12345. "_sj, "全角　空白と\tタブ。"_sj,
        };
        std::mt19937 rng(7);
        std::string text;
        while (text.size() < 10u << 20) {
            const int parts = 1 + static_cast<int>(rng() % 8);
            for (int i = 0; i < parts; ++i)
                text += pieces[rng() % std::size(pieces)];
            text += "\r\n";
        }
        const std::string file = (std::filesystem::temp_directory_path() / "orrelin-bench-editor.txt").string();
        win::WriteFileAtomic(file, text);
        return file;
    }();
    return path;
}

template <typename Editor = ted::TEditor>
std::unique_ptr<Editor> NewEditor()
{
    App();
    auto editor = std::make_unique<Editor>();
    editor->resize(1000, 700);
    editor->show();
    QApplication::processEvents();
    return editor;
}

void BM_OpenJapaneseFile(benchmark::State& state)
{
    const std::string& file = JapaneseFile();
    auto editor = NewEditor();
    for (auto _ : state) {
        orrelin::T_TextFile textFile;
        orrelin::LoadFromFile(*editor, textFile, file, orrelin::kFileCodeDetect);
        editor->viewport()->repaint();
        benchmark::DoNotOptimize(editor->RowCount());
    }
    state.counters["rows"] = editor->RowCount();
    state.counters["MB"] = static_cast<double>(editor->TextLength()) / (1 << 20);
}
BENCHMARK(BM_OpenJapaneseFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same in the notebook's editor, which colours plain text by its view (numbers among
// others) and so wraps rows where a colour starts or ends as well.
void BM_OpenJapaneseFileColoured(benchmark::State& state)
{
    const std::string& file = JapaneseFile();
    auto editor = NewEditor<orrelin::T_EditorEx>();
    for (auto _ : state) {
        editor->LoadFromFile(file, orrelin::kFileCodeDetect);
        editor->viewport()->repaint();
        benchmark::DoNotOptimize(editor->RowCount());
    }
    state.counters["rows"] = editor->RowCount();
}
BENCHMARK(BM_OpenJapaneseFileColoured)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ScrollToEnd(benchmark::State& state)
{
    const std::string& file = JapaneseFile();
    auto editor = NewEditor();
    orrelin::T_TextFile textFile;
    orrelin::LoadFromFile(*editor, textFile, file, orrelin::kFileCodeDetect);
    editor->viewport()->repaint();
    for (auto _ : state) {
        state.PauseTiming();
        editor->SetTopRow(0);
        editor->viewport()->repaint();
        state.ResumeTiming();
        editor->SetTopRow(editor->RowCount() - editor->VisibleRows() + 1);
        editor->SetSelStart(editor->TextLength());
        editor->viewport()->repaint();
        benchmark::DoNotOptimize(editor->TopRow());
    }
    state.counters["top"] = editor->TopRow();
}
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(5);

// Typing one character at the end of the large text: the row map and styles follow the change.
void BM_TypeInLargeText(benchmark::State& state)
{
    auto editor = NewEditor();
    orrelin::T_TextFile textFile;
    orrelin::LoadFromFile(*editor, textFile, JapaneseFile(), orrelin::kFileCodeDetect);
    editor->SetSelStart(editor->TextLength() / 2);
    for (auto _ : state) {
        editor->SetSelText("字"_sj);
        benchmark::DoNotOptimize(editor->RowCount());
    }
}
BENCHMARK(BM_TypeInLargeText)->Unit(benchmark::kMicrosecond);

} // namespace

// Colouring 10,000 lines of C++ by the C++ scheme: the row states of every line and the tokens of
// every line, headless (goal: under 200 ms), and the same text coloured through the plain-text
// editor component (scrolled from the top to the end and painted).

#include "editors/fountains/CppFountain.h"
#include "editors/fountains/FountainFactory.h"
#include "platform/teditor/Editor.h"
#include "platform/win/Codepage932.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace orrelin;
using namespace win::literals;

constexpr int kLines = 10000;

// C++ as it is written: functions with comments (Japanese among them), strings, numbers,
// preprocessor lines and block comments over several lines.
const std::vector<std::string>& CppLines()
{
    // Built on the first call and kept for the whole run; LineRows and both benchmarks refer to
    // this one copy.
    static const std::vector<std::string> lines = [] {
        const std::vector<std::string> function = {
            "// 設定ファイルを読み込んで、ノードの一覧を作る。"_sj,
            "static int LoadNodes(const std::string& fileName, std::vector<Node>& nodes)",
            "{",
            "    /* 古い形式のファイルは",
            "       先頭に 0x1A がある */",
            "    if (fileName.empty())",
            "        return -1;  // 名前がない"_sj,
            "    std::ifstream in(fileName, std::ios::binary);",
            "    char buffer[4096] = {'\\0'};",
            "    const double ratio = 1.5e-3 * static_cast<double>(nodes.size()) + 0.25f;",
            "    while (in.read(buffer, sizeof buffer)) {",
            "        nodes.push_back(Node{\"ノード\", 0xFF00FFu, 42ul});"_sj,
            "        printf(\"%s: %d\\n\", \"読み込み\", static_cast<int>(nodes.size()));"_sj,
            "    }",
            "    return static_cast<int>(nodes.size() * ratio);",
            "}",
            "",
        };
        const std::vector<std::string> header = {
            "#include <vector>",
            "#include \"Node.h\"",
            "#define MAX_NODES 1024",
            "",
        };
        std::vector<std::string> out;
        while (out.size() < kLines) {
            // Tested only between whole functions. With 4 header and 17 function lines the size is
            // a multiple of 200 at 0, then at 3200 (4 + 188 * 17), 6400 and 9600, so the header
            // appears four times.
            if (out.size() % 200 == 0)
                out.insert(out.end(), header.begin(), header.end());
            out.insert(out.end(), function.begin(), function.end());
        }
        // The last function takes the size from 9995 to 10012; the cut leaves its first five
        // lines, so the text ends on the line that closes the block comment.
        out.resize(kLines);
        return out;
    }();
    return lines;
}

T_FountainData CppData()
{
    T_FountainData data = DefaultFountain(T_FountainKind::Cpp);
    // Replaces whatever word list the default scheme brings, so the benchmark's words are fixed
    // here.
    data.ReserveWordList = {"auto",   "bool",   "break",     "case",     "char",   "class",  "const",
                            "continue", "default", "delete", "do",       "double", "else",   "enum",
                            "extern", "false",  "float",     "for",      "if",     "inline", "int",
                            "long",   "namespace", "new",    "nullptr",  "private", "protected", "public",
                            "return", "short",  "signed",    "sizeof",   "static", "static_cast", "struct",
                            "switch", "template", "this",    "true",     "typedef", "typename", "union",
                            "unsigned", "using", "virtual",  "void",     "volatile", "while"};
    // No sample line contains [[, so this pair never opens in them.
    data.Brackets = {{"[[", "]]", {}}};
    return data;
}

// Presents a vector of lines as rows, one row per line without wrapping. It keeps a reference, so
// the vector must outlive it.
class LineRows : public TFountainRows {
public:
    explicit LineRows(const std::vector<std::string>& lines) : m_Lines(lines) {}
    int RowCount() const override { return static_cast<int>(m_Lines.size()); }
    // Returns a copy, so the cost of copying each line is part of the timing. `row` is not checked
    // and must lie between 0 and RowCount() - 1.
    std::string RowText(int row) const override { return m_Lines[static_cast<size_t>(row)]; }
    uint8_t RowAttribute(int) const override { return 0; }

private:
    const std::vector<std::string>& m_Lines;
};

void BM_ColourCppLines(benchmark::State& state)
{
    const std::vector<std::string>& lines = CppLines();
    LineRows rows(lines);
    auto fountain = CreateFountain(CppData());
    auto parser = fountain->CreateParser();
    size_t tokens = 0;
    for (auto _ : state) {
        // Starts empty in each iteration, so every pass works out all the row states from row 0
        // and none are carried over.
        std::vector<TRowAttributeData> states;
        // Has to come before the tokens: each line is tokenized with its entry in `states`. The
        // sample's block comment opens on one line and closes on the next, which the second line's
        // text alone does not show.
        UpdateRowStates(*parser, rows, states, 0);
        // Reset so that the counter gives the tokens of one pass, not the sum over the iterations.
        tokens = 0;
        for (size_t i = 0; i < lines.size(); ++i)
            tokens += TokenizeRow(*parser, lines[i], states[i]).size();
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["lines"] = static_cast<double>(lines.size());
    state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_ColourCppLines)->Unit(benchmark::kMillisecond);

QApplication& App()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does; hence
    // the statics.
    static int argc = 1;
    static char name[] = "bench_fountain";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = [] {
        // Must be set before the application is constructed, which is when Qt picks its platform.
        // The 0 leaves a value already in the environment alone.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

// A fresh colourer on the editor, then the view moved to the end and painted: every line's
// state and the visible lines' styles are computed.
void BM_ColourCppInEditor(benchmark::State& state)
{
    // Qt needs the application object before the first widget is made.
    App();
    auto editor = std::make_unique<ted::TEditor>();
    editor->resize(1000, 700);
    editor->show();
    std::string text;
    for (const std::string& line : CppLines())
        text += line + "\r\n";
    editor->SetText(text);
    // Lets the pending show and resize events run now, not inside the first timed paint.
    QApplication::processEvents();
    const T_FountainData data = CppData();
    for (auto _ : state) {
        state.PauseTiming();
        // Back to the top and painted off the clock, so each iteration scrolls the same distance.
        editor->SetTopRow(0);
        editor->viewport()->repaint();
        state.ResumeTiming();
        editor->SetColorizer(MakeFountainColorizer(data));
        // Rows count from 0. With 10001 rows and 40 visible this asks for top row 9962, which puts
        // the last row, 10000, in view with one row to spare.
        editor->SetTopRow(editor->RowCount() - editor->VisibleRows() + 1);
        editor->viewport()->repaint();
        // The text ends in CR LF, so three back from its length is the last visible character:
        // with length 100, CR is at 98, LF at 99 and the slash closing the comment at 97.
        benchmark::DoNotOptimize(editor->TokenAt(editor->TextLength() - 3));
    }
    state.counters["lines"] = editor->LineCount();
}
BENCHMARK(BM_ColourCppInEditor)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

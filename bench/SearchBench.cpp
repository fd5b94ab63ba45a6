// Searches over the text of the large synthetic notebook (about 50 MB of code page 932, Japanese
// and ASCII): every hit of a pattern. Grep/ is the plain search, forward and backward, with and
// without case, and whole words; Regex/ and Fuzzy/ run through FindInText, as find in a notebook
// does. bytes_per_second is the text scanned per second.
//
// The text and the patterns can be written out, so that bench/search-vs-grep measures GNU grep on
// the very same bytes:
//   bench_search --write-text FILE        the text
//   bench_search --write-patterns FOLDER  one file LABEL.pat per pattern, its bytes alone
// With ORRELIN_SEARCH_TEXT=FILE the benchmarks search that file instead of making the text.

#include "NotebookGenerator.h"

#include "automation/Find.h"
#include "automation/Grep.h"
#include "myVCL/Rtf2text.h"
#include "platform/win/Codepage932.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace orrelin::bench {
namespace {

constexpr size_t kTextBytes = 50'000'000;

// The notebook's titles and texts, one after the other, as find across a notebook meets them;
// rich bodies as their plain text. Topped up with more of the same generator up to 50 MB.
std::string NotebookText()
{
    T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
    auto* root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
    NotebookShape shape = kLargeNotebook;
    shape.attachmentEvery = 0;
    GenerateNotebook(root, shape, "");
    std::string text;
    text.reserve(kTextBytes);
    for (vcl::TTreeNode* item = nodes.GetFirstNode(); item; item = item->GetNext()) {
        const auto* node = static_cast<const T_TreeNode*>(item);
        text += node->Text();
        text += "\r\n";
        text += node->DocType == T_TreeNode::kDocRtf ? RtfToText(node->Body.Text()) : node->Body.Text();
        text += "\r\n";
    }
    if (text.size() < kTextBytes)
        text += JapaneseText(shape.seed + 1, kTextBytes - text.size());
    text.resize(kTextBytes);
    // Not in the middle of a double-byte character at the end.
    while (!text.empty() && win::CharLengthAt(text, text.size() - 1) == 1 && win::IsDBCSLeadByte(text.back()))
        text.pop_back();
    return text;
}

const std::string& Text()
{
    static const std::string text = [] {
        if (const char* file = std::getenv("ORRELIN_SEARCH_TEXT"); file && *file) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            return bytes.str();
        }
        return NotebookText();
    }();
    return text;
}

struct Pattern {
    const char* label;
    std::string bytes;
};

const std::vector<Pattern>& Patterns()
{
    using namespace win::literals;
    static const std::vector<Pattern> patterns = {
        {"notebook", "notebook"},            // a frequent ASCII word
        {"gijiroku", "議事録"_sj},           // a frequent Japanese word
        {"absent", "Orrelin search"},        // ASCII, nowhere in the text
        {"absent-ja", "検索されない言葉"_sj},  // Japanese, nowhere in the text
    };
    return patterns;
}

// Regular expressions: one with a literal part, one with classes and alternation.
const std::vector<Pattern>& RegexPatterns()
{
    using namespace win::literals;
    static const std::vector<Pattern> patterns = {
        {"literal", "foo[0-9]+bar"},
        {"classes", "[A-Z][a-z]+[0-9]|(会議|議事)録"_sj},
    };
    return patterns;
}

enum Mode { kCase, kNoCase, kBackward, kWord };

void BM_Grep(benchmark::State& state, Mode mode, const std::string& pattern)
{
    const std::string& text = Text();
    T_Grep grep;
    grep.SetPattern(pattern);
    grep.SetCaseSensitive(mode != kNoCase);
    grep.WholeWord = mode == kWord;
    const auto size = static_cast<T_Grep::Pos>(text.size());
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        if (mode == kBackward) {
            for (T_Grep::Pos from = size - 1; (from = grep.FindBackward(text, from)) >= 0; --from)
                ++hits;
        } else {
            for (T_Grep::Pos from = 0; (from = grep.FindForward(text, from, size)) >= 0; ++from)
                ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    state.counters["hits"] = static_cast<double>(hits);
}

// Every hit through the dispatch, each search going on after the last hit.
void BM_Find(benchmark::State& state, TFindOptions options, const std::string& pattern)
{
    const std::string& text = Text();
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        int64_t len = 0;
        for (int64_t at = -1; (at = FindInText(text, pattern, 1, options, at, len)) >= 0;)
            ++hits;
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["hits"] = static_cast<double>(hits);
}

// The fuzzy settings a user would switch on: widths of letters and digits, letter case, kana.
const R_Fuzzy& FuzzySettings()
{
    static const R_Fuzzy fuzzy = [] {
        R_Fuzzy f;
        using enum TFuzzyOption;
        f.Fuzzys = {eFUZZY_ZENHAN_ALPHA, eFUZZY_ZENHAN_NUM, eFUZZY_HIRAKANA, eFUZZY_NOCASE};
        return f;
    }();
    return fuzzy;
}

void RegisterAll()
{
    using enum TFindOption;
    SetFindFuzzySettings(&FuzzySettings());
    for (const Pattern& p : RegexPatterns()) {
        benchmark::RegisterBenchmark((std::string("Regex/case/") + p.label).c_str(), BM_Find,
                                     TFindOptions{eFIND_REXP, eFIND_CASE}, p.bytes)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("Regex/nocase/") + p.label).c_str(), BM_Find,
                                     TFindOptions{eFIND_REXP}, p.bytes)
            ->Unit(benchmark::kMillisecond);
    }
    for (const Pattern& p : Patterns())
        benchmark::RegisterBenchmark((std::string("Fuzzy/case/") + p.label).c_str(), BM_Find,
                                     TFindOptions{eFIND_FUZZY, eFIND_CASE}, p.bytes)
            ->Unit(benchmark::kMillisecond);
    const std::pair<Mode, const char*> modes[] = {
        {kCase, "case"}, {kNoCase, "nocase"}, {kBackward, "backward"}, {kWord, "word"}};
    for (const auto& [mode, modeName] : modes)
        for (const Pattern& p : Patterns())
            benchmark::RegisterBenchmark((std::string("Grep/") + modeName + "/" + p.label).c_str(), BM_Grep, mode,
                                         p.bytes)
                ->Unit(benchmark::kMillisecond);
}

int WriteFile(const std::string& name, const std::string& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "cannot write " << name << "\n";
        return 1;
    }
    return 0;
}

} // namespace
} // namespace orrelin::bench

int main(int argc, char** argv)
{
    using namespace orrelin::bench;
    if (argc == 3 && std::strcmp(argv[1], "--write-text") == 0)
        return WriteFile(argv[2], Text());
    if (argc == 3 && std::strcmp(argv[1], "--write-patterns") == 0) {
        for (const auto* list : {&Patterns(), &RegexPatterns()})
            for (const Pattern& p : *list)
                if (WriteFile(std::string(argv[2]) + "/" + p.label + ".pat", p.bytes) != 0)
                    return 1;
        return 0;
    }
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

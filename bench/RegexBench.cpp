// Regular-expression search over the synthetic notebook's text: every hit of a pattern found
// one after the other through about 32 MB, as a find-all or the grep tool walks a text, and the
// compilation of patterns of about 100 bytes.
#include "automation/AwkStr.h"
#include "NotebookGenerator.h"
#include "platform/win/Codepage932.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using orrelin::T_AwkStr;

const std::string& Text()
{
    static const std::string text = [] {
        std::string t = orrelin::bench::JapaneseText(7, 32 << 20);
        // The same bytes for a comparison with other search tools.
        if (const char* path = std::getenv("ORRELIN_REGEX_BENCH_TEXT")) {
            std::ofstream out(path, std::ios::binary);
            out.write(t.data(), static_cast<std::streamsize>(t.size()));
        }
        return t;
    }();
    return text;
}

// Finds every hit from the start, resuming after the first character of each; returns the count.
int64_t FindAll(T_AwkStr& awk, std::string_view text)
{
    int64_t hits = 0;
    std::size_t base = 0;
    while (base <= text.size()) {
        int start = 0, length = 0;
        if (awk.Match(text.substr(base), start, length) == 0)
            break;
        ++hits;
        const std::size_t at = base + static_cast<std::size_t>(start) - 1;
        base = at + std::max<std::size_t>(static_cast<std::size_t>(length), at < text.size() ? win::CharLengthAt(text, at) : 1);
    }
    return hits;
}

void BM_Search(benchmark::State& state, const std::string& pattern)
{
    T_AwkStr awk;
    awk.SetRegExp(pattern);
    const std::string& text = Text();
    int64_t hits = 0;
    for (auto _ : state)
        hits = FindAll(awk, text);
    state.counters["hits"] = static_cast<double>(hits);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

using namespace win::literals;

// A literal part that never occurs, one that occurs often, and one at the end of the pattern.
BENCHMARK_CAPTURE(BM_Search, literal_absent, std::string("foo[0-9]+bar"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, literal_frequent, std::string("TODO[0-9]*"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, japanese_literal, "議事録"_sj)->Unit(benchmark::kMillisecond);
// Classes and alternation.
BENCHMARK_CAPTURE(BM_Search, class_digits, std::string("[0-9]+"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, class_words, std::string("[A-Z][A-Za-z]+"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, alternation, std::string("notebook|example|TODO"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, japanese_alternation, "(会議|予定|資料)[^、。]*"_sj)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, rare_class, std::string("[QXZ][0-9]"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search, line_anchor, std::string("^TODO.*$"))->Unit(benchmark::kMillisecond);

void BM_Compile(benchmark::State& state, const std::string& pattern)
{
    for (auto _ : state) {
        T_AwkStr awk;
        awk.SetRegExp(pattern);
        benchmark::DoNotOptimize(awk.CurrentDFA().StateCount());
    }
}

BENCHMARK_CAPTURE(BM_Compile, literal_100, std::string(100, 'x'))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compile, mixed_100,
                  "(会議|予定|資料)[^、。]*[0-9]+(TODO|notebook)?\\x82a0.*[A-Za-z_]+(ab|cd|ef)*x+y?[^\\r\\n]$"_sj)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compile, classes_100,
                  std::string("[a-z][^a-z][0-9A-F][^0-9][a-zA-Z0-9_][^\\t ][.,;:][^abc][x-z][^x-z]"
                              "[a-z][^a-z][0-9A-F][^0-9][a-zA-Z0-9_][^\\t ][.,;:][^abc]"))
    ->Unit(benchmark::kMicrosecond);
std::string Nested(int depth)
{
    std::string s(static_cast<std::size_t>(depth), '(');
    s += 'a';
    for (int i = 0; i < depth; ++i)
        s += ")+";
    return s;
}

std::string Dots()
{
    std::string s(50, '.');
    s += "[^a]";
    s.append(46, '.');
    return s;
}

BENCHMARK_CAPTURE(BM_Compile, nested_100, Nested(33))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Compile, dots_100, Dots())->Unit(benchmark::kMicrosecond);

} // namespace

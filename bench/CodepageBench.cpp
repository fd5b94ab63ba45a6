/*
 * Times conversion between code page 932 text and UTF-8 or QString, in both directions, on one
 * sample of about 4 MB. The sample is made once and shared; the benchmarks that start from UTF-8
 * or QString decode it before their loop, so that step is not timed. All four give their rate in
 * code page 932 bytes, whatever form the input has, so the two directions can be compared.
 */
#include "platform/win/Codepage932.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A few MB of mixed text: Japanese prose with ASCII words, half-width kana and line ends.
std::string MixedSjis(size_t bytes)
{
    using namespace win::literals;
    const std::string pieces[] = {
        "吾輩は猫である。名前はまだ無い。"_sj, "どこで生れたかとんと見当がつかぬ。"_sj, "The quick brown fox ",
        "ｶﾀｶﾅ "_sj, "\r\n", "①②③ⅰⅱ"_sj, "漢字とかなの混じった文章、"_sj, "int main() { return 0; }\r\n",
    };
    // The fixed seed gives the same text on each run, so figures from different runs compare.
    std::mt19937 rng(42);
    std::string out;
    // Pieces go in whole, so no two-byte character is split, and the result may pass `bytes` by
    // less than one piece.
    while (out.size() < bytes)
        out += pieces[rng() % std::size(pieces)];
    return out;
}

const std::string& Sample()
{
    static const std::string s = MixedSjis(4 << 20);
    return s;
}

void BM_SjisToUtf8(benchmark::State& state)
{
    const std::string& in = Sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(win::SjisToUtf8(in));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_SjisToUtf8)->Unit(benchmark::kMillisecond);

void BM_Utf8ToSjis(benchmark::State& state)
{
    const std::string utf8 = win::SjisToUtf8(Sample());
    for (auto _ : state)
        benchmark::DoNotOptimize(win::Utf8ToSjis(utf8));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Sample().size()));
}
BENCHMARK(BM_Utf8ToSjis)->Unit(benchmark::kMillisecond);

void BM_SjisToQString(benchmark::State& state)
{
    const std::string& in = Sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(win::SjisToQString(in));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_SjisToQString)->Unit(benchmark::kMillisecond);

void BM_QStringToSjis(benchmark::State& state)
{
    const QString text = win::SjisToQString(Sample());
    for (auto _ : state)
        benchmark::DoNotOptimize(win::QStringToSjis(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Sample().size()));
}
BENCHMARK(BM_QStringToSjis)->Unit(benchmark::kMillisecond);

} // namespace

/*
 * Measures the throughput of detecting a text's encoding and of converting between Shift_JIS, EUC,
 * JIS, UTF-8 and wide characters. The inputs all derive from one generated text of about 4 MB,
 * which the first benchmark to need it builds and the others share. Inputs are prepared before the
 * timed loop, so only the call under test is measured. Rates count input bytes in the input's own
 * encoding.
 */
#include "myVCL/Jconv.h"
#include "platform/win/Codepage932.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <random>

namespace {

// A few MB of mixed Shift_JIS text: Japanese prose, ASCII, half-width kana and line ends.
std::string MixedSjis(size_t bytes)
{
    using namespace win::literals;
    const std::string pieces[] = {
        "吾輩は猫である。名前はまだ無い。"_sj,
        "どこで生れたかとんと見当がつかぬ。"_sj,
        "親譲りの無鉄砲で小供の時から損ばかりしている。"_sj,
        "The quick brown fox jumps over the lazy dog. ",
        "ﾃﾞｰﾀﾍﾞｰｽ ﾊﾟｿｺﾝ "_sj,
        "\r\n",
        "int main() { return 0; }\r\n",
        "漢字とかなの混じった文章、「カタカナ」も少し。"_sj,
    };
    // The fixed seed gives the same text on every run, which keeps results comparable. Whole
    // pieces are appended, so no two-byte character is cut and the result may exceed the requested
    // size by less than one piece.
    std::mt19937 rng(42);
    std::string out;
    while (out.size() < bytes)
        out += pieces[rng() % std::size(pieces)];
    return out;
}

const std::string& Sjis()
{
    static const std::string s = MixedSjis(4 << 20);
    return s;
}

void Report(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_DetectCodeSjis(benchmark::State& state)
{
    const std::string& in = Sjis();
    for (auto _ : state)
        benchmark::DoNotOptimize(orrelin::DetectCode(in.c_str(), INT_MAX));
    // The rate counts the whole text, however much of it the detection reads.
    Report(state, in.size());
}
BENCHMARK(BM_DetectCodeSjis)->Unit(benchmark::kMicrosecond);

// UTF-8 is the case that examines the whole text.
void BM_DetectCodeUtf8(benchmark::State& state)
{
    // Kana and kanji grow from two bytes to three in UTF-8, and half-width kana from one to three,
    // so this input is larger than the Shift_JIS text.
    const std::string in = win::SjisToUtf8(Sjis());
    for (auto _ : state)
        benchmark::DoNotOptimize(orrelin::DetectCode(in.c_str(), INT_MAX));
    Report(state, in.size());
}
BENCHMARK(BM_DetectCodeUtf8)->Unit(benchmark::kMillisecond);

void BM_SjisToEuc(benchmark::State& state)
{
    const std::string& in = Sjis();
    for (auto _ : state)
        benchmark::DoNotOptimize(orrelin::SjisToEuc(in, true));
    Report(state, in.size());
}
BENCHMARK(BM_SjisToEuc)->Unit(benchmark::kMillisecond);

void BM_EucToSjis(benchmark::State& state)
{
    // The preparatory conversion stays outside the loop, so its cost does not enter the figure.
    const std::string in = orrelin::SjisToEuc(Sjis(), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(orrelin::EucToSjis(in, true));
    Report(state, in.size());
}
BENCHMARK(BM_EucToSjis)->Unit(benchmark::kMillisecond);

void BM_SjisToJis(benchmark::State& state)
{
    const std::string& in = Sjis();
    for (auto _ : state)
        benchmark::DoNotOptimize(orrelin::SjisToJis(in));
    Report(state, in.size());
}
BENCHMARK(BM_SjisToJis)->Unit(benchmark::kMillisecond);

void BM_JisToSjis(benchmark::State& state)
{
    const std::string in = orrelin::SjisToJis(Sjis());
    for (auto _ : state)
        benchmark::DoNotOptimize(orrelin::JisToSjis(in));
    Report(state, in.size());
}
BENCHMARK(BM_JisToSjis)->Unit(benchmark::kMillisecond);

void BM_Utf8ToWide(benchmark::State& state)
{
    const std::string in = win::SjisToUtf8(Sjis());
    for (auto _ : state)
        benchmark::DoNotOptimize(orrelin::Utf8ToWide(in));
    Report(state, in.size());
}
BENCHMARK(BM_Utf8ToWide)->Unit(benchmark::kMillisecond);

} // namespace

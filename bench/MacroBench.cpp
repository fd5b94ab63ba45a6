// The macro interpreter on the loops scripts are made of: every turn re-reads its body from
// text, so the cost is per token of the body and per host call.
#include "macro/PPA.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace orrelin;

class QuietSystem : public TPPASystem {
public:
    void ProcessMessages(bool) override {}
};

void RunScript(benchmark::State& state, const std::string& script, int64_t turns)
{
    QuietSystem quiet;
    TPoorPascal ppa;
    ppa.SetSystem(&quiet);
    ppa.AddIntObject("NodeCount", true, turns, 0);
    ppa.DeclarePrototype().Add("function GetNodeTitle(Index: Integer): String;");
    int64_t calls = 0;
    ppa.StrFuncParam = [&](const std::string&, int, const TArgumentList& args, int&, std::string& result) {
        ++calls;
        result = "title " + std::to_string(args[0].second.IntValue);
    };
    ppa.Source().SetText(script);
    for (auto _ : state)
        ppa.Execute();
    state.SetItemsProcessed(state.iterations() * turns);
    benchmark::DoNotOptimize(calls);
}

// Arithmetic and a condition in a counting loop.
void BM_CountingLoop(benchmark::State& state)
{
    RunScript(state,
              "VAR i, n: Integer;\nBEGIN\n  FOR i := 1 TO NodeCount DO BEGIN\n"
              "    IF i mod 3 = 0 THEN n := n + i * 2 ELSE n := n - 1;\n  END;\nEND.",
              state.range(0));
}
BENCHMARK(BM_CountingLoop)->Arg(100000);

// The typical script: a host function per node, string work on its result.
void BM_NodeLoop(benchmark::State& state)
{
    RunScript(state,
              "VAR i, hits: Integer; t: String;\nBEGIN\n  FOR i := 0 TO NodeCount - 1 DO BEGIN\n"
              "    t := GetNodeTitle(i);\n    IF Pos('7', Copy(t, 7, Length(t))) > 0 THEN hits := hits + 1;\n"
              "  END;\nEND.",
              state.range(0));
}
BENCHMARK(BM_NodeLoop)->Arg(100000);

} // namespace

// History propagation through a chain of tools and through a square grid of tools in which
// every tool reads its upper and its left neighbour's result; reported as time per tool told.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "scene/history/kglHistory.h"
#include "scene/kglLeaf.h"
#include "scene/history/kglModelingTool.h"

namespace {

// Counts what it is told and passes its change on, as a tool that rebuilt its result does.
class CountingTool final : public kglMTAction {
public:
    CountingTool(std::vector<kglNode*> in, kglLeaf* result) : inputs(std::move(in))
    {
        inputNodes = inputs.data();
        inputCount = uint32_t(inputs.size());
        for (kglNode* node : inputs)
            static_cast<kglLeaf*>(node)->consumers.Append(this);
        resultLeaf = result;
        result->producer = this;
    }
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override
    {
        if (message == MT_MSG_CHANGED || message == MT_MSG_CHANGING) {
            told++;
            NotifyChanged(resultLeaf, message);
            return 1;
        }
        return DefaultProc(message, a, b);
    }
    void Release() override {}

    static int64_t told;

private:
    std::vector<kglNode*> inputs;
};

int64_t CountingTool::told = 0;

struct History {
    // The leaves go first: each tells the tools still using it before it is deleted.
    std::vector<std::unique_ptr<CountingTool>> tools;
    std::vector<std::unique_ptr<kglLeaf>> leaves;

    kglLeaf* NewLeaf()
    {
        leaves.push_back(std::make_unique<kglLeaf>());
        return leaves.back().get();
    }
    kglLeaf* NewTool(std::vector<kglNode*> inputs)
    {
        kglLeaf* result = NewLeaf();
        tools.push_back(std::make_unique<CountingTool>(std::move(inputs), result));
        return result;
    }
};

void Propagate(benchmark::State& state, History& history, int64_t tools)
{
    CountingTool::told = 0;
    for (auto _ : state)
        kglPropagateUpdate(history.leaves.front().get(), MT_MSG_CHANGED);
    if (CountingTool::told != tools * int64_t(state.iterations()))
        state.SkipWithError("not every tool was told once");
    state.counters["per_tool"] = benchmark::Counter(double(tools), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Chain(benchmark::State& state)
{
    History history;
    kglNode* last = history.NewLeaf();
    for (int64_t i = 0; i < state.range(0); i++)
        last = history.NewTool({last});
    Propagate(state, history, state.range(0));
}

void Grid(benchmark::State& state)
{
    const int64_t n = state.range(0);
    History history;
    kglLeaf* source = history.NewLeaf();
    std::vector<kglLeaf*> results(size_t(n * n));
    for (int64_t i = 0; i < n; i++)
        for (int64_t j = 0; j < n; j++) {
            kglLeaf* up = i ? results[size_t((i - 1) * n + j)] : source;
            kglLeaf* left = j ? results[size_t(i * n + j - 1)] : source;
            results[size_t(i * n + j)] = up == left ? history.NewTool({up}) : history.NewTool({up, left});
        }
    Propagate(state, history, n * n);
}

} // namespace

BENCHMARK(Chain)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Grid)->Arg(100)->Unit(benchmark::kMillisecond);

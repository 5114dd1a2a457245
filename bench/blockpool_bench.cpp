// The block pools against the global heap, for the small records the script compiler
// makes and frees in great numbers. Compare the pairs' times: Pool/N against Heap/N.
#include <benchmark/benchmark.h>

#include <vector>

#include "lib/blockpool.h"

namespace {

void Pool(benchmark::State& state) {
    BlockPool pool(24, 4096);
    std::vector<void*> blocks(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (void*& b : blocks) b = pool.Alloc(24);
        for (void* b : blocks) pool.Free(b);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Heap(benchmark::State& state) {
    std::vector<void*> blocks(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (void*& b : blocks) b = ::operator new(24);
        for (void* b : blocks) ::operator delete(b);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(Pool)->Arg(1000)->Arg(10000);
BENCHMARK(Heap)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();

// The model's JSON document: writing and reading a sewn grid of quads with
// every vertex, edge and face registered, each in one pass without a tree.
// Beside the rate, each run reports the peak heap bytes that one write or
// read holds above what was live before it, per dart of the model.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "fixtures/model_grids.h"
#include "model/model.h"
#include "model/model_json.h"

namespace {

std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void note_allocation(void* block) {
    const std::size_t live = live_bytes += malloc_usable_size(block);
    std::size_t peak = peak_bytes.load();
    while (live > peak && !peak_bytes.compare_exchange_weak(peak, live)) {
    }
}

}  // namespace

// Every allocation of this program is counted.
void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    note_allocation(block);
    return block;
}
// The replaced operator new takes its blocks from malloc, so free is the
// matching release; the compiler cannot see that pairing here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
    if (block == nullptr) return;
    live_bytes -= malloc_usable_size(block);
    std::free(block);
}
#pragma GCC diagnostic pop
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

using vorel::bench::registered_grid;
using vorel::model::Model;

// Runs `operation` once and gives the peak of live heap bytes above the
// bytes live before it.
template <class Operation>
std::size_t peak_bytes_of(Operation&& operation) {
    const std::size_t before = live_bytes.load();
    peak_bytes = before;
    operation();
    return peak_bytes.load() - before;
}

void report(benchmark::State& state, const Model& model, std::size_t text_bytes, std::size_t peak) {
    const auto darts = static_cast<double>(model.topology().dart_count());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text_bytes));
    state.counters["darts"] = darts;
    state.counters["peak_bytes_per_dart"] = static_cast<double>(peak) / darts;
}

void BM_ModelSerialize(benchmark::State& state) {
    const Model model = registered_grid(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    const std::size_t peak = peak_bytes_of([&] { bytes = vorel::model::serialize_model(model)->size(); });
    for (auto _ : state) {
        const auto text = vorel::model::serialize_model(model);
        benchmark::DoNotOptimize(text);
    }
    report(state, model, bytes, peak);
}
// 112 x 112 quads hold 100,352 darts.
BENCHMARK(BM_ModelSerialize)->Arg(8)->Arg(64)->Arg(112)->Unit(benchmark::kMillisecond);

void BM_ModelDeserialize(benchmark::State& state) {
    const Model model = registered_grid(static_cast<std::size_t>(state.range(0)));
    const std::string text = vorel::model::serialize_model(model).value();
    const std::size_t peak = peak_bytes_of([&] { benchmark::DoNotOptimize(vorel::model::deserialize_model(text)); });
    for (auto _ : state) {
        auto read = vorel::model::deserialize_model(text);
        benchmark::DoNotOptimize(read);
    }
    report(state, model, text.size(), peak);
}
BENCHMARK(BM_ModelDeserialize)->Arg(8)->Arg(64)->Arg(112)->Unit(benchmark::kMillisecond);

}  // namespace

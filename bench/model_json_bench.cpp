// The model's JSON document: writing and reading a sewn grid of quads with
// every vertex, edge and face registered, each in one pass without a tree.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/plane.h"
#include "model/model.h"
#include "model_grids.h"
#include "model/model_json.h"

namespace {

using namespace vorel::topology;
using vorel::bench::registered_grid;
using vorel::model::Model;

void BM_ModelSerialize(benchmark::State& state) {
    const Model model = registered_grid(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto text = vorel::model::serialize_model(model);
        bytes = text->size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ModelSerialize)->Arg(8)->Arg(64);

void BM_ModelDeserialize(benchmark::State& state) {
    const Model model = registered_grid(static_cast<std::size_t>(state.range(0)));
    const std::string text = vorel::model::serialize_model(model).value();
    for (auto _ : state) {
        auto model = vorel::model::deserialize_model(text);
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ModelDeserialize)->Arg(8)->Arg(64);

}  // namespace

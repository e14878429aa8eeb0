// Model store: building the derived cell indexes of a sewn grid of quads with
// every vertex, edge and face registered, and answering key lookups from
// them, which costs one hash lookup once the indexes stand.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "fixtures/model_grids.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/plane.h"
#include "model/model.h"

namespace {

using namespace vorel::topology;
using vorel::bench::registered_grid;
using vorel::model::Cell0;
using vorel::model::Model;

void BM_DerivedIndexesBuild(benchmark::State& state) {
    const Model model = registered_grid(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // A fresh copy, so that each iteration builds the lazy index anew.
        Model copy = model;  // NOLINT(performance-unnecessary-copy-initialization)
        benchmark::DoNotOptimize(copy.derived_indexes().vertices(copy).size());
    }
    state.SetComplexityN(static_cast<std::int64_t>(model.topology().dart_count()));
}
BENCHMARK(BM_DerivedIndexesBuild)->RangeMultiplier(2)->Range(4, 32)->Complexity();

// 10^5 darts and more (m = 112 holds 100,352 darts): every representative
// is walked over one shared mask, so the build stays linear in the darts.
void BM_DerivedIndexesBuildLarge(benchmark::State& state) {
    const Model model = registered_grid(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh copy, so that each iteration builds the lazy index anew.
        Model copy = model;  // NOLINT(performance-unnecessary-copy-initialization)
        state.ResumeTiming();
        benchmark::DoNotOptimize(copy.derived_indexes().vertices(copy).size());
    }
    state.counters["darts"] = static_cast<double>(model.topology().dart_count());
}
BENCHMARK(BM_DerivedIndexesBuildLarge)->Arg(112)->Arg(224)->Unit(benchmark::kMillisecond);

// The model's own embedding index: its anchors, one per registered cell.
void BM_EmbeddingIndexBuild(benchmark::State& state) {
    const Model model = registered_grid(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh copy, so that each iteration builds the lazy index anew.
        Model copy = model;  // NOLINT(performance-unnecessary-copy-initialization)
        state.ResumeTiming();
        benchmark::DoNotOptimize(copy.embedding_index().empty());
    }
    state.counters["darts"] = static_cast<double>(model.topology().dart_count());
}
BENCHMARK(BM_EmbeddingIndexBuild)->Arg(32)->Arg(112)->Arg(224)->Unit(benchmark::kMillisecond);

void BM_VertexKeyLookup(benchmark::State& state) {
    const Model model = registered_grid(static_cast<std::size_t>(state.range(0)));
    const auto vertices = model.topology().cells(Dim::Zero);
    (void)model.derived_indexes();
    for (auto _ : state) {
        for (Dart vertex : vertices) benchmark::DoNotOptimize(model.get_key<Cell0>(vertex));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(vertices.size()));
}
BENCHMARK(BM_VertexKeyLookup)->Arg(32)->Arg(112);

}  // namespace

// Generalized map: enumerating cells, validating and indexing owners on a
// sewn grid of quads, whose cost is linear in the dart count because every
// enumeration keeps one mask for all its walks.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "topology/embedding/embedding_index.h"
#include "topology/gmap.h"
#include "topology/quad_grid.h"
#include "topology/validation.h"

namespace {

using namespace vorel::topology;
using fixtures::quad_grid;

void cells_of_every_dimension(benchmark::State& state) {
    const GMap map = quad_grid(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        for (std::size_t dim = 0; dim < 4; ++dim) {
            auto cells = map.cells(dim_from_index(dim));
            benchmark::DoNotOptimize(cells);
        }
    }
    state.SetComplexityN(static_cast<std::int64_t>(map.dart_count()));
}
BENCHMARK(cells_of_every_dimension)->RangeMultiplier(2)->Range(16, 128)->Complexity(benchmark::oN);

void validate(benchmark::State& state) {
    const GMap map = quad_grid(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto valid = validate_gmap(map);
        benchmark::DoNotOptimize(valid);
    }
    state.SetComplexityN(static_cast<std::int64_t>(map.dart_count()));
}
BENCHMARK(validate)->RangeMultiplier(2)->Range(16, 128)->Complexity(benchmark::oN);

// Every vertex, edge and face anchored: one walk per cell, each with a
// fresh mask over the whole map, so this grows with cells times darts.
void embedding_index_of_all_cells(benchmark::State& state) {
    const GMap map = quad_grid(static_cast<std::size_t>(state.range(0)));
    std::vector<embedding::EmbeddedCell> anchors;
    std::uint32_t key = 1;
    for (Dart d : map.cells(Dim::Zero)) anchors.push_back({Dim::Zero, d, embedding::EntityOwner::vertex({key++, 1})});
    for (Dart d : map.cells(Dim::One)) anchors.push_back({Dim::One, d, embedding::EntityOwner::edge({key++, 1})});
    for (Dart d : map.cells(Dim::Two)) anchors.push_back({Dim::Two, d, embedding::EntityOwner::face({key++, 1})});
    const embedding::Embedding records;
    for (auto _ : state) {
        auto index = embedding::EmbeddingIndex::build_with_anchors(map, records, anchors);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(embedding_index_of_all_cells)->Arg(8)->Arg(16)->Arg(32);

}  // namespace

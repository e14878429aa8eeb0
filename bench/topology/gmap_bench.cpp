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

// One small orbit (a quad's face, eight darts) on maps of 10^5 to 10^6
// darts: a walk with its own mask pays for n bytes, one over shared marks
// only for its orbit.
void orbit_of_a_face(benchmark::State& state) {
    const GMap map = quad_grid(static_cast<std::size_t>(state.range(0)));
    const auto involutions = orbit_indices(Dim::Two);
    const Dart middle{map.dart_count() / 2};
    for (auto _ : state) {
        auto darts = map.orbit(middle, involutions).collect();
        benchmark::DoNotOptimize(darts);
    }
    state.counters["darts"] = static_cast<double>(map.dart_count());
}
BENCHMARK(orbit_of_a_face)->Arg(112)->Arg(224)->Arg(354);

void orbit_of_a_face_over_shared_marks(benchmark::State& state) {
    const GMap map = quad_grid(static_cast<std::size_t>(state.range(0)));
    const auto involutions = orbit_indices(Dim::Two);
    const Dart middle{map.dart_count() / 2};
    OrbitMarks marks;
    for (auto _ : state) {
        auto darts = map.orbit(middle, involutions, marks).collect();
        benchmark::DoNotOptimize(darts);
    }
    state.counters["darts"] = static_cast<double>(map.dart_count());
}
BENCHMARK(orbit_of_a_face_over_shared_marks)->Arg(112)->Arg(224)->Arg(354);

// The representative of an inner vertex (four quads meet there).
void cell_representative_of_a_vertex(benchmark::State& state) {
    const GMap map = quad_grid(static_cast<std::size_t>(state.range(0)));
    const Dart middle{map.dart_count() / 2};
    for (auto _ : state) benchmark::DoNotOptimize(map.cell_representative(middle, Dim::Zero));
    state.counters["darts"] = static_cast<double>(map.dart_count());
}
BENCHMARK(cell_representative_of_a_vertex)->Arg(112)->Arg(224)->Arg(354);

void cell_representative_of_a_vertex_over_shared_marks(benchmark::State& state) {
    const GMap map = quad_grid(static_cast<std::size_t>(state.range(0)));
    const Dart middle{map.dart_count() / 2};
    OrbitMarks marks;
    for (auto _ : state) benchmark::DoNotOptimize(map.cell_representative(middle, Dim::Zero, marks));
    state.counters["darts"] = static_cast<double>(map.dart_count());
}
BENCHMARK(cell_representative_of_a_vertex_over_shared_marks)->Arg(112)->Arg(224)->Arg(354);

// All cells of one dimension on 10^5 to 10^6 darts: one mask for the whole
// enumeration, so linear in the dart count.
void cells_of_large_maps(benchmark::State& state) {
    const GMap map = quad_grid(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto cells = map.cells(Dim::Zero);
        benchmark::DoNotOptimize(cells);
    }
    state.counters["darts"] = static_cast<double>(map.dart_count());
}
BENCHMARK(cells_of_large_maps)->Arg(112)->Arg(224)->Arg(354)->Unit(benchmark::kMillisecond);

void validate(benchmark::State& state) {
    const GMap map = quad_grid(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto valid = validate_gmap(map);
        benchmark::DoNotOptimize(valid);
    }
    state.SetComplexityN(static_cast<std::int64_t>(map.dart_count()));
}
BENCHMARK(validate)->RangeMultiplier(2)->Range(16, 128)->Complexity(benchmark::oN);

// Every vertex, edge and face anchored: one walk per cell over one shared
// mask, so this grows with the dart count.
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
BENCHMARK(embedding_index_of_all_cells)->Arg(8)->Arg(32)->Arg(112)->Unit(benchmark::kMillisecond);

}  // namespace

// The Python model queries on a sewn quad grid of about 10^6 darts: cells
// of a dimension, one orbit with a long list of repeated involutions, and
// the incident cells of a face mapped to their representatives.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "binding_common/model_queries.h"
#include "model/model.h"
#include "topology/quad_grid.h"

namespace {

using namespace vorel;

// 354 x 354 quads of eight darts: just over 10^6 darts.
constexpr std::size_t grid_size = 354;

model::Model grid_model() {
    model::Model model;
    model.edit_topology() = topology::fixtures::quad_grid(grid_size);
    return model;
}

void cells_of_a_dimension(benchmark::State& state) {
    const model::Model model = grid_model();
    const auto dimension = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        auto cells = binding_common::cells_of(model, dimension);
        benchmark::DoNotOptimize(cells);
    }
    state.counters["darts"] = static_cast<double>(model.topology().dart_count());
}
BENCHMARK(cells_of_a_dimension)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A face orbit asked with ten thousand involution indices: the repeats are
// dropped before the walk.
void orbit_with_repeated_involutions(benchmark::State& state) {
    const model::Model model = grid_model();
    std::vector<std::size_t> involutions;
    for (std::size_t i = 0; i < 10000; ++i) involutions.push_back(i % 2);
    const std::size_t middle = model.topology().dart_count() / 2;
    for (auto _ : state) {
        auto darts = binding_common::orbit_of(model, middle, involutions);
        benchmark::DoNotOptimize(darts);
    }
}
BENCHMARK(orbit_with_repeated_involutions)->Unit(benchmark::kMicrosecond);

void incident_vertices_of_a_face(benchmark::State& state) {
    const model::Model model = grid_model();
    const std::size_t middle = model.topology().dart_count() / 2;
    for (auto _ : state) {
        auto cells = binding_common::incident_cells_of(model, middle, 2, 0);
        benchmark::DoNotOptimize(cells);
    }
}
BENCHMARK(incident_vertices_of_a_face)->Unit(benchmark::kMicrosecond);

// The whole grid as the container: every 0-cell of the 3-cell.
void incident_vertices_of_the_volume(benchmark::State& state) {
    const model::Model model = grid_model();
    for (auto _ : state) {
        auto cells = binding_common::incident_cells_of(model, 0, 3, 0);
        benchmark::DoNotOptimize(cells);
    }
}
BENCHMARK(incident_vertices_of_the_volume)->Unit(benchmark::kMillisecond);

}  // namespace

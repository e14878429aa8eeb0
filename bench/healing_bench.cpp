// Healing: the driver on a square whose sides are split into many collinear
// edges (every vertex but the corners is redundant), and on two rectangles
// side by side whose shared edge and its two ends go. Each removal
// renumbers the map, so a pass costs about removals times model size.
#include <benchmark/benchmark.h>

#include <expected>
#include <vector>

#include "builders/solids/face_extrusion.h"
#include "healing/remove_redundant_cells.h"
#include "model/edit/model_edit.h"
#include "modeling/faces.h"
#include "polygon_faces.h"

namespace {

using vorel::bench::subdivided_square;
using vorel::model::Model;

// Heals a fresh copy of `start` with the default options, the copy made
// outside the timing.
std::expected<vorel::healing::HealingReport, vorel::healing::HealingError> heal_copy(benchmark::State& state,
                                                                                     const Model& start) {
    state.PauseTiming();
    Model model = start.clone();
    model.start_transaction();
    state.ResumeTiming();
    vorel::model::edit::ModelEdit edit(model);
    return vorel::healing::remove_redundant_cells_edit(edit, {});
}

void BM_HealSubdividedSquare(benchmark::State& state) {
    const Model start = subdivided_square(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto report = heal_copy(state, start);
        if (!report || report->removed_vertices.size() + 4 != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("healing did not remove every redundant vertex");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HealSubdividedSquare)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Complexity();

// The unit square's outline with `per_side` points on every side, extruded
// by (0, 0, 1): a box whose four side faces are each split into
// `per_side` + 1 coplanar faces by straight edges.
Model split_box(std::size_t per_side) {
    std::vector<vorel::geometry::Point3> outline;
    const double step = 1.0 / static_cast<double>(per_side + 1);
    for (int side = 0; side < 4; ++side) {
        for (std::size_t k = 0; k <= per_side; ++k) {
            const double t = static_cast<double>(k) * step;
            switch (side) {
                case 0: outline.push_back({t, 0.0, 0.0}); break;
                case 1: outline.push_back({1.0, t, 0.0}); break;
                case 2: outline.push_back({1.0 - t, 1.0, 0.0}); break;
                default: outline.push_back({0.0, 1.0 - t, 0.0}); break;
            }
        }
    }
    auto face = vorel::modeling::polygon_with(outline);
    if (!face) return {};
    if (!vorel::builders::solids::add_extruded_face(face->model, face->key, {0.0, 0.0, 1.0})) return {};
    return std::move(face->model);
}

void BM_HealSplitBox(benchmark::State& state) {
    const auto per_side = static_cast<std::size_t>(state.range(0));
    const Model start = split_box(per_side);
    for (auto _ : state) {
        const auto report = heal_copy(state, start);
        // Every split edge goes, and both its ends on the two caps.
        if (!report || report->removed_edges.size() != 4 * per_side ||
            report->removed_vertices.size() != 8 * per_side) {
            state.SkipWithError("healing did not restore the box");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HealSplitBox)->Arg(8)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

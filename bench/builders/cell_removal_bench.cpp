// Cell removal: the redundant vertices of one polygon face removed one by
// one. Every removal drops the derived indexes and renumbers the whole map,
// so one removal costs time linear in the model's size and the whole run
// quadratic in the number of edges.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>

#include "builders/removal/remove_cell.h"
#include "fixtures/polygon_faces.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "model/edit/model_edit.h"
#include "model/model.h"

namespace {

using vorel::bench::subdivided_square;
using vorel::builders::removal::remove_cell_edit;
using vorel::model::Model;
using vorel::topology::Dart;
using vorel::topology::Dim;

// A dart of a vertex that is not a corner of the square, or none.
std::optional<Dart> redundant_vertex(const Model& model) {
    for (const auto& [key, vertex] : model.vertices()) {
        const bool corner = (vertex.point.x == 0.0 || vertex.point.x == 1.0) &&
                            (vertex.point.y == 0.0 || vertex.point.y == 1.0);
        if (!corner) return vertex.dart;
    }
    return std::nullopt;
}

void BM_RemoveRedundantVerticesOneByOne(benchmark::State& state) {
    const Model start = subdivided_square(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Model model = start.clone();
        model.start_transaction();
        state.ResumeTiming();
        vorel::model::edit::ModelEdit edit(model);
        while (const auto dart = redundant_vertex(model)) {
            if (!remove_cell_edit(edit, *dart, Dim::Zero)) {
                state.SkipWithError("a removal was refused");
                break;
            }
        }
        benchmark::DoNotOptimize(model.topology().dart_count());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RemoveRedundantVerticesOneByOne)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

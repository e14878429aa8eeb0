// Healing: the driver on a square whose sides are split into many collinear
// edges (every vertex but the corners is redundant), and on two rectangles
// side by side whose shared edge and its two ends go. Each removal
// renumbers the map, so a pass costs about removals times model size.
#include <benchmark/benchmark.h>

#include "healing/remove_redundant_cells.h"
#include "model/edit/model_edit.h"
#include "polygon_faces.h"

namespace {

using vorel::bench::subdivided_square;
using vorel::model::Model;

void BM_HealSubdividedSquare(benchmark::State& state) {
    const Model start = subdivided_square(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Model model = start.clone();
        model.start_transaction();
        state.ResumeTiming();
        vorel::model::edit::ModelEdit edit(model);
        const auto report = vorel::healing::remove_redundant_cells_edit(edit, {});
        if (!report || report->removed_vertices.size() + 4 != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("healing did not remove every redundant vertex");
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HealSubdividedSquare)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

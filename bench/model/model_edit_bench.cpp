// Model edits: one small edit committed on a registered quad grid (the
// commit snapshots, validates and reconciles the whole model and builds its
// indexes, so it costs time in the model's size), and the removal of one
// face, which plans every edge and vertex of the model.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <expected>

#include "fixtures/model_grids.h"
#include "model/edit/model_edit.h"
#include "model/model.h"

namespace {

using namespace vorel::topology;
using vorel::bench::registered_grid;
using vorel::model::Model;
using vorel::model::edit::ModelEdit;
using vorel::model::edit::ModelEditError;
using vorel::topology::edit::EditOrigin;

using StepResult = std::expected<void, ModelEditError>;

// 8 m^2 darts: m = 112 gives about 10^5.
void BM_CommitOneSmallEdit(benchmark::State& state) {
    Model model = registered_grid(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto committed = model.run_transaction([](ModelEdit& edit) -> StepResult {
            const Dart dart = edit.add_dart();
            static_cast<void>(edit.add_vertex_with_origin(VertexAttr{dart, {}, {}}, EditOrigin::fresh()));
            return {};
        });
        if (!committed) state.SkipWithError("the commit failed");
    }
    state.SetComplexityN(static_cast<std::int64_t>(model.topology().dart_count()));
}
BENCHMARK(BM_CommitOneSmallEdit)->Arg(28)->Arg(56)->Arg(112)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RemoveOneFace(benchmark::State& state) {
    const Model grid = registered_grid(static_cast<std::size_t>(state.range(0)));
    const FaceKey face = (*grid.faces().begin()).first;
    for (auto _ : state) {
        state.PauseTiming();
        Model model = grid.clone();
        model.start_transaction();
        state.ResumeTiming();
        ModelEdit edit(model);
        const std::array<FaceKey, 1> faces{face};
        if (!edit.remove_faces(faces)) state.SkipWithError("the removal failed");
        benchmark::DoNotOptimize(model.topology().dart_count());
    }
    state.SetComplexityN(static_cast<std::int64_t>(grid.topology().dart_count()));
}
BENCHMARK(BM_RemoveOneFace)->Arg(28)->Arg(56)->Arg(112)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

// Splitting one face by many imprints: the crossings of open imprints (one
// pcurve intersection per pair whose boxes meet) and the graph of their
// pieces (a linear node search per piece end), a square cut by parallel
// chords, and a square cut by many circle islands; each split runs in a
// transaction on a fresh copy of the model.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "builders/faces/face.h"
#include "builders/faces/imprint_fixtures.h"
#include "builders/faces/imprint_graph.h"
#include "builders/faces/imprints.h"
#include "builders/faces/polygon.h"
#include "model/edit/model_edit.h"
#include "model/model.h"

namespace {

using vorel::builders::faces::FaceImprint;
using vorel::builders::faces::fixtures::circle_imprint;
using vorel::builders::faces::fixtures::flat_imprint;
using vorel::model::Model;

// The square (0, 0) to (side, side) on z = 0, committed; its face in `face`.
Model square(double side, vorel::topology::FaceKey& face) {
    Model model;
    const auto made = model.run_transaction([&](vorel::model::edit::ModelEdit& edit) {
        const std::vector<vorel::geometry::Point3> corners = {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}};
        const auto profile = vorel::builders::faces::add_polygon_edit(edit, corners);
        return vorel::builders::faces::add_face_edit(edit, *profile);
    });
    face = *made;
    return model;
}

// n segments across the square (0, 0) to (1, 1): half of them along u, the
// others along v, each crossing every one of the other half.
std::vector<FaceImprint> grid(std::size_t n) {
    std::vector<FaceImprint> imprints;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t line = k / 2;
        const std::size_t lines = (n + 1) / 2;
        const double at = (static_cast<double>(line) + 0.5) / static_cast<double>(lines);
        imprints.push_back(k % 2 == 0 ? flat_imprint({0.0, at}, {1.0, at}) : flat_imprint({at, 0.0}, {at, 1.0}));
    }
    return imprints;
}

void BM_ImprintCrossingsAndGraph(benchmark::State& state) {
    const auto imprints = grid(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const auto parameters = vorel::builders::faces::imprint_split_parameters(imprints);
        auto graph = vorel::builders::faces::build_imprint_graph(imprints, *parameters);
        benchmark::DoNotOptimize(graph);
    }
}
BENCHMARK(BM_ImprintCrossingsAndGraph)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// Runs the split of `face` by `imprints` on a copy of `start`, rolled back.
void split_copy(benchmark::State& state, const Model& start, vorel::topology::FaceKey face,
                const std::vector<FaceImprint>& imprints) {
    for (auto _ : state) {
        state.PauseTiming();
        Model model = start.clone();
        model.start_transaction();
        vorel::model::edit::ModelEdit edit(model);
        state.ResumeTiming();
        auto splits = vorel::builders::faces::split_face_by_imprints_edit(edit, face, imprints);
        benchmark::DoNotOptimize(splits);
        state.PauseTiming();
        model.rollback_transaction();
        state.ResumeTiming();
    }
}

void BM_SplitFaceByParallelChords(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    vorel::topology::FaceKey face;
    const Model start = square(1.0, face);
    std::vector<FaceImprint> imprints;
    for (std::size_t k = 0; k < n; ++k) {
        const double at = (static_cast<double>(k) + 0.5) / static_cast<double>(n);
        imprints.push_back(flat_imprint({0.0, at}, {1.0, at}));
    }
    split_copy(state, start, face, imprints);
}
BENCHMARK(BM_SplitFaceByParallelChords)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_SplitFaceByIslands(benchmark::State& state) {
    const auto side = static_cast<std::size_t>(state.range(0));
    vorel::topology::FaceKey face;
    const Model start = square(static_cast<double>(side), face);
    std::vector<FaceImprint> imprints;
    for (std::size_t i = 0; i < side; ++i) {
        for (std::size_t j = 0; j < side; ++j) {
            imprints.push_back(circle_imprint(static_cast<double>(i) + 0.5, static_cast<double>(j) + 0.5, 0.25));
        }
    }
    split_copy(state, start, face, imprints);
}
BENCHMARK(BM_SplitFaceByIslands)->Arg(3)->Arg(7)->Arg(14)->Unit(benchmark::kMillisecond);

}  // namespace

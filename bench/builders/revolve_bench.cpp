// Revolving the closed 200-edge profile of a regular polygon into a sheet,
// part way and a whole turn, and the polygon's face into a solid, each
// committed on a clone of the start model: one face per edge, every pair of
// neighbours sewn along their circle.
#include <benchmark/benchmark.h>

#include <numbers>

#include "builders/revolve/face_revolve.h"
#include "builders/revolve/profile_revolve.h"
#include "fixtures/regular_polygon.h"
#include "geometry/axis.h"
#include "model/edit/model_edit.h"
#include "model/model.h"
#include "topology/edit/edit_event.h"

namespace {

using vorel::model::Model;

// The line through (2, 0, 0) along y, in the polygon's plane and clear of it.
const vorel::geometry::Axis axis{{2.0, 0.0, 0.0}, {0.0, 1.0, 0.0}};

void revolve_profile(benchmark::State& state, double angle) {
    vorel::topology::FaceKey face;
    const Model start = vorel::bench::regular_polygon_face(static_cast<std::size_t>(state.range(0)), face);
    const auto dart = start.faces().get(face)->outer_unchecked();
    for (auto _ : state) {
        Model model = start.clone();
        auto sheet = model.run_transaction([&](vorel::model::edit::ModelEdit& edit) {
            auto faces = vorel::builders::revolve::add_revolved_profile_faces(edit, dart, axis, true, angle);
            if (faces) {
                static_cast<void>(edit.add_sheet_with_origin(faces->seed, vorel::topology::edit::EditOrigin::fresh()));
            }
            return faces;
        });
        benchmark::DoNotOptimize(sheet);
    }
}

void BM_RevolveProfileQuarterTurn(benchmark::State& state) { revolve_profile(state, std::numbers::pi / 2.0); }
BENCHMARK(BM_RevolveProfileQuarterTurn)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_RevolveProfileWholeTurn(benchmark::State& state) { revolve_profile(state, 2.0 * std::numbers::pi); }
BENCHMARK(BM_RevolveProfileWholeTurn)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_RevolveFaceQuarterTurn(benchmark::State& state) {
    vorel::topology::FaceKey face;
    const Model start = vorel::bench::regular_polygon_face(static_cast<std::size_t>(state.range(0)), face);
    for (auto _ : state) {
        Model model = start.clone();
        auto solid = vorel::builders::revolve::add_revolved_face(model, face, axis, std::numbers::pi / 2.0);
        benchmark::DoNotOptimize(solid);
    }
}
BENCHMARK(BM_RevolveFaceQuarterTurn)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

}  // namespace

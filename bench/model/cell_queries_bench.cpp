// The Python solid queries on a prism of 10^4 faces (a polygon of 9998
// sides extruded): the face and edge handle lists, and the face count that
// makes no handle per face.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "binding_common/cell_queries.h"
#include "builders/faces/face.h"
#include "builders/faces/polygon.h"
#include "builders/solids/face_extrusion.h"
#include "model/edit/model_edit.h"
#include "model/model.h"

namespace {

using namespace vorel;

// Each side of the polygon sweeps out one face and the two caps add the rest: 9998 + 2 = 10000
// faces.
constexpr std::size_t sides = 9998;

// The handle on the prism's solid, alone in its shared model.
binding_common::SharedSolid prism() {
    std::vector<geometry::Point3> corners;
    corners.reserve(sides);
    for (std::size_t k = 0; k < sides; ++k) {
        // Since k stops at sides - 1, the angle stays below a full turn and the first corner (1,
        // 0, 0) is not repeated at the end.
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(sides);
        corners.push_back({std::cos(angle), std::sin(angle), 0.0});
    }
    model::Model model;
    const auto face = model.run_transaction([&](model::edit::ModelEdit& edit) {
        const auto profile = builders::faces::add_polygon_edit(edit, corners);
        return builders::faces::add_face_edit(edit, *profile);
    });
    const auto extrusion = builders::solids::add_extruded_face(model, *face, {0.0, 0.0, 1.0});
    // The key and the dart are read before the return, whose first initializer moves the model
    // away; braces evaluate from left to right, so a later read would find a moved-from model.
    const topology::SolidKey key = extrusion->solid;
    const topology::Dart dart = model.solids().get(key)->outer_shell;
    return {binding_common::SharedModel::make(std::move(model)), key, dart};
}

// The list is local to the loop body, so each iteration times its release along with its making.
void solid_faces(benchmark::State& state) {
    const binding_common::SharedSolid solid = prism();
    for (auto _ : state) {
        auto faces = solid.faces();
        benchmark::DoNotOptimize(faces);
    }
    // Set after the loop and therefore untimed; it reports the face count, so a run shows the size
    // it was measured on.
    state.counters["faces"] = static_cast<double>(*binding_common::face_count(solid));
}
BENCHMARK(solid_faces)->Unit(benchmark::kMillisecond);

void solid_edges(benchmark::State& state) {
    const binding_common::SharedSolid solid = prism();
    for (auto _ : state) {
        auto edges = solid.edges();
        benchmark::DoNotOptimize(edges);
    }
}
BENCHMARK(solid_edges)->Unit(benchmark::kMillisecond);

void solid_face_count(benchmark::State& state) {
    const binding_common::SharedSolid solid = prism();
    for (auto _ : state) {
        auto count = binding_common::face_count(solid);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(solid_face_count)->Unit(benchmark::kMillisecond);

}  // namespace

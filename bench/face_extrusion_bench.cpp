// Extrusion of a polygon face of many sides into a solid, committed: one
// lateral per side, each side looked up through the model's derived indexes,
// which every edit drops and the next lookup rebuilds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "builders/faces/face.h"
#include "builders/faces/polygon.h"
#include "builders/solids/face_extrusion.h"
#include "model/edit/model_edit.h"
#include "model/model.h"

namespace {

using vorel::geometry::Point3;
using vorel::model::Model;

// The regular polygon of `sides` corners on the unit circle, as a face.
Model polygon_face_model(std::size_t sides, vorel::topology::FaceKey& face) {
    std::vector<Point3> corners;
    corners.reserve(sides);
    for (std::size_t k = 0; k < sides; ++k) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(sides);
        corners.push_back({std::cos(angle), std::sin(angle), 0.0});
    }
    Model model;
    const auto built = model.run_transaction([&](vorel::model::edit::ModelEdit& edit) {
        const auto profile = vorel::builders::faces::add_polygon_edit(edit, corners);
        return vorel::builders::faces::add_face_edit(edit, *profile);
    });
    face = *built;
    return model;
}

void BM_ExtrudePolygonFace(benchmark::State& state) {
    vorel::topology::FaceKey face;
    const Model start = polygon_face_model(static_cast<std::size_t>(state.range(0)), face);
    for (auto _ : state) {
        Model model = start.clone();
        auto extrusion = vorel::builders::solids::add_extruded_face(model, face, {0.0, 0.0, 1.0});
        benchmark::DoNotOptimize(extrusion);
    }
}
BENCHMARK(BM_ExtrudePolygonFace)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

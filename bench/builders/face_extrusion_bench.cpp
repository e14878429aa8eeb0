// Extrusion of a polygon face of many sides into a solid, committed: one
// lateral per side, each side looked up through the model's derived indexes,
// which every edit drops and the next lookup rebuilds.
#include <benchmark/benchmark.h>

#include "builders/solids/face_extrusion.h"
#include "fixtures/regular_polygon.h"
#include "model/model.h"

namespace {

using vorel::model::Model;

void BM_ExtrudePolygonFace(benchmark::State& state) {
    vorel::topology::FaceKey face;
    const Model start = vorel::bench::regular_polygon_face(static_cast<std::size_t>(state.range(0)), face);
    for (auto _ : state) {
        Model model = start.clone();
        auto extrusion = vorel::builders::solids::add_extruded_face(model, face, {0.0, 0.0, 1.0});
        benchmark::DoNotOptimize(extrusion);
    }
}
BENCHMARK(BM_ExtrudePolygonFace)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

// The face-face contact probe on three pairs of faces, each probe with fresh
// per-pair caches as an operand pair starts them: a rectangle along the
// lateral face of a cylinder (closed form, two generator lines cut to both
// faces' boxes), two crossing cylinders of radii 1 and 2 (marched: two
// closed loops), and a plane across a torus (marched: two circles).
#include <benchmark/benchmark.h>

#include <functional>
#include <utility>

#include "boolean/face_face_contacts.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/torus.h"
#include "model/model.h"
#include "model/views/face.h"
#include "model/views/merge_topology.h"
#include "modeling/faces.h"
#include "modeling/solids.h"

namespace {

using vorel::geometry::dim3::Frame;
using vorel::geometry::dim3::Surface;
using vorel::topology::FaceKey;
namespace boolean = vorel::builders::boolean;

// One model holding copies of the faces of freshly built shapes.
class Scene {
public:
    Scene() { model_.start_transaction(); }

    FaceKey add(const vorel::model::Model& source, FaceKey face) {
        const auto dart = model_.merge(vorel::model::views::Face(source, face, false));
        return *model_.get_key<vorel::model::Cell2>(
            model_.topology().cell_representative(dart, vorel::topology::Dim::Two));
    }

    FaceKey rectangle(const Frame& frame, double x, double y) {
        const auto shape = vorel::modeling::rectangle_with(frame, x, y).value();
        return add(shape.model, shape.key);
    }

    FaceKey face_of(const vorel::model::Model& solid, const std::function<bool(const Surface&)>& is_wanted) {
        for (const auto& [key, attr] : solid.faces()) {
            if (is_wanted(attr.surface)) return add(solid, key);
        }
        return {};
    }

    const vorel::model::Model& model() const { return model_; }

private:
    vorel::model::Model model_;
};

bool is_cylinder(const Surface& surface) { return surface.is<vorel::geometry::dim3::Cylinder>(); }
bool is_torus(const Surface& surface) { return surface.is<vorel::geometry::dim3::Torus>(); }

FaceKey tube(Scene& scene, const Frame& frame, double radius, double height) {
    return scene.face_of(vorel::modeling::cylinder_at_with(frame, radius, height).value().model, is_cylinder);
}

void run_probe(benchmark::State& state, const Scene& scene, FaceKey a, FaceKey b) {
    const boolean::BooleanOptions options;
    for (auto _ : state) {
        boolean::PreparedGeometry prepared;
        boolean::TrimCache trims;
        auto probed = boolean::probe_face_face(scene.model(), prepared, trims, a, b, options, 1e-4);
        if (!probed) state.SkipWithError("probe failed");
        benchmark::DoNotOptimize(probed);
    }
}

void BM_PlaneAlongCylinder(benchmark::State& state) {
    Scene scene;
    const FaceKey side = tube(scene, Frame::xyz(), 1.0, 2.0);
    const FaceKey plane = scene.rectangle(Frame{{0.5, -2, 0.5}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 4.0, 1.0);
    run_probe(state, scene, plane, side);
}
BENCHMARK(BM_PlaneAlongCylinder)->Unit(benchmark::kMicrosecond);

void BM_CrossingCylinders(benchmark::State& state) {
    Scene scene;
    const FaceKey thin = tube(scene, Frame{{0, 0, -3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1.0, 6.0);
    const FaceKey thick = tube(scene, Frame{{-3, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 2.0, 6.0);
    run_probe(state, scene, thin, thick);
}
BENCHMARK(BM_CrossingCylinders)->Unit(benchmark::kMillisecond);

void BM_PlaneAcrossTorus(benchmark::State& state) {
    Scene scene;
    const FaceKey torus = scene.face_of(vorel::modeling::torus_at_with(Frame::xyz(), 3.0, 1.0).value().model, is_torus);
    const FaceKey plane = scene.rectangle(Frame{{-5, -5, 0.5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 10.0, 10.0);
    run_probe(state, scene, torus, plane);
}
BENCHMARK(BM_PlaneAcrossTorus)->Unit(benchmark::kMillisecond);

}  // namespace

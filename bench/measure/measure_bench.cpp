// Measuring: the signed volume of a shell by the fixed rule (what the shell
// orientation check and the Booleans call) and the adaptive area moments of
// curved faces without boundary.
#include <benchmark/benchmark.h>

#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/torus.h"
#include "measure/integrate/face_integrals.h"
#include "measure/measure_fixtures.h"
#include "model/views/face.h"

namespace {

using namespace vorel;
using measure::integrate::sheet_faces_surface_properties;
using measure::integrate::signed_volume_of;
using model::views::Face;

// The shape and its face list are built before the timed loop, as in every benchmark of this file,
// so an iteration times the measuring call alone. DoNotOptimize keeps the compiler from dropping a
// result that nobody reads. The fixture stays in scope as long as the faces made from its model.
void BM_SignedVolumeBlock(benchmark::State& state) {
    const auto block = measure::fixtures::box(0.0, 1.0);
    std::vector<Face> faces;
    for (const auto& key : block.shell.faces) faces.emplace_back(block.model, key, false);
    for (auto _ : state) benchmark::DoNotOptimize(signed_volume_of(faces));
}
BENCHMARK(BM_SignedVolumeBlock);

// All faces of the solid go into one list, because a signed volume is a sum over a closed shell:
// with a face left out, the sum would depend on where the origin lies.
void BM_SignedVolumeCylinder(benchmark::State& state) {
    const auto cylinder = measure::fixtures::cylinder_solid(2.0, 3.0);
    std::vector<Face> faces;
    for (const auto& key : cylinder.faces) faces.emplace_back(cylinder.model, key, false);
    for (auto _ : state) benchmark::DoNotOptimize(signed_volume_of(faces));
}
BENCHMARK(BM_SignedVolumeCylinder);

void BM_SignedVolumeSphere(benchmark::State& state) {
    const auto sphere = measure::fixtures::sphere_face({1, 2, 3}, 2.0);
    const std::vector<Face> faces{Face(sphere.model, sphere.face, false)};
    for (auto _ : state) benchmark::DoNotOptimize(signed_volume_of(faces));
}
BENCHMARK(BM_SignedVolumeSphere);

// Uses the same sphere as BM_SignedVolumeSphere, so the two timings set the adaptive area moments
// against the fixed volume rule on one shape.
void BM_AdaptiveAreaSphere(benchmark::State& state) {
    const auto sphere = measure::fixtures::sphere_face({1, 2, 3}, 2.0);
    const std::vector<Face> faces{Face(sphere.model, sphere.face, false)};
    for (auto _ : state) benchmark::DoNotOptimize(sheet_faces_surface_properties(faces));
}
BENCHMARK(BM_AdaptiveAreaSphere);

void BM_AdaptiveAreaTorus(benchmark::State& state) {
    const auto torus = measure::fixtures::closed_face(geometry::dim3::Torus{geometry::dim3::Frame::xyz(), 3.0, 1.0});
    const std::vector<Face> faces{Face(torus.model, torus.face, false)};
    for (auto _ : state) benchmark::DoNotOptimize(sheet_faces_surface_properties(faces));
}
BENCHMARK(BM_AdaptiveAreaTorus);

}  // namespace

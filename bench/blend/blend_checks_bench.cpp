// The blend checks on large faces, and blend pcurves on curved supports.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "blend/check.h"
#include "blend/execute/execute.h"
#include "blend/pcurve.h"
#include "fixtures/regular_polygon.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/torus.h"

namespace {

using vorel::builders::blend::check::Polyline;
using vorel::geometry::Point2;

// The check of a face of `sides` line edges (a regular polygon).
void BM_CheckFacesOfLineEdges(benchmark::State& state) {
    vorel::topology::FaceKey face;
    const auto model = vorel::bench::regular_polygon_face(static_cast<std::size_t>(state.range(0)), face);
    const vorel::builders::blend::execute::SurgeryOutcome outcome{{face}, {}, {}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(vorel::builders::blend::check::check_faces(model, outcome, {}));
    }
}
BENCHMARK(BM_CheckFacesOfLineEdges)->Arg(5000)->Unit(benchmark::kMillisecond);

// The crossing test of the boundary of 500 curved edges sampled 16 times each
// (a wavy closed loop of 8000 segments).
void BM_BoundariesCrossCurvedEdges(benchmark::State& state) {
    std::vector<Polyline> polylines(1);
    const int points = 500 * 16;
    for (int k = 0; k < points; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / points;
        const double radius = 1.0 + 0.01 * std::sin(500.0 * angle);
        polylines[0].points.push_back(Point2{radius * std::cos(angle), radius * std::sin(angle)});
    }
    for (auto _ : state) benchmark::DoNotOptimize(vorel::builders::blend::check::boundaries_cross(polylines));
}
BENCHMARK(BM_BoundariesCrossCurvedEdges)->Unit(benchmark::kMillisecond);

// A blend pcurve of a circle of a torus (its tube circle at u = 0.3).
void BM_PcurveOfCircleOnTorus(benchmark::State& state) {
    using namespace vorel::geometry;
    const dim3::Torus torus{dim3::Frame::xyz(), 3.0, 1.0};
    const Vector3 radial{std::cos(0.3), std::sin(0.3), 0.0};
    const dim3::Circle tube{dim3::Plane{dim3::Frame::from_xz(Point3{0, 0, 0} + 3.0 * radial, radial,
                                                             Vector3{-std::sin(0.3), std::cos(0.3), 0.0})},
                            1.0};
    const dim3::TrimmedCurve piece{tube, Interval{NativeParam{0.2}, NativeParam{2.5}}};
    for (auto _ : state) benchmark::DoNotOptimize(vorel::builders::blend::pcurve::pcurve_on(torus, piece));
}
BENCHMARK(BM_PcurveOfCircleOnTorus)->Unit(benchmark::kMicrosecond);

}  // namespace

// Section traces: sampling a known section curve onto a surface and making
// its pcurve. On a cylinder the 33 samples and the fitted pcurve of an
// oblique ellipse use the cylinder's closed-form inversion; on a bicubic
// NURBS surface every sample is a closest-point search, and a fitted pcurve
// costs up to 229 of them (two for the straight-line test, then 33, 65 and
// 129 for the fitting passes).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/intersections/surface_surface/section_trace.h"
#include "geometry/dim3/nurbs/surface_fixtures.h"

namespace {

using vorel::geometry::Point3;
using vorel::geometry::Vector3;
namespace dim3 = vorel::geometry::dim3;
using namespace vorel::geometry::dim3;
using namespace vorel::geometry::dim3::intersections;
using namespace vorel::geometry::dim3::intersections::surface_surface;

constexpr double pi = std::numbers::pi;

void build_and_fit(benchmark::State& state, const Curve& curve, const Surface& surface, double start, double end) {
    const IntersectionOptions options;
    for (auto _ : state) {
        auto trace = SectionTrace::build(curve, surface, start, end, options.linear_tolerance);
        if (!trace) {
            state.SkipWithError("build failed");
            return;
        }
        auto pcurve = trace->pcurve_over(options, 0.1, 0.9);
        if (!pcurve) {
            state.SkipWithError("pcurve failed");
            return;
        }
        benchmark::DoNotOptimize(pcurve);
    }
}

// The cylinder of radius 2 about z cut by the plane with normal
// (0, -sqrt(1/2), sqrt(1/2)) through the origin.
void ellipse_on_cylinder(benchmark::State& state) {
    const double s = std::sqrt(0.5);
    const Curve ellipse = Ellipse{Frame::from_xy({0, 0, 0}, Vector3{0, s, s}, Vector3{1, 0, 0}), 2.0 * std::sqrt(2.0),
                                  2.0};
    build_and_fit(state, ellipse, Cylinder{Frame::xyz(), 2.0}, 0.0, 2.0 * pi);
}
BENCHMARK(ellipse_on_cylinder)->Unit(benchmark::kMicrosecond);

// A cubic through points of the wavy bicubic along a bent path (u, v) =
// (t, t^2 / 2 + 0.2): not an isocurve, so its pcurve is fitted.
void curve_on_bicubic(benchmark::State& state) {
    const dim3::nurbs::NurbsSurface bicubic = dim3::nurbs::fixtures::wavy_bicubic();
    const auto [u0, u1] = bicubic.domain_u();
    const auto [v0, v1] = bicubic.domain_v();
    std::vector<Point3> points;
    std::vector<double> parameters;
    constexpr int samples = 24;
    for (int i = 0; i <= samples; ++i) {
        const double t = static_cast<double>(i) / samples;
        points.push_back(bicubic.point_at(u0 + (u1 - u0) * t, v0 + (v1 - v0) * (0.5 * t * t + 0.2)));
        parameters.push_back(t);
    }
    auto curve = dim3::nurbs::NurbsCurve::interpolate_with_parameters(points, parameters);
    if (!curve) {
        state.SkipWithError("interpolation failed");
        return;
    }
    build_and_fit(state, Curve{std::move(*curve)}, Surface{bicubic}, 0.0, 1.0);
}
BENCHMARK(curve_on_bicubic)->Unit(benchmark::kMillisecond);

}  // namespace

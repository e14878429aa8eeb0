// The tracing and fitting stages of surface-surface intersection on a loop
// that crosses a seam: the unit sphere cut by a tilted plane, both in their
// exact NURBS forms, traced from one seed with the standard step range (a
// few hundred points) and fitted onto the analytic surfaces. The trace is
// made once outside the fitting benchmarks; each fit consumes a copy.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/intersections/surface_surface/fitting/fit_branch.h"
#include "geometry/dim3/intersections/surface_surface/tracer.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"

namespace {

using vorel::geometry::Point2;
using vorel::geometry::Point3;
using namespace vorel::geometry::dim3;
using namespace vorel::geometry::dim3::intersections;
using namespace vorel::geometry::dim3::intersections::surface_surface;

constexpr double pi = std::numbers::pi;

const Sphere sphere{Frame::xyz(), 1.0};
// Through (0, 0, 0.3), tilted about x: the cut is a circle that is not a
// parallel of the sphere and whose sphere parameters cross the u seam.
const Plane tilted = Plane::create({0, 0, 0.3}, {1, 0, 0}, {0, -0.3, 1});

struct Pair {
    nurbs::NurbsSurface a = sphere.to_nurbs_over(0, 2 * pi, -pi / 2, pi / 2).value();
    nurbs::NurbsSurface b = tilted.to_nurbs_over(-2, 2, -2, 2).value();
};

TraceState seed_of(const Pair& pair) {
    // A point of the cut: y = 0 on the plane, at unit distance from the centre.
    const Point3 on_cut{-std::sqrt(1.0 - 0.3 * 0.3), 0.0, 0.3};
    const Point2 on_a = pair.a.closest_parameter(on_cut);
    const Point3 pa = pair.a.point_at(on_a.x, on_a.y);
    const Point2 on_b = pair.b.closest_parameter(on_cut);
    const Point3 pb = pair.b.point_at(on_b.x, on_b.y);
    return {on_a.x, on_a.y, on_b.x, on_b.y, vorel::geometry::midpoint(pa, pb), vorel::geometry::distance(pa, pb)};
}

void BM_TraceLoop(benchmark::State& state) {
    const Pair pair;
    const TraceState seed = seed_of(pair);
    std::size_t points = 0;
    for (auto _ : state) {
        auto trace = trace_from_seed(pair.a, pair.b, seed, {});
        points = trace ? trace->points.size() : 0;
        benchmark::DoNotOptimize(trace);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_TraceLoop)->Unit(benchmark::kMicrosecond);

void BM_FitLoop(benchmark::State& state) {
    const Pair pair;
    const auto trace = trace_from_seed(pair.a, pair.b, seed_of(pair), {});
    if (!trace) {
        state.SkipWithError("no trace");
        return;
    }
    for (auto _ : state) {
        auto branch = fitting::fit_branch(sphere, tilted, trace->points, trace->closed, {});
        benchmark::DoNotOptimize(branch);
    }
    state.counters["points"] = static_cast<double>(trace->points.size());
}
BENCHMARK(BM_FitLoop)->Unit(benchmark::kMicrosecond);

// The torus (2, 0.5) cut by a plane tilted across both sides of its tube:
// the trace of one of its two loops fitted onto the torus and the plane
// themselves (settled on both and followed by quintic pieces), or, at
// argument 1, onto their NURBS forms (the interpolation through every trace
// point that surfaces without closed forms keep).
const Torus torus{Frame::xyz(), 2.0, 0.5};
const Plane across_tube = Plane::create({0, 0, 0.1}, {1, 0, 0.3}, {-0.3, 0.2, 1});

void BM_FitTorusLoop(benchmark::State& state) {
    const nurbs::NurbsSurface a = torus.to_nurbs_over(0, 2 * pi, 0, 2 * pi).value();
    const nurbs::NurbsSurface b = across_tube.to_nurbs_over(-3, 3, -3, 3).value();
    const Point3 on_cut = across_tube.point_at(2.3, 0.0);
    const Point2 on_a = a.closest_parameter(on_cut);
    const Point2 on_b = b.closest_parameter(on_cut);
    const Point3 pa = a.point_at(on_a.x, on_a.y);
    const Point3 pb = b.point_at(on_b.x, on_b.y);
    const TraceState seed{on_a.x,
                          on_a.y,
                          on_b.x,
                          on_b.y,
                          vorel::geometry::midpoint(pa, pb),
                          vorel::geometry::distance(pa, pb)};
    const auto trace = trace_from_seed(a, b, seed, {});
    if (!trace) {
        state.SkipWithError("no trace");
        return;
    }
    const bool forms = state.range(0) == 1;
    const Surface surface_a = forms ? Surface{a} : Surface{torus};
    const Surface surface_b = forms ? Surface{b} : Surface{across_tube};
    std::size_t spans = 0;
    for (auto _ : state) {
        auto branch = fitting::fit_branch(surface_a, surface_b, trace->points, trace->closed, {});
        if (branch) {
            if (const auto* curve = branch->curve.curve.get_if<nurbs::NurbsCurve>()) {
                spans = (curve->control_points().size() - 1) / curve->degree();
            }
        }
        benchmark::DoNotOptimize(branch);
    }
    state.counters["points"] = static_cast<double>(trace->points.size());
    state.counters["spans"] = static_cast<double>(spans);
}
BENCHMARK(BM_FitTorusLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

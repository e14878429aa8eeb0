// Evaluation and inversion of face supports, which sit in the innermost
// loops of tessellation, measurement and intersection: Surface::point_at,
// normal_at and param_at of the analytic kinds over a scattered grid. The
// analytic kinds are closed forms without allocation. Target: at most 100 ns
// per evaluation and 150 ns per inversion for the plane, cylinder, sphere,
// cone and torus.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/dim3/surface.h"

namespace {

using namespace vorel::geometry;
using namespace vorel::geometry::dim3;

Frame tilted_frame() { return Frame::from_xz({1.0, -2.0, 0.5}, Vector3{1.0, 1.0, 0.0}, Vector3{-1.0, 1.0, 2.0}); }

// 1024 parameter pairs over [0, 2pi] x [-1, 1] in a scattered order.
std::vector<Point2> parameters() {
    std::vector<Point2> uv(1024);
    for (std::size_t i = 0; i < uv.size(); ++i) {
        const double u = static_cast<double>((i * 389) % 1024) / 1023.0 * 6.283185307179586;
        const double v = static_cast<double>((i * 617) % 1024) / 511.5 - 1.0;
        uv[i] = {u, v};
    }
    return uv;
}

Surface kind(std::int64_t index) {
    const Frame frame = tilted_frame();
    switch (index) {
        case 0: return Plane{frame};
        case 1: return Cylinder{frame, 1.5};
        case 2: return Sphere{frame, 2.0};
        case 3: return Cone{frame, 3.0, 0.4};
        case 4: return Torus{frame, 5.0, 1.0};
        case 5: return RuledSurface{Circle{{frame}, 2.0}, {0.5, -1.0, 2.0}};
        default: return SurfaceOfRevolution{Line{Axis::from_points({2, 0, 0}, {3, 0, 4}), 4.0}, {{0, 0, 0}, {0, 0, 1}}};
    }
}

void point_at(benchmark::State& state) {
    const Surface surface = kind(state.range(0));
    const auto uv = parameters();
    for (auto _ : state) {
        for (const Point2& p : uv) benchmark::DoNotOptimize(surface.point_at(p.x, p.y));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(uv.size()));
}
BENCHMARK(point_at)->DenseRange(0, 6);

void normal_at(benchmark::State& state) {
    const Surface surface = kind(state.range(0));
    const auto uv = parameters();
    for (auto _ : state) {
        for (const Point2& p : uv) benchmark::DoNotOptimize(surface.normal_at(p.x, p.y));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(uv.size()));
}
BENCHMARK(normal_at)->DenseRange(0, 6);

void param_at(benchmark::State& state) {
    const Surface surface = kind(state.range(0));
    std::vector<Point3> points;
    for (const Point2& p : parameters()) points.push_back(surface.point_at(p.x, p.y) + Vector3{0.01, -0.02, 0.03});
    for (auto _ : state) {
        for (const Point3& p : points) benchmark::DoNotOptimize(surface.param_at(p));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}
BENCHMARK(param_at)->DenseRange(0, 6);

}  // namespace

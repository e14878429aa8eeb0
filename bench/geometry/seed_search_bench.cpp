// Seed searches of surface-surface intersection on rational bicubic
// surfaces of 8 x 8 control points (5 x 5 patches): the surface-pair search
// against a second, tilted bicubic, where every pair is split until its
// normal cones are apart and then seeded by curve-surface intersection of
// its eight boundary curves, and the plane-surface search of a plane
// crossing a bicubic. Also the normal cone of one bicubic patch, which the
// pair search computes twice per visited pair. Target: a pair search under
// 50 ms and a plane search under 2 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "geometry/dim3/intersections/surface_surface/normal_cone.h"
#include "geometry/dim3/intersections/surface_surface/pair_seed_search.h"
#include "geometry/dim3/intersections/surface_surface/planar_seed_search.h"

namespace {

using vorel::geometry::Point3;
using namespace vorel::geometry::dim3;
using namespace vorel::geometry::dim3::intersections;
using namespace vorel::geometry::dim3::intersections::surface_surface;

constexpr double pi = std::numbers::pi;
constexpr std::size_t net_size = 8;
constexpr double extent = 2.0 * pi;

// A rational bicubic over the square [0, 2pi]^2 at the heights
// `tilt` x + 0.1 sin(0.7 x + 0.4 y), with clamped uniform knots.
nurbs::NurbsSurface bicubic(double tilt) {
    std::vector<Point3> points;
    std::vector<double> weights;
    for (std::size_t j = 0; j < net_size; ++j) {
        for (std::size_t i = 0; i < net_size; ++i) {
            const double x = extent * static_cast<double>(i) / (net_size - 1);
            const double y = extent * static_cast<double>(j) / (net_size - 1);
            points.push_back({x, y, tilt * (x - pi) + 0.1 * std::sin(0.7 * x + 0.4 * y)});
            weights.push_back(1.0 + 0.2 * static_cast<double>((i + j) % 2));
        }
    }
    std::vector<double> knots{0, 0, 0, 0};
    const std::size_t interior = net_size - 4;
    for (std::size_t k = 1; k <= interior; ++k) knots.push_back(static_cast<double>(k) / (interior + 1));
    for (int k = 0; k < 4; ++k) knots.push_back(1.0);
    auto net = nurbs::ControlNet::from_cartesian(std::move(points), weights, net_size, net_size).value();
    return nurbs::NurbsSurface::create(3, 3, std::move(net), nurbs::KnotVector::create(knots).value(),
                                       nurbs::KnotVector::create(knots).value())
        .value();
}

// The plane z = 0 over [-1, 8]^2, as a bilinear surface.
nurbs::NurbsSurface plane() {
    std::vector<Point3> points{{-1, -1, 0}, {8, -1, 0}, {-1, 8, 0}, {8, 8, 0}};
    const std::vector<double> weights(4, 1.0);
    auto net = nurbs::ControlNet::from_cartesian(std::move(points), weights, 2, 2).value();
    const auto knots = nurbs::KnotVector::create({0, 0, 1, 1}).value();
    return nurbs::NurbsSurface::create(1, 1, std::move(net), knots, knots).value();
}

void pair_search(benchmark::State& state) {
    const auto a = bicubic(0.0);
    const auto b = bicubic(0.3);
    const IntersectionOptions options;
    for (auto _ : state) {
        auto seeds = pair_seeds(a, b, options);
        if (!seeds || seeds->seeds.empty() || !seeds->incomplete.empty()) {
            state.SkipWithError("no seeds were found, or the search stayed incomplete");
            break;
        }
        benchmark::DoNotOptimize(seeds);
    }
}
BENCHMARK(pair_search)->Unit(benchmark::kMillisecond);

void plane_search(benchmark::State& state) {
    const auto a = plane();
    const auto b = bicubic(0.3);
    const IntersectionOptions options;
    for (auto _ : state) {
        auto seeds = planar_seeds(a, b, options);
        if (!seeds || !seeds->has_value() || (*seeds)->seeds.empty() || !(*seeds)->incomplete.empty()) {
            state.SkipWithError("no seeds were found, or the search stayed incomplete");
            break;
        }
        benchmark::DoNotOptimize(seeds);
    }
}
BENCHMARK(plane_search)->Unit(benchmark::kMicrosecond);

void bicubic_normal_cone(benchmark::State& state) {
    const auto patch = bicubic(0.3).bezier_spans().value().at(7);
    for (auto _ : state) {
        auto cone = NormalCone::from_patch(patch, 1e-9);
        benchmark::DoNotOptimize(cone);
    }
}
BENCHMARK(bicubic_normal_cone)->Unit(benchmark::kMicrosecond);

}  // namespace

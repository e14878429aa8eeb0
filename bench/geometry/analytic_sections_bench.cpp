// Closed-form plane sections end to end: the section curve, its traces on
// both surfaces, the pole search on the u-periodic one and the pcurves. A
// plane through the poles of a sphere (three pieces, exact meridians), a
// level plane through a cylinder (one exact circle) and an oblique plane
// through it (an ellipse whose cylinder pcurve is fitted).
#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/dim3/intersections/analytic/surface_surface.h"

namespace {

using namespace vorel::geometry::dim3;
using namespace vorel::geometry::dim3::intersections;
using namespace vorel::geometry::dim3::intersections::analytic;

template <class Section>
void run(benchmark::State& state, Section section) {
    for (auto _ : state) {
        auto result = section();
        if (!result) {
            state.SkipWithError("section failed");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
}

void sphere_through_poles(benchmark::State& state) {
    const Sphere sphere{Frame::xyz(), 1000.0};
    const Plane plane = Plane::create({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    run(state, [&] { return plane_sphere(plane, sphere, false, {}); });
}
BENCHMARK(sphere_through_poles)->Unit(benchmark::kMicrosecond);

void cylinder_level_circle(benchmark::State& state) {
    const Cylinder cylinder{Frame::xyz(), 2.0};
    const Plane plane = Plane::create({0, 0, 0.5}, {1, 0, 0}, {0, 0, 1});
    run(state, [&] { return plane_cylinder(plane, cylinder, false, {}); });
}
BENCHMARK(cylinder_level_circle)->Unit(benchmark::kMicrosecond);

void cylinder_oblique_ellipse(benchmark::State& state) {
    const double s = std::sqrt(0.5);
    const Cylinder cylinder{Frame::xyz(), 2.0};
    const Plane plane = Plane::create({0, 0, 0}, {1, 0, 0}, {0, -s, s});
    run(state, [&] { return plane_cylinder(plane, cylinder, false, {}); });
}
BENCHMARK(cylinder_oblique_ellipse)->Unit(benchmark::kMicrosecond);

}  // namespace

// Curve-curve intersection of two interpolated NURBS curves that cross many
// times: the general path, where every pair of Bezier spans is visited and
// each crossing is subdivided down to Newton refinement, within the budget
// of 4096 piece pairs per call. Each piece fits its box once, so a pair
// that the boxes reject costs one box test. Target: at most 40 us per
// crossing with 16 crossings (three spans per crossing on each curve).
// Closed-form circle pairs are measured beside it for scale.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/intersections/curve_curve/intersect_curves.h"

namespace {

using namespace vorel::geometry;
using namespace vorel::geometry::dim3;
using namespace vorel::geometry::dim3::intersections;

constexpr double pi = std::numbers::pi;

// The cubic through (x, f(x), z) sampled three times per half turn over
// [0, half_turns·pi], with x as its parameter.
template <class F>
Curve wave(int half_turns, double z, F f) {
    std::vector<Point3> points;
    std::vector<double> parameters;
    const int samples = 3 * half_turns;
    for (int i = 0; i <= samples; ++i) {
        const double x = pi * static_cast<double>(i) / 3.0;
        points.push_back({x, f(x), z});
        parameters.push_back(x);
    }
    return dim3::nurbs::NurbsCurve::interpolate_with_parameters(points, parameters).value();
}

// y = sin x against y = cos x / 2: one crossing per half turn, at tan x = 1/2.
void nurbs_crossings(benchmark::State& state) {
    const int half_turns = static_cast<int>(state.range(0));
    const Curve a = wave(half_turns, 0.0, [](double x) { return std::sin(x); });
    const Curve b = wave(half_turns, 0.0, [](double x) { return 0.5 * std::cos(x); });
    const IntersectionOptions options;
    for (auto _ : state) {
        auto result = curve_curve::intersect_curves_with_options(a, b, options);
        if (!result || !result->is_complete() || result->intersections.size() != static_cast<std::size_t>(half_turns)) {
            state.SkipWithError("the crossings were not all found");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * half_turns);
}
BENCHMARK(nurbs_crossings)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

void circle_crossings(benchmark::State& state) {
    const Curve a = Circle{{Frame::xyz()}, 2.0};
    const Curve b = Circle{{Frame::from_xz({3, 0.5, 0}, Vector3{1, 1, 0}, Vector3{0, 0, 1})}, 2.0};
    const IntersectionOptions options;
    for (auto _ : state) benchmark::DoNotOptimize(curve_curve::intersect_curves_with_options(a, b, options));
}
BENCHMARK(circle_crossings);

}  // namespace

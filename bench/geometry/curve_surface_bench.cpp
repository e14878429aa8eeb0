// Curve-surface intersection of a wavy NURBS curve with a rational bicubic
// surface: the general path, where every span-patch pair is visited and each
// crossing is subdivided down to Newton refinement, within the budget of 4096
// pairs per call. The operands are prepared once, outside the timed loop,
// and the preparation is measured on its own. Target: at most 100 us per
// crossing with 16 crossings on an 8 x 8 bicubic net.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/intersections/curve_surface/intersect_curve_surface.h"
#include "geometry/dim3/intersections/prepared_curve.h"
#include "geometry/dim3/intersections/prepared_surface.h"

namespace {

using vorel::geometry::Point3;
using namespace vorel::geometry::dim3;
using namespace vorel::geometry::dim3::intersections;

constexpr double pi = std::numbers::pi;
constexpr std::size_t net_size = 8;
constexpr double extent = 2.0 * pi;

// Gentle heights, so that the curve below crosses the surface once per half turn.
double height(double x, double y) { return 0.1 * std::sin(0.7 * x + 0.4 * y); }

// A rational bicubic over the square [0, 2pi]^2 with clamped uniform knots.
Surface bicubic() {
    std::vector<Point3> points;
    std::vector<double> weights;
    for (std::size_t j = 0; j < net_size; ++j) {
        for (std::size_t i = 0; i < net_size; ++i) {
            const double x = extent * static_cast<double>(i) / (net_size - 1);
            const double y = extent * static_cast<double>(j) / (net_size - 1);
            points.push_back({x, y, height(x, y)});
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

// The cubic along the diagonal of the square that swings half a unit above
// and below it, `crossings` times, with three samples per half swing.
Curve wave(int crossings) {
    std::vector<Point3> points;
    std::vector<double> parameters;
    const int samples = 3 * crossings;
    for (int i = 0; i <= samples; ++i) {
        const double s = static_cast<double>(i) / samples;
        const double phase = pi * (static_cast<double>(i) / 3.0 + 0.5);
        const double x = 0.2 + 5.8 * s;
        const double y = 0.3 + 5.6 * s;
        points.push_back({x, y, 0.5 * std::sin(phase)});
        parameters.push_back(s);
    }
    return nurbs::NurbsCurve::interpolate_with_parameters(points, parameters).value();
}

void bicubic_crossings(benchmark::State& state) {
    const int crossings = static_cast<int>(state.range(0));
    const auto curve = PreparedCurve::create(wave(crossings)).value();
    const auto surface = PreparedSurface::create(bicubic()).value();
    const IntersectionOptions options;
    for (auto _ : state) {
        auto result = curve_surface::intersect_prepared_curve_surface(curve, surface, options);
        if (!result || !result->is_complete() || result->intersections.size() != static_cast<std::size_t>(crossings)) {
            state.SkipWithError("the crossings were not all found");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * crossings);
}
BENCHMARK(bicubic_crossings)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

// What a caller saves by preparing once: the NURBS forms, spans, patches and boxes.
void prepare_operands(benchmark::State& state) {
    const Curve curve = wave(16);
    const Surface surface = bicubic();
    for (auto _ : state) {
        auto c = PreparedCurve::create(curve);
        auto s = PreparedSurface::create(surface);
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(prepare_operands)->Unit(benchmark::kMicrosecond);

}  // namespace

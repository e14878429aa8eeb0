// NURBS surface evaluation on the hot paths of tessellation and
// surface-surface tracing: a bicubic with 20 x 20 control points, rational
// or with equal weights, at parameter pairs scattered over the domain or
// swept row by row. Each loop runs through the surface's own evaluation
// and through the prepared evaluator, so that one run compares them.
// Targets: the prepared form at least three times as fast on sweeps and
// twice as fast on scattered pairs; point_at at most 60 ns,
// point_and_derivative_at at most 90 ns.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "geometry/dim3/nurbs/prepared_nurbs_surface.h"
#include "geometry/dim3/nurbs/surface.h"

namespace {

using namespace vorel::geometry;
using namespace vorel::geometry::dim3::nurbs;

// Clamped uniform knots for n control points of degree p over [0, 1].
std::vector<double> clamped_uniform(std::size_t n, std::size_t p) {
    std::vector<double> knots(p + 1, 0.0);
    const std::size_t interior = n - p - 1;
    for (std::size_t i = 1; i <= interior; ++i)
        knots.push_back(static_cast<double>(i) / static_cast<double>(interior + 1));
    knots.insert(knots.end(), p + 1, 1.0);
    return knots;
}

NurbsSurface bicubic(std::size_t n, bool rational = true) {
    std::vector<Point3> points;
    std::vector<double> weights;
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < n; ++i) {
            const double x = static_cast<double>(i);
            const double y = static_cast<double>(j);
            points.push_back({x, y, std::sin(0.4 * x) * std::cos(0.3 * y)});
            weights.push_back(rational ? 1.0 + 0.2 * static_cast<double>((i + j) % 3) : 1.0);
        }
    }
    auto net = ControlNet::from_cartesian(std::move(points), weights, n, n);
    auto knots = KnotVector::create(clamped_uniform(n, 3));
    return *NurbsSurface::create(3, 3, std::move(*net), *knots, *knots);
}

// A power of two, so that cycling through the pairs costs a mask instead
// of a division on the loop's critical path.
constexpr std::size_t parameter_count = 4096;

// Parameter pairs spread over the whole domain in an order the branch
// predictor cannot learn, made before timing so that only evaluation counts.
const std::vector<Point2>& parameters() {
    static const std::vector<Point2> pairs = [] {
        std::vector<Point2> result;
        double u = 0.0;
        double v = 0.0;
        for (std::size_t k = 0; k < parameter_count; ++k) {
            u += 0.6180339887498949;
            v += 0.7548776662466927;
            u -= std::floor(u);
            v -= std::floor(v);
            result.push_back({u, v});
        }
        return result;
    }();
    return pairs;
}

// The same number of pairs as a 64 x 64 grid walked row by row, u rising
// along each row: a tessellation's order.
const std::vector<Point2>& sweep() {
    static const std::vector<Point2> pairs = [] {
        std::vector<Point2> result;
        for (std::size_t j = 0; j < 64; ++j) {
            for (std::size_t i = 0; i < 64; ++i)
                result.push_back({static_cast<double>(i) / 63.0, static_cast<double>(j) / 63.0});
        }
        return result;
    }();
    return pairs;
}
static_assert(parameter_count == std::size_t{64} * 64);

// Arguments of the comparison loops: rational (0 or 1), monotone (0 or 1).
void comparison_arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"rational", "monotone"})->ArgsProduct({{0, 1}, {0, 1}});
}

// Times `evaluate` (surface, u, v, hint) over the pairs of the state's
// arguments, on the surface that `make` builds from the bicubic. Sweeps keep
// a hint; scattered pairs search from scratch.
template <class Make, class Evaluate>
void time_pairs(benchmark::State& state, const Make& make, const Evaluate& evaluate) {
    const auto s = make(bicubic(20, state.range(0) != 0));
    const bool monotone = state.range(1) != 0;
    const auto& uv = monotone ? sweep() : parameters();
    SurfaceSpanHint hint;
    std::size_t k = 0;
    for (auto _ : state) {
        if (!monotone) hint = {};
        benchmark::DoNotOptimize(evaluate(s, uv[k].x, uv[k].y, hint));
        k = (k + 1) & (parameter_count - 1);
    }
}

const auto as_is = [](NurbsSurface s) { return s; };
const auto prepared = [](const NurbsSurface& s) { return PreparedNurbsSurface(s); };

void point_at(benchmark::State& state) {
    time_pairs(state, as_is,
               [](const NurbsSurface& s, double u, double v, SurfaceSpanHint&) { return s.point_at(u, v); });
}
BENCHMARK(point_at)->Apply(comparison_arguments);

void prepared_point_at(benchmark::State& state) {
    time_pairs(state, prepared, [](const PreparedNurbsSurface& s, double u, double v, SurfaceSpanHint& hint) {
        return s.point_at(u, v, hint);
    });
}
BENCHMARK(prepared_point_at)->Apply(comparison_arguments);

void point_and_derivative_at(benchmark::State& state) {
    time_pairs(state, as_is, [](const NurbsSurface& s, double u, double v, SurfaceSpanHint&) {
        return s.point_and_derivative_at(u, v);
    });
}
BENCHMARK(point_and_derivative_at)->Apply(comparison_arguments);

void prepared_point_and_derivative_at(benchmark::State& state) {
    time_pairs(state, prepared, [](const PreparedNurbsSurface& s, double u, double v, SurfaceSpanHint& hint) {
        return s.point_and_derivative_at(u, v, hint);
    });
}
BENCHMARK(prepared_point_and_derivative_at)->Apply(comparison_arguments);

void closest_parameter(benchmark::State& state) {
    const NurbsSurface s = bicubic(20);
    const auto& uv = parameters();
    std::size_t k = 0;
    for (auto _ : state) {
        const Point3 p{19 * uv[k].x, 19 * uv[k].y, 0.5};
        benchmark::DoNotOptimize(s.closest_parameter(p));
        k = (k + 1) & (parameter_count - 1);
    }
}
BENCHMARK(closest_parameter);

}  // namespace

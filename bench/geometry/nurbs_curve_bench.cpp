// NURBS curve evaluation, the hot path of tessellation, intersection and
// measurement: a cubic with 20 control points, rational or with equal
// weights, evaluated at 1024 parameters over its domain, either scattered
// (no two neighbours in the same span) or in one rising sweep. Each loop
// runs through the curve's own `point_at` and through the prepared
// evaluator, so that one run compares them. Targets: the prepared form at
// least three times as fast as `point_at` on sweeps and twice as fast on
// scattered parameters; `point_at` at most 25 ns per point and 40 ns per
// first derivative.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "geometry/dim3/nurbs/bezier.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "geometry/nurbs/prepared_curve_evaluator.h"

namespace {

using namespace vorel::geometry;
using namespace vorel::geometry::dim3::nurbs;
using vorel::geometry::nurbs::SpanHint;

NurbsCurve cubic_with_20_points(bool rational = true) {
    std::vector<Point3> points;
    std::vector<double> weights;
    for (int i = 0; i < 20; ++i) {
        points.push_back({static_cast<double>(i), static_cast<double>(i % 3), static_cast<double>(i % 5)});
        weights.push_back(rational ? 1.0 + 0.1 * (i % 4) : 1.0);
    }
    std::vector<double> knots(4, 0.0);
    for (int i = 1; i <= 16; ++i) knots.push_back(i / 17.0);
    knots.insert(knots.end(), 4, 1.0);
    return NurbsCurve::create(3, ControlPolygon::from_cartesian(points, weights).value(),
                              KnotVector::create(knots).value())
        .value();
}

// 1024 parameters spread over [0, 1], in a scattered order, so that the
// span search does not always find the same span, or rising.
std::vector<double> parameters(bool monotone = false) {
    std::vector<double> t(1024);
    for (std::size_t i = 0; i < t.size(); ++i) {
        t[i] = static_cast<double>(monotone ? i : (i * 389) % 1024) / 1023.0;
    }
    return t;
}

// Arguments of the comparison loops: rational (0 or 1), monotone (0 or 1).
void comparison_arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"rational", "monotone"})->ArgsProduct({{0, 1}, {0, 1}});
}

void curve_point_at(benchmark::State& state) {
    const NurbsCurve curve = cubic_with_20_points(state.range(0) != 0);
    const auto t = parameters(state.range(1) != 0);
    for (auto _ : state) {
        for (double u : t) benchmark::DoNotOptimize(curve.point_at(u));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.size()));
}
BENCHMARK(curve_point_at)->Apply(comparison_arguments);

// Sweeps keep a hint; scattered parameters search from scratch.
void prepared_point_at(benchmark::State& state) {
    const PreparedNurbsCurve curve(cubic_with_20_points(state.range(0) != 0));
    const bool monotone = state.range(1) != 0;
    const auto t = parameters(monotone);
    for (auto _ : state) {
        if (monotone) {
            SpanHint hint;
            for (double u : t) benchmark::DoNotOptimize(curve.point_at(u, hint));
        } else {
            for (double u : t) benchmark::DoNotOptimize(curve.point_at(u));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.size()));
}
BENCHMARK(prepared_point_at)->Apply(comparison_arguments);

void curve_first_derivative_at(benchmark::State& state) {
    const NurbsCurve curve = cubic_with_20_points(state.range(0) != 0);
    const auto t = parameters(state.range(1) != 0);
    for (auto _ : state) {
        for (double u : t) benchmark::DoNotOptimize(curve.derivative_at(u, 1));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.size()));
}
BENCHMARK(curve_first_derivative_at)->Apply(comparison_arguments);

void prepared_first_derivative_at(benchmark::State& state) {
    const PreparedNurbsCurve curve(cubic_with_20_points(state.range(0) != 0));
    const auto t = parameters(state.range(1) != 0);
    for (auto _ : state) {
        SpanHint hint;
        for (double u : t) benchmark::DoNotOptimize(curve.derivative_at(u, 1, hint));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.size()));
}
BENCHMARK(prepared_first_derivative_at)->Apply(comparison_arguments);

void second_derivative_at(benchmark::State& state) {
    const NurbsCurve curve = cubic_with_20_points();
    const auto t = parameters();
    for (auto _ : state) {
        for (double u : t) benchmark::DoNotOptimize(curve.derivative_at(u, 2));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.size()));
}
BENCHMARK(second_derivative_at);

// A span evaluates on stack knots, as Newton loops of intersection call it.
void bezier_point_at(benchmark::State& state) {
    const Bezier span = cubic_with_20_points().bezier_spans().value()[7];
    const auto t = parameters();
    for (auto _ : state) {
        for (double u : t) benchmark::DoNotOptimize(span.point_at(span.start + (span.end - span.start) * u));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.size()));
}
BENCHMARK(bezier_point_at);

}  // namespace

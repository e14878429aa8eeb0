// NURBS curve evaluation, the hot path of tessellation, intersection and
// measurement: a rational cubic with 20 control points, evaluated at
// parameters spread over its domain. Targets: at most 25 ns per point and
// 40 ns per first derivative.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "geometry/dim3/nurbs/bezier.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"

namespace {

using namespace vorel::geometry;
using namespace vorel::geometry::dim3::nurbs;

NurbsCurve cubic_with_20_points() {
    std::vector<Point3> points;
    std::vector<double> weights;
    for (int i = 0; i < 20; ++i) {
        points.push_back({static_cast<double>(i), static_cast<double>(i % 3), static_cast<double>(i % 5)});
        weights.push_back(1.0 + 0.1 * (i % 4));
    }
    std::vector<double> knots(4, 0.0);
    for (int i = 1; i <= 16; ++i) knots.push_back(i / 17.0);
    knots.insert(knots.end(), 4, 1.0);
    return NurbsCurve::create(3, ControlPolygon::from_cartesian(points, weights).value(),
                              KnotVector::create(knots).value())
        .value();
}

// 1024 parameters spread over [0, 1] in a scattered order, so that the span
// search does not always find the same span.
std::vector<double> parameters() {
    std::vector<double> t(1024);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>((i * 389) % 1024) / 1023.0;
    return t;
}

void point_at(benchmark::State& state) {
    const NurbsCurve curve = cubic_with_20_points();
    const auto t = parameters();
    for (auto _ : state) {
        for (double u : t) benchmark::DoNotOptimize(curve.point_at(u));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.size()));
}
BENCHMARK(point_at);

void first_derivative_at(benchmark::State& state) {
    const NurbsCurve curve = cubic_with_20_points();
    const auto t = parameters();
    for (auto _ : state) {
        for (double u : t) benchmark::DoNotOptimize(curve.derivative_at(u, 1));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.size()));
}
BENCHMARK(first_derivative_at);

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

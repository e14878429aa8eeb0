// Evaluation of edge curves, the most frequent call of the kernel (edges,
// tessellation, intersection, Boolean classification): Curve::point_at of
// each kind at parameters spread over a turn. The conics and the helix cost
// one sine and one cosine and allocate nothing. Target: at most 30 ns per
// point for the analytic kinds.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/dim3/curve.h"

namespace {

using namespace vorel::geometry;
using namespace vorel::geometry::dim3;

Frame tilted_frame() { return Frame::from_xz({1.0, -2.0, 0.5}, Vector3{1.0, 1.0, 0.0}, Vector3{-1.0, 1.0, 2.0}); }

// 1024 parameters over [0, 2pi] in a scattered order.
std::vector<double> parameters() {
    std::vector<double> t(1024);
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<double>((i * 389) % 1024) / 1023.0 * 6.283185307179586;
    return t;
}

void evaluate(benchmark::State& state, const Curve& curve) {
    const auto t = parameters();
    for (auto _ : state) {
        for (double u : t) benchmark::DoNotOptimize(curve.point_at(u));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.size()));
}

void line_point_at(benchmark::State& state) { evaluate(state, Line{{{1, 2, 3}, Vector3{2, 1, -2} / 3.0}, 4.5}); }
BENCHMARK(line_point_at);

void circle_point_at(benchmark::State& state) { evaluate(state, Circle{{tilted_frame()}, 2.5}); }
BENCHMARK(circle_point_at);

void ellipse_point_at(benchmark::State& state) { evaluate(state, Ellipse{tilted_frame(), 3.0, 1.25}); }
BENCHMARK(ellipse_point_at);

void helix_point_at(benchmark::State& state) { evaluate(state, Helix{tilted_frame(), 1.5, 0.8}); }
BENCHMARK(helix_point_at);

void circle_derivative_at(benchmark::State& state) {
    const Curve curve = Circle{{tilted_frame()}, 2.5};
    const auto t = parameters();
    for (auto _ : state) {
        for (double u : t) benchmark::DoNotOptimize(curve.derivative_at(u, 1));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.size()));
}
BENCHMARK(circle_derivative_at);

}  // namespace

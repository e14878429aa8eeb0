// Segment counts of edge curves, computed for every edge of every
// tessellated shape: a full circle settles in one pass of 257 first
// derivatives; a smooth 20-point NURBS curve needs at most four passes.
// The polyline of the circle is one allocation of n + 1 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/curve.h"
#include "geometry/dim3/nurbs/nurbs_curve.h"
#include "tessellate/curve.h"

namespace {

using namespace vorel::geometry;
using namespace vorel::geometry::dim3;

TrimmedCurve full_circle() { return {Circle{{Frame::xyz()}, 3.0}, {{0.0}, {2.0 * std::numbers::pi}}}; }

// A cubic through 20 points of a wavy spiral, over [0, 1].
TrimmedCurve wavy_nurbs() {
    std::vector<Point3> points;
    std::vector<double> parameters;
    for (int i = 0; i < 20; ++i) {
        const double t = i / 19.0;
        points.push_back({std::cos(6.0 * t) * (1.0 + t), std::sin(6.0 * t) * (1.0 + t), std::sin(17.0 * t)});
        parameters.push_back(t);
    }
    return {dim3::nurbs::NurbsCurve::interpolate_with_parameters(points, parameters).value(), {{0.0}, {1.0}}};
}

void BM_SegmentsForCircle(benchmark::State& state) {
    const TrimmedCurve curve = full_circle();
    for (auto _ : state) benchmark::DoNotOptimize(vorel::tessellate::segments_for(curve, 64));
}
BENCHMARK(BM_SegmentsForCircle);

void BM_SegmentsForNurbs(benchmark::State& state) {
    const TrimmedCurve curve = wavy_nurbs();
    for (auto _ : state) benchmark::DoNotOptimize(vorel::tessellate::segments_for(curve, 64));
}
BENCHMARK(BM_SegmentsForNurbs);

void BM_TessellateCircle(benchmark::State& state) {
    const TrimmedCurve curve = full_circle();
    for (auto _ : state) benchmark::DoNotOptimize(vorel::tessellate::tessellate_span(curve, 64));
}
BENCHMARK(BM_TessellateCircle);

}  // namespace

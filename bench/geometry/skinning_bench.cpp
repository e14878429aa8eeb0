// Lofting: making section curves compatible and skinning a surface through
// them. Skinning factorises one banded collocation system for all columns,
// so time and memory grow linearly with the number of sections; the
// largest case (4096 sections of 32 points) would need 134 MB for a dense
// 4096 x 4096 matrix alone.
// Targets: skinning at most 0.5 us per section control point; make_compatible of
// 64 cubics at most 1 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/dim3/nurbs/make_compatible.h"
#include "geometry/dim3/nurbs/surface.h"

namespace {

using namespace vorel::geometry;
using namespace vorel::geometry::dim3::nurbs;

constexpr std::size_t section_points = 32;

// Clamped uniform cubic knots for n control points over [0, 1], with the
// interior knots moved by `shift` of a span.
std::vector<double> cubic_knots(std::size_t n, double shift) {
    std::vector<double> knots(4, 0.0);
    const std::size_t interior = n - 4;
    for (std::size_t i = 1; i <= interior; ++i) {
        knots.push_back((static_cast<double>(i) + shift) / static_cast<double>(interior + 1));
    }
    knots.insert(knots.end(), 4, 1.0);
    return knots;
}

// Section k: a rational wavy ring segment at height k.
NurbsCurve section(std::size_t k, std::size_t n, double shift) {
    std::vector<Point3> points;
    std::vector<double> weights;
    const double z = static_cast<double>(k);
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 0.2 * static_cast<double>(i);
        const double r = 10.0 + std::sin(0.3 * z + a);
        points.push_back({r * std::cos(a), r * std::sin(a), z + 0.1 * std::sin(a)});
        weights.push_back(1.0 + 0.1 * static_cast<double>((i + k) % 3));
    }
    auto polygon = ControlPolygon::from_cartesian(std::move(points), weights);
    return *NurbsCurve::create(3, std::move(*polygon), *KnotVector::create(cubic_knots(n, shift)));
}

void skinned(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<NurbsCurve> sections;
    for (std::size_t k = 0; k < count; ++k) sections.push_back(section(k, section_points, 0.0));
    for (auto _ : state) benchmark::DoNotOptimize(NurbsSurface::skinned(sections, 3));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count * section_points));
}
BENCHMARK(skinned)->Arg(16)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

void make_compatible_cubics(benchmark::State& state) {
    // Every curve has its own interior knots, so each receives the knots of
    // all the others.
    std::vector<NurbsCurve> curves;
    for (std::size_t k = 0; k < 64; ++k) curves.push_back(section(k, 8, 0.01 * static_cast<double>(k)));
    for (auto _ : state) {
        std::vector<NurbsCurve> work = curves;
        benchmark::DoNotOptimize(make_compatible(work));
    }
}
BENCHMARK(make_compatible_cubics)->Unit(benchmark::kMicrosecond);

}  // namespace

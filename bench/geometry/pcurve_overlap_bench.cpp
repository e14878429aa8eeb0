// The intersection of two fits of one pcurve whose spans end at different
// places (a section's pcurve and that of the trim edge it runs along): each
// pair of spans that meet is settled by the stretch they share, so the
// search stays far inside its budget of 4096 piece pairs, which halving
// such pairs used to spend on touching points in about 0.1 s per call.
// Target: at most 40 us per span of either curve (about 30 us measured).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/dim2/intersections/intersect_curves.h"

namespace {

using namespace vorel::geometry;
using namespace vorel::geometry::dim2;
using namespace vorel::geometry::dim2::intersections;

// The settings the imprinting of curves onto faces uses.
constexpr CurveIntersectionOptions2 imprint_options{1e-9, 1e-10, 1e-9, 32, 1e-8, 48};

// One cubic over [0, 1] with `spans` spans, its inner knots moved by
// `offset` of a span.
TrimmedCurve2 refined_cubic(std::size_t spans, double offset) {
    const std::vector<Point2> points{{0, 0}, {1, 0.6}, {2, -0.3}, {3, 0.4}};
    auto polygon = ControlPolygon2::from_cartesian(points, std::vector<double>(points.size(), 1.0));
    NurbsCurve2 cubic = NurbsCurve2::create(3, std::move(polygon).value(),
                                            KnotVector::create({0, 0, 0, 0, 1, 1, 1, 1}).value())
                            .value();
    for (std::size_t k = 1; k < spans; ++k) {
        cubic.insert_knot((static_cast<double>(k) + offset) / static_cast<double>(spans));
    }
    return TrimmedCurve2::whole(std::move(cubic));
}

void two_fits_of_one_curve(benchmark::State& state) {
    const auto spans = static_cast<std::size_t>(state.range(0));
    const TrimmedCurve2 a = refined_cubic(spans, 0.0);
    const TrimmedCurve2 b = refined_cubic(spans, 0.37);
    for (auto _ : state) {
        auto result = intersect_curves_with_options(a, b, imprint_options);
        if (!result || !result->is_complete() || result->intersections.empty()) {
            state.SkipWithError("the shared stretch was not found");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(spans));
}
BENCHMARK(two_fits_of_one_curve)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

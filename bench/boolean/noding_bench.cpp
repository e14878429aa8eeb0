#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "boolean/noding.h"
#include "geometry/axis.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim3/ellipse.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "model/model.h"

// Noding a first network: every event is tested against every span, each
// test inverting the span's curve at the event (a line's foot, 64 samples
// and Newton steps on an ellipse, a sample search on a NURBS curve).
namespace {

using namespace vorel;
using builders::boolean::BooleanCell;
using builders::boolean::EventLocation;
using builders::boolean::IntersectionEventUse;
using builders::boolean::IntersectionNetwork;
using builders::boolean::IntersectionSpanUse;
using builders::boolean::SpanSource;
using geometry::Point3;
namespace dim3 = geometry::dim3;

// The span of `kind` (0 line, 1 ellipse arc, 2 NURBS arc) at height z, its
// plane turned by `tilt` about the x axis.
dim3::TrimmedCurve span_curve(std::size_t kind, double z, double tilt) {
    const geometry::Vector3 y{0, std::cos(tilt), std::sin(tilt)};
    const dim3::Ellipse ellipse{dim3::Frame::from_xy({0, 0, z}, {1, 0, 0}, y), 3.0, 2.0};
    if (kind == 0) {
        const Point3 start = Point3{0, 0, z} + 2.0 * y;
        return {dim3::Line{geometry::Axis::from_points(start, start + geometry::Vector3{1, 0, 0}), 1.0},
                {{0.0}, {4.0}}};
    }
    if (kind == 1) return {ellipse, {{0.2}, {2.8}}};
    return {*dim3::Curve(ellipse).trimmed_native(0.2, 2.8), {{0.0}, {1.0}}};
}

// `per_kind` spans of each kind, each with its two end events and three
// events inside it; all uses lie on one face. Spread spans lie on their own
// heights, far from each other; crossing ones share a centre in planes
// turned about the x axis, so that their boxes overlap.
IntersectionNetwork first_network(std::size_t per_kind, bool crossing) {
    const topology::FaceKey face{1, 1};
    IntersectionNetwork network;
    for (std::size_t i = 0; i < 3 * per_kind; ++i) {
        const double at = static_cast<double>(i);
        auto curve = crossing ? span_curve(i % 3, 0.0, 3.0 * at / static_cast<double>(3 * per_kind))
                              : span_curve(i % 3, 0.5 * at, 0.0);
        const double t0 = curve.interval.start.value;
        const double t1 = curve.interval.end.value;
        const auto event_at = [&](double f) {
            const IntersectionEventUse use{EventLocation::face(f, static_cast<double>(i)), BooleanCell::of(face),
                                           false};
            network.events.push_back({{use}, curve.curve.point_at(t0 + f * (t1 - t0)), false});
            return network.events.size() - 1;
        };
        const std::size_t start = event_at(0.0);
        const std::size_t end = event_at(1.0);
        for (const double f : {0.25, 0.5, 0.75}) (void)event_at(f);
        const geometry::dim2::TrimmedCurve2 pcurve{geometry::dim2::Line2{{0, static_cast<double>(i)}, {1, 0}, 1.0},
                                                   {{0.0}, {1.0}}};
        network.spans.push_back(
            {{IntersectionSpanUse::Face{false, face, pcurve}}, std::move(curve), start, end, SpanSource::Imprint});
    }
    return network;
}

void BM_NodeToFixedPoint(benchmark::State& state) {
    const model::Model model;
    const auto first = first_network(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        auto noded = builders::boolean::node_to_fixed_point(model, first, 1e-9);
        benchmark::DoNotOptimize(noded);
    }
    state.counters["events"] = static_cast<double>(first.events.size());
    state.counters["spans"] = static_cast<double>(first.spans.size());
}
BENCHMARK(BM_NodeToFixedPoint)
    ->ArgsProduct({{20, 60}, {0, 1}})
    ->ArgNames({"per_kind", "crossing"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

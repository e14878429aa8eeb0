/*
 * Times the filling of an intersection network builder with events or spans, and box queries on a
 * tree of faces, all placed along one shared walk of points. The recording loops make a new
 * builder in every iteration, so each measures growth from no records up to the requested count.
 * The tree is instead built once, and each iteration runs a single query against it. The model
 * given to the builders is empty, and the cell keys in the uses are made up for the benchmark.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "boolean/broad_phase.h"
#include "boolean/graph.h"
#include "geometry/axis.h"
#include "geometry/dim3/line.h"
#include "model/model.h"

// Recording into one network builder: events and spans are matched by a
// first-match scan in index order, so the cost grows with the square of
// the records held.
namespace {

using namespace vorel;
using builders::boolean::BooleanCell;
using builders::boolean::EventLocation;
using builders::boolean::IntersectionEventUse;
using builders::boolean::IntersectionNetworkBuilder;
using builders::boolean::IntersectionSpanUse;
using builders::boolean::SpanSource;
using geometry::Point3;

// Points on a coarse helix-like walk, far apart from each other.
Point3 walk_point(std::size_t i) {
    // Each step turns by 0.1 radian, widens the radius by 0.01 and climbs 0.05. Consecutive points
    // are therefore at least about 0.11 apart, far more than the 1e-9 given to the builders, so
    // distinct indices do not coincide.
    const double t = static_cast<double>(i);
    return {std::cos(0.1 * t) * (1.0 + 0.01 * t), std::sin(0.1 * t) * (1.0 + 0.01 * t), 0.05 * t};
}

void BM_RecordEvents(benchmark::State& state) {
    const model::Model model;
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        IntersectionNetworkBuilder builder(model, 1e-9);
        for (std::size_t i = 0; i < count; ++i) {
            // Every use names the same face, while its second parameter follows i, so the uses
            // differ as the points do.
            const IntersectionEventUse use{EventLocation::face(0.0, static_cast<double>(i)),
                                           BooleanCell::of(topology::FaceKey{1, 1}), false};
            benchmark::DoNotOptimize(builder.record_event(walk_point(i), false, std::span(&use, 1)));
        }
        benchmark::DoNotOptimize(builder.events.data());
    }
}
// With no early match, n events need about n^2 / 2 comparisons: 499,500 for 1000 and 49,995,000
// for 10000, a hundredfold for ten times the events.
BENCHMARK(BM_RecordEvents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RecordSpans(benchmark::State& state) {
    const model::Model model;
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        IntersectionNetworkBuilder builder(model, 1e-9);
        for (std::size_t i = 0; i < count; ++i) {
            // Span i ends where span i + 1 starts, so n spans have only n + 1 distinct end points
            // and each inner one is offered twice.
            const Point3 a = walk_point(i);
            const Point3 b = walk_point(i + 1);
            const geometry::dim3::TrimmedCurve curve{geometry::dim3::Line{geometry::Axis::from_points(a, b),
                                                                          geometry::distance(a, b)},
                                                     {{0.0}, {1.0}}};
            const IntersectionEventUse start{EventLocation::vertex(), BooleanCell::of(topology::VertexKey{0, 1}),
                                             false};
            const IntersectionEventUse end = start;
            builder.record_span(curve, SpanSource::Imprint, std::span(&start, 1), std::span(&end, 1),
                                {IntersectionSpanUse::Edge{false, topology::EdgeKey{0, 1}, {0.0, 1.0}}});
        }
        benchmark::DoNotOptimize(builder.spans.data());
    }
}
BENCHMARK(BM_RecordSpans)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FaceTreeQuery(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<builders::boolean::FaceBvh::Item> items;
    for (std::size_t i = 0; i < count; ++i) {
        const Point3 p = walk_point(i);
        // These boxes reach 0.05 from their point and the query box 0.1, so they meet where the
        // points differ by at most 0.15 on each axis. With 0.05 of height per step, at most three
        // neighbours on either side can be hit besides the point's own box.
        items.push_back(
            {topology::FaceKey{static_cast<std::uint32_t>(i), 1},
             builders::boolean::Bounds{{p.x - 0.05, p.y - 0.05, p.z - 0.05}, {p.x + 0.05, p.y + 0.05, p.z + 0.05}}});
    }
    const auto tree = builders::boolean::FaceBvh::build(items);
    std::vector<topology::FaceKey> hits;
    std::size_t i = 0;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later queries can reuse its storage.
        hits.clear();
        const Point3 p = walk_point(i++ % count);
        tree->query(builders::boolean::Bounds{{p.x - 0.1, p.y - 0.1, p.z - 0.1}, {p.x + 0.1, p.y + 0.1, p.z + 0.1}},
                    hits);
        benchmark::DoNotOptimize(hits.data());
    }
}
BENCHMARK(BM_FaceTreeQuery)->Arg(10000);

}  // namespace

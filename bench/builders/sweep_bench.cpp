// Sweeping a face along a spine, transaction and commit included, on a
// clone of the section's model per iteration. The cost lies in making each
// wall's sections compatible and skinning them, so it grows with the
// samples per curved segment.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numbers>
#include <vector>

#include "builders/sweep/spine_plan.h"
#include "geometry/dim3/frame.h"
#include "model/model.h"
#include "modeling/edges.h"
#include "modeling/faces.h"
#include "modeling/profiles.h"
#include "modeling/sweep.h"

namespace {

using vorel::builders::sweep::SweepFrame;
using vorel::builders::sweep::SweepOptions;
using vorel::builders::sweep::SweepTransition;
using vorel::geometry::Point3;
using vorel::geometry::Vector3;
using vorel::geometry::dim3::Frame;
using vorel::geometry::dim3::TrimmedCurve;
using vorel::model::Model;
using vorel::topology::FaceKey;

// A line of 10 up z, a quarter arc of radius 5 tangent to it, a line of 10.
std::vector<TrimmedCurve> line_arc_line() {
    std::vector<TrimmedCurve> spine = vorel::modeling::edge_spine(*vorel::modeling::line_with({0, 0, 0}, {0, 0, 10}));
    const auto arc = vorel::modeling::arc_with(Frame::from_xz({5, 0, 10}, Vector3{-1, 0, 0}, Vector3{0, 1, 0}), 5.0,
                                               0.0, std::numbers::pi / 2);
    spine.push_back(vorel::modeling::edge_spine(*arc).front());
    spine.push_back(vorel::modeling::edge_spine(*vorel::modeling::line_with({5, 0, 15}, {15, 0, 15})).front());
    return spine;
}

std::vector<TrimmedCurve> right_angle_polyline() {
    return vorel::modeling::profile_spine(
        *vorel::modeling::polyline_with(std::vector<Point3>{{0, 0, 0}, {0, 0, 5}, {5, 0, 5}}));
}

void run_sweeps(benchmark::State& state, const Model& start, FaceKey face, const std::vector<TrimmedCurve>& spine,
                const SweepOptions& options) {
    for (auto _ : state) {
        auto swept = vorel::modeling::swept_face_with({start.clone(), face}, spine, options);
        if (!swept) {
            state.SkipWithError(swept.error().display().c_str());
            break;
        }
        benchmark::DoNotOptimize(swept->model.topology().dart_count());
    }
}

// The disc of radius 1 along the line, arc and line, parallel frames and
// smooth junctions, with the given samples per curved segment.
void BM_SweepDisc(benchmark::State& state) {
    const auto disc = vorel::modeling::circle_with(Frame::xyz(), 1.0);
    const SweepOptions options{{SweepFrame::Parallel{}},
                               static_cast<std::uint64_t>(state.range(0)),
                               SweepTransition::Smooth};
    run_sweeps(state, disc->model, disc->key, line_arc_line(), options);
}
BENCHMARK(BM_SweepDisc)->Arg(8)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// The square of side 2 along two segments at a right angle, rounded.
void BM_SweepSquareRounded(benchmark::State& state) {
    const auto square = vorel::modeling::polygon_with(
        std::vector<Point3>{{-3, -1, 0}, {-1, -1, 0}, {-1, 1, 0}, {-3, 1, 0}});
    const SweepOptions options{{SweepFrame::Parallel{}}, 8, SweepTransition::Rounded};
    run_sweeps(state, square->model, square->key, right_angle_polyline(), options);
}
BENCHMARK(BM_SweepSquareRounded)->Unit(benchmark::kMillisecond);

}  // namespace

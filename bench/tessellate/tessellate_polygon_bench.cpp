// Polygon meshing of face domains: merging 20 holes into a wavy 1000-point
// loop and ear clipping the result, and the refinement of a strip of a
// sphere against its chordal tolerance (at most 22 passes; points and
// edges are looked up by their exact bits).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/dim3/frame.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "tessellate/grid.h"
#include "tessellate/polygon_mesh.h"
#include "tessellate/triangulation.h"

namespace {

using vorel::geometry::Point2;
using vorel::geometry::dim3::Frame;
using vorel::geometry::dim3::Surface;
using vorel::tessellate::PlaneLoop;

PlaneLoop wavy_loop() {
    PlaneLoop outer;
    for (int i = 0; i < 1000; ++i) {
        const double a = 2.0 * std::numbers::pi * i / 1000.0;
        const double r = 10.0 + 0.5 * std::sin(37.0 * a);
        outer.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return outer;
}

// 20 small clockwise squares on two rings.
std::vector<PlaneLoop> square_holes() {
    std::vector<PlaneLoop> holes;
    for (int h = 0; h < 20; ++h) {
        const double a = 2.0 * std::numbers::pi * h / 10.0;
        const double r = h < 10 ? 3.0 : 6.5;
        const Point2 c{r * std::cos(a), r * std::sin(a)};
        holes.push_back(
            {{c.x - 0.5, c.y - 0.5}, {c.x - 0.5, c.y + 0.5}, {c.x + 0.5, c.y + 0.5}, {c.x + 0.5, c.y - 0.5}});
    }
    return holes;
}

// Bridges the holes into the outer loop and ear-clips the merged polygon,
// once per iteration.
void bridge_and_clip(benchmark::State& state, const Surface& plane, const PlaneLoop& outer,
                     const std::vector<PlaneLoop>& holes) {
    for (auto _ : state) {
        const auto merged = vorel::tessellate::build_simple_polygon(plane, outer, holes);
        if (!merged) {
            state.SkipWithError("merge failed");
            break;
        }
        benchmark::DoNotOptimize(vorel::tessellate::ear_clip(*merged));
    }
}

void BM_BridgeAndEarClip(benchmark::State& state) {
    const Surface plane = vorel::geometry::dim3::Plane{Frame::xyz()};
    const PlaneLoop outer = wavy_loop();
    const auto holes = square_holes();
    bridge_and_clip(state, plane, outer, holes);
}
BENCHMARK(BM_BridgeAndEarClip)->Unit(benchmark::kMillisecond);

// An 8 x 8 plate with a 4 x 4 pattern of round holes of radius 0.5, 16
// points each: the domain of a plate's top face cut by 16 cylinders.
void BM_BridgeAndEarClipPlate(benchmark::State& state) {
    const Surface plane = vorel::geometry::dim3::Plane{Frame::xyz()};
    const PlaneLoop outer{{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    std::vector<PlaneLoop> holes;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            PlaneLoop hole;
            for (int k = 0; k < 16; ++k) {
                const double a = -2.0 * std::numbers::pi * k / 16.0;
                hole.push_back({1.0 + 2.0 * i + 0.5 * std::cos(a), 1.0 + 2.0 * j + 0.5 * std::sin(a)});
            }
            holes.push_back(std::move(hole));
        }
    }
    bridge_and_clip(state, plane, outer, holes);
}
BENCHMARK(BM_BridgeAndEarClipPlate)->Unit(benchmark::kMicrosecond);

// One period-wide strip of the unit sphere between latitudes -1.2 and 1.2,
// its boundary sampled every 2pi/64, meshed with the grid's sag.
void BM_RefineSphereStrip(benchmark::State& state) {
    const Surface sphere = vorel::geometry::dim3::Sphere{Frame::xyz(), 1.0};
    PlaneLoop strip;
    const double step = 2.0 * std::numbers::pi / 64.0;
    for (int i = 0; i < 16; ++i) strip.push_back({i * step, -1.2});
    for (int i = 0; i < 16; ++i) strip.push_back({16 * step, -1.2 + 2.4 * i / 16.0});
    for (int i = 16; i > 0; --i) strip.push_back({i * step, 1.2});
    for (int i = 16; i > 0; --i) strip.push_back({0.0, -1.2 + 2.4 * i / 16.0});
    const double tolerance = vorel::tessellate::grid_sag(sphere, strip, {64, 32});
    for (auto _ : state) {
        benchmark::DoNotOptimize(vorel::tessellate::clipped_polygon_mesh(sphere, strip, {}, tolerance, true, {}));
    }
}
BENCHMARK(BM_RefineSphereStrip)->Unit(benchmark::kMillisecond);

// A whole turn of the unit sphere between the rows a grid step short of its
// poles, its boundary sampled every grid step, slabbed by the grid's rows
// and meshed with the grid's sag: a ball's face that holes under no meridian lay out so.
void BM_SlabBallBand(benchmark::State& state) {
    const Surface sphere = vorel::geometry::dim3::Sphere{Frame::xyz(), 1.0};
    const double step = std::numbers::pi / 32.0;
    const double low = -0.5 * std::numbers::pi + step;
    PlaneLoop band;
    for (int i = 0; i < 64; ++i) band.push_back({i * step, low});
    for (int i = 0; i < 30; ++i) band.push_back({64 * step, low + i * step});
    for (int i = 64; i > 0; --i) band.push_back({i * step, -low});
    for (int i = 30; i > 0; --i) band.push_back({0.0, low + i * step});
    const vorel::tessellate::GridCounts counts{64, 32};
    const double tolerance = vorel::tessellate::grid_sag(sphere, band, counts);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            vorel::tessellate::slabbed_polygon_mesh(sphere, band, {}, tolerance, true, counts, {}, {}, nullptr, step));
    }
}
BENCHMARK(BM_SlabBallBand)->Unit(benchmark::kMillisecond);

}  // namespace

// Face tessellation with the system's settings (64, 32, 64): a block solid
// through the keyed assembly, a cylinder band with its seam, whole spheres
// and tori (grids), and a planar face bounded by a 1000-point polygon. Each
// boundary sample costs about 42 surface evaluations of the pcurve match;
// each edge's segment count is computed once per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"
#include "model/views/face.h"
#include "model/views/registered_shapes.h"
#include "tessellate/face.h"
#include "tessellate/keyed.h"
#include "tessellate/tessellate_fixtures.h"

namespace {

using namespace vorel;
using geometry::Point2;
using model::Model;
using topology::Dart;
namespace fixtures = model::views::fixtures;

// Shared by the benchmarks below, so that their timings differ by shape and not by settings.
const tessellate::TessellationSettings settings{64, 32, 64};

// Times `tessellate_face` alone: the caller builds the face before the loop, so set-up stays out
// of the measurement, and keeps its model in a local until the run is over.
void run_face(benchmark::State& state, const model::views::Face& face) {
    for (auto _ : state) {
        auto mesh = tessellate::tessellate_face(face, settings);
        // `SkipWithError` only marks the run as failed; the `break` is what leaves the loop, so a
        // refused face is not tried again.
        if (!mesh) {
            state.SkipWithError("face failed");
            break;
        }
        benchmark::DoNotOptimize(mesh);
    }
}

void BM_TessellateBlock(benchmark::State& state) {
    fixtures::BlockShell block = fixtures::block_shell();
    // The solid view needs a registered key, so one is inserted first, rooted at the same dart 0
    // that the view starts from.
    const auto key = block.model.edit_solids().insert({{}, Dart{0}, std::nullopt});
    const model::views::Solid solid(block.model, key, Dart{0});
    for (auto _ : state) benchmark::DoNotOptimize(tessellate::tessellate_with(solid, settings));
}
BENCHMARK(BM_TessellateBlock)->Unit(benchmark::kMicrosecond);

void BM_TessellateCylinderBand(benchmark::State& state) {
    const auto band = fixtures::cylinder_band(1.0, 2.0);
    run_face(state, {band.model, band.face, false});
}
BENCHMARK(BM_TessellateCylinderBand)->Unit(benchmark::kMicrosecond);

void BM_TessellateSphere(benchmark::State& state) {
    const auto face = tessellate::fixtures::closed_face(geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 1.0});
    run_face(state, {face.model, face.key, false});
}
BENCHMARK(BM_TessellateSphere)->Unit(benchmark::kMicrosecond);

void BM_TessellateTorus(benchmark::State& state) {
    const auto face = tessellate::fixtures::closed_face(geometry::dim3::Torus{geometry::dim3::Frame::xyz(), 3.0, 1.0});
    run_face(state, {face.model, face.key, false});
}
BENCHMARK(BM_TessellateTorus)->Unit(benchmark::kMicrosecond);

// A planar face bounded by a wavy 1000-gon of straight edges.
void BM_TessellatePlanar1000(benchmark::State& state) {
    // Edge e owns darts 2e (its start) and 2e + 1 (its end), so n edges take 2n darts.
    constexpr std::size_t n = 1000;
    topology::GMap map;
    for (std::size_t i = 0; i < 2 * n; ++i) map.add_dart();
    for (std::size_t e = 0; e < n; ++e) {
        map.link(topology::Dim::Zero, Dart{2 * e}, Dart{2 * e + 1});
        // Joins the end of edge e to the start of the next one; the modulo closes the polygon, as
        // e = 999 links dart 1999 to dart 2000 % 2000 = 0.
        map.link(topology::Dim::One, Dart{2 * e + 1}, Dart{(2 * e + 2) % (2 * n)});
    }
    Model model = fixtures::model_of(std::move(map));
    std::vector<Point2> corners;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / n;
        // The radius swings between 9.5 and 10.5 in 37 waves of about 27 corners each, which gives
        // the outline concave stretches.
        const double r = 10.0 + 0.5 * std::sin(37.0 * a);
        corners.push_back({r * std::cos(a), r * std::sin(a)});
    }
    topology::PcurveMap pcurves;
    // Each pass anchors one vertex, one edge and one pcurve at the start dart 2e. The end dart
    // needs no vertex of its own, since it shares that of the next edge's start.
    for (std::size_t e = 0; e < n; ++e) {
        const Point2 a = corners[e];
        const Point2 b = corners[(e + 1) % n];
        (void)model.edit_vertices().insert({Dart{2 * e}, {a.x, a.y, 0.0}, {}});
        (void)model.edit_edges().insert({Dart{2 * e}, fixtures::segment_line({a.x, a.y, 0.0}, {b.x, b.y, 0.0}), {}});
        // The line in space lies at z = 0 over the same two corners, so the pcurve takes their x
        // and y unchanged as chart coordinates.
        pcurves.emplace(Dart{2 * e}, fixtures::chart_segment(a, b));
    }
    const auto key = model.edit_faces().insert(
        topology::FaceAttr::with_pcurves(fixtures::xy_plane(), Dart{0}, {}, std::move(pcurves)));
    run_face(state, {model, key, false});
}
BENCHMARK(BM_TessellatePlanar1000)->Unit(benchmark::kMillisecond);

}  // namespace

// Face parameter domains: laying a face's boundary into one chart (a ring
// face with holes, a sphere cap), building a trim domain and classifying
// many points against it (a plane with many holes, a cylinder band with
// three images per point, a torus patch with nine), and the signed boundary
// area with a cold and a warm realization cache.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <random>
#include <vector>

#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"
#include "model/views/face.h"
#include "model/views/face_trim_domain.h"
#include "model/views/registered_shapes.h"
#include "model/views/unwrapped_face_domain.h"

namespace {

using namespace vorel::model::views::fixtures;
using vorel::geometry::Point2;
using vorel::geometry::Point3;
using vorel::model::Model;
using vorel::model::views::Face;
using vorel::model::views::FaceTrimDomain;
using vorel::model::views::UnwrappedFaceDomain;
using vorel::topology::Dart;
using vorel::topology::FaceKey;
using vorel::topology::LoopDefinition;
using vorel::topology::PcurveMap;

// Adds a clockwise square hole with corners `corners` (chart points, each
// put in space by `at`) to the face of `model`, joined by a bridge inserted
// between `before` and its alpha_1 partner; the face owns the bridge. Its
// edges and corners are registered and its pcurves added to `pcurves`.
// Returns the bridge's dart back at `before`'s corner, where the next hole
// can be joined.
template <class At>
Dart add_bridged_hole(Model& model, Dart before, const std::array<Point2, 4>& corners, At at, PcurveMap& pcurves,
                      std::vector<Dart>& bridges) {
    const std::size_t ring = add_bridged_ring(model.edit_topology(), before);
    const std::size_t bridge = ring + 8;
    for (std::size_t e = 0; e < 4; ++e) {
        const Point3 from = at(corners[e]);
        const Point3 to = at(corners[(e + 1) % 4]);
        (void)model.edit_vertices().insert({Dart{ring + 2 * e}, from, {}});
        (void)model.edit_edges().insert({Dart{ring + 2 * e}, segment_line(from, to), {}});
        pcurves.emplace(Dart{ring + 2 * e}, chart_segment(corners[e], corners[(e + 1) % 4]));
    }
    bridges.push_back(Dart{bridge});
    return Dart{bridge + 3};
}

// A clockwise square of side `size` from (x, y).
std::array<Point2, 4> hole_at(double x, double y, double size) {
    return {{{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}}};
}

struct FaceModel {
    Model model;
    FaceKey face;
};

// The square [0, n] x [0, n] of the xy plane with a hole in every unit
// cell, n^2 holes in all.
FaceModel plane_with_holes(std::size_t n) {
    const double side = static_cast<double>(n);
    SquareFace square(xy_plane(), {{{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}}},
                      square_pcurves({{{0, 0}, {side, 0}, {side, side}, {0, side}}}));
    auto* record = square.model.edit_faces().get(square.key);
    PcurveMap pcurves = record->pcurves;
    std::vector<Dart> bridges;
    std::vector<Dart> seeds;
    Dart before{7};
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            seeds.push_back(Dart{square.model.topology().dart_count()});
            before = add_bridged_hole(
                square.model, before, hole_at(i + 0.25, j + 0.25, 0.5), [](Point2 p) { return Point3{p.x, p.y, 0}; },
                pcurves, bridges);
        }
    }
    record = square.model.edit_faces().get(square.key);
    *record = vorel::topology::FaceAttr::with_pcurves(xy_plane(), Dart{0}, seeds, std::move(pcurves));
    for (Dart bridge : bridges) {
        const auto owner = vorel::topology::embedding::EntityOwner::face(square.key);
        square.model.edit_embedding().cells[1].emplace(bridge, owner);
    }
    return {std::move(square.model), square.key};
}

// The band of the unit cylinder between heights 0 and `holes`, with one
// hole of half a unit per unit of height, spread around.
FaceModel band_with_holes(std::size_t holes) {
    const double height = static_cast<double>(holes) + 1.0;
    auto band = cylinder_band(1.0, height);
    auto* record = band.model.edit_faces().get(band.face);
    PcurveMap pcurves = record->pcurves;
    const vorel::geometry::dim3::Cylinder cylinder{vorel::geometry::dim3::Frame::xyz(), 1.0};
    std::vector<Dart> bridges;
    std::vector<LoopDefinition> loops{LoopDefinition::wrapping(Dart{0}, vorel::geometry::dim2::Axis2::U),
                                      LoopDefinition::wrapping(Dart{2}, vorel::geometry::dim2::Axis2::U)};
    Dart before{7};
    for (std::size_t i = 0; i < holes; ++i) {
        loops.push_back(LoopDefinition::inner(Dart{band.model.topology().dart_count()}));
        const double u = 0.3 + 5.0 * static_cast<double>(i) / static_cast<double>(holes);
        before = add_bridged_hole(
            band.model, before, hole_at(u, static_cast<double>(i) + 0.75, 0.5),
            [&](Point2 p) { return cylinder.point_at(p.x, p.y); }, pcurves, bridges);
    }
    record = band.model.edit_faces().get(band.face);
    *record = vorel::topology::FaceAttr::with_loops(cylinder, std::move(loops), std::move(pcurves));
    for (Dart bridge : bridges) {
        band.model.edit_embedding().cells[1].emplace(bridge, vorel::topology::embedding::EntityOwner::face(band.face));
    }
    return {std::move(band.model), band.face};
}

// The cap of the unit sphere above the equator, bounded by one capping
// circle.
FaceModel sphere_cap() {
    Model model = model_of(single_edge(true));
    (void)model.edit_vertices().insert({Dart{0}, {1, 0, 0}, {}});
    (void)model.edit_edges().insert({Dart{0}, circle(1.0), {}});
    PcurveMap pcurves;
    pcurves.emplace(Dart{0}, chart_segment({0, 0}, {full_turn, 0}));
    const auto key = model.edit_faces().insert(
        vorel::topology::FaceAttr::with_loops(vorel::geometry::dim3::Sphere{vorel::geometry::dim3::Frame::xyz(), 1.0},
                                              {LoopDefinition::capping(Dart{0}, vorel::geometry::dim2::Axis2::U,
                                                                       vorel::geometry::dim2::DomainSide::High)},
                                              std::move(pcurves)));
    return {std::move(model), key};
}

// A square patch [0.5, 1.5]^2 of a torus chart.
FaceModel torus_patch() {
    const vorel::geometry::dim3::Torus torus{vorel::geometry::dim3::Frame::xyz(), 3.0, 1.0};
    const std::array<Point2, 4> chart{{{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}};
    std::array<Point3, 4> corners;
    for (std::size_t e = 0; e < 4; ++e) corners[e] = torus.point_at(chart[e].x, chart[e].y);
    SquareFace square(torus, corners, square_pcurves(chart));
    return {std::move(square.model), square.key};
}

void BM_UnwrapRingWithHoles(benchmark::State& state) {
    const auto band = band_with_holes(static_cast<std::size_t>(state.range(0)));
    const Face face(band.model, band.face, false);
    for (auto _ : state) benchmark::DoNotOptimize(UnwrappedFaceDomain::of_face(face));
}
BENCHMARK(BM_UnwrapRingWithHoles)->Arg(1)->Arg(8)->Arg(32);

void BM_UnwrapSphereCap(benchmark::State& state) {
    const auto cap = sphere_cap();
    const Face face(cap.model, cap.face, false);
    for (auto _ : state) benchmark::DoNotOptimize(UnwrappedFaceDomain::of_face(face));
}
BENCHMARK(BM_UnwrapSphereCap);

// Builds the trim domain and classifies 10^5 points spread over `box`.
void classify_many(benchmark::State& state, const FaceModel& shape, Point2 low, Point2 high) {
    const Face face(shape.model, shape.face, false);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(low.x, high.x);
    std::uniform_real_distribution<double> v(low.y, high.y);
    std::vector<Point2> points(100000);
    for (auto& point : points) point = {u(random), v(random)};
    for (auto _ : state) {
        const auto trim = FaceTrimDomain::create(face, 1e-9);
        for (const Point2& point : points) benchmark::DoNotOptimize(trim->classify(point));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}

void BM_ClassifyPlaneWithHoles(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto plane = plane_with_holes(n);
    classify_many(state, plane, {0, 0}, {static_cast<double>(n), static_cast<double>(n)});
}
BENCHMARK(BM_ClassifyPlaneWithHoles)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_ClassifyCylinderBand(benchmark::State& state) {
    auto band = cylinder_band(1.0, 2.0);
    classify_many(state, {std::move(band.model), band.face}, {0, -0.5}, {full_turn, 2.5});
}
BENCHMARK(BM_ClassifyCylinderBand)->Unit(benchmark::kMillisecond);

void BM_ClassifyTorusPatch(benchmark::State& state) { classify_many(state, torus_patch(), {0, 0}, {2, 2}); }
BENCHMARK(BM_ClassifyTorusPatch)->Unit(benchmark::kMillisecond);

void BM_BoundaryAreaColdCache(benchmark::State& state) {
    auto band = band_with_holes(8);
    const Face face(band.model, band.face, false);
    for (auto _ : state) {
        band.model.invalidate_derived_indexes();
        benchmark::DoNotOptimize(face.boundary_signed_area());
    }
}
BENCHMARK(BM_BoundaryAreaColdCache);

void BM_BoundaryAreaWarmCache(benchmark::State& state) {
    auto band = band_with_holes(8);
    const Face face(band.model, band.face, false);
    (void)face.boundary_signed_area();
    for (auto _ : state) benchmark::DoNotOptimize(face.boundary_signed_area());
}
BENCHMARK(BM_BoundaryAreaWarmCache);

}  // namespace

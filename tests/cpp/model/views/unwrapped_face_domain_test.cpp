#include "model/views/unwrapped_face_domain.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "geometry/dim2/circle2.h"
#include "geometry/dim2/ellipse2.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/registered_shapes.h"

namespace vorel::model::views {
namespace {

using fixtures::chart_segment;
using fixtures::full_turn;
using geometry::Point2;
using geometry::Point3;
using geometry::Vector2;
using geometry::dim2::Axis2;
using model::fixtures::expect_valid_with_cells;
using topology::Dart;
using topology::Dim;
using topology::GMap;
using topology::EdgeAttr;
using topology::FaceAttr;
using topology::LoopDefinition;
using topology::VertexAttr;
using topology::embedding::EntityOwner;

constexpr double half_pi = std::numbers::pi / 2.0;
const geometry::dim3::Cylinder unit_cylinder{geometry::dim3::Frame::xyz(), 1.0};

// A model with one face to unwrap and the cells to check it with.
struct Unwrapped {
    Model model;
    topology::FaceKey face;
    std::array<std::size_t, 4> cells;
};

// The cylinder band of radius 1 and height 2 with a square hole over
// u in [-0.5, 0.5], v in [0.5, 1.5] across the first cut u = 0: hole edges
// at darts 8, 10, 12, 14 (corners (0.5, 0.5), (-0.5, 0.5), (-0.5, 1.5),
// (0.5, 1.5), clockwise), joined to the bottom vertex by a bridge (darts 16
// to 19) that the face owns.
Unwrapped band_with_hole() {
    GMap map = fixtures::cylinder_band_map();
    (void)fixtures::add_bridged_ring(map, Dart{7});

    Unwrapped band{fixtures::model_of(std::move(map)), {}, {6, 8, 1, 1}};
    auto& model = band.model;
    (void)model.edit_vertices().insert({Dart{0}, {1, 0, 0}, {}});
    (void)model.edit_vertices().insert({Dart{2}, {1, 0, 2}, {}});
    (void)model.edit_edges().insert({Dart{0}, fixtures::circle(1.0), {}});
    (void)model.edit_edges().insert(
        {Dart{3}, geometry::dim3::Circle{geometry::dim3::Plane::create({0, 0, 2}, {1, 0, 0}, {0, 0, 1}), 1.0}, {}});
    const std::array<Point2, 4> hole{{{0.5, 0.5}, {-0.5, 0.5}, {-0.5, 1.5}, {0.5, 1.5}}};
    topology::PcurveMap pcurves;
    pcurves.emplace(Dart{0}, chart_segment({0, 0}, {full_turn, 0}));
    pcurves.emplace(Dart{2}, chart_segment({full_turn, 2}, {0, 2}));
    for (std::size_t e = 0; e < 4; ++e) {
        const Point2 from = hole[e];
        const Point2 to = hole[(e + 1) % 4];
        const Point3 a = unit_cylinder.point_at(from.x, from.y);
        (void)model.edit_vertices().insert({Dart{8 + 2 * e}, a, {}});
        (void)model.edit_edges().insert(
            {Dart{8 + 2 * e}, fixtures::segment_line(a, unit_cylinder.point_at(to.x, to.y)), {}});
        pcurves.emplace(Dart{8 + 2 * e}, chart_segment(from, to));
    }
    band.face = model.edit_faces().insert(
        FaceAttr::with_loops(unit_cylinder,
                             {LoopDefinition::wrapping(Dart{0}, Axis2::U), LoopDefinition::wrapping(Dart{2}, Axis2::U),
                              LoopDefinition::inner(Dart{8})},
                             std::move(pcurves)));
    model.edit_embedding().cells[1].emplace(Dart{4}, EntityOwner::face(band.face));
    model.edit_embedding().cells[1].emplace(Dart{16}, EntityOwner::face(band.face));
    return band;
}

// A band of height 2 whose bottom loop has four quarter arcs (darts 2e and
// 2e + 1, from u = e pi/2 at v = 0), then the seam up (8 -> 9 at u = 2pi),
// the top circle (10 -> 11, back from u = 2pi to 0 at v = 2) and the seam
// down (12 -> 13 at u = 0), sewn along alpha_2 (8 with 13, 9 with 12).
Unwrapped band_with_four_bottom_edges() {
    GMap map;
    for (int i = 0; i < 14; ++i) map.add_dart();
    for (std::size_t e = 0; e < 7; ++e) map.link(Dim::Zero, Dart{2 * e}, Dart{2 * e + 1});
    for (std::size_t d = 1; d < 13; d += 2) map.link(Dim::One, Dart{d}, Dart{d + 1});
    map.link(Dim::One, Dart{13}, Dart{0});
    map.link(Dim::Two, Dart{8}, Dart{13});
    map.link(Dim::Two, Dart{9}, Dart{12});

    Unwrapped band{fixtures::model_of(std::move(map)), {}, {5, 6, 1, 1}};
    auto& model = band.model;
    const std::array<double, 5> quarters{0.0, half_pi, std::numbers::pi, 3 * half_pi, full_turn};
    topology::PcurveMap pcurves;
    for (std::size_t e = 0; e < 4; ++e) {
        (void)model.edit_vertices().insert({Dart{2 * e}, unit_cylinder.point_at(quarters[e], 0), {}});
        (void)model.edit_edges().insert({Dart{2 * e}, fixtures::circle(1.0), {}});
        pcurves.emplace(Dart{2 * e}, chart_segment({quarters[e], 0}, {quarters[e + 1], 0}));
    }
    (void)model.edit_vertices().insert({Dart{10}, {1, 0, 2}, {}});
    (void)model.edit_edges().insert(
        {Dart{11}, geometry::dim3::Circle{geometry::dim3::Plane::create({0, 0, 2}, {1, 0, 0}, {0, 0, 1}), 1.0}, {}});
    pcurves.emplace(Dart{10}, chart_segment({full_turn, 2}, {0, 2}));
    band.face = model.edit_faces().insert(FaceAttr::with_loops(unit_cylinder,
                                                               {LoopDefinition::wrapping(Dart{0}, Axis2::U),
                                                                LoopDefinition::wrapping(Dart{10}, Axis2::U)},
                                                               std::move(pcurves)));
    model.edit_embedding().cells[1].emplace(Dart{8}, EntityOwner::face(band.face));
    return band;
}

// The unit sphere bounded by its seam alone, used twice: up along u = 0
// (darts 0 -> 1) and down along u = 2pi (2 -> 3), sewn along alpha_2.
Unwrapped sphere_bounded_by_its_seam() {
    GMap map;
    for (int i = 0; i < 4; ++i) map.add_dart();
    map.link(Dim::Zero, Dart{0}, Dart{1});
    map.link(Dim::Zero, Dart{2}, Dart{3});
    map.link(Dim::One, Dart{1}, Dart{2});
    map.link(Dim::One, Dart{3}, Dart{0});
    map.link(Dim::Two, Dart{0}, Dart{3});
    map.link(Dim::Two, Dart{1}, Dart{2});
    Unwrapped sphere{fixtures::model_of(std::move(map)), {}, {2, 1, 1, 1}};
    (void)sphere.model.edit_vertices().insert({Dart{0}, {0, 0, -1}, {}});
    (void)sphere.model.edit_vertices().insert({Dart{1}, {0, 0, 1}, {}});
    (void)sphere.model.edit_edges().insert(
        {Dart{0}, geometry::dim3::Circle{geometry::dim3::Plane::create({0, 0, 0}, {0, 0, -1}, {0, -1, 0}), 1.0}, {}});
    topology::PcurveMap pcurves;
    pcurves.emplace(Dart{0}, chart_segment({0, -half_pi}, {0, half_pi}));
    pcurves.emplace(Dart{2}, chart_segment({full_turn, half_pi}, {full_turn, -half_pi}));
    sphere.face = sphere.model.edit_faces().insert(
        FaceAttr::with_pcurves(geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 1.0}, Dart{0}, {},
                               std::move(pcurves)));
    return sphere;
}

// A square patch [0.5, 1.5]^2 of a torus chart whose third pcurve is stored
// a turn away in both directions.
Unwrapped torus_patch() {
    const geometry::dim3::Torus torus{geometry::dim3::Frame::xyz(), 3.0, 1.0};
    const std::array<Point2, 4> chart{{{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}};
    auto pcurves = fixtures::square_pcurves(chart);
    pcurves[2] = chart_segment({1.5 + full_turn, 1.5 + full_turn}, {0.5 + full_turn, 1.5 + full_turn});
    std::array<Point3, 4> corners;
    for (std::size_t e = 0; e < 4; ++e) corners[e] = torus.point_at(chart[e].x, chart[e].y);
    fixtures::SquareFace square(torus, corners, pcurves);
    return {std::move(square.model), square.key, {4, 4, 1, 1}};
}

// The band of a torus (major 3, minor 1) from the circle around its axis
// at v = 0.5 back to the same circle a whole turn across: the bottom loop
// (dart 0) runs along u at v = 0.5, the top loop (dart 2) back along it at
// v = 0.5 + 2pi, joined by a bridge the face owns (darts 4 to 7) as in the
// cylinder band. A torus opened along one circle is this face.
Unwrapped torus_band_a_turn_across() {
    Unwrapped band{fixtures::model_of(fixtures::cylinder_band_map()), {}, {2, 3, 1, 1}};
    auto& model = band.model;
    const geometry::dim3::Torus torus{geometry::dim3::Frame::xyz(), 3.0, 1.0};
    const double level = 0.5;
    const auto circle = geometry::dim3::Circle{geometry::dim3::Plane::create({0, 0, std::sin(level)}, {1, 0, 0},
                                                                             {0, 0, 1}),
                                               3.0 + std::cos(level)};
    (void)model.edit_vertices().insert({Dart{0}, torus.point_at(0, level), {}});
    (void)model.edit_vertices().insert({Dart{2}, torus.point_at(0, level), {}});
    (void)model.edit_edges().insert({Dart{0}, circle, {}});
    (void)model.edit_edges().insert({Dart{3}, circle, {}});
    topology::PcurveMap pcurves;
    pcurves.emplace(Dart{0}, chart_segment({0, level}, {full_turn, level}));
    pcurves.emplace(Dart{2}, chart_segment({full_turn, level + full_turn}, {0, level + full_turn}));
    band.face = model.edit_faces().insert(
        FaceAttr::with_loops(torus,
                             {LoopDefinition::wrapping(Dart{0}, Axis2::U), LoopDefinition::wrapping(Dart{2}, Axis2::U)},
                             std::move(pcurves)));
    model.edit_embedding().cells[1].emplace(Dart{4}, EntityOwner::face(band.face));
    return band;
}

Unwrapped from_square(fixtures::SquareFace square) { return {std::move(square.model), square.key, {4, 4, 1, 1}}; }

struct ChartCase {
    const char* name;
    std::function<Unwrapped()> build;
    // Per loop, the polyline with one sample per piece: its bridge points,
    // then the start of each piece.
    std::vector<std::vector<Point2>> polylines;
};

TEST(UnwrappedFaceDomain, LaysTheFixtureFacesIntoOneChart) {
    constexpr double pi = std::numbers::pi;
    const std::vector<ChartCase> rows{
        {"planar square",
         [] { return from_square(fixtures::planar_unit_square()); },
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
        {"plane with a hole",
         [] {
             auto shape = fixtures::rectangle_with_hole();
             return Unwrapped{std::move(shape.model), shape.face, {8, 9, 1, 1}};
         },
         // The hole's cycle is traced from the first of its darts that the
         // flood of the face meets, dart 14 at (2, 1).
         {{{0, 0}, {4, 0}, {4, 3}, {0, 3}}, {{2, 1}, {1, 1}, {1, 2}, {2, 2}}}},
        // Bottom circle, bridge up, top circle, bridge down.
        {"cylinder band",
         [] {
             auto band = fixtures::cylinder_band(1.0, 2.0);
             return Unwrapped{std::move(band.model), band.face, {2, 3, 1, 1}};
         },
         {{{0, 2}, {0, 0}, {full_turn, 0}, {full_turn, 2}}}},
        // The hole across u = 0 moves the cut opposite it, to u = pi, and the
        // hole a turn up into the window [pi, 3pi).
        {"band with a hole across the cut",
         band_with_hole,
         {{{pi, 2}, {pi, 0}, {3 * pi, 0}, {3 * pi, 2}},
          {{0.5 + full_turn, 1.5}, {0.5 + full_turn, 0.5}, {-0.5 + full_turn, 0.5}, {-0.5 + full_turn, 1.5}}}},
        // Cut at the first bottom vertex: nothing blocks its way up.
        {"band whose bottom loop has four edges",
         band_with_four_bottom_edges,
         {{{0, 2}, {0, 0}, {half_pi, 0}, {pi, 0}, {3 * half_pi, 0}, {full_turn, 0}, {full_turn, 2}}}},
        // Shifting the way down onto u = 0 would leave no area: the second
        // use stays at u = 2pi.
        {"sphere bounded by its seam",
         sphere_bounded_by_its_seam,
         {{{full_turn, -half_pi}, {0, -half_pi}, {0, half_pi}, {full_turn, half_pi}}}},
        {"torus patch", torus_patch, {{{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}}},
        // The top loop keeps the level it is stored at: moved onto the
        // nearest image it would fall onto the bottom loop and leave no area.
        {"torus band a turn across",
         torus_band_a_turn_across,
         {{{0, 0.5 + full_turn}, {0, 0.5}, {full_turn, 0.5}, {full_turn, 0.5 + full_turn}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Unwrapped unwrapped = row.build();
        const auto domain = UnwrappedFaceDomain::of_face(Face(unwrapped.model, unwrapped.face, false));
        ASSERT_TRUE(domain.has_value()) << domain.error().display();
        ASSERT_EQ(domain->loops.size(), row.polylines.size());
        for (std::size_t loop = 0; loop < row.polylines.size(); ++loop) {
            SCOPED_TRACE(loop);
            const auto polyline = domain->loops[loop].polyline(1);
            ASSERT_EQ(polyline.size(), row.polylines[loop].size());
            for (std::size_t i = 0; i < polyline.size(); ++i) {
                EXPECT_NEAR(polyline[i].x, row.polylines[loop][i].x, 1e-12) << i;
                EXPECT_NEAR(polyline[i].y, row.polylines[loop][i].y, 1e-12) << i;
            }
        }
        expect_valid_with_cells(unwrapped.model.topology(), unwrapped.cells);
    }
}

TEST(UnwrappedFaceDomain, AdaptivePolylineTakesEachPiecesAdaptiveSamplesButTheLast) {
    // Circle and ellipse arcs, a line and a straight NURBS curve, moved by
    // offsets and joined by bridges, sampled at depths and tolerances that
    // give one to thousands of points per piece.
    using geometry::dim2::Circle2;
    using geometry::dim2::Ellipse2;
    using geometry::dim2::Line2;
    using geometry::dim2::TrimmedCurve2;
    const std::vector<double> weights{1, 1};
    auto polygon = geometry::dim2::ControlPolygon2::from_cartesian({{0, 0}, {2, 1}}, weights);
    auto knots = geometry::dim3::nurbs::KnotVector::create({0, 0, 1, 1});
    const auto nurbs = geometry::dim2::NurbsCurve2::create(1, std::move(polygon).value(), std::move(knots).value());
    ASSERT_TRUE(nurbs.has_value());
    const geometry::dim3::TrimmedCurve curve{fixtures::circle(1.0), {{0.0}, {1.0}}};
    const auto piece = [&](TrimmedCurve2 pcurve, std::vector<Point2> bridge, Vector2 offset) {
        return UnwrappedFaceDomainCurve{curve, std::move(bridge), std::move(pcurve), Dart{0}, offset};
    };
    UnwrappedFaceDomainLoop loop;
    loop.curves.push_back(piece({Circle2{{1, 2}, {1, 0}, {0, 1}, 0.5}, {{0.25}, {0.25 + full_turn}}}, {}, {0, 0}));
    loop.curves.push_back(
        piece({Circle2{{-3, 1}, {0.6, 0.8}, {-0.8, 0.6}, 2.0}, {{2.0}, {-1.0}}}, {{7, 7}, {7, 8}}, {full_turn, 0}));
    loop.curves.push_back(piece({Ellipse2{{0, 0}, {0, 1}, {-1, 0}, 3.0, 1.0}, {{0.0}, {half_pi}}}, {}, {0, -1}));
    loop.curves.push_back(piece({Line2{{1, 1}, {0.6, 0.8}, 1.0}, {{0.0}, {5.0}}}, {{2, 2}}, {0, 0}));
    loop.curves.push_back(piece({*nurbs, {{0.0}, {1.0}}}, {}, {1, 1}));
    for (const std::size_t depth : {0u, 3u, 20u}) {
        for (const double tolerance : {1.0, 1e-3, 1e-6}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << ", tolerance " << tolerance);
            std::vector<Point2> expected;
            for (const auto& p : loop.curves) {
                expected.insert(expected.end(), p.bridge.begin(), p.bridge.end());
                auto samples = p.pcurve.adaptive_samples(depth, tolerance);
                samples.pop_back();
                for (const auto& sample : samples) expected.push_back(sample.point + p.offset);
            }
            EXPECT_EQ(loop.adaptive_polyline(depth, tolerance), expected);
        }
    }
}

TEST(UnwrappedFaceDomain, TorusPiecesAWholeTurnAwayAreShiftedBackInBothDirections) {
    const Unwrapped patch = torus_patch();
    const auto domain = UnwrappedFaceDomain::of_face(Face(patch.model, patch.face, false));
    ASSERT_TRUE(domain.has_value());
    const auto& pieces = domain->loops[0].curves;
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[2].offset, (Vector2{-full_turn, -full_turn}));
    for (const auto& piece : pieces) EXPECT_TRUE(piece.bridge.empty());
    EXPECT_EQ(domain->origins[0], 0.5);
    EXPECT_EQ(domain->origins[1], 0.5);
    expect_valid_with_cells(patch.model.topology(), patch.cells);
}

TEST(UnwrappedFaceDomain, FacesWithoutAnOuterChain) {
    // A sphere face that owns its one edge as a seam has no loop at all.
    Model closed = fixtures::model_of(fixtures::single_edge(true));
    const auto sphere = closed.edit_faces().insert(
        FaceAttr::closed(geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 1.0}, Dart{0}));
    closed.edit_embedding().cells[1].emplace(Dart{0}, EntityOwner::face(sphere));
    const auto empty = UnwrappedFaceDomain::of_face(Face(closed, sphere, false));
    ASSERT_TRUE(empty.has_value());
    ASSERT_EQ(empty->loops.size(), 1u);
    EXPECT_TRUE(empty->loops[0].curves.empty());
    EXPECT_EQ(empty->min, (Point2{0, 0}));
    EXPECT_EQ(empty->max, (Point2{0, 0}));
    expect_valid_with_cells(closed.topology(), {1, 1, 1, 1});

    // A face bounded by one hole: an empty chain, then the hole.
    const std::array<Point2, 4> hole{{{1, 1}, {1, 2}, {2, 2}, {2, 1}}};
    fixtures::SquareFace holed(fixtures::xy_plane(), {{{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}}},
                               fixtures::square_pcurves(hole));
    holed.model.edit_faces().get(holed.key)->set_boundary({LoopDefinition::inner(Dart{0})}, Dart{0});
    const auto holes = UnwrappedFaceDomain::of_face(Face(holed.model, holed.key, false));
    ASSERT_TRUE(holes.has_value());
    ASSERT_EQ(holes->loops.size(), 2u);
    EXPECT_TRUE(holes->loops[0].curves.empty());
    EXPECT_EQ(holes->loops[1].polyline(1), (std::vector<Point2>{{1, 1}, {1, 2}, {2, 2}, {2, 1}}));
    EXPECT_EQ(holes->min, (Point2{1, 1}));
    EXPECT_EQ(holes->max, (Point2{2, 2}));
    expect_valid_with_cells(holed.model.topology(), {4, 4, 1, 1});
}

TEST(UnwrappedFaceDomain, MissingPcurveOfAHoleIsReportedFirst) {
    auto shape = fixtures::rectangle_with_hole();
    auto& pcurves = shape.model.edit_faces().get(shape.face)->pcurves;
    // Both an outer edge and a later hole edge lose theirs.
    pcurves.erase(Dart{2});
    pcurves.erase(Dart{12});
    const auto domain = UnwrappedFaceDomain::of_face(Face(shape.model, shape.face, false));
    ASSERT_FALSE(domain.has_value());
    EXPECT_EQ(domain.error(), (UnwrappedFaceDomainError{shape.face, shape.edges[6]}));
    expect_valid_with_cells(shape.model.topology(), {8, 9, 1, 1});
}

TEST(UnwrappedFaceDomain, NurbsPcurveAnchoredInsideItsSpanIsLeftAlone) {
    // A one-edge wrapping circle whose pcurve is a straight NURBS curve over
    // u from 0 to 2pi: the anchor u = pi lies at fraction 0.5 of it.
    Model model = fixtures::model_of(fixtures::single_edge(true));
    (void)model.edit_vertices().insert(VertexAttr{Dart{0}, {1, 0, 0}, {}});
    (void)model.edit_edges().insert(EdgeAttr{Dart{0}, fixtures::circle(1.0), {}});
    const std::vector<double> weights{1, 1};
    auto polygon = geometry::dim2::ControlPolygon2::from_cartesian({{0, 0}, {full_turn, 0}}, weights);
    auto knots = geometry::dim3::nurbs::KnotVector::create({0, 0, 1, 1});
    const auto nurbs = geometry::dim2::NurbsCurve2::create(1, std::move(polygon).value(), std::move(knots).value());
    ASSERT_TRUE(nurbs.has_value());
    const geometry::dim2::TrimmedCurve2 pcurve{*nurbs, {{0.0}, {1.0}}};
    topology::PcurveMap pcurves;
    pcurves.emplace(Dart{0}, pcurve);
    const auto key = model.edit_faces().insert(
        FaceAttr::with_loops(unit_cylinder, {LoopDefinition::wrapping(Dart{0}, Axis2::U)}, std::move(pcurves)));
    const Face face(model, key, false);
    const auto loops = face.loops();
    ASSERT_EQ(loops.size(), 1u);

    // The next two anchors lie a rounding short of the start, a whole turn
    // on or not: the fraction there rounds to just below 1. The last two lie
    // past the start by less than the tolerance, at a fraction just above
    // 0: the start already lies on them.
    for (const double anchor : {std::numbers::pi, 0.0, -1e-15, full_turn - 1e-15, 4e-9, full_turn + 4e-9}) {
        SCOPED_TRACE(anchor);
        std::vector<UnwrappedFaceDomainCurve> pieces;
        Vector2 offset{0, 0};
        ASSERT_TRUE(place_loop(face, loops[0], {full_turn, std::nullopt}, {anchor, full_turn, Axis2::U}, pieces, offset)
                        .has_value());
        ASSERT_EQ(pieces.size(), 1u);
        // Inside the span nothing moves; at its start the re-anchoring is
        // the identity, and the pcurve never runs past its domain.
        EXPECT_EQ(pieces[0].pcurve, pcurve);
        EXPECT_EQ(pieces[0].curve.interval.start.value, 0.0);
    }
    expect_valid_with_cells(model.topology(), {1, 1, 1, 1});
}

}  // namespace
}  // namespace vorel::model::views

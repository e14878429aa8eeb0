#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <numbers>
#include <vector>

#include "geometry/dim2/line2.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/sphere.h"
#include "model/views/face.h"
#include "model/views/loop.h"
#include "model/views/registered_shapes.h"
#include "model/views/unwrapped_face_domain.h"
#include "model/views/view_fixtures.h"

namespace vorel::model::views {
namespace {

using fixtures::model_of;
using geometry::Point2;
using geometry::Vector2;
using geometry::dim2::TrimmedCurve2;
using model::fixtures::expect_valid_with_cells;
using topology::Dart;
using topology::EdgeAttr;
using topology::FaceAttr;
using topology::VertexAttr;

using fixtures::chart_segment;
using fixtures::planar_unit_square;
using fixtures::square_pcurves;
using fixtures::SquareFace;
using fixtures::unit_corners;

TEST(UnwrappedFaceDomain, PlanarSquareNeedsNoOffsetsOrBridges) {
    const auto square = planar_unit_square();
    const auto domain = UnwrappedFaceDomain::of_face(Face(square.model, square.key, false));
    ASSERT_TRUE(domain.has_value()) << domain.error().display();
    EXPECT_EQ(domain->origins[0], std::nullopt);
    EXPECT_EQ(domain->origins[1], std::nullopt);
    ASSERT_EQ(domain->loops.size(), 1u);
    const auto& pieces = domain->loops[0].curves;
    ASSERT_EQ(pieces.size(), 4u);
    for (std::size_t e = 0; e < 4; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(pieces[e].dart, Dart{2 * e});
        EXPECT_EQ(pieces[e].offset, (Vector2{0, 0}));
        EXPECT_TRUE(pieces[e].bridge.empty());
    }
    EXPECT_EQ(domain->min, (Point2{0, 0}));
    EXPECT_EQ(domain->max, (Point2{1, 1}));
    expect_valid_with_cells(square.model.topology(), {4, 4, 1, 1});
}

TEST(UnwrappedFaceDomain, BridgesAGapBetweenPcurves) {
    auto pcurves = square_pcurves(unit_corners);
    pcurves[2] = chart_segment({1, 1.5}, {0, 1});
    const SquareFace square(fixtures::xy_plane(), {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, pcurves);
    const auto domain = UnwrappedFaceDomain::of_face(Face(square.model, square.key, false));
    ASSERT_TRUE(domain.has_value());
    const auto& pieces = domain->loops[0].curves;
    EXPECT_EQ(pieces[2].bridge, (std::vector<Point2>{{1, 1}}));
    EXPECT_TRUE(pieces[3].bridge.empty());
    EXPECT_EQ(domain->max, (Point2{1, 1.5}));
    expect_valid_with_cells(square.model.topology(), {4, 4, 1, 1});
}

TEST(UnwrappedFaceDomain, CylinderPcurvesAWholeTurnApartAreShiftedBack) {
    constexpr double turn = 2.0 * std::numbers::pi;
    // A patch of the unit cylinder over u in [0, 1], v in [0, 1]; the third
    // pcurve is stored one turn away.
    const std::array<Point2, 4> chart{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    auto pcurves = square_pcurves(chart);
    pcurves[2] = chart_segment({1 + turn, 1}, {turn, 1});
    const geometry::dim3::Cylinder cylinder{geometry::dim3::Frame::xyz(), 1.0};
    std::array<geometry::Point3, 4> corners;
    for (std::size_t e = 0; e < 4; ++e) corners[e] = cylinder.point_at(chart[e].x, chart[e].y);
    const SquareFace square(cylinder, corners, pcurves);

    const auto domain = UnwrappedFaceDomain::of_face(Face(square.model, square.key, false));
    ASSERT_TRUE(domain.has_value());
    const auto& pieces = domain->loops[0].curves;
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[2].offset, (Vector2{-turn, 0}));
    EXPECT_TRUE(pieces[2].bridge.empty());
    // The next piece continues from the shifted one.
    EXPECT_EQ(pieces[3].offset, (Vector2{0, 0}));
    EXPECT_EQ(domain->origins[0], domain->min.x);
    EXPECT_EQ(domain->origins[1], std::nullopt);
    EXPECT_NEAR(*Face(square.model, square.key, false).boundary_signed_area(), 1.0, 1e-12);
    expect_valid_with_cells(square.model.topology(), {4, 4, 1, 1});
}

TEST(UnwrappedFaceDomain, MissingPcurveNamesFaceAndEdge) {
    auto pcurves = square_pcurves(unit_corners);
    pcurves[1] = std::nullopt;
    const SquareFace square(fixtures::xy_plane(), {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, pcurves);
    const Face face(square.model, square.key, false);
    const auto domain = UnwrappedFaceDomain::of_face(face);
    ASSERT_FALSE(domain.has_value());
    EXPECT_EQ(domain.error(), (UnwrappedFaceDomainError{square.key, square.edges[1]}));
    EXPECT_EQ(domain.error().display(),
              "face " + square.key.debug() + " has no pcurve for boundary edge " + square.edges[1].debug());
    // Without an area the normal is the surface's, reversed view or not,
    // since the face has loops.
    EXPECT_EQ(face.boundary_signed_area(), std::nullopt);
    EXPECT_EQ(face.reversed().normal_at(0.5, 0.5), (geometry::Vector3{0, 0, 1}));
    expect_valid_with_cells(square.model.topology(), {4, 4, 1, 1});
}

TEST(FaceOrientation, UnitSquareAreaAndNormalFollowTheView) {
    auto square = planar_unit_square();
    const Face face(square.model, square.key, false);
    EXPECT_DOUBLE_EQ(*face.boundary_signed_area(), 1.0);
    EXPECT_DOUBLE_EQ(*face.reversed().boundary_signed_area(), -1.0);
    EXPECT_EQ(face.normal_at(0.5, 0.5), (geometry::Vector3{0, 0, 1}));
    EXPECT_EQ(face.reversed().normal_at(0.5, 0.5), (geometry::Vector3{0, 0, -1}));
    expect_valid_with_cells(square.model.topology(), {4, 4, 1, 1});
}

TEST(FaceOrientation, CachesOneRealizationPerOrientationAndModelState) {
    auto square = planar_unit_square();
    const Face face(square.model, square.key, false);
    auto& cache = square.model.realization_cache().faces;
    (void)face.normal_at(0.2, 0.3);
    (void)face.normal_at(0.7, 0.1);
    (void)face.boundary_signed_area();
    EXPECT_EQ(cache.size(), 1u);
    const auto first = cache.find({square.model.revision(), square.key, false, 0});
    ASSERT_TRUE(first.has_value());
    (void)face.normal_at(0.5, 0.5);
    // The same realization is handed out again rather than rebuilt.
    EXPECT_EQ(cache.find({square.model.revision(), square.key, false, 0}), first);
    (void)face.reversed().normal_at(0.5, 0.5);
    EXPECT_EQ(square.model.realization_cache().faces.size(), 2u);
    // A change of the model empties the cache.
    (void)square.model.edit_faces();
    EXPECT_EQ(square.model.realization_cache().faces.size(), 0u);
    expect_valid_with_cells(square.model.topology(), {4, 4, 1, 1});
}

TEST(FaceOrientation, ClosedFaceWithoutLoopsTurnsItsNormalOnlyWhenReversed) {
    // A sphere face that owns the one edge of its 2-cell as its seam: no
    // loop, so no boundary area to read.
    Model model = model_of(fixtures::single_edge(true));
    const geometry::dim3::Sphere sphere{geometry::dim3::Frame::xyz(), 2.0};
    const auto key = model.edit_faces().insert(FaceAttr::closed(sphere, Dart{0}));
    model.edit_embedding().cells[1].emplace(Dart{0}, topology::embedding::EntityOwner::face(key));
    const Face face(model, key, false);
    EXPECT_EQ(face.boundary_signed_area(), std::nullopt);
    const double u = 0.7;
    const double v = -0.3;
    EXPECT_EQ(face.normal_at(u, v), sphere.normal_at(u, v));
    EXPECT_EQ(face.reversed().normal_at(u, v), -sphere.normal_at(u, v));
    expect_valid_with_cells(model.topology(), {1, 1, 1, 1});
}

TEST(FaceOrientation, StaleKeyHasNoAreaAndNoNormal) {
    auto square = planar_unit_square();
    const Face face(square.model, square.key, false);
    (void)square.model.edit_faces().remove(square.key);
    EXPECT_EQ(face.boundary_signed_area(), std::nullopt);
    EXPECT_THROW((void)face.normal_at(0, 0), support::InternalFailure);
    expect_valid_with_cells(square.model.topology(), {4, 4, 1, 1});
}

}  // namespace
}  // namespace vorel::model::views

namespace vorel::model::views {
namespace {

using geometry::Point2;
using geometry::Vector2;

constexpr double half_pi = std::numbers::pi / 2.0;
constexpr double turn = 2.0 * std::numbers::pi;

// A piece along the chart segment a to b, placed with `offset`.
UnwrappedFaceDomainCurve piece(Point2 a, Point2 b, std::size_t dart, Vector2 offset = {0, 0}) {
    return {geometry::dim3::TrimmedCurve{fixtures::x_line(), {{0.0}, {1.0}}},
            {},
            chart_segment(a, b),
            Dart{dart},
            offset};
}

const geometry::dim3::Surface unit_sphere = geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 1.0};
const ChartPeriods sphere_periods{turn, std::nullopt};

TEST(UnwrappedFaceDomain, RebranchesALoopThatComesBackAWholeTurnAway) {
    // Up to the north pole at u = 1, down from it at u = 3 to end one turn
    // east of the start.
    std::vector<UnwrappedFaceDomainCurve> pieces{piece({0, -half_pi}, {1, half_pi}, 0),
                                                 piece({3, half_pi}, {turn, -half_pi}, 2)};
    pieces[1].bridge = {{1, half_pi}};
    rebranch_across_degenerate_row(unit_sphere, pieces, sphere_periods);
    EXPECT_EQ(pieces[0].offset, (Vector2{0, 0}));
    EXPECT_EQ(pieces[1].offset, (Vector2{-turn, 0}));
    // The shifted piece's own bridge still joins the unshifted piece.
    EXPECT_EQ(pieces[1].bridge, (std::vector<Point2>{{1, half_pi}}));
    close_loop(pieces);
    EXPECT_TRUE(pieces[0].bridge.empty());
}

TEST(UnwrappedFaceDomain, KeepsItsPlacementWhenRebranchingLeavesNoArea) {
    // The seam used twice: up at u = 0, down at u = 2pi.
    std::vector<UnwrappedFaceDomainCurve> pieces{piece({0, -half_pi}, {0, half_pi}, 0),
                                                 piece({turn, half_pi}, {turn, -half_pi}, 2)};
    rebranch_across_degenerate_row(unit_sphere, pieces, sphere_periods);
    EXPECT_EQ(pieces[0].offset, (Vector2{0, 0}));
    EXPECT_EQ(pieces[1].offset, (Vector2{0, 0}));
}

TEST(UnwrappedFaceDomain, ImagesCoverTheChartWithAPeriodToSpare) {
    UnwrappedFaceDomain domain;
    domain.periods = {turn, std::nullopt};
    domain.min = {0, 0};
    domain.max = {1, 1};
    const Point2 p{0.5, 0.5};
    EXPECT_EQ(domain.images(p), (std::vector<Point2>{p,
                                                     {0.5 - 2 * turn, 0.5},
                                                     {0.5 - turn, 0.5},
                                                     {0.5 + turn, 0.5},
                                                     {0.5 + 2 * turn, 0.5}}));

    domain.periods = {1.0, 2.0};
    domain.min = domain.max = {0, 0};
    const auto images = domain.images({0, 0});
    ASSERT_EQ(images.size(), 9u);
    // u images first, then each v shift of everything gathered.
    EXPECT_EQ(images[1], (Point2{-1, 0}));
    EXPECT_EQ(images[3], (Point2{0, -2}));
    EXPECT_EQ(images[8], (Point2{1, 2}));
    // A point that is not finite gets the one-period images only.
    EXPECT_EQ(domain.images({std::numeric_limits<double>::quiet_NaN(), 0}).size(), 9u);
}

TEST(UnwrappedFaceDomain, ImagesFollowTheChartWidthNotThePointsDistance) {
    UnwrappedFaceDomain domain;
    domain.periods = {turn, std::nullopt};
    domain.min = {0, 0};
    domain.max = {1, 1};
    // A finite point far away (a stray intersection point) keeps only the
    // one-period images: none of its many shifts reaches the chart exactly.
    const Point2 far{1e300, 0.5};
    EXPECT_EQ(domain.images(far), (std::vector<Point2>{far, {1e300 - turn, 0.5}, {1e300 + turn, 0.5}}));
    // Ten periods to the right of the chart: the images that land within
    // two periods of it, with -1 and 1 in their places.
    const Point2 right{0.5 + 10 * turn, 0.5};
    const auto images = domain.images(right);
    ASSERT_EQ(images.size(), 8u);
    EXPECT_EQ(images[0], right);
    const std::vector<double> shifts{-12, -11, -10, -9, -8, -1, 1};
    for (std::size_t i = 0; i < shifts.size(); ++i) {
        SCOPED_TRACE(shifts[i]);
        EXPECT_EQ(images[i + 1].x, right.x + shifts[i] * turn);
        EXPECT_GE(images[i + 1].x, domain.min.x - 2 * turn);
        if (shifts[i] < -1) {
            EXPECT_LE(images[i + 1].x, domain.max.x + 2 * turn);
        }
    }

    // A chart 2,000 periods wide in both directions: at most 1,024 shifts
    // per direction, those nearest the point.
    domain.periods = {1.0, 1.0};
    domain.min = {0, 0};
    domain.max = {2000, 2000};
    const auto wide = domain.images({1000.5, 1000.5});
    ASSERT_EQ(wide.size(), 1025u * 1025u);
    EXPECT_EQ(wide[1], (Point2{1000.5 - 512, 1000.5}));
    EXPECT_EQ(wide[1024], (Point2{1000.5 + 512, 1000.5}));
    EXPECT_EQ(wide.back(), (Point2{1000.5 + 512, 1000.5 + 512}));
}

TEST(UnwrappedFaceDomain, PolylinesStartEachPieceWithItsBridge) {
    UnwrappedFaceDomainLoop loop;
    loop.curves = {piece({0, 0}, {1, 0}, 0), piece({1, 1}, {0, 1}, 2, {0, 1})};
    loop.curves[1].bridge = {{1, 0}};
    EXPECT_EQ(loop.polyline(2), (std::vector<Point2>{{0, 0}, {0.5, 0}, {1, 0}, {1, 2}, {0.5, 2}}));
    // Straight pieces need no subdivision: each gives its start only.
    EXPECT_EQ(loop.adaptive_polyline(4, 1e-6), (std::vector<Point2>{{0, 0}, {1, 0}, {1, 2}}));
}

}  // namespace
}  // namespace vorel::model::views

namespace vorel::model::views {
namespace {

// A spherical cap bounded by one equator circle (a closed edge of darts 0
// and 1 with a vertex at u = 0), its pcurve running u from 0 to 2pi at
// v = 0, declared capping along u with the pole on `side`.
TEST(UnwrappedFaceDomain, CappingLoopClosesOverThePoleRow) {
    using geometry::dim2::Axis2;
    using geometry::dim2::DomainSide;
    struct Row {
        const char* name;
        DomainSide side;
        double pole;
        double area_sign;
    };
    const std::vector<Row> rows{{"north cap", DomainSide::High, half_pi, 1.0},
                                {"south cap", DomainSide::Low, -half_pi, -1.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Model model = model_of(fixtures::single_edge(true));
        (void)model.edit_vertices().insert(VertexAttr{Dart{0}, {1, 0, 0}, {}});
        (void)model.edit_edges().insert(EdgeAttr{Dart{0}, fixtures::circle(1.0), {}});
        topology::PcurveMap pcurves;
        pcurves.emplace(Dart{0}, chart_segment({0, 0}, {turn, 0}));
        const auto key = model.edit_faces().insert(
            FaceAttr::with_loops(unit_sphere, {topology::LoopDefinition::capping(Dart{0}, Axis2::U, row.side)},
                                 std::move(pcurves)));
        const Face face(model, key, false);

        const auto domain = UnwrappedFaceDomain::of_face(face);
        ASSERT_TRUE(domain.has_value()) << domain.error().display();
        ASSERT_EQ(domain->loops.size(), 1u);
        const auto& pieces = domain->loops[0].curves;
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].bridge, (std::vector<Point2>{{turn, 0}, {turn, row.pole}, {0, row.pole}}));
        // Along the equator and back over the pole row: a strip of height
        // pi/2, counter-clockwise below the north pole.
        const auto area = face.boundary_signed_area();
        ASSERT_TRUE(area.has_value());
        EXPECT_NEAR(*area, row.area_sign * turn * half_pi, 1e-9);
        expect_valid_with_cells(model.topology(), {1, 1, 1, 1});
    }
}

}  // namespace
}  // namespace vorel::model::views

namespace vorel::model::views {
namespace {

TEST(UnwrappedFaceDomain, AnchorRotatesALoopToTheEdgeStartingOnIt) {
    const std::array<Point2, 4> chart{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    const geometry::dim3::Cylinder cylinder{geometry::dim3::Frame::xyz(), 1.0};
    std::array<geometry::Point3, 4> corners;
    for (std::size_t e = 0; e < 4; ++e) corners[e] = cylinder.point_at(chart[e].x, chart[e].y);
    const SquareFace square(cylinder, corners, square_pcurves(chart));
    const Face face(square.model, square.key, false);
    const auto loops = face.loops();
    ASSERT_EQ(loops.size(), 1u);

    // u = 1 + 2pi is u = 1 a turn away.
    const PlacementAnchor anchor{1.0 + turn, turn, geometry::dim2::Axis2::U};
    std::vector<UnwrappedFaceDomainCurve> pieces;
    Vector2 offset{0, 0};
    ASSERT_TRUE(place_loop(face, loops[0], {turn, std::nullopt}, anchor, pieces, offset).has_value());
    std::vector<Dart> darts;
    for (const auto& placed : pieces) darts.push_back(placed.dart);
    EXPECT_EQ(darts, (std::vector<Dart>{Dart{2}, Dart{4}, Dart{6}, Dart{0}}));
    expect_valid_with_cells(square.model.topology(), {4, 4, 1, 1});
}

// The unit sphere bounded by one edge round its equator on `curve`, from
// (1, 0, 0), its pcurve the straight chart segment from u = 0 to 2 pi.
struct EquatorFace {
    Model model;
    topology::FaceKey key;

    explicit EquatorFace(const geometry::dim3::Curve& curve) : model(model_of(fixtures::single_edge(true))) {
        (void)model.edit_vertices().insert(VertexAttr{Dart{0}, {1, 0, 0}, {}});
        (void)model.edit_edges().insert(EdgeAttr{Dart{0}, curve, {}});
        topology::PcurveMap pcurves;
        pcurves.emplace(Dart{0}, chart_segment({0, 0}, {turn, 0}));
        key = model.edit_faces().insert(
            FaceAttr::with_loops(unit_sphere, {topology::LoopDefinition::wrapping(Dart{0}, geometry::dim2::Axis2::U)},
                                 std::move(pcurves)));
    }
};

TEST(UnwrappedFaceDomain, AnchorReanchorsAOneEdgeLoopSpanningOnePeriod) {
    const EquatorFace equator(fixtures::circle(1.0));
    const Model& model = equator.model;
    const Face face(model, equator.key, false);
    const auto loops = face.loops();
    ASSERT_EQ(loops.size(), 1u);

    struct Row {
        const char* name;
        PlacementAnchor anchor;
        double pcurve_start;
        double curve_start;
    };
    const std::vector<Row> rows{
        {"half a turn", {std::numbers::pi, turn, geometry::dim2::Axis2::U}, 0.5, std::numbers::pi},
        {"no axis", {std::numbers::pi, turn, std::nullopt}, 0.0, 0.0},
        {"not a whole period", {std::numbers::pi, 3.0, geometry::dim2::Axis2::U}, 0.0, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<UnwrappedFaceDomainCurve> pieces;
        Vector2 offset{0, 0};
        ASSERT_TRUE(place_loop(face, loops[0], sphere_periods, row.anchor, pieces, offset).has_value());
        ASSERT_EQ(pieces.size(), 1u);
        const auto& placed = pieces[0];
        EXPECT_NEAR(placed.pcurve.interval.start.value, row.pcurve_start, 1e-12);
        EXPECT_NEAR(placed.pcurve.interval.end.value, row.pcurve_start + 1.0, 1e-12);
        EXPECT_NEAR(placed.curve.interval.start.value, row.curve_start, 1e-9);
        EXPECT_NEAR(placed.curve.interval.end.value, row.curve_start + turn, 1e-9);
    }
    expect_valid_with_cells(model.topology(), {1, 1, 1, 1});
}

// The equator's one-edge loop, its curve the circle or the same circle as
// a NURBS curve. However the loop is placed, the placed pcurve's ends lie on
// the surface where the placed curve's ends lie, and a NURBS curve is read
// only inside its domain: it evaluates clamped there, so a curve moved past
// the domain's end would stop short of the point the pcurve ends at.
TEST(UnwrappedFaceDomain, AReanchoredOneEdgeLoopKeepsItsCurveOnItsPcurve) {
    const geometry::dim3::Curve circle = fixtures::circle(1.0);
    const auto nurbs = circle.to_nurbs();
    ASSERT_TRUE(nurbs.has_value());
    struct Row {
        const char* name;
        geometry::dim3::Curve curve;
        double anchor;
    };
    const std::vector<Row> rows{
        {"circle, half a turn", circle, std::numbers::pi},
        {"circle, a quarter turn", circle, std::numbers::pi / 2.0},
        {"NURBS circle, half a turn", *nurbs, std::numbers::pi},
        {"NURBS circle, a quarter turn", *nurbs, std::numbers::pi / 2.0},
        {"NURBS circle, on its start", *nurbs, turn},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const EquatorFace equator(row.curve);
        const Model& model = equator.model;
        const Face face(model, equator.key, false);
        const auto loops = face.loops();
        ASSERT_EQ(loops.size(), 1u);
        std::vector<UnwrappedFaceDomainCurve> pieces;
        Vector2 offset{0, 0};
        const PlacementAnchor anchor{row.anchor, turn, geometry::dim2::Axis2::U};
        ASSERT_TRUE(place_loop(face, loops[0], sphere_periods, anchor, pieces, offset).has_value());
        ASSERT_EQ(pieces.size(), 1u);
        const auto& placed = pieces[0];
        const double t0 = placed.curve.interval.start.value;
        const double t1 = placed.curve.interval.end.value;
        if (const auto* spline = row.curve.get_if<geometry::dim3::nurbs::NurbsCurve>()) {
            const auto [lo, hi] = spline->domain();
            EXPECT_GE(std::min(t0, t1), lo - 1e-12);
            EXPECT_LE(std::max(t0, t1), hi + 1e-12);
        }
        const auto on_surface = [](Point2 p) { return unit_sphere.point_at(p.x, p.y); };
        EXPECT_LE(geometry::distance(on_surface(placed.chart_start()), placed.curve.curve.point_at(t0)), 1e-9);
        EXPECT_LE(geometry::distance(on_surface(placed.chart_end()), placed.curve.curve.point_at(t1)), 1e-9);
        expect_valid_with_cells(model.topology(), {1, 1, 1, 1});
    }
}

}  // namespace
}  // namespace vorel::model::views

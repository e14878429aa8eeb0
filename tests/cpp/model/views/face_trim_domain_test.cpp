#include "model/views/face_trim_domain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/dim2/circle2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"
#include "model/views/face.h"
#include "model/views/registered_shapes.h"
#include "model/views/trim_domain_reference.h"

namespace vorel::model::views {
namespace {

using fixtures::plain_boundary_distance;
using geometry::Point2;
using geometry::dim2::intersections::CurveIntersectionOptions2;
using model::fixtures::expect_valid_with_cells;
using topology::Dart;
using topology::LoopDefinition;

constexpr double tolerance = 1e-9;
constexpr double infinity = std::numeric_limits<double>::infinity();
using Inside = TrimClassification::Inside;
using Outside = TrimClassification::Outside;
using OnBoundary = TrimClassification::OnBoundary;

FaceTrimDomain trim_of(const Face& face, double given = tolerance) {
    auto trim = FaceTrimDomain::create(face, given);
    EXPECT_TRUE(trim.has_value()) << trim.error().display();
    return std::move(*trim);
}

struct ClassifyCase {
    const char* name;
    Point2 point;
    TrimClassification expected;
};

void expect_classes(const FaceTrimDomain& trim, const std::vector<ClassifyCase>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto found = trim.classify(row.point);
        ASSERT_EQ(found.value.index(), row.expected.value.index());
        if (const auto* on = row.expected.get_if<OnBoundary>()) {
            EXPECT_EQ(found.get_if<OnBoundary>()->loop, on->loop);
            EXPECT_NEAR(found.get_if<OnBoundary>()->t, on->t, 1e-12);
        } else if (const auto* inside = row.expected.get_if<Inside>()) {
            EXPECT_NEAR(found.get_if<Inside>()->distance, inside->distance, 1e-9);
        } else {
            EXPECT_NEAR(found.get_if<Outside>()->distance, row.expected.get_if<Outside>()->distance, 1e-9);
        }
    }
}

TEST(FaceTrimDomain, ClassifiesAPlaneWithAHole) {
    const auto shape = fixtures::rectangle_with_hole();
    const auto trim = trim_of(Face(shape.model, shape.face, false));
    EXPECT_EQ(trim.surface_box(), std::nullopt);
    ASSERT_EQ(trim.polylines().size(), 2u);
    expect_classes(trim, {
                             {"inside, nearest the hole", {2.5, 1.5}, {{}, Inside{0.5}}},
                             {"inside the hole", {1.5, 1.25}, {{}, Outside{0.25}}},
                             {"beyond the outer boundary", {5, 1}, {{}, Outside{1}}},
                             // Outside the outer polyline by less than the
                             // tolerance: on the bottom edge at its middle.
                             {"on the bottom edge", {2, -0.5e-9}, {{}, OnBoundary{0, 0.5}}},
                             {"on a hole edge", {1.5, 2}, {{}, OnBoundary{1, 0.5}}},
                             // The corner ends one piece and starts the next:
                             // the first piece in loop order answers.
                             {"on the first corner", {0, 0}, {{}, OnBoundary{0, 0}}},
                             {"on the far corner", {4, 3}, {{}, OnBoundary{0, 1}}},
                         });
    EXPECT_EQ(trim.boundary_distance({2, 4}), 1.0);
    expect_valid_with_cells(shape.model.topology(), {8, 9, 1, 1});
}

TEST(FaceTrimDomain, CylinderBandClassifiesEveryPeriodicImageAlike) {
    const auto band = fixtures::cylinder_band(1.0, 2.0);
    const auto trim = trim_of(Face(band.model, band.face, false));
    for (const double u : {1.0, 1.0 + fixtures::full_turn, 1.0 - 3 * fixtures::full_turn}) {
        SCOPED_TRACE(u);
        expect_classes(trim, {
                                 {"between the circles", {u, 0.5}, {{}, Inside{0.5}}},
                                 {"above the top", {u, 2.5}, {{}, Outside{0.5}}},
                                 {"on the bottom circle", {u, 0.0}, {{}, OnBoundary{0, 1 / fixtures::full_turn}}},
                             });
    }
    expect_valid_with_cells(band.model.topology(), {2, 3, 1, 1});
}

// A band of the unit cylinder between the circle v = 0, stored over u in
// [0, 2pi], and a top loop of one edge along `top` (a pcurve of degree 1
// through `points`, a polyline once round from its first point). The top
// edge's own curve plays no part in the chart.
struct BandWithTop {
    Model model;
    topology::FaceKey face;
};

BandWithTop band_with_top(const std::vector<Point2>& points) {
    const geometry::dim3::Cylinder cylinder{geometry::dim3::Frame::xyz(), 1.0};
    BandWithTop band{fixtures::model_of(fixtures::cylinder_band_map()), {}};
    auto& model = band.model;
    (void)model.edit_vertices().insert({Dart{0}, {1, 0, 0}, {}});
    (void)model.edit_vertices().insert({Dart{2}, cylinder.point_at(points.front().x, points.front().y), {}});
    (void)model.edit_edges().insert({Dart{0}, fixtures::circle(1.0), {}});
    (void)model.edit_edges().insert(
        {Dart{3}, geometry::dim3::Circle{geometry::dim3::Plane::create({0, 0, 2}, {1, 0, 0}, {0, 0, 1}), 1.0}, {}});
    auto polygon = geometry::dim2::ControlPolygon2::from_cartesian(points, std::vector<double>(points.size(), 1.0));
    std::vector<double> knots{0};
    for (std::size_t k = 0; k < points.size(); ++k) knots.push_back(static_cast<double>(k) / (points.size() - 1));
    knots.push_back(1);
    auto knot_vector = geometry::dim3::nurbs::KnotVector::create(std::move(knots));
    const auto top = geometry::dim2::NurbsCurve2::create(1, std::move(polygon).value(), std::move(knot_vector).value());
    EXPECT_TRUE(top.has_value());
    topology::PcurveMap pcurves;
    pcurves.emplace(Dart{0}, fixtures::chart_segment({0, 0}, {fixtures::full_turn, 0}));
    pcurves.emplace(Dart{2}, geometry::dim2::TrimmedCurve2{*top, {{0.0}, {1.0}}});
    band.face = model.edit_faces().insert(
        topology::FaceAttr::with_loops(cylinder,
                                       {LoopDefinition::wrapping(Dart{0}, geometry::dim2::Axis2::U),
                                        LoopDefinition::wrapping(Dart{2}, geometry::dim2::Axis2::U)},
                                       std::move(pcurves)));
    model.edit_embedding().cells[1].emplace(Dart{4}, topology::embedding::EntityOwner::face(band.face));
    return band;
}

// The top pcurve, a polyline back along u from (pi + 0.5, 2) to (0.5 - pi,
// 2), dips to v = 0.3 at u = -1.3. The pcurve cannot start elsewhere, so
// the chart's loop closes through straight bridges from the bottom's ends
// to the top's, and the dip crosses the one at u in [-2.64, 0]: that loop's
// images overlap. The band itself lies under the dip there, and its
// classification agrees in every image.
TEST(FaceTrimDomain, BandWhoseLoopSwingsPastItsBridgeClassifiesByItsLoops) {
    constexpr double pi = std::numbers::pi;
    constexpr double turn = fixtures::full_turn;
    const auto band = band_with_top({{pi + 0.5, 2}, {-0.5, 2}, {-1.3, 0.3}, {-2.1, 2}, {0.5 - pi, 2}});
    const auto trim = trim_of(Face(band.model, band.face, false));
    struct Row {
        const char* name;
        Point2 point;
        bool inside;
    };
    const std::vector<Row> rows{
        {"under the dip", {-1.3, 0.15}, true}, {"over the dip, inside the bridged loop", {-1.3, 0.6}, false},
        {"beside the dip", {-0.3, 0.5}, true}, {"under the top far from the dip", {2.0, 1.0}, true},
        {"above the top", {2.0, 2.5}, false},  {"below the bottom", {-1.3, -0.2}, false},
    };
    for (const auto& row : rows) {
        for (const double shift : {0.0, turn, -turn}) {
            SCOPED_TRACE(std::string(row.name) + " moved by " + std::to_string(shift));
            const auto found = trim.classify({row.point.x + shift, row.point.y});
            EXPECT_EQ(found.is<Inside>(), row.inside);
            EXPECT_EQ(found.is<Outside>(), !row.inside);
        }
    }
    expect_valid_with_cells(band.model.topology(), {2, 3, 1, 1});
}

// A band whose top circle starts at u = b and whose bottom starts at u = 0:
// the chart's loop closes through the bridges from (0, 0) to (b, 1) and
// from (2pi, 0) to (2pi + b, 1), a period apart, which bound nothing. Every
// point on them is inside the band, in every image, however the rounding of
// the two bridges and of the point's images falls (an edge cut along the
// bridge is laid in the part that holds its middle).
TEST(FaceTrimDomain, PointsOnTheBridgesOfABandAreInside) {
    constexpr double turn = fixtures::full_turn;
    for (const double b : {4.99999958627e-06, 0.78542703091, -1.3, 2.5}) {
        const auto band = band_with_top({{b + turn, 1}, {b, 1}});
        const auto trim = trim_of(Face(band.model, band.face, false));
        for (int k = 1; k < 64; ++k) {
            const double s = k / 64.0;
            for (const double shift : {0.0, turn, -turn}) {
                SCOPED_TRACE("b " + std::to_string(b) + " at " + std::to_string(s) + " moved by " +
                             std::to_string(shift));
                EXPECT_TRUE(trim.classify({s * b + shift, s}).is<Inside>());
            }
        }
        // Beside the bridges and beyond the loops the sides stay as they are.
        EXPECT_TRUE(trim.classify({0.5 * b + 1e-6, 0.5}).is<Inside>());
        EXPECT_TRUE(trim.classify({0.5 * b - 1e-6, 0.5}).is<Inside>());
        EXPECT_TRUE(trim.classify({0.5 * b, -1e-6}).is<Outside>());
        EXPECT_TRUE(trim.classify({b, 1 + 1e-6}).is<Outside>());
        expect_valid_with_cells(band.model.topology(), {2, 3, 1, 1});
    }
}

TEST(FaceTrimDomain, FaceOfHolesOnlyIsInsideAwayFromThem) {
    // A torus face bounded only by one hole, the square [1, 2] x [1, 2] of
    // its chart, run clockwise.
    const geometry::dim3::Torus torus{geometry::dim3::Frame::xyz(), 3.0, 1.0};
    const std::array<Point2, 4> hole{{{1, 1}, {1, 2}, {2, 2}, {2, 1}}};
    std::array<geometry::Point3, 4> corners;
    for (std::size_t e = 0; e < 4; ++e) corners[e] = torus.point_at(hole[e].x, hole[e].y);
    fixtures::SquareFace face(torus, corners, fixtures::square_pcurves(hole));
    face.model.edit_faces().get(face.key)->set_boundary({LoopDefinition::inner(Dart{0})}, Dart{0});
    const auto trim = trim_of(Face(face.model, face.key, false));
    ASSERT_TRUE(trim.surface_box().has_value());
    EXPECT_EQ(trim.surface_box()->first, (Point2{0, 0}));
    EXPECT_EQ(trim.surface_box()->second, (Point2{fixtures::full_turn, fixtures::full_turn}));
    ASSERT_EQ(trim.domain().loops.size(), 2u);
    EXPECT_TRUE(trim.domain().loops[0].curves.empty());
    expect_classes(trim, {
                             {"above the hole", {1.5, 3}, {{}, Inside{1}}},
                             {"inside the hole", {1.5, 1.5}, {{}, Outside{0.5}}},
                             {"inside the hole a turn away", {1.5 + fixtures::full_turn, 1.5}, {{}, Outside{0.5}}},
                         });
    expect_valid_with_cells(face.model.topology(), {4, 4, 1, 1});
}

TEST(FaceTrimDomain, FaceWithoutLoopsIsInsideAtNoDistance) {
    Model model = fixtures::model_of(fixtures::single_edge(true));
    const geometry::dim3::Sphere sphere{geometry::dim3::Frame::xyz(), 1.0};
    // A sphere face that owns the one edge of its 2-cell as its seam.
    const auto key = model.edit_faces().insert(topology::FaceAttr::closed(sphere, Dart{0}));
    model.edit_embedding().cells[1].emplace(Dart{0}, topology::embedding::EntityOwner::face(key));
    const auto trim = trim_of(Face(model, key, false));
    EXPECT_EQ(trim.classify({0.3, 0.2}), (TrimClassification{{}, Inside{infinity}}));
    EXPECT_EQ(trim.boundary_distance({0.3, 0.2}), infinity);
    expect_valid_with_cells(model.topology(), {1, 1, 1, 1});
}

TEST(FaceTrimDomain, BoundaryDistanceIsTheLeastOverEverySegmentBitForBit) {
    // Points all over and around a plane with a hole and a cylinder band
    // (whose images count too), many equally near two segments or nearest
    // a corner, on the boundary, far away and not finite.
    const auto plate = fixtures::rectangle_with_hole();
    const auto band = fixtures::cylinder_band(1.0, 2.0);
    const std::vector<std::pair<const char*, FaceTrimDomain>> rows{
        {"plane with a hole", trim_of(Face(plate.model, plate.face, false))},
        {"cylinder band", trim_of(Face(band.model, band.face, false))},
    };
    std::vector<Point2> points;
    for (int i = -8; i <= 48; ++i) {
        for (int j = -8; j <= 40; ++j) points.push_back({0.1 * i + 1e-3 * (j % 3), 0.1 * j});
    }
    for (const double far : {1e6, -1e30, 1e160, 1e-170}) points.push_back({far, far});
    points.push_back({std::numeric_limits<double>::quiet_NaN(), 1.0});
    points.push_back({infinity, 1.0});
    for (const auto& [name, trim] : rows) {
        SCOPED_TRACE(name);
        for (const Point2& point : points) {
            const double expected = plain_boundary_distance(trim, point);
            const double found = trim.boundary_distance(point);
            if (std::isnan(expected)) {
                EXPECT_TRUE(std::isnan(found)) << point.x << ", " << point.y;
            } else {
                EXPECT_EQ(found, expected) << point.x << ", " << point.y;
            }
        }
    }
}

TEST(FaceTrimDomain, LargeFaceSamplesCoarselyButKeepsItsBoundaryTolerance) {
    const double side = 1e6;
    const std::array<Point2, 4> chart{{{0, 0}, {side, 0}, {side, side}, {0, side}}};
    const fixtures::SquareFace square(fixtures::xy_plane(), {{{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}}},
                                      fixtures::square_pcurves(chart));
    const auto trim = trim_of(Face(square.model, square.key, false));
    EXPECT_EQ(trim.tolerance(), tolerance);
    EXPECT_DOUBLE_EQ(trim.effective_tolerance(), 1e-4 * std::hypot(side, side));
    // A point a micron off the edge is beyond the given tolerance, however
    // coarse the polylines.
    expect_classes(trim, {{"just below the bottom edge", {side / 2, -1e-6}, {{}, Outside{1e-6}}},
                          {"on the bottom edge", {side / 2, 0}, {{}, OnBoundary{0, 0.5}}}});
    // A small face keeps the given tolerance for its polylines as well.
    const auto unit = fixtures::planar_unit_square();
    EXPECT_DOUBLE_EQ(trim_of(Face(unit.model, unit.key, false), 0.1).effective_tolerance(), 0.1);
    expect_valid_with_cells(square.model.topology(), {4, 4, 1, 1});
}

// The rational quadratic arc `arc` with its middle control point's weight
// scaled by `scale`: a conic through the same ends, tangent to the same
// legs, that leaves the circle between them.
geometry::dim2::NurbsCurve2 reweighted(const geometry::dim2::NurbsCurve2& arc, double scale) {
    std::vector<Point2> points;
    std::vector<double> weights;
    for (const auto& h : arc.control_points().points()) {
        points.push_back(h.cartesian());
        weights.push_back(h.w);
    }
    weights[1] *= scale;
    std::vector<double> knots;
    for (std::size_t k = 0; k < arc.knots().size(); ++k) knots.push_back(arc.knots()[k]);
    auto polygon = geometry::dim2::ControlPolygon2::from_cartesian(points, weights);
    auto vector = geometry::dim3::nurbs::KnotVector::create(std::move(knots));
    return *geometry::dim2::NurbsCurve2::create(2, std::move(polygon).value(), std::move(vector).value());
}

// The 2 x 1 rectangle of the xy plane whose top side bulges up as an arc
// about (1, -9): its polyline, sampled to a ten-thousandth of the chart,
// cuts under the arc by up to that much, and points between the chords and
// the arc lie inside the face by their distance to the arc, whether the
// arc is a circle or a rational quadratic NURBS tracing it: one span over
// the side, or several over a longer arc of the circle run clockwise,
// trimmed backwards across a knot to the side. A conic off the circle by
// 2e-8 at its middle is no arc: the polylines' doubt stays.
TEST(FaceTrimDomain, PointsBetweenAnArcAndItsChordsTakeTheArcsSide) {
    const Point2 centre{1, -9};
    const double radius = std::hypot(1.0, 10.0);
    const double first = std::atan2(10.0, 1.0);
    const double last = std::atan2(10.0, -1.0);
    const geometry::dim2::Circle2 circle{centre, {1, 0}, {0, 1}, radius};
    const geometry::dim2::Circle2 clockwise{centre, {1, 0}, {0, -1}, radius};
    const auto span = circle.arc_nurbs(first, last);
    const auto spans = clockwise.arc_nurbs(-last - 1.0, -first + 1.0);
    ASSERT_TRUE(span.has_value() && spans.has_value());
    ASSERT_EQ(span->control_points().size(), 3u);
    ASSERT_EQ(spans->control_points().size(), 5u);
    // The NURBS parameter runs unevenly in the angle: its points at x = 2
    // and x = 0, found by halving, where x rises along the clockwise arc.
    const auto at_x = [&](double x) {
        double lo = -last - 1.0;
        double hi = -first + 1.0;
        for (int k = 0; k < 200; ++k) {
            const double mid = 0.5 * (lo + hi);
            (spans->point_at(mid).x < x ? lo : hi) = mid;
        }
        return lo;
    };
    struct Row {
        const char* name;
        geometry::dim2::TrimmedCurve2 top;
        bool exact;
    };
    const Row rows[] = {
        {"circle", {circle, {{first}, {last}}}, true},
        {"one span", {*span, {{first}, {last}}}, true},
        {"two spans, backwards", {*spans, {{at_x(2.0)}, {at_x(0.0)}}}, true},
        {"conic off the circle", {reweighted(*span, 1.0 + 1e-6), {{first}, {last}}}, false},
    };
    const std::array<Point2, 4> chart{{{0, 0}, {2, 0}, {2, 1}, {0, 1}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto pcurves = fixtures::square_pcurves(chart);
        pcurves[2] = row.top;
        const fixtures::SquareFace face(fixtures::xy_plane(), {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}}, pcurves);
        const auto trim = trim_of(Face(face.model, face.key, false));
        ASSERT_GT(trim.polyline_deviation(), 1e-5);
        expect_valid_with_cells(face.model.topology(), {4, 4, 1, 1});
        if (!row.exact) {
            EXPECT_EQ(trim.classification_deviation(), trim.polyline_deviation());
            continue;
        }
        EXPECT_EQ(trim.classification_deviation(), 0.0);
        for (int k = 1; k < 200; ++k) {
            const double angle = first + (last - first) * k / 200.0;
            const geometry::Vector2 out{std::cos(angle), std::sin(angle)};
            for (const double off : {1e-6, 3e-5}) {
                SCOPED_TRACE(testing::Message() << "angle " << angle << ", off " << off);
                const auto below = trim.classify(centre + (radius - off) * out);
                ASSERT_TRUE(below.is<Inside>());
                EXPECT_NEAR(below.get_if<Inside>()->distance, off, 1e-12);
                const auto above = trim.classify(centre + (radius + off) * out);
                ASSERT_TRUE(above.is<Outside>());
                EXPECT_NEAR(above.get_if<Outside>()->distance, off, 1e-12);
            }
        }
        // Away from the arc the polylines answer as before.
        expect_classes(trim, {{"middle", {1, 0.5}, {{}, Inside{0.5}}}, {"below", {1, -0.25}, {{}, Outside{0.25}}}});
    }
}

// The 2 x 1 rectangle of the xy plane whose top side, a quadratic NURBS
// run back from (2, 1) to (0, 1), spends most of its parameter on a
// straight part and bends through a bump of height 0.3 over its last
// twenty-fifth: the chord-flatness count of its samples, spread evenly, leaves
// few samples on the bump, whose chords stray from it by far more than the
// polyline tolerance. The polylines' doubt says so, so that a point
// farther than it from them is as far from the exact boundary.
TEST(FaceTrimDomain, DoubtCoversEvenChordsOfAPcurveThatRunsUnevenly) {
    const std::vector<Point2> points{{2, 1}, {1.2, 1}, {0.4, 1}, {0.2, 1.6}, {0, 1}};
    auto polygon = geometry::dim2::ControlPolygon2::from_cartesian(points, std::vector<double>(points.size(), 1.0));
    auto knots = geometry::dim3::nurbs::KnotVector::create({0, 0, 0, 0.48, 0.96, 1, 1, 1});
    const auto top = geometry::dim2::NurbsCurve2::create(2, std::move(polygon).value(), std::move(knots).value());
    ASSERT_TRUE(top.has_value());
    const std::array<Point2, 4> chart{{{0, 0}, {2, 0}, {2, 1}, {0, 1}}};
    auto pcurves = fixtures::square_pcurves(chart);
    pcurves[2] = geometry::dim2::TrimmedCurve2{*top, {{0.0}, {1.0}}};
    const fixtures::SquareFace face(fixtures::xy_plane(), {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}}, pcurves);
    const auto trim = trim_of(Face(face.model, face.key, false));
    ASSERT_EQ(trim.polylines().size(), 1u);
    const auto& polyline = trim.polylines().front();
    const auto distance_to_polyline = [&](Point2 q) {
        double least = infinity;
        for (std::size_t i = 0; i < polyline.size(); ++i) {
            const Point2 a = polyline[i];
            const Point2 b = polyline[(i + 1) % polyline.size()];
            const geometry::Vector2 ab = b - a;
            const double t = std::clamp(((q.x - a.x) * ab.x + (q.y - a.y) * ab.y) / (ab.x * ab.x + ab.y * ab.y), 0.0,
                                        1.0);
            least = std::min(least, std::hypot(q.x - a.x - t * ab.x, q.y - a.y - t * ab.y));
        }
        return least;
    };
    double strays = 0.0;
    for (int k = 0; k <= 4000; ++k) strays = std::max(strays, distance_to_polyline(top->point_at(k / 4000.0)));
    EXPECT_GT(strays, 3.0 * trim.effective_tolerance());
    EXPECT_GE(trim.polyline_deviation(), 0.9 * strays);
    EXPECT_GE(trim.classification_deviation(), 0.9 * strays);
    expect_valid_with_cells(face.model.topology(), {4, 4, 1, 1});
}

TEST(FaceTrimDomain, MissingPcurveIsTheDomainError) {
    auto pcurves = fixtures::square_pcurves(fixtures::unit_corners);
    pcurves[3] = std::nullopt;
    const fixtures::SquareFace square(fixtures::xy_plane(), {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, pcurves);
    const auto trim = FaceTrimDomain::create(Face(square.model, square.key, false), tolerance);
    ASSERT_FALSE(trim.has_value());
    EXPECT_EQ(trim.error(), (UnwrappedFaceDomainError{square.key, square.edges[3]}));
    expect_valid_with_cells(square.model.topology(), {4, 4, 1, 1});
}

TEST(FaceTrimDomain, CrossingsAppendTheCurvesParametersPieceByPiece) {
    const auto square = fixtures::planar_unit_square();
    const auto trim = trim_of(Face(square.model, square.key, false));
    CurveIntersectionOptions2 options{1e-9, 1e-10, 1e-9, 32, 1e-8, 48};

    // Across the square at v = 0.5 from u = -1 to u = 2: the right side
    // (second piece) first, then the left side.
    std::vector<double> out{7.0};
    ASSERT_TRUE(trim.crossings(fixtures::chart_segment({-1, 0.5}, {2, 0.5}), options, out).has_value());
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], 7.0);
    EXPECT_NEAR(out[1], 2.0 / 3.0, 1e-9);
    EXPECT_NEAR(out[2], 1.0 / 3.0, 1e-9);

    // Along the top side from u = 1.5 back to u = -0.5: an overlap with the
    // third piece gives both its ends on the curve.
    out.clear();
    ASSERT_TRUE(trim.crossings(fixtures::chart_segment({1.5, 1}, {-0.5, 1}), options, out).has_value());
    for (double t : out) {
        EXPECT_GE(t, 0.0);
        EXPECT_LE(t, 1.0);
    }
    EXPECT_NE(std::ranges::find_if(out, [](double t) { return std::fabs(t - 0.25) < 1e-9; }), out.end());
    EXPECT_NE(std::ranges::find_if(out, [](double t) { return std::fabs(t - 0.75) < 1e-9; }), out.end());

    // Options the search refuses end the call with its error; what was
    // there stays.
    options.linear_tolerance = -1.0;
    out = {0.5};
    const auto refused = trim.crossings(fixtures::chart_segment({-1, 0.5}, {2, 0.5}), options, out);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(out, (std::vector<double>{0.5}));
    expect_valid_with_cells(square.model.topology(), {4, 4, 1, 1});
}

TEST(FaceTrimDomain, CrossingRecordsNameThePieceMet) {
    const auto square = fixtures::planar_unit_square();
    const auto trim = trim_of(Face(square.model, square.key, false));
    const CurveIntersectionOptions2 options{1e-9, 1e-10, 1e-9, 32, 1e-8, 48};

    // Across the square at v = 0.5: the right side (piece 1), then the left
    // side (piece 3), each a point.
    std::vector<TrimCrossing> across;
    ASSERT_TRUE(trim.crossings(fixtures::chart_segment({-1, 0.5}, {2, 0.5}), options, across).has_value());
    ASSERT_EQ(across.size(), 2u);
    EXPECT_NEAR(across[0].t, 2.0 / 3.0, 1e-9);
    EXPECT_EQ(std::tuple(across[0].loop, across[0].piece, across[0].overlap_end), std::tuple(0u, 1u, false));
    EXPECT_NEAR(across[1].t, 1.0 / 3.0, 1e-9);
    EXPECT_EQ(std::tuple(across[1].loop, across[1].piece, across[1].overlap_end), std::tuple(0u, 3u, false));

    // Along the top side (piece 2): both ends of the overlap are marked.
    std::vector<TrimCrossing> along;
    ASSERT_TRUE(trim.crossings(fixtures::chart_segment({1.5, 1}, {-0.5, 1}), options, along).has_value());
    std::vector<double> ends;
    for (const auto& crossing : along) {
        if (!crossing.overlap_end) continue;
        EXPECT_EQ(crossing.piece, 2u);
        ends.push_back(crossing.t);
    }
    std::ranges::sort(ends);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0], 0.25, 1e-9);
    EXPECT_NEAR(ends[1], 0.75, 1e-9);
    expect_valid_with_cells(square.model.topology(), {4, 4, 1, 1});
}

// A polyline that zigzags n times across the unit square's right side: n
// segments, each crossing it once. Past the budget of the curve search
// the crossings are an error, never a short list read as fewer crossings.
TEST(FaceTrimDomain, CrossingsOfASearchOutOfItsBudgetAreAnError) {
    const auto square = fixtures::planar_unit_square();
    const auto trim = trim_of(Face(square.model, square.key, false));
    const CurveIntersectionOptions2 options{1e-9, 1e-10, 1e-9, 32, 1e-8, 48};
    const auto zigzag = [](std::size_t n) {
        std::vector<Point2> points;
        std::vector<double> knots{0.0};
        for (std::size_t i = 0; i <= n; ++i) {
            const double y = 0.1 + 0.8 * static_cast<double>(i) / static_cast<double>(n);
            points.push_back({i % 2 == 0 ? 0.5 : 1.5, y});
            knots.push_back(static_cast<double>(i));
        }
        knots.push_back(static_cast<double>(n));
        const std::vector<double> weights(points.size(), 1.0);
        auto polygon = geometry::dim2::ControlPolygon2::from_cartesian(std::move(points), weights).value();
        auto curve = geometry::dim2::NurbsCurve2::create(1, std::move(polygon),
                                                         geometry::dim2::KnotVector::create(std::move(knots)).value());
        return geometry::dim2::TrimmedCurve2::whole(std::move(curve).value());
    };
    std::vector<double> within;
    ASSERT_TRUE(trim.crossings(zigzag(3000), options, within).has_value());
    EXPECT_EQ(within.size(), 3000u);

    std::vector<double> out{0.5};
    const auto beyond = trim.crossings(zigzag(5000), options, out);
    ASSERT_FALSE(beyond.has_value());
    const auto* incomplete = beyond.error().get_if<TrimCrossingError::Incomplete>();
    ASSERT_NE(incomplete, nullptr);
    EXPECT_TRUE(
        incomplete->reasons.contains(geometry::dim2::intersections::IntersectionIncompleteReason::SearchLimitReached));
    EXPECT_EQ(out, (std::vector<double>{0.5}));
    expect_valid_with_cells(square.model.topology(), {4, 4, 1, 1});
}

TEST(FaceTrimDomain, CrossingsMeetTheBoundaryInEveryPeriodicImage) {
    // The band's two wrapping circles are stored over u in [0, 2pi]; a curve
    // on the wrapping surface meets their images too.
    const auto band = fixtures::cylinder_band(1.0, 2.0);
    const auto trim = trim_of(Face(band.model, band.face, false));
    const CurveIntersectionOptions2 options{1e-9, 1e-10, 1e-9, 32, 1e-8, 48};
    const double far = 1.0 - 3 * fixtures::full_turn;
    struct Row {
        const char* name;
        Point2 from;
        Point2 to;
        std::vector<double> expected;
    };
    const std::vector<Row> rows = {
        {"bottom circle left of its stored period", {-0.5, -1}, {-0.5, 1}, {0.5}},
        {"bottom circle right of its stored period",
         {fixtures::full_turn + 0.5, 1},
         {fixtures::full_turn + 0.5, -1},
         {0.5}},
        {"both circles three periods away", {far, -1}, {far, 3}, {0.25, 0.75}},
        {"a line longer than two periods between the circles", {-7, 1}, {7, 1}, {}},
        {"a line over two periods across both circles", {-7, -1}, {7, 3}, {0.25, 0.75}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<double> out;
        ASSERT_TRUE(trim.crossings(fixtures::chart_segment(row.from, row.to), options, out).has_value());
        std::ranges::sort(out);
        ASSERT_EQ(out.size(), row.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], row.expected[i], 1e-9);
    }
}

}  // namespace
}  // namespace vorel::model::views

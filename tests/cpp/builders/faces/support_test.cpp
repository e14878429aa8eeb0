#include "builders/faces/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "builders/faces/circle.h"
#include "builders/faces/face_fixtures.h"
#include "builders/faces/imprint_fixtures.h"
#include "builders/faces/imprints.h"
#include "builders/faces/ring_fixtures.h"
#include "geometry/dim2/circle2.h"
#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/nurbs/surface_fixtures.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"
#include "geometry/dim3/torus.h"
#include "model/views/cell_lookup.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using fixtures::polygon_face;
using fixtures::segment2;
using fixtures::unit_square;
using geometry::Point2;
using geometry::Point3;
using geometry::dim3::Frame;
using topology::Dart;

constexpr double pi = std::numbers::pi;

TEST(PeriodicImageNearPcurve, MovesByWholePeriodsOnlyAlongPeriodicDirections) {
    const geometry::dim3::Surface cylinder = geometry::dim3::Cylinder{Frame::xyz(), 1.0};
    const geometry::dim3::Surface plane = geometry::dim3::Plane{Frame::xyz()};
    // The cylinder's wall as a NURBS surface: it closes on its seam at u = 0
    // and u = 2 pi without a period, as a wall lofted through circles does.
    const auto nurbs_wall = geometry::dim3::Cylinder{Frame::xyz(), 1.0}.to_nurbs_over(0, 2 * pi, 0, 1);
    ASSERT_TRUE(nurbs_wall.has_value());
    const geometry::dim3::Surface wall = *nurbs_wall;
    struct Row {
        std::string name;
        const geometry::dim3::Surface* surface;
        Point2 from;
        Point2 to;
        Point2 uv;
        Point2 expected;
    };
    const std::vector<Row> rows = {
        {"one period up", &cylinder, {6.0, 0.0}, {6.4, 5.0}, {0.1, 3.0}, {0.1 + 2 * pi, 3.0}},
        {"one period down", &cylinder, {-0.4, 0.0}, {0.0, 1.0}, {6.2, 3.0}, {6.2 - 2 * pi, 3.0}},
        {"already near", &cylinder, {0.0, 0.0}, {1.0, 0.0}, {0.4, 7.0}, {0.4, 7.0}},
        {"two periods, v untouched", &cylinder, {12.5, 0.0}, {12.7, 0.0}, {0.2, 40.0}, {0.2 + 4 * pi, 40.0}},
        {"plane", &plane, {6.0, 0.0}, {6.4, 0.0}, {0.1, 3.0}, {0.1, 3.0}},
        // A point on the seam takes the end of the domain the pcurve runs
        // along; one off the seam stays.
        {"seam, pcurve at the far end", &wall, {2 * pi, 0.2}, {2 * pi, 0.8}, {0.0, 0.5}, {2 * pi, 0.5}},
        {"seam, pcurve at the near end", &wall, {0.0, 0.2}, {0.0, 0.8}, {0.0, 0.5}, {0.0, 0.5}},
        {"seam, pcurve leaving the far end", &wall, {2 * pi, 0.4}, {5.0, 0.4}, {0.0, 0.4}, {2 * pi, 0.4}},
        {"off the seam", &wall, {2 * pi, 0.2}, {2 * pi, 0.8}, {0.1, 0.5}, {0.1, 0.5}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto image = periodic_image_near_pcurve(*row.surface, segment2(row.from, row.to), row.uv);
        EXPECT_NEAR(image.x, row.expected.x, 1e-12);
        EXPECT_NEAR(image.y, row.expected.y, 1e-12);
    }
}

// A loop on a cylinder's wall that does not go round it (where a rod's way
// in and out through one face of a solid meet) starts and ends at one
// point, and can reach farther than half a turn from it: a point of its far
// side lies a period away from the image nearest its start. So can a long
// arc whose ends lie close together. The image taken is the one on the
// pcurve, whether the pcurve is a circle in the chart or its NURBS form.
TEST(PeriodicImageNearPcurve, TakesTheImageOnALoopReachingPastHalfAPeriod) {
    const geometry::dim3::Surface cylinder = geometry::dim3::Cylinder{Frame::xyz(), 1.0};
    // The circle of radius 2.5 about (2 pi, 0.5) in the chart, from angle 0.
    const geometry::dim2::Circle2 circle{{2 * pi, 0.5}, {1.0, 0.0}, {0.0, 1.0}, 2.5};
    struct Row {
        std::string name;
        double from;
        double to;
        // The angle on the circle of the point asked about.
        double at;
    };
    const std::vector<Row> rows = {
        {"closed loop, far side", 0.0, 2 * pi, pi},
        {"closed loop, past a quarter", 0.0, 2 * pi, 0.6 * pi},
        {"closed loop, near its start", 0.0, 2 * pi, 0.1},
        {"arc of 300 degrees, far side", pi / 6, 11 * pi / 6, pi},
        {"arc of 300 degrees, backwards", 11 * pi / 6, pi / 6, 0.8 * pi},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const geometry::dim2::TrimmedCurve2 arc{geometry::dim2::Curve2{circle}, {{row.from}, {row.to}}};
        const auto nurbs = arc.to_nurbs();
        ASSERT_TRUE(nurbs.has_value());
        const Point2 expected = circle.point_at(row.at);
        // The point as the cylinder's inversion gives it, u in [0, 2 pi).
        const Point2 uv{std::fmod(expected.x, 2 * pi), expected.y};
        for (const auto& pcurve :
             {arc, geometry::dim2::TrimmedCurve2{geometry::dim2::Curve2{*nurbs}, {{0.0}, {1.0}}}}) {
            const auto image = periodic_image_near_pcurve(cylinder, pcurve, uv);
            EXPECT_NEAR(image.x, expected.x, 1e-12);
            EXPECT_NEAR(image.y, expected.y, 1e-12);
        }
    }
}

// The images of a point in a box: every whole-period shift along a periodic
// direction that lands in it, none beyond it, and no move along a direction
// without a period. A box wider than half a period holds images that the
// nearest-image rule would pass over.
TEST(PeriodicShiftsInto, GivesEveryImageOfThePointInTheBox) {
    const geometry::dim3::Surface cylinder = geometry::dim3::Cylinder{Frame::xyz(), 1.0};
    const geometry::dim3::Surface torus = geometry::dim3::Torus{Frame::xyz(), 3.0, 1.0};
    const geometry::dim3::Surface plane = geometry::dim3::Plane{Frame::xyz()};
    const double tau = 2 * pi;
    struct Row {
        std::string name;
        const geometry::dim3::Surface* surface;
        Point2 uv;
        Point2 low;
        Point2 high;
        std::vector<geometry::Vector2> expected;
    };
    const std::vector<Row> rows = {
        {"in the box as it is", &cylinder, {1.0, 0.5}, {0.0, 0.0}, {2.0, 1.0}, {{0.0, 0.0}}},
        {"one period up", &cylinder, {0.5, 0.5}, {5.0, 0.0}, {7.0, 1.0}, {{tau, 0.0}}},
        // The box spans more than half a period from its low corner: the
        // image nearest that corner lies outside it, the one a period up
        // inside.
        {"beyond half a period", &cylinder, {-2.0, 0.5}, {-0.1, 0.0}, {5.0, 1.0}, {{tau, 0.0}}},
        {"two images in a box wider than a period",
         &cylinder,
         {0.5, 0.5},
         {0.0, 0.0},
         {7.0, 1.0},
         {{0.0, 0.0}, {tau, 0.0}}},
        {"no image in the box", &cylinder, {3.0, 0.5}, {4.0, 0.0}, {5.0, 1.0}, {}},
        {"outside along v, which has no period", &cylinder, {1.0, 3.0}, {0.0, 0.0}, {2.0, 1.0}, {}},
        {"both periods", &torus, {0.5, 0.5}, {5.0, -7.0}, {7.0, 0.0}, {{tau, -tau}}},
        {"plane, inside", &plane, {0.5, 0.5}, {0.0, 0.0}, {1.0, 1.0}, {{0.0, 0.0}}},
        {"plane, a period away", &plane, {0.5 + tau, 0.5}, {0.0, 0.0}, {1.0, 1.0}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto shifts = periodic_shifts_into(*row.surface, row.uv, row.low, row.high);
        ASSERT_EQ(shifts.size(), row.expected.size());
        for (std::size_t k = 0; k < shifts.size(); ++k) {
            EXPECT_NEAR(shifts[k].x, row.expected[k].x, 1e-12);
            EXPECT_NEAR(shifts[k].y, row.expected[k].y, 1e-12);
        }
    }
}

// The unit circle about z as a rational quadratic over [0, 1] in u, whole
// (ending where it starts, a seam without a period) or as its first quarter,
// extruded by 2 along z over [0, 1] in v.
geometry::dim3::Surface nurbs_cylinder(bool whole) {
    const double w = std::sqrt(0.5);
    std::vector<Point3> ring = {{1, 0, 0},   {1, 1, 0},  {0, 1, 0},  {-1, 1, 0}, {-1, 0, 0},
                                {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {1, 0, 0}};
    std::vector<double> ring_weights = {1, w, 1, w, 1, w, 1, w, 1};
    std::vector<double> knots_u = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    if (!whole) {
        ring.resize(3);
        ring_weights.resize(3);
        knots_u = {0, 0, 0, 1, 1, 1};
    }
    const std::size_t nu = ring.size();
    std::vector<Point3> points = ring;
    for (const Point3& p : ring) points.push_back(p + geometry::Vector3{0, 0, 2});
    std::vector<double> weights = ring_weights;
    weights.insert(weights.end(), ring_weights.begin(), ring_weights.end());
    return geometry::dim3::nurbs::fixtures::surface(2, 1, points, weights, nu, 2, knots_u, {0, 0, 1, 1});
}

TEST(SeamSideNear, MovesASeamPointToTheSideOfTheChartNearTheReference) {
    const auto whole = nurbs_cylinder(true);
    const auto quarter = nurbs_cylinder(false);
    const geometry::dim3::Surface cylinder = geometry::dim3::Cylinder{Frame::xyz(), 1.0};
    struct Row {
        std::string name;
        const geometry::dim3::Surface* surface;
        Point2 uv;
        Point2 near;
        Point2 expected;
    };
    const std::vector<Row> rows = {
        {"start edge towards the end", &whole, {0.0, 0.3}, {0.97, 0.31}, {1.0, 0.3}},
        {"end edge towards the start", &whole, {1.0, 0.6}, {0.02, 0.6}, {0.0, 0.6}},
        // Within the slack of the seam (the tolerance is 1e-9 mm; u runs
        // about 6.3 mm per unit).
        {"just inside the start edge", &whole, {1e-11, 0.5}, {0.9, 0.5}, {1.0 + 1e-11, 0.5}},
        {"already on the near side", &whole, {0.0, 0.3}, {0.1, 0.3}, {0.0, 0.3}},
        {"off the seam", &whole, {0.2, 0.3}, {0.97, 0.3}, {0.2, 0.3}},
        {"across the open direction", &whole, {0.5, 0.0}, {0.5, 0.99}, {0.5, 0.0}},
        {"a quarter does not close", &quarter, {0.0, 0.3}, {0.97, 0.3}, {0.0, 0.3}},
        {"an analytic cylinder keeps its periods", &cylinder, {0.0, 0.3}, {6.2, 0.3}, {0.0, 0.3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Point2 moved = seam_side_near(*row.surface, row.uv, row.near, 1e-9);
        EXPECT_NEAR(moved.x, row.expected.x, 1e-15);
        EXPECT_NEAR(moved.y, row.expected.y, 1e-15);
        // The point on the surface stays where it was.
        EXPECT_LE(geometry::distance(row.surface->point_at(moved.x, moved.y),
                                     row.surface->point_at(row.uv.x, row.uv.y)),
                  1e-9);
    }
}

// A committed model holding the unit square face, with the face's seed dart
// and the 3D ends of the pcurve stored for it.
struct SquareFixture {
    model::Model model;
    topology::FaceKey face;
    Dart seed;
    Point3 start;
    Point3 end;
};

SquareFixture square() {
    EditSession session;
    const auto face = polygon_face(session, unit_square());
    session.commit_and_expect_cells({4, 4, 1, 1});
    SquareFixture fixture{std::move(session.model()), face, {}, {}, {}};
    const auto* attr = fixture.model.faces().get(face);
    fixture.seed = attr->outer_unchecked();
    const auto& pcurve = attr->pcurves.at(fixture.seed);
    const auto a = pcurve.point_at(0.0);
    const auto b = pcurve.point_at(1.0);
    fixture.start = attr->surface.point_at(a.x, a.y);
    fixture.end = attr->surface.point_at(b.x, b.y);
    return fixture;
}

TEST(IncidentFacePcurves, LocatesTheSplitPointAlongEachPcurve) {
    const auto fixture = square();
    const auto along = fixture.end - fixture.start;
    struct Row {
        std::string name;
        Point3 point;
        double fraction;
    };
    const std::vector<Row> rows = {
        {"start", fixture.start, 0.0},
        {"end", fixture.end, 1.0},
        {"just beyond the end", fixture.end + along * 5e-10, 1.0},
        {"a quarter", fixture.start + along * 0.25, 0.25},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto found = incident_face_pcurves(fixture.model, {{fixture.face, fixture.seed}}, row.point);
        ASSERT_TRUE(found.has_value());
        ASSERT_EQ(found->size(), 1u);
        EXPECT_NEAR((*found)[0].fraction, row.fraction, 1e-12);
        EXPECT_EQ((*found)[0].face, fixture.face);
        EXPECT_EQ((*found)[0].dart, fixture.seed);
        EXPECT_EQ((*found)[0].pcurve, fixture.model.faces().get(fixture.face)->pcurves.at(fixture.seed));
    }
}

TEST(IncidentFacePcurves, ReportsTheFirstFailureInFaceAndDartOrder) {
    auto fixture = square();
    const auto middle = fixture.start + (fixture.end - fixture.start) * 0.5;
    const topology::FaceKey dead{fixture.face.index + 5, 1};
    // A loose dart on which the face keeps no pcurve.
    const Dart far_dart = model::edit::ModelEdit(fixture.model).add_dart();
    struct Row {
        std::string name;
        std::vector<FaceOccurrence> occurrences;
        Point3 point;
        FaceEdgeSplitError error;
    };
    const std::vector<Row> rows = {
        {"off the pcurve",
         {{fixture.face, fixture.seed}},
         Point3{0.5, 0.5, 0.0},
         FaceEdgeSplitError::PointOffPcurve{fixture.face, fixture.seed}},
        {"dead face", {{dead, fixture.seed}}, middle, FaceEdgeSplitError::MissingFace{dead}},
        // The live face sorts first: its missing pcurve is reported, not the dead face.
        {"missing pcurve before dead face",
         {{dead, fixture.seed}, {fixture.face, far_dart}},
         middle,
         FaceEdgeSplitError::MissingPcurve{fixture.face, far_dart}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto found = incident_face_pcurves(fixture.model, row.occurrences, row.point);
        ASSERT_FALSE(found.has_value());
        EXPECT_EQ(found.error(), row.error);
    }
}

TEST(IncidentFacePcurves, ReadsTheToleranceInTheAnglesOfTheSphere) {
    // Points a few nanoradians in latitude off the circle of latitude -0.3
    // that cuts a whole sphere in two: on a ball of radius 0.07 mm 5e-9 rad
    // is 3.5e-10 mm, within the tolerance of 1e-9 mm though five times 1e-9
    // in the chart; on one of radius 2 mm it is 1e-8 mm, off the circle.
    constexpr double latitude = -0.3;
    constexpr double tau = 2.0 * std::numbers::pi;
    struct Row {
        std::string name;
        double radius;
        double offset;
        bool located;
    };
    const std::vector<Row> rows = {
        {"small ball, 5e-9 rad off", 0.07, 5e-9, true}, {"small ball, 5e-9 rad off the other way", 0.07, -5e-9, true},
        {"small ball, 1e-8 rad off", 0.07, 1e-8, true}, {"small ball, 3e-8 rad off", 0.07, 3e-8, false},
        {"large ball, 5e-9 rad off", 2.0, 5e-9, false}, {"large ball, 4e-10 rad off", 2.0, 4e-10, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto ball = fixtures::closed_face(geometry::dim3::Sphere{Frame::xyz(), row.radius}, {2, 1, 1, 1});
        EditSession session(std::move(ball.model));
        const auto frame = Frame::from_xz({0, 0, row.radius * std::sin(latitude)}, geometry::Vector3{1, 0, 0},
                                          geometry::Vector3{0, 0, 1});
        const FaceImprint circle{{geometry::dim3::Circle{geometry::dim3::Plane{frame}, row.radius * std::cos(latitude)},
                                  {{0.0}, {tau}}},
                                 segment2({0.0, latitude}, {tau, latitude})};
        const auto splits = split_face_by_imprints_edit(session.edit(), ball.face, std::span(&circle, 1));
        ASSERT_TRUE(splits.has_value());
        const auto* attr = session.model().faces().get(ball.face);
        ASSERT_NE(attr, nullptr);
        const auto on_circle = std::ranges::find_if(attr->pcurves, [&](const auto& entry) {
            return std::abs(entry.second.point_at(0.0).y - latitude) <= 1e-12 &&
                   std::abs(entry.second.point_at(1.0).y - latitude) <= 1e-12;
        });
        ASSERT_NE(on_circle, attr->pcurves.end());
        const auto& [dart, pcurve] = *on_circle;
        const double start = pcurve.point_at(0.0).x;
        const double fraction = (1.0 - start) / (pcurve.point_at(1.0).x - start);
        const Point3 point = attr->surface.point_at(1.0, latitude + row.offset);
        const auto found = incident_face_pcurves(session.model(), {{ball.face, dart}}, point);
        if (!row.located) {
            ASSERT_FALSE(found.has_value());
            EXPECT_EQ(found.error(), FaceEdgeSplitError(FaceEdgeSplitError::PointOffPcurve{ball.face, dart}));
            continue;
        }
        ASSERT_TRUE(found.has_value());
        ASSERT_EQ(found->size(), 1u);
        EXPECT_NEAR((*found)[0].fraction, fraction, 1e-12);
        // The point's own parameters.
        EXPECT_NEAR((*found)[0].point.x, 1.0, 1e-12);
        EXPECT_NEAR((*found)[0].point.y, latitude + row.offset, 1e-12);
    }
}

// A committed model holding the unit disc about the origin, bounded by one
// circle edge without vertex, and the dart of its pcurve.
struct DiscFixture {
    model::Model model;
    topology::FaceKey face;
    Dart dart;
};

DiscFixture disc() {
    EditSession session;
    const auto face = add_circle_edit(session.edit(), Frame::xyz(), 1.0);
    EXPECT_TRUE(face.has_value());
    session.commit_and_expect_cells({1, 1, 1, 1});
    DiscFixture fixture{std::move(session.model()), *face, {}};
    fixture.dart = fixture.model.faces().get(*face)->pcurves.begin()->first;
    return fixture;
}

// The 3D point of the disc's pcurve at native parameter t.
Point3 disc_point(const DiscFixture& fixture, double t) {
    const auto* attr = fixture.model.faces().get(fixture.face);
    const auto uv = attr->pcurves.at(fixture.dart).curve.point_at(t);
    return attr->surface.point_at(uv.x, uv.y);
}

TEST(RebasedFacePcurves, RestartsAClosedPcurveAtTheSplitPointWithItsSpanKept) {
    const auto fixture = disc();
    const auto& stored = fixture.model.faces().get(fixture.face)->pcurves.at(fixture.dart);
    ASSERT_NEAR(stored.interval.start.value, 0.0, 1e-15);
    ASSERT_NEAR(stored.interval.end.value, 2 * pi, 1e-15);
    struct Row {
        std::string name;
        double t;
        double start;
    };
    const std::vector<Row> rows = {
        {"a quarter", pi / 2, pi / 2},
        {"three quarters", 1.5 * pi, 1.5 * pi},
        {"within 1e-9 of the end", 2 * pi - 5e-10, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto rebased = rebased_face_pcurves(fixture.model, {{fixture.face, fixture.dart}},
                                                  disc_point(fixture, row.t));
        ASSERT_TRUE(rebased.has_value());
        ASSERT_EQ(rebased->size(), 1u);
        const auto& result = (*rebased)[0];
        EXPECT_EQ(result.face, fixture.face);
        EXPECT_EQ(result.dart, fixture.dart);
        EXPECT_EQ(result.pcurve.curve, stored.curve);
        EXPECT_NEAR(result.pcurve.interval.start.value, row.start, 1e-9);
        EXPECT_NEAR(result.pcurve.interval.end.value, row.start + 2 * pi, 1e-9);
    }
}

TEST(RebasedFacePcurves, FindsThePcurveStoredUnderTheAlpha0Partner) {
    auto fixture = disc();
    const Point3 point = disc_point(fixture, pi);
    auto& pcurves = fixture.model.edit_faces().get(fixture.face)->pcurves;
    const Dart partner = fixture.model.topology().alpha(topology::Dim::Zero, fixture.dart);
    auto moved = pcurves.extract(fixture.dart);
    moved.key() = partner;
    pcurves.insert(std::move(moved));
    // Asked at the dart the face no longer stores it under, the record names
    // the dart that holds it, the pcurve read in the view's direction.
    const auto rebased = rebased_face_pcurves(fixture.model, {{fixture.face, fixture.dart}}, point);
    ASSERT_TRUE(rebased.has_value());
    ASSERT_EQ(rebased->size(), 1u);
    EXPECT_EQ((*rebased)[0].dart, partner);
    EXPECT_NEAR((*rebased)[0].pcurve.interval.start.value, pi, 1e-9);
}

TEST(RebasedFacePcurves, SkipsPcurvesThatDoNotCloseOrHaveNoSpan) {
    const auto square_fixture = square();
    const auto between_vertices = rebased_face_pcurves(square_fixture.model,
                                                       {{square_fixture.face, square_fixture.seed}},
                                                       square_fixture.start +
                                                           (square_fixture.end - square_fixture.start) * 0.5);
    ASSERT_TRUE(between_vertices.has_value());
    EXPECT_TRUE(between_vertices->empty());
    // ...while the incident collection reports it.
    EXPECT_EQ(incident_face_pcurves(square_fixture.model, {{square_fixture.face, square_fixture.seed}},
                                    square_fixture.start)
                  ->size(),
              1u);

    // A pcurve of zero span closes trivially; restarting it would divide by
    // its span and store a NaN interval.
    auto disc_fixture = disc();
    const Point3 point = disc_point(disc_fixture, 1.0);
    disc_fixture.model.edit_faces().get(disc_fixture.face)->pcurves.at(disc_fixture.dart).interval = {{1.0}, {1.0}};
    const auto zero_span = rebased_face_pcurves(disc_fixture.model, {{disc_fixture.face, disc_fixture.dart}}, point);
    ASSERT_TRUE(zero_span.has_value());
    EXPECT_TRUE(zero_span->empty());
}

TEST(FaceEdgeDarts, GivesOneDartPerEdgeUseFromEachLoopSeed) {
    const auto fixture = square();
    const auto darts = face_edge_darts(fixture.model, fixture.face);
    ASSERT_EQ(darts.size(), 4u);
    EXPECT_EQ(darts[0], fixture.seed);
    std::vector<topology::EdgeKey> edges;
    for (const Dart dart : darts) {
        const auto edge = model::views::edge_at(fixture.model, dart);
        ASSERT_TRUE(edge.has_value());
        EXPECT_EQ(std::ranges::count(edges, *edge), 0);
        edges.push_back(*edge);
        // Each dart is one the face keeps a pcurve under.
        EXPECT_TRUE(fixture.model.faces().get(fixture.face)->pcurves.contains(dart));
    }
    const auto disc_fixture = disc();
    EXPECT_EQ(face_edge_darts(disc_fixture.model, disc_fixture.face).size(), 1u);
}

}  // namespace
}  // namespace vorel::builders::faces

#include "model/views/planarity.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/curve_fixtures.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"
#include "model/views/edge.h"
#include "model/views/profile.h"
#include "model/views/vertex.h"
#include "model/views/view_fixtures.h"

namespace vorel::model::views {
namespace {

using fixtures::model_of;
using geometry::Point3;
using geometry::Vector3;
using geometry::dim3::Circle;
using geometry::dim3::Frame;
using geometry::dim3::Line;
using geometry::dim3::Plane;
using geometry::dim3::fixtures::failure_text;
using model::fixtures::expect_valid_with_cells;
using topology::Dart;
using topology::Dim;
using topology::EdgeAttr;
using topology::GMap;
using topology::VertexAttr;
using topology::planar::NonPlanarCurve;
using topology::planar::NonPlanarPoint;
using topology::planar::PlanarityError;
using topology::planar::PointOnDart;
using topology::planar::TooFewDistinctPoints;

void expect_vector(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
    EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

// The straight edge from `a` to `b` over [0, 1].
Line segment(const Point3& a, const Point3& b) {
    const Vector3 offset = b - a;
    return {{a, offset.normalized()}, offset.length()};
}

// A closed polygon of `n` edges: edge e holds darts 2e (at corner e) and
// 2e + 1 (at corner e + 1); alpha_1 joins 2e + 1 to the next edge's dart.
GMap polygon(std::size_t n) {
    GMap map;
    for (std::size_t i = 0; i < 2 * n; ++i) map.add_dart();
    for (std::size_t e = 0; e < n; ++e) {
        map.link(Dim::Zero, Dart{2 * e}, Dart{2 * e + 1});
        map.link(Dim::One, Dart{2 * e + 1}, Dart{(2 * e + 2) % (2 * n)});
    }
    return map;
}

// The polygon through `corners` with a vertex at dart 2k for corner k and a
// straight edge at dart 2e from corner e to the next.
Model straight_polygon(const std::vector<Point3>& corners) {
    Model model = model_of(polygon(corners.size()));
    for (std::size_t k = 0; k < corners.size(); ++k) {
        (void)model.edit_vertices().insert(VertexAttr{Dart{2 * k}, corners[k], {}});
        const Point3& next = corners[(k + 1) % corners.size()];
        (void)model.edit_edges().insert(EdgeAttr{Dart{2 * k}, segment(corners[k], next), {}});
    }
    return model;
}

// A circle of radius 2 about (1, 2, 3) in the plane of normal (0, 1, 1).
Circle tilted_circle() { return {Plane::create({1, 2, 3}, {1, 0, 0}, {0, 1, 1}), 2.0}; }

// One edge on `circle` closed at its one vertex, the circle's point at 0.5.
Model closed_circle(const Circle& circle) {
    Model model = model_of(fixtures::single_edge(true));
    (void)model.edit_vertices().insert(VertexAttr{Dart{0}, circle.point_at(0.5), {}});
    (void)model.edit_edges().insert(EdgeAttr{Dart{0}, circle, {}});
    return model;
}

std::vector<Dart> darts_of(const std::vector<PointOnDart>& points) {
    std::vector<Dart> darts;
    for (const auto& point : points) darts.push_back(point.dart);
    return darts;
}

TEST(ProfileSupportPlane, PlanarSquareTakesItsFirstCornerAndFirstSide) {
    const Model model = straight_polygon({{0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}});
    const Profile profile(model, Dart{0});

    // Corners in walk order, then per edge its two ends and its two samples.
    const auto points = profile_points(profile);
    EXPECT_EQ(darts_of(points), (std::vector<Dart>{Dart{0}, Dart{2}, Dart{4}, Dart{6}, Dart{0}, Dart{1}, Dart{0},
                                                   Dart{0}, Dart{2}, Dart{3}, Dart{2}, Dart{2}, Dart{4}, Dart{5},
                                                   Dart{4}, Dart{4}, Dart{6}, Dart{7}, Dart{6}, Dart{6}}));
    EXPECT_EQ(points[5].point, (Point3{2, 0, 2}));
    EXPECT_EQ(points[19].point, (Point3{0, 0, 2}));

    const auto frame = profile.support_plane();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->origin, (Point3{0, 0, 2}));
    expect_vector(frame->x_dir, {1, 0, 0});
    expect_vector(frame->y_dir, {0, 1, 0});
    expect_vector(frame->z_dir, {0, 0, 1});
    expect_valid_with_cells(model.topology(), {4, 4, 1, 1});
}

TEST(ProfileSupportPlane, SquareWithALiftedFourthCornerFailsAtThatCorner) {
    const Model model = straight_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-6}});
    const auto frame = Profile(model, Dart{0}).support_plane();
    ASSERT_FALSE(frame.has_value());
    const auto* error = std::get_if<NonPlanarPoint>(&frame.error().value);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->dart, Dart{6});
    EXPECT_NEAR(error->distance, 1e-6, 1e-15);
    EXPECT_EQ(error->tolerance, 1e-9);
    EXPECT_EQ(frame.error().display(),
              "point at dart Dart(6) is not planar: distance 0.000001 exceeds tolerance 0.000000001");

    // Within the tolerance the same square is planar.
    const Model nearly = straight_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 5e-10}});
    EXPECT_TRUE(Profile(nearly, Dart{0}).support_plane().has_value());
    expect_valid_with_cells(model.topology(), {4, 4, 1, 1});
}

TEST(ProfileSupportPlane, ClosedCircleLiesInTheCirclesPlane) {
    const Circle circle = tilted_circle();
    const Model model = closed_circle(circle);
    const Profile profile(model, Dart{0});

    // The vertex as a corner, again as the edge's one end, then 33 samples.
    const auto points = profile_points(profile);
    ASSERT_EQ(points.size(), 35u);
    EXPECT_EQ(points[0], (PointOnDart{circle.point_at(0.5), Dart{0}}));
    EXPECT_EQ(points[1], points[0]);

    const auto frame = profile.support_plane();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->origin, circle.point_at(0.5));
    // The first sample is the vertex itself; x runs to the second.
    const Point3 second = circle.point_at(0.5 + 2.0 * std::numbers::pi / 32.0);
    expect_vector(frame->x_dir, (second - circle.point_at(0.5)).normalized());
    EXPECT_NEAR(std::fabs(dot(frame->z_dir, circle.plane.frame.z_dir)), 1.0, 1e-12);
    EXPECT_TRUE(check_edge_curve(profile.edges()[0].core(), *frame).has_value());
    expect_valid_with_cells(model.topology(), {1, 1, 1, 1});
}

// A triangle of corners (0, -1, 0), (1, 0, 0) and (-1, 0, 0) at darts 0, 2
// and 4 whose middle edge, at dart 2, is the half of `circle` (radius 1
// about the origin) that runs forward from the second corner to the third.
Model triangle_with_arc(const Circle& circle) {
    const std::vector<Point3> corners{{0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    Model model = model_of(polygon(3));
    for (std::size_t k = 0; k < 3; ++k) (void)model.edit_vertices().insert(VertexAttr{Dart{2 * k}, corners[k], {}});
    (void)model.edit_edges().insert(EdgeAttr{Dart{0}, segment(corners[0], corners[1]), {}});
    (void)model.edit_edges().insert(EdgeAttr{Dart{2}, circle, {}});
    (void)model.edit_edges().insert(EdgeAttr{Dart{4}, segment(corners[2], corners[0]), {}});
    return model;
}

TEST(ProfileSupportPlane, ArcSampleOffTheCornersPlaneIsReportedAtTheArcsDart) {
    const Model flat = triangle_with_arc({Plane::create({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), 1.0});
    const auto frame = Profile(flat, Dart{0}).support_plane();
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->origin, (Point3{0, -1, 0}));
    expect_vector(frame->x_dir, Vector3{1, 1, 0}.normalized());
    expect_vector(frame->z_dir, {0, 0, 1});

    // Tilted about the line through its ends, the arc leaves the plane the
    // three corners fix; its first sample past the corner is reported as a
    // point at the arc's dart.
    const Circle tilted_arc{Plane::create({0, 0, 0}, {1, 0, 0}, {0, -0.1, 1}), 1.0};
    const Model tilted = triangle_with_arc(tilted_arc);
    const auto off = Profile(tilted, Dart{0}).support_plane();
    ASSERT_FALSE(off.has_value());
    const auto* error = std::get_if<NonPlanarPoint>(&off.error().value);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->dart, Dart{2});
    EXPECT_NEAR(error->distance, std::fabs(tilted_arc.point_at(std::numbers::pi / 32.0).z), 1e-12);
    expect_valid_with_cells(flat.topology(), {3, 3, 1, 1});
    expect_valid_with_cells(tilted.topology(), {3, 3, 1, 1});
}

TEST(ProfileSupportPlane, FarRectangleWithACollinearMiddleVertexKeepsItsPlane) {
    // A 7000 x 3000 mm rectangle with a corner at (1e4, 1e4, 0) and a vertex
    // in the middle of its first side, which fixes x. The next corner is on
    // the line of x but for rounding: its cross product with x passes the
    // absolute 1e-9 test, yet it lies about 1e-12 mm off that line, so the
    // direction it would give is noise (too short for a frame, or tilted out
    // of the rectangle). The plane must come from the far side instead.
    struct Case {
        const char* name;
        double heading;  // rad, of the first side about Z
        double tilt;     // rad, of the first side out of the XY plane
    };
    const Case cases[] = {{"flat", 0.3, 0.0}, {"tilted", 0.7, 0.4}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const Vector3 along{std::cos(row.heading) * std::cos(row.tilt), std::sin(row.heading) * std::cos(row.tilt),
                            std::sin(row.tilt)};
        const Vector3 across{-std::sin(row.heading), std::cos(row.heading), 0.0};
        const Point3 first{1e4, 1e4, 0};
        const Point3 second = first + along * 7000.0;
        const Point3 middle{(first.x + second.x) * 0.5, (first.y + second.y) * 0.5, (first.z + second.z) * 0.5};
        ASSERT_GT(cross(middle - first, second - first).length(), 1e-9);

        const Model model = straight_polygon(
            {first, middle, second, second + across * 3000.0, first + across * 3000.0});
        const auto frame = Profile(model, Dart{0}).support_plane();
        ASSERT_TRUE(frame.has_value()) << frame.error().display();
        EXPECT_EQ(frame->origin, first);
        expect_vector(frame->x_dir, along);
        EXPECT_NEAR(std::fabs(dot(frame->z_dir, cross(along, across))), 1.0, 1e-12);
        expect_valid_with_cells(model.topology(), {5, 5, 1, 1});
    }
}

TEST(ProfileSupportPlane, StraightProfileTakesTheFixedPlaneThroughItsLine) {
    struct Case {
        const char* name;
        Point3 far_end;
        Vector3 y_dir;
        Vector3 z_dir;
    };
    const Case cases[] = {
        {"along x", {4, 0, 0}, {0, -1, 0}, {0, 0, -1}},
        {"along z", {0, 0, 4}, {-1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Model model = model_of(fixtures::open_chain());
        const Point3 middle{row.far_end.x / 2, row.far_end.y / 2, row.far_end.z / 2};
        (void)model.edit_vertices().insert(VertexAttr{Dart{0}, {0, 0, 0}, {}});
        (void)model.edit_vertices().insert(VertexAttr{Dart{1}, middle, {}});
        (void)model.edit_vertices().insert(VertexAttr{Dart{3}, row.far_end, {}});
        (void)model.edit_edges().insert(EdgeAttr{Dart{0}, segment({0, 0, 0}, middle), {}});
        (void)model.edit_edges().insert(EdgeAttr{Dart{2}, segment(middle, row.far_end), {}});

        const auto frame = Profile(model, Dart{0}).support_plane();
        ASSERT_TRUE(frame.has_value());
        expect_vector(frame->x_dir, (row.far_end - Point3{0, 0, 0}).normalized());
        expect_vector(frame->y_dir, row.y_dir);
        expect_vector(frame->z_dir, row.z_dir);
        expect_valid_with_cells(model.topology(), {3, 2, 1, 1});
    }
}

TEST(ProfileSupportPlane, NeedsTwoDistinctPoints) {
    // A wire with nothing registered on it gives no point at all.
    const Model bare = model_of(fixtures::open_chain());
    EXPECT_EQ(Profile(bare, Dart{0}).support_plane(), std::unexpected(PlanarityError{TooFewDistinctPoints{0}}));

    // A circle of radius zero closed at a vertex on its centre: the vertex
    // and every sample are one point.
    const Circle point_circle{Plane::create({5, 5, 5}, {1, 0, 0}, {0, 0, 1}), 0.0};
    const Model collapsed = closed_circle(point_circle);
    const auto frame = Profile(collapsed, Dart{0}).support_plane();
    ASSERT_FALSE(frame.has_value());
    EXPECT_EQ(frame.error(), PlanarityError{TooFewDistinctPoints{1}});
    EXPECT_EQ(frame.error().display(), "too few distinct points to infer a plane: 1");
    expect_valid_with_cells(bare.topology(), {3, 2, 1, 1});
    expect_valid_with_cells(collapsed.topology(), {1, 1, 1, 1});
}

TEST(CornerPoints, GivesStoredPointsWithTheViewsDartsInOrder) {
    const Model model = straight_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const auto vertices = Profile(model, Dart{0}).vertices();
    const std::vector<Vertex> reordered{vertices[2], vertices[0]};
    EXPECT_EQ(corner_points(reordered), (std::vector<PointOnDart>{{{1, 1, 0}, Dart{4}}, {{0, 0, 0}, Dart{0}}}));
    EXPECT_TRUE(corner_points({}).empty());
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

TEST(CheckEdgeCurve, ReportsTheFirstSampleOffThePlaneAtTheViewsDart) {
    const Circle circle = tilted_circle();
    const Model model = closed_circle(circle);
    const auto key = *model.get_key<Cell1>(Dart{0});
    // The plane through the vertex with the circle's x axis and the world Z
    // as normal: the circle leaves it at once after its start.
    const Frame across = Frame::from_xy(circle.point_at(0.5), {1, 0, 0}, {0, 1, 0});
    const auto backwards = check_edge_curve(EdgeCore(model, key, Dart{1}), across);
    ASSERT_FALSE(backwards.has_value());
    const auto* error = std::get_if<NonPlanarCurve>(&backwards.error().value);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->dart, Dart{1});
    // The view from dart 1 runs the circle backwards from the vertex, so its
    // first sample off the plane is the second one.
    const Point3 second = circle.point_at(0.5 + 2.0 * std::numbers::pi - 2.0 * std::numbers::pi / 32.0);
    EXPECT_NEAR(error->distance, std::fabs(second.z - circle.point_at(0.5).z), 1e-12);
    EXPECT_EQ(error->tolerance, 1e-9);
    expect_valid_with_cells(model.topology(), {1, 1, 1, 1});
}

TEST(CheckEdgeCurve, StraightEdgeIsCheckedAtItsTwoEnds) {
    const Model model = straight_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1e-6}});
    const auto edges = Profile(model, Dart{0}).edges();
    const Frame xy = Frame::xyz();
    EXPECT_TRUE(check_edge_curve(edges[0].core(), xy).has_value());
    EXPECT_TRUE(check_edge_curve(edges[1].core(), xy).has_value());
    // The edge into the lifted corner leaves the plane at its end, the one
    // out of it at its start, where the sample is the corner itself.
    const auto into = check_edge_curve(edges[2].core(), xy);
    ASSERT_FALSE(into.has_value());
    EXPECT_EQ(std::get<NonPlanarCurve>(into.error().value).dart, Dart{4});
    const auto out_of = check_edge_curve(edges[3].core(), xy);
    ASSERT_FALSE(out_of.has_value());
    EXPECT_EQ(out_of.error(), (PlanarityError{NonPlanarCurve{Dart{6}, 1e-6, 1e-9}}));
    EXPECT_EQ(out_of.error().display(),
              "curve at dart Dart(6) is not planar: distance 0.000001 exceeds tolerance 0.000000001");
    expect_valid_with_cells(model.topology(), {4, 4, 1, 1});
}

TEST(CheckEdgeCurve, SampleWithoutAFiniteDistanceIsNotPlanar) {
    // A vertexless line runs over its whole unbounded domain, so its samples
    // are not finite points; such a curve is never reported as planar.
    Model model = model_of(fixtures::single_edge(false));
    const auto key = model.edit_edges().insert(EdgeAttr{Dart{0}, fixtures::x_line(), {}});
    const auto result = check_edge_curve(EdgeCore(model, key, Dart{0}), Frame::xyz());
    ASSERT_FALSE(result.has_value());
    const auto* error = std::get_if<NonPlanarCurve>(&result.error().value);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->dart, Dart{0});
    EXPECT_FALSE(std::isfinite(error->distance));
    EXPECT_FALSE(Profile(model, Dart{0}).support_plane().has_value());
    expect_valid_with_cells(model.topology(), {2, 1, 1, 1});
}

TEST(Planarity, StaleKeysAreInternalFailures) {
    Model model = straight_polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const auto vertices = Profile(model, Dart{0}).vertices();
    const auto edges = Profile(model, Dart{0}).edges();
    (void)model.edit_vertices().remove(vertices[1].key());
    (void)model.edit_edges().remove(edges[0].core().key());
    EXPECT_EQ(failure_text([&] { return corner_points(vertices); }), "vertex key should be in map");
    EXPECT_EQ(failure_text([&] { return check_edge_curve(edges[0].core(), Frame::xyz()); }),
              "edge key should be in map");
    expect_valid_with_cells(model.topology(), {3, 3, 1, 1});
}

}  // namespace
}  // namespace vorel::model::views

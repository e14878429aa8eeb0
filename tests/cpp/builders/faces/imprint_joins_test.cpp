#include "builders/faces/imprint_joins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "builders/faces/face_fixtures.h"
#include "builders/faces/imprint_fixtures.h"
#include "builders/faces/imprints.h"
#include "builders/faces/ring_fixtures.h"
#include "geometry/dim2/line2.h"
#include "geometry/dim2/nurbs_curve2.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/plane.h"
#include "geometry/dim3/sphere.h"

namespace vorel::builders::faces {
namespace {

using builders::fixtures::EditSession;
using fixtures::arc_imprint;
using fixtures::circle_imprint;
using fixtures::flat_imprint;
using geometry::Point2;

constexpr double pi = std::numbers::pi;

geometry::dim3::Surface plane() { return geometry::dim3::Plane{geometry::dim3::Frame::xyz()}; }

// The corners of the square [0, 4] x [0, 4], without vertices.
std::vector<BoundaryCorner> square_corners() {
    return {{{0, 0}, std::nullopt}, {{4, 0}, std::nullopt}, {{4, 4}, std::nullopt}, {{0, 4}, std::nullopt}};
}

TEST(ParameterJoin, TurnsTheLengthIntoParametersByTheSurfaceSpeed) {
    const geometry::dim3::Surface cylinder = geometry::dim3::Cylinder{geometry::dim3::Frame::xyz(), 10.0};
    const std::vector<FaceImprint> on_plane = {flat_imprint({0, 1}, {4, 1})};
    // Angles on a cylinder of radius 10 run ten times faster than heights.
    const std::vector<FaceImprint> on_wall = {flat_imprint({0.5, 1}, {2.0, 3})};
    struct Row {
        const char* name;
        geometry::dim3::Surface surface;
        std::vector<FaceImprint> imprints;
        double join;
        double expected;
    };
    const Row rows[] = {
        {"a plane's parameters are lengths", plane(), on_plane, 1e-5, 1e-5},
        {"a cylinder's angle moves the radius per radian", cylinder, on_wall, 1e-5, 1e-6},
        {"never below 1e-9", plane(), on_plane, 1e-12, 1e-9},
        {"no imprint keeps the length", cylinder, {}, 1e-5, 1e-5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(parameter_join(row.surface, row.imprints, row.join), row.expected, 1e-12 * row.expected);
    }
}

TEST(ImprintsWithJoinedEnds, MovesEndsOntoCornersAndOntoEachOther) {
    struct Row {
        const char* name;
        std::vector<FaceImprint> imprints;
        // Per imprint, where its start and its end must be afterwards.
        std::vector<std::pair<Point2, Point2>> ends;
    };
    const Row rows[] = {
        {"an end near a corner moves onto it", {flat_imprint({3e-6, -2e-6}, {2, 2})}, {{{0, 0}, {2, 2}}}},
        {"an end near an earlier end moves onto that end",
         {flat_imprint({0, 2}, {2, 2}), flat_imprint({2 + 4e-6, 2 - 3e-6}, {2, 4})},
         {{{0, 2}, {2, 2}}, {{2, 2}, {2, 4}}}},
        {"a corner wins over a nearer earlier end",
         {flat_imprint({1, 1}, {4 - 1.2e-5, 4}), flat_imprint({4 - 8e-6, 4}, {3, 2})},
         {{{1, 1}, {4 - 1.2e-5, 4}}, {{4, 4}, {3, 2}}}},
        {"ends farther apart than the join stay",
         {flat_imprint({0, 2}, {2, 2}), flat_imprint({2, 2 + 2e-5}, {2, 4})},
         {{{0, 2}, {2, 2}}, {{2, 2 + 2e-5}, {2, 4}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto joined = imprints_with_joined_ends(plane(), square_corners(), row.imprints, 1e-5);
        ASSERT_TRUE(joined.has_value());
        ASSERT_EQ(joined->size(), row.ends.size());
        for (std::size_t i = 0; i < joined->size(); ++i) {
            const auto& pcurve = (*joined)[i].pcurve;
            EXPECT_TRUE(pcurve.curve.is<geometry::dim2::Line2>());
            EXPECT_EQ(pcurve.point_at(0.0), row.ends[i].first);
            EXPECT_LT(geometry::distance(pcurve.point_at(1.0), row.ends[i].second), 1e-15);
            // The 3D piece is the caller's.
            EXPECT_EQ((*joined)[i].curve, row.imprints[i].curve);
        }
    }
}

// An arc becomes its NURBS form with one end moved: the other end and the
// arc between stay where they were, within the move.
TEST(ImprintsWithJoinedEnds, MovesAnArcsEndAndKeepsItsShape) {
    // The arc about the corner (0, 0) from the side x = 0 to the diagonal,
    // of a radius that puts its start 3e-6 below the corner (0, 4).
    const auto arc = arc_imprint(0, 0, 4 - 3e-6, 0.5 * pi, 0.25 * pi);
    const auto joined = imprints_with_joined_ends(plane(), square_corners(), std::vector{arc}, 1e-5);
    ASSERT_TRUE(joined.has_value());
    const auto& pcurve = joined->front().pcurve;
    EXPECT_TRUE(pcurve.curve.is<geometry::dim2::NurbsCurve2>());
    EXPECT_LT(geometry::distance(pcurve.point_at(0.0), Point2{0, 4}), 1e-15);
    EXPECT_LT(geometry::distance(pcurve.point_at(1.0), arc.pcurve.point_at(1.0)), 1e-12);
    for (const double s : {0.25, 0.5, 0.75}) {
        // Every point of the moved arc lies within the move of the circle.
        const Point2 p = pcurve.point_at(s);
        EXPECT_NEAR(std::hypot(p.x, p.y), 4 - 3e-6, 3e-6);
    }
}

// The line x = 2 of a NURBS pcurve that runs on 2e-9 past the square's top
// (a section clipped to the face a nanometre short of its own end), used
// from the top down to `bottom`, or the other way when `upwards`: its trim
// at the top lies within the knot tolerance of the curve's end.
FaceImprint clipped_line_imprint(double bottom, bool upwards) {
    const double over = 4 + 2e-9;
    const std::vector<double> weights = {1, 1};
    auto polygon = geometry::dim2::ControlPolygon2::from_cartesian({{2, over}, {2, bottom}}, weights);
    auto knots = geometry::dim2::KnotVector::create({0, 0, 1, 1});
    auto line = geometry::dim2::NurbsCurve2::create(1, std::move(*polygon), std::move(*knots));
    const double top = (over - 4) / (over - bottom);
    auto imprint = flat_imprint({2, 4}, {2, bottom});
    imprint.pcurve = {std::move(*line), {{top}, {1.0}}};
    return upwards ? imprint.reversed() : imprint;
}

// Moving the bottom end of such a pcurve leaves the other at the top of the
// square, not where the NURBS form of its piece, which drops that trim,
// would put it.
TEST(PcurveWithEndAt, KeepsTheOtherEndOfAPcurveTrimmedNearItsCurvesEnd) {
    for (const bool upwards : {false, true}) {
        SCOPED_TRACE(upwards ? "moving the start" : "moving the end");
        const auto pcurve = clipped_line_imprint(3e-6, upwards).pcurve;
        const double top = upwards ? 1.0 : 0.0;
        ASSERT_EQ(pcurve.point_at(top), (Point2{2, 4}));
        const auto moved = pcurve_with_end_at(pcurve, !upwards, {2, 0});
        ASSERT_TRUE(moved.has_value());
        EXPECT_EQ(moved->point_at(top), (Point2{2, 4}));
        EXPECT_LT(geometry::distance(moved->point_at(1.0 - top), Point2{2, 0}), 1e-15);
    }
}

// Joined to the corners below and above it, such an imprint runs from the
// top to the bottom of the square whichever end it starts at.
TEST(ImprintsWithJoinedEnds, JoinsAPcurveTrimmedNearItsCurvesEndAtBothCorners) {
    std::vector<BoundaryCorner> corners = square_corners();
    corners.push_back({{2, 0}, std::nullopt});
    corners.push_back({{2, 4}, std::nullopt});
    for (const bool upwards : {false, true}) {
        SCOPED_TRACE(upwards ? "from the bottom" : "from the top");
        const auto imprint = clipped_line_imprint(3e-6, upwards);
        const auto joined = imprints_with_joined_ends(plane(), corners, std::vector{imprint}, 1e-5);
        ASSERT_TRUE(joined.has_value());
        const auto& pcurve = joined->front().pcurve;
        const double top = upwards ? 1.0 : 0.0;
        EXPECT_EQ(pcurve.point_at(top), (Point2{2, 4}));
        EXPECT_LT(geometry::distance(pcurve.point_at(1.0 - top), Point2{2, 0}), 1e-15);
    }
}

TEST(ImprintsWithJoinedEnds, LeavesClosedAndShortImprintsAlone) {
    const std::vector<FaceImprint> imprints = {circle_imprint(2, 2, 1), flat_imprint({3e-6, 0}, {6e-6, 0})};
    const auto joined = imprints_with_joined_ends(plane(), square_corners(), imprints, 1e-5);
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(*joined, imprints);
}

// On a periodic surface an end joins the image of a corner next to it.
TEST(ImprintsWithJoinedEnds, JoinsTheCornersImageAcrossAPeriod) {
    auto band = fixtures::cylinder_wall();
    const auto& surface = band.model.faces().get(band.wall)->surface;
    const std::vector<BoundaryCorner> corners = {{{0, 0}, std::nullopt}, {{0, 1}, std::nullopt}};
    const std::vector<FaceImprint> imprints = {fixtures::wall_imprint(surface, {3, 0.5}, {2 * pi - 4e-7, 1})};
    const auto joined = imprints_with_joined_ends(surface, corners, imprints, 1e-6);
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(joined->front().pcurve.point_at(0.0), (Point2{3, 0.5}));
    EXPECT_LT(geometry::distance(joined->front().pcurve.point_at(1.0), Point2{2 * pi, 1}), 1e-15);
}

// On a rounding of radius 0.3 an end 2e-8 in angle and 3e-9 along the axis
// from a corner lies 6.7e-9 from it in space: it joins the corner within
// 1e-8, though the chart puts it farther than 1e-8 over the axis's speed
// of 1; 4e-8 in angle (1.2e-8 in space) it stays.
TEST(ImprintsWithJoinedEnds, JoinsACornerWithinTheLengthInSpaceAlongTheSlowerAxis) {
    const geometry::dim3::Surface rounding = geometry::dim3::Cylinder{geometry::dim3::Frame::xyz(), 0.3};
    const std::vector<BoundaryCorner> corners = {{{pi, 0.5}, std::nullopt}};
    const std::vector<FaceImprint> imprints = {flat_imprint({1, 0.2}, {pi + 2e-8, 0.5 + 3e-9}),
                                               flat_imprint({1, 0.8}, {pi + 4e-8, 0.5})};
    const auto joined = imprints_with_joined_ends(rounding, corners, imprints, 1e-8, 1e-8);
    ASSERT_TRUE(joined.has_value());
    EXPECT_LT(geometry::distance(joined->at(0).pcurve.point_at(1.0), Point2{pi, 0.5}), 1e-15);
    EXPECT_EQ(joined->at(1).pcurve.point_at(1.0), (Point2{pi + 4e-8, 0.5}));
    // Without the length in space the chart alone keeps both.
    const auto chart_only = imprints_with_joined_ends(rounding, corners, imprints, 1e-8);
    ASSERT_TRUE(chart_only.has_value());
    EXPECT_EQ(*chart_only, imprints);
}

// On a sphere an end near a pole moves across onto the pole's row and
// keeps its place along it (every point of the row is the pole), however
// near on the surface another end or corner lies; an end farther than the
// join stays, and a corner within the join wins.
TEST(ImprintsWithJoinedEnds, MovesEndsNearAPoleOntoItsRow) {
    const geometry::dim3::Surface sphere = geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 0.5};
    const std::vector<BoundaryCorner> corners = {{{0.2, pi / 2}, std::nullopt}};
    const std::vector<FaceImprint> imprints = {
        flat_imprint({2 * pi, pi / 2 - 4e-9}, {pi, -pi / 2 + 3e-9}),
        flat_imprint({1, pi / 2 - 3e-8}, {0.2 + 1e-9, pi / 2 - 2e-9}),
    };
    const auto joined = imprints_with_joined_ends(sphere, corners, imprints, 1e-8, 5e-9);
    ASSERT_TRUE(joined.has_value());
    const std::pair<Point2, Point2> ends[] = {{{2 * pi, pi / 2}, {pi, -pi / 2}}, {{1, pi / 2 - 3e-8}, {0.2, pi / 2}}};
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_LT(geometry::distance(joined->at(k).pcurve.point_at(0.0), ends[k].first), 1e-15) << "imprint " << k;
        EXPECT_LT(geometry::distance(joined->at(k).pcurve.point_at(1.0), ends[k].second), 1e-15) << "imprint " << k;
    }
}

// The join in parameters takes the sphere's speed on its equator; at the
// latitude 1.2 a parallel runs at 0.36 of it, and ends 3e-8 apart along it
// lie 5.4e-9 apart on the surface: within the join of 1e-8 there, they
// join, as two sections of one ball meeting on a solid's edge must.
TEST(ImprintsWithJoinedEnds, JoinsEndsNearOnTheSurfaceWhereItsParametersRunSlow) {
    const geometry::dim3::Surface sphere = geometry::dim3::Sphere{geometry::dim3::Frame::xyz(), 0.5};
    const std::vector<FaceImprint> imprints = {
        flat_imprint({1, 1.2}, {2, 0}),
        flat_imprint({1 + 3e-8, 1.2}, {3, 0.5}),
        // 1.8e-8 on the surface from the first end: too far.
        flat_imprint({1 + 1e-7, 1.2}, {4, 0.3}),
    };
    struct Row {
        const char* name;
        double join;
        Point2 second_start;
    };
    const Row rows[] = {
        {"joined on the surface", 1e-8, {1, 1.2}},
        {"joined in parameters only", 0.0, {1 + 3e-8, 1.2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto joined = imprints_with_joined_ends(sphere, {}, imprints, 2e-8, row.join);
        ASSERT_TRUE(joined.has_value());
        EXPECT_EQ(joined->at(0), imprints[0]);
        EXPECT_LT(geometry::distance(joined->at(1).pcurve.point_at(0.0), row.second_start), 1e-15);
        EXPECT_LT(geometry::distance(joined->at(1).pcurve.point_at(1.0), Point2{3, 0.5}), 1e-15);
        EXPECT_EQ(joined->at(2), imprints[2]);
    }
}

// Two pieces of one diagonal that meet each other and the square's corners
// only within 1e-7: joined within 1e-6 they cut the square in two.
TEST(SplitFaceByImprints, JoinsEndsWithinTheCallersLength) {
    auto fixture = fixtures::square_face(4.0);
    EditSession session(std::move(fixture.model));
    const std::vector<FaceImprint> imprints = {flat_imprint({1e-7, -1e-7}, {2, 2}),
                                               flat_imprint({2 + 1e-7, 2}, {4, 4 - 1e-7})};
    const auto splits = split_face_by_imprints_edit(session.edit(), fixture.face, imprints, 1e-6);
    ASSERT_TRUE(splits.has_value()) << splits.error().value.index();
    ASSERT_EQ(splits->size(), 1u);
    EXPECT_EQ(splits->front().sections.size(), 2u);
    session.commit_and_expect_cells({5, 6, 2, 1});
}

}  // namespace
}  // namespace vorel::builders::faces

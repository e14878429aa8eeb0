/*
 * Checks a cylinder whose u is the angle around the axis and v the height along it. Evaluation is
 * compared with the formula written out from the frame, and inversion is checked with points both
 * on and off the surface. The box and the NURBS form are then held against points of the cylinder
 * itself, so they depend on the evaluation being right. The tests read two constant cylinders: a
 * tilted one, which shows up mixed axes, and one in the world frame, whose results can be read off
 * directly.
 */
#include "geometry/dim3/cylinder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/dim3/detail/window.h"
#include "geometry/dim3/nurbs/knot_vector.h"
#include "geometry/dim3/surface_checks.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3 {
namespace {

using test::expect_near;
constexpr double pi = std::numbers::pi;

const Cylinder tilted{test::tilted_frame(), 1.5};
const Cylinder world_radius_two{Frame::xyz(), 2.0};

TEST(Cylinder, MeetsTheSurfaceContract) {
    // The last two angles lie outside the domain of one turn, so the contract is also checked
    // where a caller has not wrapped u.
    for (const double u : {0.0, 0.7, 2.5, 4.0, 6.1, -1.2, 9.0}) {
        for (const double v : {-3.0, 0.0, 2.25}) test::expect_surface_contract(tilted, u, v);
    }
}

TEST(Cylinder, PointFollowsTheRadialDirectionOfItsFrame) {
    const Frame& f = tilted.frame;
    for (const double u : {0.0, 1.0, 3.5}) {
        const Vector3 radial = std::cos(u) * f.x_dir + std::sin(u) * f.y_dir;
        expect_near(tilted.point_at(u, -2.0), f.origin + 1.5 * radial - 2.0 * f.z_dir, 1e-14);
    }
    // u = 0 is exact, without rounding from a rotation.
    EXPECT_EQ(world_radius_two.point_at(0.0, 3.0), (Point3{2.0, 0.0, 3.0}));
}

TEST(Cylinder, DerivativeAlongTheSeamIsTheRadiusTimesZCrossX) {
    const SurfaceDerivatives d = tilted.point_and_derivative_at(0.0, 4.0);
    // The derivative by angle has the length of the radius, 1.5, not 1. The one by height is the
    // unit axis, and its zero tolerance asks for z_dir itself.
    expect_near(d.d_u, 1.5 * cross(tilted.frame.z_dir, tilted.frame.x_dir), 1e-15);
    expect_near(d.d_v, tilted.frame.z_dir, 0.0);
}

TEST(Cylinder, NormalDoesNotDependOnTheHeight) {
    for (const double u : {0.0, 2.0, 5.0}) {
        const Vector3 n = tilted.normal_at(u, 0.0);
        // Equality is exact, so the height may not enter the calculation at all, not even through
        // rounding at 1e6.
        EXPECT_EQ(tilted.normal_at(u, -40.0), n);
        EXPECT_EQ(tilted.normal_at(u, 1e6), n);
    }
}

TEST(Cylinder, DomainIsOneTurnByAnUnboundedHeight) {
    const SurfaceDomain d = tilted.domain();
    EXPECT_EQ(d.u.start.value, 0.0);
    EXPECT_EQ(d.u.end.value, 2.0 * pi);
    EXPECT_EQ(d.v.start.value, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(d.v.end.value, std::numeric_limits<double>::infinity());
}

TEST(Cylinder, MovedByTheIdentityIsUnchanged) { EXPECT_EQ(tilted.moved(Rigid::identity()), tilted); }

TEST(Cylinder, InvertsPointsToAngleAndHeight) {
    struct Row {
        const char* name;
        Point3 point;
        Point2 expected;
    };
    // The angle is wrapped into one turn, so a point below the x axis gives 3 pi/2 and not -pi/2.
    // On the axis no direction is defined, and the angle 0 is the agreed answer. The distance from
    // the axis plays no part, as the row outside the surface shows.
    const Row table[] = {
        {"below the x axis", {0.0, -2.0, 7.0}, {3.0 * pi / 2.0, 7.0}},
        {"on the axis", {0.0, 0.0, 7.0}, {0.0, 7.0}},
        {"on the seam", {2.0, 0.0, -1.0}, {0.0, -1.0}},
        {"opposite the seam", {-2.0, 0.0, 0.0}, {pi, 0.0}},
        {"outside the surface", {0.0, 5.0, 1.0}, {pi / 2.0, 1.0}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const Point2 uv = world_radius_two.param_at(row.point);
        EXPECT_NEAR(uv.x, row.expected.x, 1e-15);
        EXPECT_NEAR(uv.y, row.expected.y, 1e-15);
    }
}

TEST(Cylinder, InversionGivesTheParametersOfTheNearestPoint) {
    for (const double u : {0.0, 0.3, 3.0, 5.9}) {
        // Both offsets are smaller than the radius 1.5, so the point stays on its own side of the
        // axis. Moving inwards by more than the radius would cross the axis and change the angle
        // by pi.
        for (const double offset : {0.0, 0.8, -0.6}) {
            SCOPED_TRACE(testing::Message() << "u " << u << " offset " << offset);
            const Point3 p = tilted.point_at(u, 2.5) + offset * tilted.normal_at(u, 2.5);
            const Point2 uv = tilted.param_at(p);
            EXPECT_NEAR(uv.x, u, 1e-12);
            EXPECT_NEAR(uv.y, 2.5, 1e-12);
        }
    }
}

constexpr double height = 3.0;

TEST(Cylinder, BoxOverAWindowIsTheBoxOfItsSampledPointsBitForBit) {
    // The box shares each angle's arm between the two heights; it must be
    // the box of the very points `point_at` gives there, rounding included.
    const test::Window windows[] = {{0, 2 * pi, 0, 3},
                                    {0.3, 2.9, -1.25, 4.5},
                                    {5.5, -1.0, 2, -2},
                                    {-7.5, 30.0, 1e-3, 1e4},
                                    {1.0, 1.0, 0, 0}};
    for (const Cylinder& cylinder : {tilted, world_radius_two}) {
        for (const test::Window& w : windows) {
            SCOPED_TRACE(testing::Message() << "u " << w.u0 << " .. " << w.u1 << ", v " << w.v0 << " .. " << w.v1);
            // The two end heights are enough, because for a fixed angle the point moves in a
            // straight line with v.
            const double vs[] = {w.v0, w.v1};
            const BBox sampled = detail::sampled_box_in_frame(cylinder, cylinder.frame,
                                                              detail::angle_samples(w.u0, w.u1), vs);
            EXPECT_EQ(cylinder.bbox_over(w.u0, w.u1, w.v0, w.v1), std::optional<BBox>(sampled));
        }
    }
    // No finite set of angle samples covers an unbounded range, so the result is empty instead of
    // a box.
    EXPECT_FALSE(tilted.bbox_over(0, std::numeric_limits<double>::infinity(), 0, 1).has_value());
}

TEST(Cylinder, ToNurbsOverAFullTurnIsTheNinePointCircleByTwoRows) {
    const auto full = tilted.to_nurbs_over(0, 2 * pi, 0, height);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->control_points().nu(), 9u);
    EXPECT_EQ(full->control_points().nv(), 2u);
    EXPECT_EQ(full->degree_u(), 2u);
    EXPECT_EQ(full->degree_v(), 1u);
    // Nine points of degree 2 need 9 + 2 + 1 = 12 knots. They are the angles of the quarter ends
    // themselves, not fractions of a unit domain.
    EXPECT_EQ(full->knots_u(), *nurbs::KnotVector::create(
                                   {0, 0, 0, pi / 2, pi / 2, pi, pi, 3 * pi / 2, 3 * pi / 2, 2 * pi, 2 * pi, 2 * pi}));
    EXPECT_EQ(full->knots_v(), *nurbs::KnotVector::create({0, 0, height, height}));
    // The odd points are the corners of the circumscribed square.
    const auto& net = full->control_points();
    for (std::size_t j = 0; j < 2; ++j) {
        for (std::size_t i = 0; i < 9; ++i) {
            const bool corner = i % 2 == 1;
            EXPECT_NEAR(net.at(i, j).w, corner ? std::sqrt(0.5) : 1.0, 1e-15);
            // Splits the offset from the origin into its part along the axis, which must be the
            // height of the row, and the rest, whose length is the distance from the axis. For a
            // corner that is 1.5 * sqrt(2), about 2.12.
            const Vector3 d = net.at(i, j).cartesian() - tilted.frame.origin;
            EXPECT_NEAR(dot(d, tilted.frame.z_dir), j == 0 ? 0.0 : height, 1e-14);
            EXPECT_NEAR((d - dot(d, tilted.frame.z_dir) * tilted.frame.z_dir).length(),
                        corner ? 1.5 * std::sqrt(2.0) : 1.5, 1e-14);
        }
    }
}

TEST(Cylinder, ToNurbsOverAQuarterTurnIsOneArcPiece) {
    const auto quarter = tilted.to_nurbs_over(0, pi / 2, 0, height);
    ASSERT_TRUE(quarter.has_value());
    // One arc of degree 2 has three points across, against nine for the four arcs of a full turn.
    EXPECT_EQ(quarter->control_points().nu(), 3u);
    EXPECT_EQ(quarter->control_points().nv(), 2u);
}

TEST(Cylinder, ToNurbsOverTracesTheCylinderOverTheWindow) {
    struct Row {
        const char* name;
        test::Window window;
    };
    // The last window spans 7.7 in u, more than 2 pi, about 6.28, so part of the surface is
    // covered twice. Heights ascend in each row because descending ones are refused.
    const Row table[] = {
        {"full turn", {0, 2 * pi, -1, 2}},        {"quarter", {0, pi / 2, 0, height}},
        {"across the seam", {-1, 2.5, 0.5, 4}},   {"backwards in u", {2.5, -1, 0.5, 4}},
        {"more than a turn", {0.3, 8.0, -2, -1}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const test::Window& w = row.window;
        const auto converted = tilted.to_nurbs_over(w.u0, w.u1, w.v0, w.v1);
        ASSERT_TRUE(converted.has_value());
        test::expect_nurbs_form_over(tilted, *converted, w, 1e-13);
    }
}

TEST(Cylinder, ToNurbsOverRefusesBackwardHeightsAndEmptyArcs) {
    // The directions are not treated alike. A backward u range is converted, but the heights
    // become knots directly, and 2, 2, 1, 1 would descend.
    EXPECT_EQ(tilted.to_nurbs_over(0, pi, 2, 1).error(), NurbsError::UnsortedKnots{});
    EXPECT_EQ(tilted.to_nurbs_over(1, 1, 0, 1).error(), (NurbsError::DegenerateInterval{1, 1}));
    // Within 1e-9 of 0 and 2pi is still the full turn, from the ready circle.
    const auto nearly_full = tilted.to_nurbs_over(1e-10, 2 * pi - 1e-10, 0, 1);
    ASSERT_TRUE(nearly_full.has_value());
    // The ends are exactly 0 and 2 pi, not the 1e-10 and 2 pi - 1e-10 that were asked for.
    EXPECT_EQ(nearly_full->knots_u().front(), 0.0);
    EXPECT_EQ(nearly_full->knots_u().back(), 2 * pi);
}

}  // namespace
}  // namespace vorel::geometry::dim3

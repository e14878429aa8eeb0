/*
 * Pins down how a cone evaluates, inverts and converts to a rational surface, above all around its
 * apex. The radius is the reference radius plus v times the sine of the half angle, so past the
 * apex it turns negative and the surface goes on as a second nappe. Points made by point_at are
 * fed back through param_at, and surfaces from to_nurbs_over are compared with the cone itself.
 */
#include "geometry/dim3/cone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/dim3/surface_checks.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3 {
namespace {

using test::expect_near;
constexpr double pi = std::numbers::pi;

// Reference radius 10 and half angle pi/6: the apex lies at v = -20.
const Cone tilted{test::tilted_frame(), 10.0, pi / 6.0};
const Cone world_unit{Frame::xyz(), 1.0, pi / 4.0};

TEST(Cone, MeetsTheSurfaceContractOnBothNappes) {
    for (const double u : {0.0, 1.2, 3.3, 5.0, -2.0}) {
        for (const double v : {-35.0, -30.0, -10.0, 0.0, 4.5}) test::expect_surface_contract(tilted, u, v);
    }
}

TEST(Cone, NormalFlipsAcrossTheApex) {
    for (const double u : {0.0, 1.0, 2.5, 4.0, 6.0}) {
        SCOPED_TRACE(testing::Message() << "u " << u);
        // Both heights lie 10 from the apex at v = -20, with radii -5 and 5; the negative radius
        // reverses the derivative in u and with it the normal.
        expect_near(tilted.normal_at(u, -30.0), -tilted.normal_at(u, -10.0), 1e-15);
    }
}

TEST(Cone, NormalAtTheApexKeepsTheNearNappeOrientation) {
    // The radius is zero here, so the derivative in u vanishes and a cross product of the
    // derivatives has no direction; the expected normal is the one found on the near nappe.
    const Vector3 at_apex = tilted.normal_at(1.0, -20.0);
    EXPECT_NEAR(at_apex.length(), 1.0, 1e-15);
    expect_near(at_apex, tilted.normal_at(1.0, 0.0), 1e-15);
}

TEST(Cone, SectionAtZeroHasTheReferenceRadius) {
    const Point3 p = tilted.point_at(2.0, 0.0);
    EXPECT_NEAR(distance(p, tilted.frame.origin), 10.0, 1e-13);
    EXPECT_NEAR(dot(p - tilted.frame.origin, tilted.frame.z_dir), 0.0, 1e-13);
}

TEST(Cone, DomainIsOneTurnByAnUnboundedGenerator) {
    const SurfaceDomain d = tilted.domain();
    EXPECT_EQ(d.u, (Interval{{0.0}, {2.0 * pi}}));
    EXPECT_EQ(d.v.start.value, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(d.v.end.value, std::numeric_limits<double>::infinity());
}

TEST(Cone, MovedByTheIdentityIsUnchanged) { EXPECT_EQ(tilted.moved(Rigid::identity()), tilted); }

TEST(Cone, InversionRoundTripsOnBothNappes) {
    for (const double u : {0.0, 0.4, 2.0, 3.5, 6.0}) {
        for (const double v : {-40.0, -25.0, -15.0, 0.0, 12.0}) {
            SCOPED_TRACE(testing::Message() << "u " << u << " v " << v);
            const Point3 p = tilted.point_at(u, v);
            const Point2 uv = tilted.param_at(p);
            expect_near(tilted.point_at(uv.x, uv.y), p, 1e-11);
            EXPECT_NEAR(uv.y, v, 1e-11);
        }
    }
}

TEST(Cone, PointBeyondTheApexTakesTheGeneratorOppositeItsAngle) {
    // Apex at v = -sqrt(2); v = -3 lies on the far nappe at radius 1 - 3 sin(pi/4) < 0.
    const Point3 p = world_unit.point_at(0.5, -3.0);
    // The radius is about -1.12, so the point's polar angle is 0.5 - pi, about -2.64, half a turn
    // from the generator that param_at has to return.
    const double polar_angle = std::atan2(p.y, p.x);
    const Point2 uv = world_unit.param_at(p);
    EXPECT_NEAR(uv.y, -3.0, 1e-14);
    EXPECT_NEAR(uv.x, 0.5, 1e-14);
    EXPECT_NEAR(std::remainder(uv.x - polar_angle, 2.0 * pi), pi, 1e-14);
    expect_near(world_unit.point_at(uv.x, uv.y), p, 1e-14);
}

TEST(Cone, ApexAndAxisPointsInvertWithZeroAngle) {
    const Point3 apex = world_unit.point_at(1.0, -std::sqrt(2.0));
    const Point2 at_apex = world_unit.param_at(apex);
    EXPECT_EQ(at_apex.x, 0.0);
    EXPECT_NEAR(at_apex.y, -std::sqrt(2.0), 1e-14);

    // Off the axis by more than the length tolerance, but with its foot on
    // the apex to within it: the angle of the point is dropped too.
    const Cone steep{Frame::xyz(), 10.0, pi / 6.0};
    const Point3 near_apex = steep.point_at(0.0, -20.0) + Vector3{2e-9 * std::cos(1.0), 2e-9 * std::sin(1.0), 0.0};
    const Point2 at_near_apex = steep.param_at(near_apex);
    EXPECT_EQ(at_near_apex.x, 0.0);
    // The 2e-9 offset is square to the axis, so its share along the generator is 2e-9 * sin(pi/6)
    // = 1e-9, a shift of v that this tolerance has to cover.
    EXPECT_NEAR(at_near_apex.y, -20.0, 1e-8);

    // On the axis both generators are equally near; the one at u = 0 wins.
    const Point2 on_axis = world_unit.param_at({0.0, 0.0, 5.0});
    EXPECT_EQ(on_axis.x, 0.0);
    // Measured from (1, 0, 0), where v = 0, the point is (-1, 5) in radius and height; projected
    // on the direction (0.707, 0.707) that gives 4 * 0.707 = 2.83, at radius 3 and height 2.
    EXPECT_NEAR(on_axis.y, 2.0 * std::sqrt(2.0), 1e-14);
    expect_near(world_unit.point_at(on_axis.x, on_axis.y), {3.0, 0.0, 2.0}, 1e-14);
}

TEST(Cone, InversionOfAPointOffTheSurfaceGivesTheNearestGeneratorPoint) {
    for (const double u : {0.3, 2.0, 4.4}) {
        for (const double offset : {0.5, -2.0}) {
            SCOPED_TRACE(testing::Message() << "u " << u << " offset " << offset);
            // The radius at v = 5 is 12.5, so offsets of this size stay on the same side of the
            // axis and the foot of the perpendicular remains at (u, 5).
            const Point3 p = tilted.point_at(u, 5.0) + offset * tilted.normal_at(u, 5.0);
            const Point2 uv = tilted.param_at(p);
            EXPECT_NEAR(uv.x, u, 1e-12);
            EXPECT_NEAR(uv.y, 5.0, 1e-12);
        }
    }
}

TEST(Cone, ToNurbsOverAFullTurnIsNineByTwo) {
    const auto full = tilted.to_nurbs_over(0, 2 * pi, -5, 5);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->control_points().nu(), 9u);
    EXPECT_EQ(full->control_points().nv(), 2u);
    EXPECT_EQ(full->degree_v(), 1u);
    EXPECT_EQ(full->knots_v(), *nurbs::KnotVector::create({-5, -5, 5, 5}));
}

TEST(Cone, ToNurbsOverTracesTheConeOverTheWindow) {
    struct Row {
        const char* name;
        test::Window window;
    };
    // The apex of `tilted` lies at v = -20.
    const Row table[] = {
        {"full turn", {0, 2 * pi, -5, 5}},
        {"through the apex", {0, 2 * pi, -30, -5}},
        {"arc across the seam", {-0.8, 1.9, 2, 9}},
        {"backwards in u", {4.0, 1.0, -25, -21}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const test::Window& w = row.window;
        // The window through the apex runs from radius -5 to 7.5. The radius is linear in v, so
        // degree 1 in v still follows it exactly across zero.
        const auto converted = tilted.to_nurbs_over(w.u0, w.u1, w.v0, w.v1);
        ASSERT_TRUE(converted.has_value());
        test::expect_nurbs_form_over(tilted, *converted, w, 1e-12);
    }
}

TEST(Cone, ToNurbsOverOfAnEmptyHeightIsOneCircleAndBackwardHeightsFail) {
    const auto circle = tilted.to_nurbs_over(0, 2 * pi, 4, 4);
    ASSERT_TRUE(circle.has_value());
    EXPECT_EQ(circle->knots_v(), *nurbs::KnotVector::create({4, 4, 4, 4}));
    const auto& net = circle->control_points();
    for (std::size_t i = 0; i < net.nu(); ++i) EXPECT_EQ(net.at(i, 0), net.at(i, 1));
    // Heights must not decrease, whereas angles may run backwards; an empty angle range is refused
    // although an empty height range is not.
    EXPECT_EQ(tilted.to_nurbs_over(0, 2 * pi, 5, 4).error(), NurbsError::UnsortedKnots{});
    EXPECT_EQ(tilted.to_nurbs_over(2, 2, 0, 1).error(), (NurbsError::DegenerateInterval{2, 2}));
}

}  // namespace
}  // namespace vorel::geometry::dim3

namespace vorel::geometry::dim3 {
namespace {

TEST(Cone, ApexParameterIsWhereTheRadiusVanishes) {
    const Frame world = Frame::xyz();
    const Cone cone{world, 1.0, std::numbers::pi / 4};
    ASSERT_TRUE(cone.apex_parameter().has_value());
    EXPECT_DOUBLE_EQ(*cone.apex_parameter(), -1.4142135623730951);
    EXPECT_FALSE((Cone{world, 1.0, 0.0}.apex_parameter().has_value()));
    // A half angle of 5e-10 counts as having no apex, although -1 / sin(5e-10) would still be a
    // finite -2e9.
    EXPECT_FALSE((Cone{world, 1.0, 5e-10}.apex_parameter().has_value()));
}

}  // namespace
}  // namespace vorel::geometry::dim3

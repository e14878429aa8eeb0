/*
 * Checks a sphere's evaluation, inversion and conversion to NURBS against closed-form values and
 * the shared surface checks. One constant sphere sits on the world axes, so its expected points
 * are plain coordinates; the other sits on a tilted frame, and its expectations are built from
 * that frame or by evaluating and inverting in turn. The parameter u is the longitude and v the
 * latitude, with the poles at v = -pi/2 and pi/2.
 */
#include "geometry/dim3/sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/dim3/surface_checks.h"
#include "geometry/rigid.h"

namespace vorel::geometry::dim3 {
namespace {

using test::expect_near;
constexpr double pi = std::numbers::pi;

const Sphere tilted{test::tilted_frame(), 2.0};
const Sphere world_radius_two{Frame::xyz(), 2.0};

TEST(Sphere, MeetsTheSurfaceContractAwayFromThePoles) {
    for (const double u : {0.0, 1.1, 3.0, 5.5, -0.4}) {
        // The latitudes stop short of pi/2 because the contract asserts that dP/du x dP/dv does
        // not vanish. At v = 1.5 its length is still 4 cos(1.5), about 0.28.
        for (const double v : {-1.3, -0.2, 0.0, 0.9, 1.5}) test::expect_surface_contract(tilted, u, v);
    }
}

TEST(Sphere, NorthPoleIsTheOriginPlusTheRadiusAlongZ) {
    expect_near(world_radius_two.point_at(0.0, pi / 2.0), {0.0, 0.0, 2.0}, 1e-15);
    expect_near(tilted.point_at(0.0, pi / 2.0), tilted.frame.origin + 2.0 * tilted.frame.z_dir, 1e-15);
}

TEST(Sphere, NormalOnThePolesIsPlusOrMinusZForEveryLongitude) {
    // On a pole dP/du vanishes, so the cross product gives no direction there, and the normal must
    // still come out the same for each u.
    for (const double u : {0.0, 0.5, 2.0, 3.5, 6.0}) {
        SCOPED_TRACE(testing::Message() << "u " << u);
        expect_near(world_radius_two.normal_at(u, pi / 2.0), {0.0, 0.0, 1.0}, 1e-15);
        expect_near(world_radius_two.normal_at(u, -pi / 2.0), {0.0, 0.0, -1.0}, 1e-15);
        expect_near(tilted.normal_at(u, pi / 2.0), tilted.frame.z_dir, 1e-15);
    }
}

TEST(Sphere, DomainIsOneTurnByHalfATurnOfLatitude) {
    const SurfaceDomain d = tilted.domain();
    EXPECT_EQ(d.u, (Interval{{0.0}, {2.0 * pi}}));
    EXPECT_EQ(d.v, (Interval{{-pi / 2.0}, {pi / 2.0}}));
}

TEST(Sphere, MovedByTheIdentityIsUnchanged) { EXPECT_EQ(tilted.moved(Rigid::identity()), tilted); }

TEST(Sphere, InvertsPolesCentreAndSeam) {
    struct Row {
        const char* name;
        Point3 point;
        Point2 expected;
    };
    const Row table[] = {
        {"north pole", {0.0, 0.0, 2.0}, {0.0, pi / 2.0}},
        {"south pole", {0.0, 0.0, -2.0}, {0.0, -pi / 2.0}},
        {"centre", {0.0, 0.0, 0.0}, {0.0, 0.0}},
        {"beyond the north pole", {0.0, 0.0, 9.0}, {0.0, pi / 2.0}},
        {"on the equator", {0.0, -2.0, 0.0}, {3.0 * pi / 2.0, 0.0}},
        // The angle -1e-20 wraps to a whole turn, not to 0.
        {"a hair below the seam", {2.0, -2e-20, 0.0}, {2.0 * pi, 0.0}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const Point2 uv = world_radius_two.param_at(row.point);
        // Longitude is compared exactly: where it is undefined, on the z axis, it must be 0
        // itself. The equator point has the angle -pi/2, which wraps to 3 pi/2.
        EXPECT_EQ(uv.x, row.expected.x);
        EXPECT_NEAR(uv.y, row.expected.y, 1e-15);
    }
}

TEST(Sphere, InversionGivesTheParametersOfTheNearestPoint) {
    for (const double u : {0.2, 2.0, 4.5}) {
        for (const double v : {-1.0, 0.0, 1.4}) {
            // The offsets stay above -2, the negated radius. At -1.5 the point is still 0.5 from
            // the centre on the same side; past the centre the nearest point would be the opposite
            // one.
            for (const double offset : {0.0, 3.0, -1.5}) {
                SCOPED_TRACE(testing::Message() << "u " << u << " v " << v << " offset " << offset);
                const Point3 p = tilted.point_at(u, v) + offset * tilted.normal_at(u, v);
                const Point2 uv = tilted.param_at(p);
                EXPECT_NEAR(uv.x, u, 1e-12);
                EXPECT_NEAR(uv.y, v, 1e-12);
            }
        }
    }
}

TEST(Sphere, ToNurbsOverTheWholeSphereHasFourQuarterArcsByTwo) {
    const auto whole = tilted.to_nurbs_over(0, 2 * pi, -pi / 2, pi / 2);
    ASSERT_TRUE(whole.has_value());
    const auto& net = whole->control_points();
    // Quadratic arcs that share their end points need 2n + 1 control points: four quarters give 9
    // around, two give 5 in latitude.
    EXPECT_EQ(net.nu(), 9u);
    EXPECT_EQ(net.nv(), 5u);
    EXPECT_EQ(whole->degree_u(), 2u);
    EXPECT_EQ(whole->degree_v(), 2u);
    EXPECT_EQ(whole->knots_v(), *nurbs::KnotVector::create({-pi / 2, -pi / 2, -pi / 2, 0, 0, pi / 2, pi / 2, pi / 2}));
    // The first and last rows collapse onto the poles.
    const Frame& f = tilted.frame;
    for (std::size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(testing::Message() << "column " << i);
        expect_near(net.at(i, 0).cartesian(), f.origin - 2.0 * f.z_dir, 1e-15);
        expect_near(net.at(i, 4).cartesian(), f.origin + 2.0 * f.z_dir, 1e-15);
    }
}

TEST(Sphere, ToNurbsOverTracesTheSphereOverTheWindow) {
    struct Row {
        const char* name;
        test::Window window;
    };
    const Row table[] = {
        {"whole sphere", {0, 2 * pi, -pi / 2, pi / 2}},
        {"patch off the poles", {0.3, 2.0, -0.5, 1.1}},
        {"backwards in latitude", {0.3, 2.0, 1.1, -0.5}},
        {"backwards in longitude across the seam", {1.0, -2.5, 0.2, 1.5}},
        {"northern cap", {0, 2 * pi, 1.0, pi / 2}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const test::Window& w = row.window;
        const auto converted = tilted.to_nurbs_over(w.u0, w.u1, w.v0, w.v1);
        ASSERT_TRUE(converted.has_value());
        test::expect_nurbs_form_over(tilted, *converted, w, 1e-13);
    }
}

TEST(Sphere, ToNurbsOverRefusesEmptyArcsInEitherDirection) {
    // An arc of 1e-10 counts as empty although its ends differ, and the error carries the ends of
    // the direction that was refused.
    EXPECT_EQ(tilted.to_nurbs_over(1, 1 + 1e-10, 0, 1).error(), (NurbsError::DegenerateInterval{1, 1 + 1e-10}));
    EXPECT_EQ(tilted.to_nurbs_over(0, 1, 0.5, 0.5).error(), (NurbsError::DegenerateInterval{0.5, 0.5}));
}

}  // namespace
}  // namespace vorel::geometry::dim3

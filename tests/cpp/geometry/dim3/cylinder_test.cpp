#include "geometry/dim3/cylinder.h"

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

const Cylinder tilted{test::tilted_frame(), 1.5};
const Cylinder world_radius_two{Frame::xyz(), 2.0};

TEST(Cylinder, MeetsTheSurfaceContract) {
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
    expect_near(d.d_u, 1.5 * cross(tilted.frame.z_dir, tilted.frame.x_dir), 1e-15);
    expect_near(d.d_v, tilted.frame.z_dir, 0.0);
}

TEST(Cylinder, NormalDoesNotDependOnTheHeight) {
    for (const double u : {0.0, 2.0, 5.0}) {
        const Vector3 n = tilted.normal_at(u, 0.0);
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
        for (const double offset : {0.0, 0.8, -0.6}) {
            SCOPED_TRACE(testing::Message() << "u " << u << " offset " << offset);
            const Point3 p = tilted.point_at(u, 2.5) + offset * tilted.normal_at(u, 2.5);
            const Point2 uv = tilted.param_at(p);
            EXPECT_NEAR(uv.x, u, 1e-12);
            EXPECT_NEAR(uv.y, 2.5, 1e-12);
        }
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3

/*
 * Checks that converting a 3D circle to a rational quadratic curve keeps its shape, its angles at
 * the knots and its weighted corner points.
 */
#include "geometry/dim3/circle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"

namespace vorel::geometry::dim3 {
namespace {

using namespace fixtures;

TEST(Circle, ToNurbsIsTheFullCircleWithKnotsAtQuarterAngles) {
    const Circle circle{{tilted_frame()}, 2};
    const auto nurbs = circle.to_nurbs();
    ASSERT_TRUE(nurbs.has_value());
    EXPECT_EQ(nurbs->degree(), 2u);
    EXPECT_EQ(nurbs->control_points().size(), 9u);
    EXPECT_EQ(std::vector<double>(nurbs->knots().begin(), nurbs->knots().end()),
              (std::vector<double>{0, 0, 0, pi / 2, pi / 2, pi, pi, 3 * pi / 2, 3 * pi / 2, 2 * pi, 2 * pi, 2 * pi}));
    for (double t : {0.0, pi / 2, pi, 3 * pi / 2, 2 * pi}) {
        SCOPED_TRACE(testing::Message() << "t = " << t);
        expect_near(nurbs->point_at(t), circle.point_at(t), 1e-14);
    }
    // Between knots the rational curve does not advance at constant angular speed, so the points
    // there are compared by distance from the centre, not with the circle at the same angle.
    for (int i = 0; i <= 64; ++i) {
        const Point3 p = nurbs->point_at(2 * pi * i / 64.0);
        EXPECT_NEAR(distance(p, circle.plane.frame.origin), 2, 1e-14);
    }
}

TEST(Circle, ToNurbsStoresTheCornersWithTheirWeight) {
    const auto nurbs = world_circle(2).to_nurbs();
    ASSERT_TRUE(nurbs.has_value());
    const double w = 0.7071067811865476;
    const nurbs::HPoint corner = nurbs->control_points()[1];
    // The stored coordinates are already multiplied by the weight: the corner (2, 2, 0) is held as
    // about (1.414, 1.414, 0, 0.707).
    EXPECT_NEAR(corner.x, 2 * w, 1e-15);
    EXPECT_NEAR(corner.y, 2 * w, 1e-15);
    EXPECT_EQ(corner.w, w);
    expect_near(corner.cartesian(), {2, 2, 0}, 1e-15);
}

}  // namespace
}  // namespace vorel::geometry::dim3

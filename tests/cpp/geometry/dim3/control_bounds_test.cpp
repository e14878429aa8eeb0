/*
 * Checks that a box is built around control points only when their weights are positive and
 * finite, since only then is a rational surface sure to stay within the hull of those points.
 */
#include "geometry/dim3/control_bounds.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "geometry/dim3/curve_fixtures.h"

namespace vorel::geometry::dim3 {
namespace {

using fixtures::expect_near;

TEST(PositiveSurfaceControlBounds, BoxesTheCartesianControlPoints) {
    // Homogeneous (w x, w y, w z, w): the box is of (x, y, z), not of the
    // weighted coordinates.
    const std::vector<nurbs::HPoint> points = {
        nurbs::HPoint::from_cartesian({0, 0, 0}, 2.0),
        nurbs::HPoint::from_cartesian({4, 0, 0}, 0.5),
        nurbs::HPoint::from_cartesian({0, 2, 0}, 3.0),
        nurbs::HPoint::from_cartesian({4, 2, 0}, 1.0),
    };
    const auto box = positive_surface_control_bounds(points);
    ASSERT_TRUE(box.has_value());
    const BBox::Box* b = box->box();
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->extents[0], 4.0, 1e-12);
    // The third point is stored as (0, 6, 0, 3), so a box of the raw coordinates would measure 6
    // here instead of 2.
    EXPECT_NEAR(b->extents[1], 2.0, 1e-12);
    EXPECT_NEAR(b->extents[2], 0.0, 1e-12);
    expect_near(b->frame.origin, {2, 1, 0}, 1e-12);
}

TEST(PositiveSurfaceControlBounds, RefusesWeightsThatAreNotPositiveAndFinite) {
    for (const double weight :
         {0.0, -0.5, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(testing::Message() << "weight " << weight);
        const std::vector<nurbs::HPoint> points = {
            nurbs::HPoint::from_cartesian({0, 0, 0}, 1.0),
            {1.0, 1.0, 1.0, weight},
            nurbs::HPoint::from_cartesian({4, 2, 0}, 1.0),
        };
        // One bad weight rejects the whole set, though the other two points are usable.
        EXPECT_FALSE(positive_surface_control_bounds(points).has_value());
    }
}

TEST(PositiveSurfaceControlBounds, NoPointsGiveTheEmptyBox) {
    const auto box = positive_surface_control_bounds({});
    ASSERT_TRUE(box.has_value());
    // An empty set is a success with an empty box, so a caller has to test for it apart from a
    // refusal.
    EXPECT_TRUE(box->is_empty());
}

}  // namespace
}  // namespace vorel::geometry::dim3

/*
 * Checks how an axis is built from two points, projects a point onto its line and moves with a
 * rigid motion.
 */
#include "geometry/axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/rigid.h"

namespace vorel::geometry {
namespace {

TEST(Axis, FromPointsDirectsTheUnitDirectionTowardsTheEnd) {
    const Axis axis = Axis::from_points({1, 1, 1}, {1, 4, 5});
    EXPECT_EQ(axis.origin, (Point3{1, 1, 1}));
    EXPECT_EQ(axis.direction, (Vector3{0, 0.6, 0.8}));
}

TEST(Axis, ProjectDropsThePerpendicular) {
    // From the origin (4, 3, 7) remains; 14 / 4 = 3.5 times the direction gives z = 7.
    const Axis axis{{1, 0, 0}, {0, 0, 2}};  // not of unit length: projection still lands on the line
    EXPECT_EQ(axis.project({5, 3, 7}), (Point3{1, 0, 7}));
    // A zero direction must yield the origin, not a division by zero.
    const Axis degenerate{{1, 2, 3}, {0, 0, 0}};
    EXPECT_EQ(degenerate.project({5, 3, 7}), (Point3{1, 2, 3}));
}

TEST(Axis, MovedCarriesOriginAndDirection) {
    const Rigid turn = Rigid::rotation_about({{0, 0, 0}, {0, 0, 1}}, std::numbers::pi / 2);
    // Turn and shift share the z axis, so their order does not matter here.
    const Axis moved = Axis{{1, 0, 0}, {1, 0, 0}}.moved(turn.compose(Rigid::translation_by({0, 0, 1})));
    EXPECT_NEAR(moved.origin.x, 0.0, 1e-15);
    EXPECT_NEAR(moved.origin.y, 1.0, 1e-15);
    EXPECT_NEAR(moved.origin.z, 1.0, 1e-15);
    EXPECT_NEAR(moved.direction.x, 0.0, 1e-15);
    EXPECT_NEAR(moved.direction.y, 1.0, 1e-15);
    EXPECT_NEAR(moved.direction.z, 0.0, 1e-15);
}

}  // namespace
}  // namespace vorel::geometry

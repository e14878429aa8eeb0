/*
 * Checks how a curve is sampled between two points, which yields 13 points whose first and last
 * are the ends and whose seventh lies halfway. The tests use those indices to tell which way the
 * samples run on a circle and on a line.
 */
#include "healing/predicates/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"

namespace vorel::healing::predicates::curve {
namespace {

using geometry::Point3;

const geometry::dim3::Curve unit_circle = geometry::dim3::Circle{geometry::dim3::Plane{geometry::dim3::Frame::xyz()},
                                                                 1.0};

Point3 at_angle(double angle) { return {std::cos(angle), std::sin(angle), 0.0}; }

void expect_near(const Point3& a, const Point3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-12);
    EXPECT_NEAR(a.y, b.y, 1e-12);
    EXPECT_NEAR(a.z, b.z, 1e-12);
}

// Equal ends could also mean a run of no length; on a circle they mean a whole turn. Six of the
// twelve steps then make half a turn, so point 6 lies opposite the start.
TEST(SampleBetween, CircleWithEqualEndsMakesAFullTurn) {
    const auto points = sample_between(unit_circle, at_angle(0.3), at_angle(0.3));
    ASSERT_EQ(points.size(), 13u);
    expect_near(points[12], points[0]);
    expect_near(points[6], at_angle(0.3 + std::numbers::pi));
}

TEST(SampleBetween, CircleRunsForwardsFromStartToEnd) {
    const double half = std::numbers::pi / 2.0;
    const auto up = sample_between(unit_circle, at_angle(-half), at_angle(half));
    expect_near(up[6], at_angle(0.0));
    expect_near(up[12], at_angle(half));
    // Swapping the ends does not reverse the run: from 90 degrees it goes on through 180 to 270,
    // which is -90, and not back through 0.
    const auto down = sample_between(unit_circle, at_angle(half), at_angle(-half));
    expect_near(down[6], at_angle(std::numbers::pi));
    expect_near(down[12], at_angle(-half));
}

// A line cannot wrap round to reach an earlier end, so the samples step backwards from 3 to -3, by
// 0.5 each, and pass 0 at point 6.
TEST(SampleBetween, LineRunsBackwardsWhenTheEndComesFirst) {
    const geometry::dim3::Curve line = geometry::dim3::Line{{{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}, 1.0};
    const auto points = sample_between(line, {3.0, 0.0, 0.0}, {-3.0, 0.0, 0.0});
    expect_near(points[0], {3.0, 0.0, 0.0});
    expect_near(points[6], {0.0, 0.0, 0.0});
    expect_near(points[12], {-3.0, 0.0, 0.0});
}

}  // namespace
}  // namespace vorel::healing::predicates::curve

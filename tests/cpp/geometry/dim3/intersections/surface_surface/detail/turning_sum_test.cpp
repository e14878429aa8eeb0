#include "geometry/dim3/intersections/surface_surface/detail/turning_sum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface::detail {
namespace {

constexpr double pi = std::numbers::pi;

// Points of the unit circle about (1, 2, 3) in a plane parallel to z = 0 at
// the given angles.
std::vector<Point3> at_angles(std::initializer_list<double> angles) {
    std::vector<Point3> points;
    for (const double a : angles) points.push_back({1.0 + std::cos(a), 2.0 + std::sin(a), 3.0});
    return points;
}

TEST(TurningSum, SignFollowsTheSenseOfAPartialArc) {
    struct Row {
        const char* name;
        std::vector<Point3> points;
        double sign;
    };
    const Row rows[] = {
        {"counter-clockwise quarter", at_angles({0.0, pi / 8.0, pi / 4.0, 3.0 * pi / 8.0, pi / 2.0}), 1.0},
        {"clockwise quarter", at_angles({pi / 2.0, 3.0 * pi / 8.0, pi / 4.0, pi / 8.0, 0.0}), -1.0},
        // The first step runs back a little; the arc as a whole still turns
        // counter-clockwise.
        {"noisy start", at_angles({0.05, 0.0, pi / 8.0, pi / 4.0, 3.0 * pi / 8.0, pi / 2.0}), 1.0},
    };
    const Point3 center{1, 2, 3};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const double sum = turning_sum(row.points, center, {0, 0, 1});
        EXPECT_GT(sum * row.sign, 0.0);
        EXPECT_EQ(turning_sum(row.points, center, {0, 0, -1}), -sum);
    }
    // Twice the swept area: a quarter in two steps of pi/4 gives 2 sin(pi/4).
    EXPECT_NEAR(turning_sum(at_angles({0.0, pi / 4.0, pi / 2.0}), center, {0, 0, 1}), 2.0 * std::sin(pi / 4.0), 1e-15);
    EXPECT_EQ(turning_sum(at_angles({0.3}), center, {0, 0, 1}), 0.0);
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface::detail

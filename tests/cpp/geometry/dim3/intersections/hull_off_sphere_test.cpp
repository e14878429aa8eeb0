#include "geometry/dim3/intersections/hull_off_sphere.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vorel::geometry::dim3::intersections {
namespace {

// The unit ball about (1, 2, 3); control points given as offsets from its
// centre, the second of each with weight 2 (the test reads the cartesian
// point, not the weighted one).
const Sphere ball{Frame::from_xy({1, 2, 3}, Vector3{1, 0, 0}, Vector3{0, 1, 0}), 1.0};
constexpr double margin = 1e-9;

std::vector<nurbs::HPoint> about_ball(const std::vector<Vector3>& offsets) {
    std::vector<nurbs::HPoint> points;
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        points.push_back(nurbs::HPoint::from_cartesian(ball.frame.origin + offsets[k], k == 1 ? 2.0 : 1.0));
    }
    return points;
}

TEST(HullOffSphere, PartsOnlyHullsThatMissTheSphere) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        std::vector<Vector3> offsets;
        bool off;
    };
    const Row rows[] = {
        {"inside the ball", {{0.5, 0, 0}, {0, 0.6, 0}, {-0.3, -0.3, 0.5}}, true},
        // A segment along x = 1.5 misses the ball; the mean of its ends
        // faces it along x.
        {"beyond the tangent plane facing the points", {{1.5, -1.5, 0}, {1.5, 1.5, 0}, {1.2, 0, 0.3}}, true},
        // Each point lies outside the ball, but the triangle's edge from
        // the first to the third passes 0.49 from the centre.
        {"outside the ball, the hull through it", {{1.2, -2, 0}, {1.2, 2, 0}, {-0.5, 3, 0}}, false},
        {"on both sides of the sphere", {{0.5, 0, 0}, {1.5, 0, 0}}, false},
        {"round the centre", {{2, 0, 0}, {-2, 0, 0}}, false},
        // Within the margin of the sphere at the touch.
        {"touching the sphere from outside", {{1 + 0.5 * margin, -0.2, 0}, {1.1, 0.2, 0}}, false},
        {"touching the sphere from inside", {{1 - 0.5 * margin, 0, 0}, {0.5, 0.2, 0}}, false},
        {"beyond the tangent plane but for a point that is not finite", {{1.5, 0, 0}, {nan, 0, 0}}, false},
        {"inside the ball but for a point that is not finite", {{0.5, 0, 0}, {0, nan, 0}}, false},
        {"no points", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(is_hull_off_sphere(about_ball(row.offsets), ball, margin), row.off);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections

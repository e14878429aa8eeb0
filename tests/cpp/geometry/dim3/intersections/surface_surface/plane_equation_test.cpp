/*
 * Checks that plane_equation yields a plane only when the control points span one and lie within
 * the tolerance of it, and no value otherwise.
 */
#include "geometry/dim3/intersections/surface_surface/plane_equation.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

// With a weight of 2 the homogeneous coordinates differ from the Cartesian ones, so a result that
// skipped the division by the weight would miss the expected values.
std::vector<nurbs::HPoint> weighted(const std::vector<Point3>& points, double w = 2.0) {
    std::vector<nurbs::HPoint> out;
    for (const Point3& p : points) out.push_back(nurbs::HPoint::from_cartesian(p, w));
    return out;
}

TEST(PlaneEquation, PlaneThroughTheFirstPointWithTheFirstLongEnoughNormal) {
    // The second point repeats the first and gives no pair.
    const auto points = weighted({{1, 1, 2}, {1, 1, 2}, {3, 1, 2}, {1, 4, 2}, {5, 5, 2}});
    const auto plane = plane_equation(points, 1e-9);
    ASSERT_TRUE(plane.has_value());
    EXPECT_EQ(plane->origin, (Point3{1, 1, 2}));
    // The offsets from the first point are (2, 0, 0) and (0, 3, 0). Their cross product (0, 0, 6)
    // scales to +z; taken in the other order it would give -z.
    EXPECT_EQ(plane->normal, (Vector3{0, 0, 1}));
    EXPECT_DOUBLE_EQ(plane->distance_to({7, -3, 5}), 3.0);
}

TEST(PlaneEquation, NoPlaneForTooFewCollinearOffPlaneOrNaNPoints) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        std::vector<Point3> points;
    };
    const Row rows[] = {
        {"two points", {{0, 0, 0}, {1, 0, 0}}},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {-3, -3, -3}}},
        {"coincident", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}},
        {"one point off", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2e-9}}},
        {"NaN point", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {nan, 1, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first three rows span no plane; the fourth lies 2e-9 off z = 0, twice the tolerance.
        EXPECT_FALSE(plane_equation(weighted(row.points), 1e-9).has_value());
    }
    EXPECT_FALSE(plane_equation({}, 1e-9).has_value());
    // Within the tolerance of the plane is in it.
    EXPECT_TRUE(plane_equation(weighted({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5e-9}}), 1e-9).has_value());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface

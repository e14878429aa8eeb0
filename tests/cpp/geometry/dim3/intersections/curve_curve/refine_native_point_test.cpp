#include "geometry/dim3/intersections/curve_curve/refine_native_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"

namespace vorel::geometry::dim3::intersections::curve_curve {
namespace {

Circle unit_circle(const Vector3& x, const Vector3& y) { return Circle{Plane{Frame::from_xy({0, 0, 0}, x, y)}, 1.0}; }

Line line_through(const Point3& p, const Vector3& direction) { return Line{{p, direction.normalized()}, 1.0}; }

TEST(RefineNativeCurveCurvePoint, SettlesACrossingOntoTheExactPoint) {
    struct Row {
        const char* name;
        Curve a;
        Curve b;
        double s;
        double t;
        // The exact point.
        Point3 point;
    };
    // A line through the unit circle's point at 0.3 rad, 0.01 rad out of
    // its plane off the tangent: the guess 3e-3 along it is 3e-5 off the
    // circle.
    const Point3 on_circle{std::cos(0.3), std::sin(0.3), 0.0};
    const Vector3 shallow = Vector3{-std::sin(0.3), std::cos(0.3), 0.0} + 0.01 * Vector3{0, 0, 1};
    const std::vector<Row> rows = {
        // The unit circles in z = 0 and y = 0 meet square at (1, 0, 0).
        {"circles square to each other",
         unit_circle({1, 0, 0}, {0, 1, 0}),
         unit_circle({1, 0, 0}, {0, 0, 1}),
         0.01,
         -0.02,
         {1, 0, 0}},
        {"line across a circle at a shallow angle", unit_circle({1, 0, 0}, {0, 1, 0}), line_through(on_circle, shallow),
         0.3 + 2e-3, 3e-3, on_circle},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto met = refine_native_point(row.a, row.b, row.s, row.t, 1e-9, 20);
        ASSERT_TRUE(met.has_value());
        EXPECT_NEAR(distance(met->point, row.point), 0.0, 1e-13);
        EXPECT_NEAR(distance(row.a.point_at(met->s), row.point), 0.0, 1e-13);
        EXPECT_NEAR(distance(row.b.point_at(met->t), row.point), 0.0, 1e-13);
    }
}

TEST(RefineNativeCurveCurvePoint, FindsNothingWhereTheCurvesDoNotMeet) {
    struct Row {
        const char* name;
        Curve b;
        double tolerance;
        std::size_t iterations;
    };
    const std::vector<Row> rows = {
        // Along the x axis 0.1 above it: the step is singular.
        {"parallel line", line_through({0, 0, 0.1}, {1, 0, 0}), 1e-9, 20},
        // Square to the x axis 0.1 above it: the gap settles at 0.1.
        {"skew line", line_through({0, 0, 0.1}, {0, 1, 0}), 1e-9, 20},
        // Meets the x axis at the origin, but no step is allowed from the
        // guess, where the two lie apart.
        {"no step allowed", line_through({0, 0, 0}, {0, 1, 1}), 1e-9, 0},
    };
    const Line x_axis = line_through({0, 0, 0}, {1, 0, 0});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(refine_native_point(x_axis, row.b, 0.5, 0.3, row.tolerance, row.iterations).has_value());
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::curve_curve

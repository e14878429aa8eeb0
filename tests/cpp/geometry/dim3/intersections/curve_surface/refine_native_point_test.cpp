#include "geometry/dim3/intersections/curve_surface/refine_native_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "geometry/dim3/circle.h"
#include "geometry/dim3/cylinder.h"
#include "geometry/dim3/frame.h"
#include "geometry/dim3/line.h"
#include "geometry/dim3/plane.h"

namespace vorel::geometry::dim3::intersections::curve_surface {
namespace {

constexpr double pi = std::numbers::pi;
// The slope of the circle's plane against z = 0.005: the circle meets that
// plane at an angle of 0.01 rad.
constexpr double tilt = 0.01;

Plane plane_at_height(double z) { return Plane{Frame::from_xy({0, 0, z}, {1, 0, 0}, {0, 1, 0})}; }

// The unit circle about the origin in the plane through the x axis tilted
// by `tilt` about it: (cos t, sin t cos(tilt), sin t sin(tilt)).
Circle tilted_circle() {
    return Circle{Plane{Frame::from_xy({0, 0, 0}, {1, 0, 0}, {0, std::cos(tilt), std::sin(tilt)})}, 1.0};
}

Line line_through(const Point3& p, const Vector3& direction) { return Line{{p, direction.normalized()}, 1.0}; }

TEST(RefineNativePoint, SettlesAShallowCrossingOntoTheExactPoint) {
    struct Row {
        const char* name;
        Curve curve;
        Surface surface;
        double t;
        Point2 uv;
        // The exact point.
        Point3 point;
    };
    const Cylinder unit_cylinder{Frame::xyz(), 1.0};
    // A line through the wall at u = 0.2, z = 0.5, nearly along the wall's
    // tangent (rising 1e-3 outwards): the guess 3e-3 along it is 3e-6 off
    // the wall.
    const double slope = 1e-3;
    const Point3 on_wall{std::cos(0.2), std::sin(0.2), 0.5};
    const Vector3 across = Vector3{-std::sin(0.2), std::cos(0.2), 0.0} +
                           slope * Vector3{std::cos(0.2), std::sin(0.2), 0};
    const std::vector<Row> rows = {
        // sin t = 0.005 / sin(tilt), about pi / 6; the guess 3e-3 along the
        // circle is only 2.6e-5 off the plane.
        {"circle through a plane",
         tilted_circle(),
         plane_at_height(0.005),
         std::asin(0.005 / std::sin(tilt)) + 3e-3,
         {0.86, 0.5},
         tilted_circle().point_at(std::asin(0.005 / std::sin(tilt)))},
        {"line through a cylinder's wall", line_through(on_wall, across), unit_cylinder, 3e-3, {0.2, 0.5}, on_wall},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto refined = refine_native_point(row.curve, row.surface, row.t, row.uv, 1e-9, 20);
        ASSERT_TRUE(refined.has_value());
        EXPECT_NEAR(distance(refined->point, row.point), 0.0, 1e-13);
        EXPECT_NEAR(distance(row.curve.point_at(refined->t), row.point), 0.0, 1e-13);
        EXPECT_NEAR(distance(row.surface.point_at(refined->uv.x, refined->uv.y), row.point), 0.0, 1e-13);
    }
}

TEST(RefineNativePoint, FindsNothingWhereTheCurveDoesNotCrossTheSurface) {
    struct Row {
        const char* name;
        Curve curve;
        double t;
    };
    const std::vector<Row> rows = {
        // Parallel to the plane: the step is singular.
        {"line above the plane", line_through({0, 0, 0.1}, {1, 1, 0}), 0.3},
        // The tilted circle reaches z = sin(tilt) at most.
        {"circle below the plane", tilted_circle(), pi / 2 + 0.1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(refine_native_point(row.curve, plane_at_height(0.02), row.t, {0.0, 0.0}, 1e-9, 20).has_value());
    }
    // A tolerance the gap cannot reach in the steps allowed.
    EXPECT_FALSE(
        refine_native_point(tilted_circle(), plane_at_height(0.005), pi / 6 + 0.3, {0.0, 0.0}, 1e-9, 1).has_value());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::curve_surface

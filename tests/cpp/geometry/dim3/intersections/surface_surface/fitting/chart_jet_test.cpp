#include "geometry/dim3/intersections/surface_surface/fitting/chart_jet.h"

#include <gtest/gtest.h>

#include <numbers>

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {
namespace {

// The pcurve (u0 + a t + b t^2, v0 + c t + e t^2) on a surface: its image is
// differenced at t = 0 to give the 3D curve's derivatives, and the chart
// derivatives must come back as (a, c) and (2b, 2e).
struct Row {
    const char* name;
    Surface surface;
    Point2 start;
    Vector2 slope;
    Vector2 bend;
};

Point3 image_at(const Row& row, double t) {
    const Point2 uv = row.start + t * row.slope + (t * t) * row.bend;
    return row.surface.point_at(uv.x, uv.y);
}

TEST(ChartJet, GivesThePcurveDerivativesOfACurveDifferencedOnEveryClosedForm) {
    // Turned frames, so that no term hides behind an axis.
    const Frame turned = Frame::from_xz({0.3, -1.2, 0.7}, Vector3{0.6, 0.8, 0.0}, Vector3{-0.48, 0.36, 0.8});
    const Row rows[] = {
        {"plane", Plane{turned}, {0.4, -1.3}, {0.7, -0.2}, {0.3, 0.5}},
        {"cylinder", Cylinder{turned, 1.7}, {2.1, 0.9}, {0.4, 1.1}, {-0.6, 0.2}},
        {"cone", Cone{turned, 0.8, 0.35}, {4.0, 1.4}, {-0.5, 0.3}, {0.2, -0.4}},
        {"sphere", Sphere{turned, 2.5}, {5.2, 0.6}, {0.9, -0.3}, {0.4, 0.25}},
        // 1e-4 rad from the pole: u moves fast for a slow curve.
        {"sphere beside its pole", Sphere{turned, 2.5}, {1.0, std::numbers::pi / 2 - 1e-4}, {30.0, 0.0}, {-20.0, 0.0}},
        {"torus", Torus{turned, 3.0, 1.1}, {1.3, 2.4}, {0.2, 0.8}, {0.5, -0.3}},
    };
    const double h = 1e-5;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Point3 before = image_at(row, -h);
        const Point3 at = image_at(row, 0.0);
        const Point3 after = image_at(row, h);
        const Vector3 d1 = (after - before) / (2.0 * h);
        const Vector3 d2 = ((after - at) - (at - before)) / (h * h);
        const auto second = second_derivatives_at(row.surface, row.start.x, row.start.y);
        ASSERT_TRUE(second.has_value());
        const auto jet = chart_jet(row.surface.point_and_derivative_at(row.start.x, row.start.y), *second, d1, d2);
        ASSERT_TRUE(jet.has_value());
        // Relative to the sizes of the derivatives: the differences are good
        // to about h^2 and, for the second, the rounding over h^2.
        const double slope_size = std::max(1.0, row.slope.length());
        EXPECT_NEAR(jet->d.x, row.slope.x, 1e-6 * slope_size);
        EXPECT_NEAR(jet->d.y, row.slope.y, 1e-6 * slope_size);
        const double bend_size = std::max(1.0, 2.0 * row.bend.length());
        EXPECT_NEAR(jet->dd.x, 2.0 * row.bend.x, 1e-3 * bend_size);
        EXPECT_NEAR(jet->dd.y, 2.0 * row.bend.y, 1e-3 * bend_size);
    }
}

TEST(ChartJet, IsAbsentWhereTheChartCollapses) {
    const Surface sphere = Sphere{Frame::xyz(), 2.0};
    const double pole = std::numbers::pi / 2;
    const auto second = second_derivatives_at(sphere, 0.3, pole);
    ASSERT_TRUE(second.has_value());
    // Any direction at the pole: dP/du vanishes there.
    EXPECT_FALSE(
        chart_jet(sphere.point_and_derivative_at(0.3, pole), *second, Vector3{1, 0, 0}, Vector3{0, 0, -1}).has_value());
    EXPECT_FALSE(in_chart(sphere.point_and_derivative_at(0.3, pole), Vector3{0, 1, 0}).has_value());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting

/*
 * Checks that interpolating a closed run of surface parameters gives a pcurve that meets the given
 * points at their parameters and ends one period in u past its start, and that an interpolation
 * failure comes back as its own error.
 */
#include "geometry/dim3/intersections/surface_surface/fitting/interpolate_closed_pcurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {
namespace {

constexpr double two_pi = 2 * std::numbers::pi;

TEST(InterpolateClosedPcurve, EndsOnePeriodAfterItsStart) {
    // Once round a cylinder at a wavy height: u gains a full turn.
    std::vector<Point2> uv;
    std::vector<double> parameters;
    constexpr int n = 24;
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        parameters.push_back(t);
        // u runs from 1 to 1 + 2 pi while v returns to 0.5, so the first and last points are one
        // point on the cylinder but lie a period apart in (u, v).
        uv.push_back({1.0 + two_pi * t, 0.5 + 0.1 * std::sin(two_pi * t)});
    }
    const auto pcurve = interpolate_closed_pcurve(uv, parameters);
    ASSERT_TRUE(pcurve.has_value());
    EXPECT_TRUE(pcurve->interpolation_parameters().empty());
    const auto [lo, hi] = pcurve->domain();
    EXPECT_NEAR(pcurve->point_at(lo).x, 1.0, 1e-12);
    EXPECT_NEAR(pcurve->point_at(hi).x, 1.0 + two_pi, 1e-12);
    // Only v closes on itself; u has gained the period checked just above.
    EXPECT_NEAR(pcurve->point_at(hi).y, pcurve->point_at(lo).y, 1e-12);
    for (int i = 0; i <= n; ++i) {
        const Point2 p = pcurve->point_at(parameters[static_cast<std::size_t>(i)]);
        EXPECT_NEAR(p.x, uv[static_cast<std::size_t>(i)].x, 1e-12);
        EXPECT_NEAR(p.y, uv[static_cast<std::size_t>(i)].y, 1e-12);
    }
}

TEST(InterpolateClosedPcurve, PassesOnInterpolationErrors) {
    const std::vector<Point2> uv{{0, 0}, {1, 0}};
    const std::vector<double> parameters{0.0, 1.0};
    // Two points close into a loop that needs at least four.
    const auto pcurve = interpolate_closed_pcurve(uv, parameters);
    ASSERT_FALSE(pcurve.has_value());
    EXPECT_EQ(pcurve.error(),
              geometry::nurbs::NurbsError(geometry::nurbs::NurbsError::InsufficientInterpolationPoints{4, 2}));
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting

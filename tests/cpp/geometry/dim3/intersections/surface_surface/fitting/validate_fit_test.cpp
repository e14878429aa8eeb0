#include "geometry/dim3/intersections/surface_surface/fitting/validate_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../trace_fixtures.h"

namespace vorel::geometry::dim3::intersections::surface_surface::fitting {
namespace {

// z = 0 ((u, v) = (x, y)) and x = 0.5 ((u, v) = (y, z)) meet in the line
// x = 0.5, z = 0; the branch below runs along it from y = 0 to y = 1.
class ValidateFit : public ::testing::Test {
protected:
    Surface floor = fixtures::plane_at_height(0);
    Surface wall = fixtures::plane_x_half();
    TrimmedCurve curve{Line{{{0.5, 0, 0}, {0, 1, 0}}, 1.0}, {{0.0}, {1.0}}};
    dim2::TrimmedCurve2 pcurve_a{dim2::Line2{{0.5, 0}, {0, 1}, 1.0}, {{0.0}, {1.0}}};
    dim2::TrimmedCurve2 pcurve_b{dim2::Line2{{0, 0}, {1, 0}, 1.0}, {{0.0}, {1.0}}};
    std::vector<double> parameters{0.0, 0.5, 1.0};

    std::vector<TraceState> points_at(const std::vector<double>& ys) const {
        std::vector<TraceState> points;
        for (const double y : ys) points.push_back({0.5, y, y, 0, {0.5, y, 0}, 0});
        return points;
    }
};

TEST_F(ValidateFit, IsZeroForAnExactBranch) {
    EXPECT_EQ(validate_fit(floor, wall, curve, pcurve_a, pcurve_b, points_at({0, 0.5, 1}), parameters), 0.0);
}

TEST_F(ValidateFit, CatchesACurveThatDriftsAlongItsPoints) {
    // Every curve lies on both surfaces, but the middle trace point sits 0.1
    // further along than the curve at its parameter.
    EXPECT_NEAR(validate_fit(floor, wall, curve, pcurve_a, pcurve_b, points_at({0, 0.6, 1}), parameters), 0.1, 1e-15);
}

TEST_F(ValidateFit, MeasuresAPcurveOffTheOtherSurface) {
    const dim2::TrimmedCurve2 lifted{dim2::Line2{{0, 0.01}, {1, 0}, 1.0}, {{0.0}, {1.0}}};
    EXPECT_NEAR(validate_fit(floor, wall, curve, pcurve_a, lifted, points_at({0, 0.5, 1}), parameters), 0.01, 1e-15);
}

TEST_F(ValidateFit, NotANumberIsNeverWithinTolerance) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const dim2::TrimmedCurve2 broken{dim2::Line2{{nan, 0}, {1, 0}, 1.0}, {{0.0}, {1.0}}};
    EXPECT_EQ(validate_fit(floor, wall, curve, pcurve_a, broken, points_at({0, 0.5, 1}), parameters),
              std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface::fitting

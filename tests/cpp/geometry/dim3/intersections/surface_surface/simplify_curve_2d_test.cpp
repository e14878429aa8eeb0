/*
 * Feeds simplify_curve_2d with sampled (u, v) points, their parameters and a NURBS curve
 * interpolated through them, then checks which kind of curve comes back. Samples evenly spaced
 * along a straight line must give a line, a full turn must give a circle, and other input must
 * give the fit back. The sample builders are shared by the tests, and fit_of turns their output
 * into the fallback curve.
 */
#include "geometry/dim3/intersections/surface_surface/simplify_curve_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vorel::geometry::dim3::intersections::surface_surface {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double tol = 3.1622776601683795e-5;

struct Samples {
    std::vector<Point2> uvs;
    std::vector<double> parameters;
};

// The fitted pcurve that the samples would come with.
dim2::NurbsCurve2 fit_of(const Samples& samples) {
    auto fit = dim2::NurbsCurve2::interpolate_with_parameters(samples.uvs, samples.parameters);
    EXPECT_TRUE(fit.has_value());
    return *fit;
}

// Bunching squares the parameter but leaves the points evenly spaced. At i = 10 the point is (2.5,
// 0.5) while its parameter is 0.25, where a line run at constant speed would be at u = 1.75.
Samples iso_line(bool bunched) {
    Samples s;
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        s.parameters.push_back(bunched ? t * t : t);
        s.uvs.push_back({1.0 + 3.0 * t, 0.5});
    }
    return s;
}

// The last of the 33 points repeats the first up to rounding, which closes the turn. Starting at
// angle 0.3 keeps the first sample off the circle's own x direction.
Samples circle_samples(double sense) {
    Samples s;
    for (int i = 0; i <= 32; ++i) {
        const double t = i / 32.0;
        s.parameters.push_back(t);
        const double a = 0.3 + sense * 2.0 * pi * t;
        s.uvs.push_back({2.0 + 0.5 * std::cos(a), -1.0 + 0.5 * std::sin(a)});
    }
    return s;
}

TEST(SimplifyCurve2d, IsoparametricSamplesBecomeLineFromFirstToLast) {
    const Samples s = iso_line(false);
    const dim2::TrimmedCurve2 result = simplify_curve_2d(fit_of(s), s.uvs, s.parameters, tol);
    const dim2::Line2* line = result.curve.get_if<dim2::Line2>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->origin, (Point2{1.0, 0.5}));
    EXPECT_NEAR(line->direction.x, 1.0, 1e-15);
    EXPECT_NEAR(line->direction.y, 0.0, 1e-15);
    // u runs from 1 to 4 while the parameter runs from 0 to 1, so the unit direction needs a scale
    // of 3.
    EXPECT_NEAR(line->scale, 3.0, 1e-15);
    EXPECT_EQ(result.interval, (Interval{{0.0}, {1.0}}));
}

TEST(SimplifyCurve2d, LineSamplesAtBunchedParametersKeepTheFit) {
    const Samples s = iso_line(true);
    const dim2::NurbsCurve2 fit = fit_of(s);
    const dim2::TrimmedCurve2 result = simplify_curve_2d(fit, s.uvs, s.parameters, tol);
    ASSERT_TRUE(result.curve.is<dim2::NurbsCurve2>());
    EXPECT_EQ(*result.curve.get_if<dim2::NurbsCurve2>(), fit);
    EXPECT_EQ(result.interval, (Interval{{fit.domain().first}, {fit.domain().second}}));
}

TEST(SimplifyCurve2d, ClosedSamplesBecomeCircleInTheirSense) {
    for (const double sense : {1.0, -1.0}) {
        SCOPED_TRACE(sense);
        const Samples s = circle_samples(sense);
        const dim2::TrimmedCurve2 result = simplify_curve_2d(fit_of(s), s.uvs, s.parameters, tol);
        const dim2::Circle2* circle = result.curve.get_if<dim2::Circle2>();
        ASSERT_NE(circle, nullptr);
        EXPECT_NEAR(circle->center.x, 2.0, 1e-12);
        EXPECT_NEAR(circle->center.y, -1.0, 1e-12);
        EXPECT_NEAR(circle->radius, 0.5, 1e-12);
        // A clockwise turn shows as an interval that ends at -2 pi, not as a different circle
        // type.
        EXPECT_EQ(result.interval, (Interval{{0.0}, {sense * 2.0 * pi}}));
        for (std::size_t i = 0; i < s.uvs.size(); ++i) {
            // Centre and radius alone would also pass with a wrong start angle, so each sample is
            // compared at its own parameter.
            EXPECT_NEAR(distance(result.point_at(s.parameters[i]), s.uvs[i]), 0.0, 1e-12);
        }
    }
}

TEST(SimplifyCurve2d, UnusableSamplesKeepTheFit) {
    const Samples s = circle_samples(1.0);
    const dim2::NurbsCurve2 fit = fit_of(s);
    Samples noisy = s;
    // One point moves by about 3.2e-4 while the fit still comes from the clean samples, so the
    // samples themselves must rule out the circle.
    noisy.uvs[9].x += 10.0 * tol;
    Samples half = s;
    half.uvs.resize(17);
    half.parameters.resize(17);
    // 32 parameters against 33 points: mismatched lengths must fall back to the fit.
    const std::vector<double> short_parameters(s.parameters.begin(), s.parameters.end() - 1);

    EXPECT_TRUE(simplify_curve_2d(fit, noisy.uvs, noisy.parameters, tol).curve.is<dim2::NurbsCurve2>());
    EXPECT_TRUE(simplify_curve_2d(fit, s.uvs, short_parameters, tol).curve.is<dim2::NurbsCurve2>());
    EXPECT_TRUE(simplify_curve_2d(fit, {}, {}, tol).curve.is<dim2::NurbsCurve2>());
    // An open half turn is neither a line nor a closed circle.
    EXPECT_TRUE(simplify_curve_2d(fit, half.uvs, half.parameters, tol).curve.is<dim2::NurbsCurve2>());
}

}  // namespace
}  // namespace vorel::geometry::dim3::intersections::surface_surface

/*
 * Checks the linear system that finds the control points of a B-spline passing through given
 * samples. Creating the system validates sizes and parameters and factorises the matrix of basis
 * values, so a singular matrix is reported there; solving then takes one right-hand side of
 * homogeneous samples. The results are compared with a dense factorisation of the same matrix and,
 * for rational data, by evaluating the curve at its own parameters.
 */
#include "geometry/dim3/nurbs/interpolation_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/nurbs/basis.h"
#include "support/lu.h"
#include "support/matrix.h"

namespace vorel::geometry::dim3::nurbs {
namespace {

// Uneven parameters on [0, 1] and their averaged cubic knots.
std::vector<double> uneven_parameters(std::size_t n) {
    std::vector<double> t(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The cubic below rises strictly from 0 to 1 and packs the samples towards both ends: with
        // n = 5 the second value is 0.0625 * 2.5 = 0.15625. n must be at least 2, since n = 1
        // would divide 0 by 0.
        const double x = static_cast<double>(i) / static_cast<double>(n - 1);
        t[i] = x * x * (3 - 2 * x);
    }
    return t;
}

TEST(InterpolationSystem, CreateChecksSizesAndParametersInOrder) {
    const KnotVector cubic = KnotVector::create({0, 0, 0, 0, 0.5, 1, 1, 1, 1}).value();
    struct Row {
        const char* name;
        std::vector<double> parameters;
        Degree p;
        NurbsError error;
    };
    // The first row also has the wrong number of knots (3 + 3 + 1 = 7, not 9), so it shows that
    // the sample count is checked earlier. The last two rows have five parameters, which fit the 9
    // knots, so that only the parameter values can be at fault.
    const Row table[] = {
        {"degree equal to the sample count", {0, 0.5, 1}, 3, NurbsError::InsufficientInterpolationPoints{4, 3}},
        {"knot count", {0, 0.25, 0.5, 1}, 3, NurbsError::KnotCountMismatch{8, 9}},
        {"repeated parameter", {0, 0.25, 0.25, 0.75, 1}, 3, NurbsError::InvalidInterpolationParameters{}},
        {"NaN parameter", {0, 0.25, std::nan(""), 0.75, 1}, 3, NurbsError::InvalidInterpolationParameters{}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const auto system = InterpolationSystem::create(row.parameters, row.p, cubic);
        ASSERT_FALSE(system.has_value());
        EXPECT_EQ(system.error(), row.error);
    }
}

TEST(InterpolationSystem, RejectsParametersThatLeaveAColumnEmpty) {
    // Three samples in the first span of a linear B-spline: the basis
    // function of the last column vanishes at its own sample.
    const KnotVector knots = KnotVector::create({0, 0, 1, 2, 2}).value();
    const std::vector<double> t = {0, 0.1, 0.2};
    // The parameters increase and 3 + 1 + 1 = 5 knots are given, so the earlier checks pass and
    // the failure comes from the matrix itself.
    EXPECT_EQ(InterpolationSystem::create(t, 1, knots).error(), NurbsError(NurbsError::SingularInterpolationSystem{}));
}

TEST(InterpolationSystem, BandedSolveGivesTheDenseSolution) {
    const std::size_t n = 40;
    const auto t = uneven_parameters(n);
    const KnotVector knots = KnotVector::averaged(t, 3).value();
    const auto system = InterpolationSystem::create(t, 3, knots);
    ASSERT_TRUE(system.has_value()) << system.error().debug();

    std::vector<HPoint> samples;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i);
        samples.push_back({std::sin(x), std::cos(3 * x), x * x / 7, 1});
    }
    const ControlPolygon solved = system->solve(samples).value();

    // The same collocation matrix, factorised densely.
    support::Matrix dense(n, n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t span = KnotVector::find_span(knots, n - 1, 3, t[i]);
        const auto basis = geometry::nurbs::basis_functions(span, 3, knots, t[i]);
        // Only the p + 1 = 4 basis functions span - 3 to span are nonzero at t[i], so each row
        // fills four neighbouring columns and the rest stay out of the band.
        for (std::size_t j = 0; j <= 3; ++j) dense(i, span - 3 + j) = basis[j];
    }
    const auto factors = support::factor_lu(dense).value();
    std::vector<double> xs(n);
    for (std::size_t i = 0; i < n; ++i) xs[i] = samples[i].x;
    const auto expected_x = factors.solve(xs);
    for (std::size_t i = 0; i < n; ++i) {
        // The comparison is exact, not within a tolerance: the banded solver must round just as
        // the dense one does, so reordering its arithmetic can break this test.
        EXPECT_EQ(solved[i].x, expected_x[i]) << i;
        EXPECT_EQ(solved[i].w, 1.0) << i;
    }
}

TEST(InterpolationSystem, SolveChecksTheRightHandSideCount) {
    const std::vector<double> t = {0, 0.5, 1};
    const auto system = InterpolationSystem::create(t, 2, KnotVector::averaged(t, 2).value()).value();
    const std::vector<HPoint> two = {{0, 0, 0, 1}, {1, 1, 1, 1}};
    // The error holds the expected count first: the system was built for 3 parameters and receives
    // 2 samples.
    EXPECT_EQ(system.solve(two).error(), NurbsError(NurbsError::InterpolationParameterCountMismatch{3, 2}));
    EXPECT_EQ(system.size(), 3u);
    EXPECT_EQ(system.degree(), 2u);
}

TEST(InterpolationSystem, SolvesWeightsOnlyWhenTheyDiffer) {
    const std::vector<double> t = {0, 0.3, 0.6, 1};
    const KnotVector knots = KnotVector::averaged(t, 3).value();
    const auto system = InterpolationSystem::create(t, 3, knots).value();

    // Weights within 1e-9 of the first are all taken as the first, exactly.
    const std::vector<HPoint> nearly_uniform = {{0, 0, 0, 2}, {1, 0, 0, 2 + 5e-10}, {2, 1, 0, 2}, {3, 0, 0, 2}};
    const ControlPolygon uniform = system.solve(nearly_uniform).value();
    for (const HPoint& point : uniform) EXPECT_EQ(point.w, 2.0);

    // Differing weights are solved like the coordinates, so the rational
    // curve passes through each sample.
    const std::vector<HPoint> rational = {{0, 0, 0, 1}, {2, 1, 0, 2}, {1.5, 3, 1.5, 0.5}, {3, 0, 3, 1}};
    const ControlPolygon polygon = system.solve(rational).value();
    for (std::size_t i = 0; i < t.size(); ++i) {
        const std::size_t span = KnotVector::find_span(knots, 3, 3, t[i]);
        const auto basis = geometry::nurbs::basis_functions(span, 3, knots, t[i]);
        HPoint sum = HPoint::zero();
        // Evaluates the curve in homogeneous form, without dividing by w: the sum of basis values
        // times control points must give back the weighted sample itself.
        for (std::size_t j = 0; j <= 3; ++j) sum = sum + basis[j] * polygon[span - 3 + j];
        EXPECT_NEAR(sum.x, rational[i].x, 1e-13);
        EXPECT_NEAR(sum.w, rational[i].w, 1e-13);
    }
}

}  // namespace
}  // namespace vorel::geometry::dim3::nurbs

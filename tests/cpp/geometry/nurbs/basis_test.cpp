/*
 * Checks the values and derivatives of B-spline basis functions against known identities, closed
 * forms and difference quotients. The tests build a knot vector, find the span of the parameter
 * with KnotVector::find_span or name it by hand, and pass both to the evaluation. The results
 * cover only the p + 1 functions that belong to that span, so a column index is relative to the
 * span and not to the whole curve. The knot helpers also serve the second namespace block at the
 * end.
 */
#include "geometry/nurbs/basis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "geometry/dim3/nurbs/knot_vector.h"
#include "support/check.h"

namespace vorel::geometry::nurbs {
namespace {

using dim3::nurbs::KnotVector;

// A clamped knot vector of degree p with `interior` uneven interior knots.
std::vector<double> clamped_knots(std::size_t p, std::size_t interior) {
    std::vector<double> knots(p + 1, 0.0);
    for (std::size_t i = 1; i <= interior; ++i) {
        // With 4 interior knots x is 0.2, 0.4, 0.6 and 0.8, which gives knots at 0.04, 0.16, 0.36
        // and 0.64, strictly inside the domain.
        const double x = static_cast<double>(i) / static_cast<double>(interior + 1);
        knots.push_back(x * x);  // uneven spacing
    }
    // Ends repeated p + 1 times make the vector clamped. Its size is 2 * (p + 1) + interior, which
    // last_index turns into p + interior.
    knots.insert(knots.end(), p + 1, 1.0);
    return knots;
}

// The span index n of the last control point of a clamped vector.
std::size_t last_index(const std::vector<double>& knots, std::size_t p) { return knots.size() - p - 2; }

BasisValues values_at(const std::vector<double>& knots, std::size_t p, double t) {
    const std::size_t span = KnotVector::find_span(knots, last_index(knots, p), p, t);
    return basis_functions(span, p, knots, t);
}

TEST(Basis, ValuesFormANonNegativePartitionOfUnityForEveryDegree) {
    // Degrees 8 and 9 take the heap path of the value list.
    for (std::size_t p = 1; p <= 9; ++p) {
        SCOPED_TRACE(testing::Message() << "degree " << p);
        const auto knots = clamped_knots(p, 5);
        // Both ends are included; at t = 1 the last span that has a width must be used, or the sum
        // would not reach one.
        for (int step = 0; step <= 100; ++step) {
            const double t = step / 100.0;
            const BasisValues n = values_at(knots, p, t);
            ASSERT_EQ(n.size(), p + 1);
            double sum = 0.0;
            for (double value : n) {
                EXPECT_GE(value, 0.0) << t;
                sum += value;
            }
            EXPECT_NEAR(sum, 1.0, 1e-14) << t;
        }
    }
}

TEST(Basis, ClampedEndsGiveTheEndControlPointFullWeight) {
    const auto knots = clamped_knots(3, 1);
    const BasisValues start = values_at(knots, 3, 0.0);
    const BasisValues end = values_at(knots, 3, 1.0);
    EXPECT_EQ(std::vector<double>(start.begin(), start.end()), (std::vector<double>{1, 0, 0, 0}));
    // The vector has five control points, but the list holds the four functions of the last span,
    // so the final 1 belongs to the last control point.
    EXPECT_EQ(std::vector<double>(end.begin(), end.end()), (std::vector<double>{0, 0, 0, 1}));
}

TEST(Basis, MatchesTheCubicBernsteinPolynomialsOnASingleSpan) {
    const std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
    const double t = 0.3;
    const double s = 1.0 - t;
    const BasisValues n = basis_functions(3, 3, knots, t);
    // At t = 0.3 these are 0.343, 0.441, 0.189 and 0.027, which add up to 1.
    const double expected[] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
    for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR(n[j], expected[j], 1e-15) << j;
}

TEST(Basis, DegreeZeroIsOneForAnySpan) {
    const std::vector<double> knots = {0, 1, 2, 3};
    // Span 100 lies far outside the four knots: degree 0 needs no knot, so the range failure
    // tested below for degree 2 does not arise.
    for (std::size_t span : {0u, 2u, 100u}) {
        const BasisValues n = basis_functions(span, 0, knots, 0.5);
        ASSERT_EQ(n.size(), 1u);
        EXPECT_EQ(n[0], 1.0);
        const BasisDerivatives d = basis_function_derivatives(span, 0, knots, 2, 0.5);
        EXPECT_EQ(d(0, 0), 1.0);
        EXPECT_EQ(d(1, 0), 0.0);
        EXPECT_EQ(d(2, 0), 0.0);
    }
}

TEST(Basis, ZeroWidthSpansGiveZeroTermsInsteadOfNan) {
    struct Row {
        const char* name;
        std::vector<double> knots;
        std::size_t span;
    };
    // In both rows the two knots that bound the span are 0.5, the parameter itself, so the first
    // quotient would be 0 / 0. It counts as zero, which leaves all values 0 instead of a sum of
    // one.
    const Row table[] = {
        {"all knots equal", {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 2},
        {"repeated interior knot", {0, 0, 0, 0.5, 0.5, 1, 1, 1}, 3},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        const BasisValues n = basis_functions(row.span, 2, row.knots, 0.5);
        ASSERT_EQ(n.size(), 3u);
        for (double value : n) EXPECT_EQ(value, 0.0);
        const BasisDerivatives d = basis_function_derivatives(row.span, 2, row.knots, 0, 0.5);
        for (double value : d.row(0)) EXPECT_EQ(value, 0.0);
    }
}

TEST(Basis, SpanWhoseKnotsLeaveTheVectorIsAnInternalFailure) {
    const std::vector<double> knots = {0, 0, 0, 1, 1, 1};
    // Degree 2 reaches from knot span - 1 to knot span + 2. Span 4 would need knot 6 of a vector
    // that ends at 5, and span 0 would need knot -1.
    EXPECT_THROW((void)basis_functions(4, 2, knots, 0.5), support::InternalFailure);
    EXPECT_THROW((void)basis_functions(0, 2, knots, 0.5), support::InternalFailure);
    EXPECT_THROW((void)basis_function_derivatives(4, 2, knots, 1, 0.5), support::InternalFailure);
}

TEST(BasisDerivatives, RowZeroRepeatsTheValuesAndRowOneSumsToZero) {
    for (std::size_t p = 1; p <= 8; ++p) {
        SCOPED_TRACE(testing::Message() << "degree " << p);
        const auto knots = clamped_knots(p, 4);
        // Degree 1 is asked for its first derivative only, higher degrees for two.
        const std::size_t d = std::min<std::size_t>(2, p);
        for (int step = 1; step < 50; ++step) {
            const double t = step / 50.0;
            const std::size_t span = KnotVector::find_span(knots, last_index(knots, p), p, t);
            const BasisValues values = basis_functions(span, p, knots, t);
            const BasisDerivatives derivatives = basis_function_derivatives(span, p, knots, d, t);
            ASSERT_EQ(derivatives.rows(), d + 1);
            for (std::size_t j = 0; j <= p; ++j) EXPECT_NEAR(derivatives(0, j), values[j], 1e-14);
            const auto row1 = derivatives.row(1);
            // The values sum to the constant 1, so the derivatives of that sum are 0. The bound is
            // looser than for the values because derivatives grow as the knots move closer
            // together, and looser again for order 2.
            EXPECT_NEAR(std::accumulate(row1.begin(), row1.end(), 0.0), 0.0, 1e-9) << t;
            if (d == 2) {
                const auto row2 = derivatives.row(2);
                EXPECT_NEAR(std::accumulate(row2.begin(), row2.end(), 0.0), 0.0, 1e-7) << t;
            }
        }
    }
}

TEST(BasisDerivatives, MatchCubicBernsteinDerivativesUpToTheThirdOrder) {
    const std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
    const double t = 0.3;
    const double s = 1.0 - t;
    // Order 4 is one above the degree, so the result ends with a row of zeros.
    const BasisDerivatives d = basis_function_derivatives(3, 3, knots, 4, t);
    const double expected[5][4] = {
        {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t},
        {-3 * s * s, 3 * s * s - 6 * t * s, 6 * t * s - 3 * t * t, 3 * t * t},
        {6 * s, 18 * t - 12, 6 - 18 * t, 6 * t},
        {-6, 18, -18, 6},
        {0, 0, 0, 0},  // above the degree
    };
    for (std::size_t k = 0; k < 5; ++k) {
        for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR(d(k, j), expected[k][j], 1e-12) << k << ", " << j;
    }
}

TEST(BasisDerivatives, AgreeWithFiniteDifferencesOnUnevenKnots) {
    const std::size_t p = 4;
    const auto knots = clamped_knots(p, 6);
    const double h = 1e-6;
    // The interior knots are the squares of i / 7, from about 0.020 to 0.735, and these parameters
    // lie in five different spans, more than h away from the nearest knot.
    for (double t : {0.05, 0.2, 0.37, 0.6, 0.93}) {
        SCOPED_TRACE(t);
        const std::size_t span = KnotVector::find_span(knots, last_index(knots, p), p, t);
        // Stay inside one span so that the difference quotients see one polynomial.
        ASSERT_LT(knots[span], t - h);
        ASSERT_GT(knots[span + 1], t + h);
        const BasisDerivatives d = basis_function_derivatives(span, p, knots, 2, t);
        const BasisValues before = basis_functions(span, p, knots, t - h);
        const BasisValues after = basis_functions(span, p, knots, t + h);
        const BasisDerivatives d_before = basis_function_derivatives(span, p, knots, 1, t - h);
        const BasisDerivatives d_after = basis_function_derivatives(span, p, knots, 1, t + h);
        for (std::size_t j = 0; j <= p; ++j) {
            EXPECT_NEAR(d(1, j), (after[j] - before[j]) / (2 * h), 1e-6 * std::max(1.0, std::fabs(d(1, j)))) << j;
            // Second derivatives are checked by differences of first derivatives. A second
            // difference of the values would divide rounding errors near 1e-16 by h squared,
            // 1e-12, and leave about 1e-4, more than the bound allows at ordinary magnitudes.
            EXPECT_NEAR(d(2, j), (d_after(1, j) - d_before(1, j)) / (2 * h), 1e-5 * std::max(1.0, std::fabs(d(2, j))))
                << j;
        }
    }
}

}  // namespace
}  // namespace vorel::geometry::nurbs

namespace vorel::geometry::nurbs {
namespace {

TEST(BasisDerivatives, FirstOrderShortcutEqualsTheGeneralRecurrenceExactly) {
    // Order 1 alone takes a shortcut; asking for order 2 as well runs the
    // general recurrence, whose first row must be the same to the last bit.
    for (std::size_t p = 1; p <= 7; ++p) {
        const auto knots = clamped_knots(p, 4);
        const std::size_t n = last_index(knots, p);
        for (int step = 0; step <= 40; ++step) {
            const double t = step / 40.0;
            SCOPED_TRACE(testing::Message() << "degree " << p << " at " << t);
            const std::size_t span = dim3::nurbs::KnotVector::find_span(knots, n, p, t);
            const BasisDerivatives first = basis_function_derivatives(span, p, knots, 1, t);
            // For degree 1 this order lies above the degree, which the evaluation accepts; only
            // rows 0 and 1 are compared.
            const BasisDerivatives second = basis_function_derivatives(span, p, knots, 2, t);
            for (std::size_t j = 0; j <= p; ++j) {
                EXPECT_EQ(first(0, j), second(0, j));
                EXPECT_EQ(first(1, j), second(1, j));
            }
        }
    }
}

}  // namespace
}  // namespace vorel::geometry::nurbs
